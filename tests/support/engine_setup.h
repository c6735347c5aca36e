// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// Brings the engine's tables up once per test process, the way start-up does in play mode,
// and puts a position on the board through the real new-game and FEN paths.
#pragma once
#include <unistd.h>

#include "board/bitboard.h"
#include "board/bits.h"
#include "board/random.h"
#include "board/zobrist.h"
#include "engine/engine.h"
#include "engine/startup.h"
#include "records/setboard.h"
#include "search/evaluate.h"
#include "search/hash.h"
#include "search/pool.h"

inline void InitializeEngineForTests(int hash_megabytes = 1) {
  static bool done = false;
  if (done) return;
  done = true;
  InitializeEngineTables();
  engine_state.use_book = 0;  // no book file is read in unit tests
  MakeEngineSearch();
  EngineSearch().tables.Allocate(hash_megabytes);
}

// A new game, then the FEN (the start position when fen is empty); false when refused.
inline bool SetUpPosition(const char* fen = "") {
  InitializeEngineForTests();
  NewGame();
  return fen[0] == '\0' || SetBoardFen(fen);
}

// The search looks at standard input while it thinks: an open pipe with nothing in it, so that
// it never reads the test runner's input or sees its end.
inline bool GiveSearchAnEmptyInput() {
  int ends[2];
  return pipe(ends) == 0 && dup2(ends[0], 0) >= 0;
}
