// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// ParseMove on arbitrary text in a handful of positions (the first byte picks one). The text
// never changes the position; an accepted move is one the generators make, and a legal one
// reads back from its own written form in both notations.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

#include "board/generate.h"
#include "fuzz_support.h"
#include "records/notation.h"
#include "records/setboard.h"

namespace {

// Positions with castling both ways, en passant, promotions with and without captures, rival
// pieces that need disambiguation, check, and Black to move.
constexpr const char* POSITIONS[] = {
    "",  // the start position through a new game
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/Pp2P3/2N2Q1p/1PPBBPPP/R3K2R b KQkq a3 0 1",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
    "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N w - - 0 1",
    "4k3/8/8/8/8/Q1N5/8/QN1Q1K2 w - - 0 1",
    "R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r1bqkb1r/pppp1Qpp/2n2n2/4p3/2B1P3/8/PPPP1PPP/RNB1K1NR b KQkq - 0 4",
    "rnb2k1r/pp1Pbppp/2p5/q7/2B5/8/PPPQNnPP/RNB1K2R w KQ - 3 9",
    "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartEngineOnce();
  if (size == 0) return 0;
  const char* fen = POSITIONS[data[0] % std::size(POSITIONS)];
  NewGame();
  if (fen[0] != '\0') FUZZ_CHECK(SetBoardFen(fen), fen);
  engine_state.use_san = (data[0] & 0x80) != 0;
  const std::string text = InputText(data + 1, size - 1);
  const PositionCopy before = PositionNow();
  const Move* last = game_state.no_last_move ? nullptr : &game_state.last_move;

  Move move;
  const bool accepted = ParseMove(text.c_str(), &move);
  FUZZ_CHECK(PositionNow() == before, text.c_str());
  if (!accepted) return 0;

  Move list[MAX_MOVES];
  i32 n = 0;
  GenerateAllMoves(game_position, list, &n, last);
  bool generated = false;
  for (i32 i = 0; i < n && !generated; ++i) generated = IsSameMoveRecord(list[i], move);
  FUZZ_CHECK(generated, text.c_str());
  if (!IsLegalMove(game_position, &move)) return 0;

  for (u8 san = 0; san <= 1; ++san) {
    engine_state.use_san = san;
    const std::string written = WrittenMove(&move);
    FUZZ_CHECK(PositionNow() == before, written.c_str());
    Move again;
    FUZZ_CHECK(ParseMove(written.c_str(), &again), written.c_str());
    FUZZ_CHECK(IsSameMoveRecord(again, move), written.c_str());
  }
  return 0;
}
