// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// Writes a synthetic game collection for timing book building: random legal games in SAN,
// each opening with a line from a small set of main lines so that the book shares its
// first plies the way a real collection does.
//
//   book-collection GAMES PLIES pgn|pgn-clock|txt OUTPUT [SEED]
//
// pgn-clock writes the same games as pgn for the same seed, with a clock comment after every move.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/bitboard.h"
#include "board/generate.h"
#include "board/position.h"
#include "board/startposition.h"
#include "board/bits.h"
#include "board/random.h"
#include "board/zobrist.h"
#include "engine/engine.h"
#include "engine/startup.h"
#include "game/finish.h"
#include "records/notation.h"
#include "search/evaluate.h"

namespace {

// Main lines in coordinate notation; each game follows one of them for a random number of plies.
const char* const MAIN_LINES[] = {
    "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6 e1g1 f8e7",
    "e2e4 c7c5 g1f3 d7d6 d2d4 c5d4 f3d4 g8f6 b1c3 a7a6",
    "e2e4 e7e6 d2d4 d7d5 b1c3 f8b4 e4e5 c7c5",
    "e2e4 c7c6 d2d4 d7d5 b1c3 d5e4 c3e4 c8f5",
    "d2d4 d7d5 c2c4 e7e6 b1c3 g8f6 c1g5 f8e7",
    "d2d4 g8f6 c2c4 g7g6 b1c3 f8g7 e2e4 d7d6",
    "d2d4 g8f6 c2c4 e7e6 b1c3 f8b4 e2e3 e8g8",
    "c2c4 e7e5 b1c3 g8f6 g1f3 b8c6 g2g3 d7d5",
    "g1f3 d7d5 g2g3 g8f6 f1g2 e7e6 e1g1 f8e7",
};

bool PlayText(const char* text, char* san, size_t size) {
  Move move;
  if (!ParseMove(text, &move)) return false;
  std::snprintf(san, size, "%s", WrittenMove(&move));
  MakeForceMove(&move);
  return true;
}

bool PlayRandomMove(char* san, size_t size) {
  Move list[MAX_MOVES];
  i32 n = 0;
  GenerateAllLegalMoves(game_position, list, &n, game_state.no_last_move ? nullptr : &game_state.last_move);
  if (n == 0) return false;
  const Move move = list[RandomU32() % static_cast<u32>(n)];
  std::snprintf(san, size, "%s", WrittenMove(&move));
  MakeForceMove(&move);
  return !IsEndOfGame(game_position, &move) && !IsInsufficientMaterial(game_position);
}

// pgn-clock: every move followed by a clock comment, as the online databases write them.
bool clocks = false;
constexpr i32 CLOCK_SECONDS = 300;

void WriteMoveText(std::FILE* out, bool pgn, i32 ply, const char* san) {
  if (clocks) {
    // After a comment, Black's move gets its number too.
    std::fprintf(out, ply % 2 == 0 ? "%d. " : "%d... ", ply / 2 + 1);
    const i32 left = CLOCK_SECONDS - ply / 2 % CLOCK_SECONDS;
    std::fprintf(out, "%s { [%%clk 0:%02d:%02d] }%c", san, left / 60, left % 60, ply % 12 == 11 ? '\n' : ' ');
    return;
  }
  if (ply % 2 == 0) std::fprintf(out, "%d. ", ply / 2 + 1);
  // PGN lines stay short; a text collection has one game per line.
  std::fprintf(out, "%s%c", san, pgn && ply % 12 == 11 ? '\n' : ' ');
}

void WriteGame(std::FILE* out, bool pgn, i32 plies, i64 number) {
  NewGameState();
  NewRepresentation(game_position);
  if (pgn) std::fprintf(out, "[Event \"synthetic\"]\n[Round \"%lld\"]\n[Result \"*\"]\n\n", static_cast<long long>(number));
  char line[128];
  std::snprintf(line, sizeof line, "%s", MAIN_LINES[Random15() % (sizeof MAIN_LINES / sizeof MAIN_LINES[0])]);
  const i32 follow = static_cast<i32>(Random15() % 9);
  i32 ply = 0;
  char san[16];
  bool going = true;
  for (char* word = std::strtok(line, " "); word != nullptr && ply < follow && going; word = std::strtok(nullptr, " ")) {
    going = PlayText(word, san, sizeof san);
    WriteMoveText(out, pgn, ply++, san);
  }
  while (going && ply < plies) {
    going = PlayRandomMove(san, sizeof san);
    WriteMoveText(out, pgn, ply++, san);
  }
  std::fprintf(out, pgn ? "*\n\n" : "*\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s GAMES PLIES pgn|pgn-clock|txt OUTPUT [SEED]\n", argv[0]);
    return 2;
  }
  const i64 games = std::atoll(argv[1]);
  const i32 plies = std::atoi(argv[2]);
  clocks = std::strcmp(argv[3], "pgn-clock") == 0;
  const bool pgn = clocks || std::strcmp(argv[3], "pgn") == 0;
  InitializeEngineTables();
  engine_state.use_san = 1;
  SeedRandom(argc > 5 ? static_cast<u32>(std::atol(argv[5])) : 1);
  std::FILE* out = std::fopen(argv[4], "w");
  if (out == nullptr) {
    std::fprintf(stderr, "cannot create %s\n", argv[4]);
    return 1;
  }
  for (i64 i = 0; i < games; ++i) WriteGame(out, pgn, plies, i + 1);
  return std::fclose(out) == 0 ? 0 : 1;
}
