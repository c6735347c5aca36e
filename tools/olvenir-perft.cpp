// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// Counts the legal move sequences of positions to a given depth and compares them with the
// known counts: the proof that generation and make/unmake agree with the rules of chess.
//   olvenir-perft FILE [--depth N]   lines "FEN;D1 n1;D2 n2;..." (depths above N skipped)
//   olvenir-perft --divide FEN DEPTH the count below each root move
//   --chess960 first: the FENs are Chess960 positions (X-FEN or Shredder-FEN castling), and
//   --divide writes castling as the king taking its own rook.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/bitboard.h"
#include "board/castling.h"
#include "board/generate.h"
#include "board/makemove.h"
#include "board/bits.h"
#include "board/random.h"
#include "board/zobrist.h"
#include "engine/engine.h"
#include "engine/startup.h"
#include "records/notation.h"
#include "records/setboard.h"
#include "search/evaluate.h"

namespace {

const Move* GameLastMove() { return game_state.no_last_move ? nullptr : &game_state.last_move; }

int Usage() {
  std::fprintf(stderr, "usage: olvenir-perft [--chess960] FILE [--depth N]\n       olvenir-perft [--chess960] --divide FEN DEPTH\n");
  return 2;
}

int Divide(const char* fen, i32 depth) {
  if (!SetBoardFen(fen)) {
    std::fprintf(stderr, "Illegal position: %s\n", fen);
    return 1;
  }
  Move list[MAX_MOVES];
  i32 n = 0;
  GenerateAllLegalMoves(game_position, list, &n, GameLastMove());
  u64 total = 0;
  for (i32 i = 0; i < n; ++i) {
    MakeMove(game_position, &list[i]);
    const u64 count = Perft(game_position, depth - 1, &list[i]);
    UnMakeMove(game_position, &list[i]);
    std::printf("%s %" PRIu64 "\n", WrittenMove(&list[i]), count);
    total += count;
  }
  std::printf("moves %d nodes %" PRIu64 "\n", n, total);
  return 0;
}

// One line "FEN;D1 n1;D2 n2;...": checks every depth up to max_depth, counting into the totals.
void RunSuiteLine(char* line, i32 max_depth, i32* passed, i32* failed) {
  line[std::strcspn(line, "\r\n")] = '\0';
  char* fields = std::strchr(line, ';');
  if (fields == nullptr) return;  // blank or comment line
  *fields++ = '\0';
  if (!SetBoardFen(line)) {
    std::printf("%s: refused\n", line);
    ++*failed;
    return;
  }
  for (char* field = std::strtok(fields, ";"); field != nullptr; field = std::strtok(nullptr, ";")) {
    i32 depth = 0;
    u64 expected = 0;
    if (std::sscanf(field, " D%d %" SCNu64, &depth, &expected) != 2 || depth > max_depth) continue;
    const u64 found = Perft(game_position, depth, GameLastMove());
    const bool ok = found == expected;
    std::printf("%s depth %d expected %" PRIu64 " found %" PRIu64 " %s\n", line, depth, expected, found, ok ? "ok" : "FAILED");
    std::fflush(stdout);
    ++*(ok ? passed : failed);
  }
}

int RunSuite(const char* path, i32 max_depth) {
  std::FILE* file = std::fopen(path, "r");
  if (file == nullptr) {
    std::fprintf(stderr, "cannot open %s\n", path);
    return 2;
  }
  char line[1024];
  i32 passed = 0, failed = 0;
  while (std::fgets(line, sizeof line, file) != nullptr) RunSuiteLine(line, max_depth, &passed, &failed);
  std::fclose(file);
  std::printf("%d passed, %d failed\n", passed, failed);
  return failed > 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  InitializeEngineTables();
  if (argc >= 2 && std::strcmp(argv[1], "--chess960") == 0) {
    chess960 = true;
    SetKingTakesRookCastling(true);
    --argc;
    ++argv;
  }
  if (argc == 4 && std::strcmp(argv[1], "--divide") == 0) return Divide(argv[2], std::atoi(argv[3]));
  if (argc == 2) return RunSuite(argv[1], 1000);
  if (argc == 4 && std::strcmp(argv[2], "--depth") == 0) return RunSuite(argv[1], std::atoi(argv[3]));
  return Usage();
}
