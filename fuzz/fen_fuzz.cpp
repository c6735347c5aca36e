// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// SetBoardFen on arbitrary text. A refused text must leave the position exactly as it was; an
// accepted one must read back to the same FEN and the same position, and every move the
// generators then produce must make and unmake cleanly, with the incremental key and sums
// agreeing with a position built from scratch.
#include <cstddef>
#include <cstdint>
#include <string>

#include "board/generate.h"
#include "board/makemove.h"
#include "fuzz_support.h"
#include "records/setboard.h"

namespace {

// Capturing an unmoved rook leaves its side's castle key in the incremental key by design, so
// the two keys may differ by castle keys and by nothing else.
bool IsCastleKeyDifference(u64 difference) {
  for (u32 subset = 0; subset < 16; ++subset) {
    u64 keys = 0;
    for (u32 k = 0; k < 4; ++k)
      if (subset & (1u << k)) keys ^= ZOBRIST_KEY_CASTLE[k];
    if (keys == difference) return true;
  }
  return false;
}

// The position after a move, set up again from its own FEN: the same pieces, key and sums.
void CheckAgainstScratch() {
  const PositionCopy made = PositionNow();
  const std::string fen = GetBoardFen();
  FUZZ_CHECK(SetBoardFen(fen.c_str()), fen.c_str());
  const PositionCopy scratch = PositionNow();
  FUZZ_CHECK(std::memcmp(made.by_type, scratch.by_type, sizeof made.by_type) == 0, fen.c_str());
  FUZZ_CHECK(std::memcmp(made.rank, scratch.rank, sizeof made.rank) == 0, fen.c_str());
  FUZZ_CHECK(std::memcmp(made.file, scratch.file, sizeof made.file) == 0, fen.c_str());
  FUZZ_CHECK(std::memcmp(made.a1h8, scratch.a1h8, sizeof made.a1h8) == 0, fen.c_str());
  FUZZ_CHECK(std::memcmp(made.a8h1, scratch.a8h1, sizeof made.a8h1) == 0, fen.c_str());
  FUZZ_CHECK(std::memcmp(made.on_board, scratch.on_board, sizeof made.on_board) == 0, fen.c_str());
  FUZZ_CHECK(std::memcmp(made.weight, scratch.weight, sizeof made.weight) == 0, fen.c_str());
  FUZZ_CHECK(std::memcmp(made.square_sum, scratch.square_sum, sizeof made.square_sum) == 0, fen.c_str());
  FUZZ_CHECK(IsCastleKeyDifference(made.key ^ scratch.key), fen.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartEngineOnce();
  const std::string text = InputText(data, size);
  NewGame();
  const PositionCopy before = PositionNow();
  if (!SetBoardFen(text.c_str())) {
    FUZZ_CHECK(PositionNow() == before, text.c_str());
    return 0;
  }

  const std::string fen = GetBoardFen();
  const PositionCopy accepted = PositionNow();
  const GameState accepted_game = game_state;
  NewGame();
  FUZZ_CHECK(SetBoardFen(fen.c_str()), fen.c_str());
  FUZZ_CHECK(PositionNow() == accepted, fen.c_str());
  FUZZ_CHECK(fen == GetBoardFen(), fen.c_str());

  const Move* last = accepted_game.no_last_move ? nullptr : &accepted_game.last_move;
  Move list[MAX_MOVES];
  i32 n = 0;
  GenerateAllMoves(game_position, list, &n, last);
  FUZZ_CHECK(n >= 0 && n <= MAX_MOVES, fen.c_str());
  for (i32 i = 0; i < n; ++i) {
    const Move& m = list[i];
    FUZZ_CHECK(m.from >= 0 && m.from < 64 && m.to >= 0 && m.to < 64, fen.c_str());
    const bool legal = IsLegalMove(game_position, &m);
    FUZZ_CHECK(PositionNow() == accepted, fen.c_str());
    MakeMove(game_position, &m);
    UnMakeMove(game_position, &m);
    FUZZ_CHECK(PositionNow() == accepted, fen.c_str());
    if (!legal) continue;
    // A legal move seen through the game's own bookkeeping, then compared with a scratch build.
    const GameState saved = game_state;
    MakeForceMove(&m);
    CheckAgainstScratch();
    FUZZ_CHECK(SetBoardFen(fen.c_str()), fen.c_str());
    game_state = saved;
    FUZZ_CHECK(PositionNow() == accepted, fen.c_str());
  }
  return 0;
}
