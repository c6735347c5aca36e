// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// The Zobrist keys, drawn from the engine's own generator so that they never change.
#include "board/zobrist.h"

#include "board/random.h"

u64 ZOBRIST_KEY_GLOBAL[16][64];
u64 ZOBRIST_KEY_CASTLE[4];
u64 ZOBRIST_KEY_ENPASSANT[64];
u64 ZOBRIST_KEY_SIDE_SWITCH;

// The draw order is fixed so that the keys are the same in every run.
void InitializeZobristKeys() {
  for (auto& row : ZOBRIST_KEY_GLOBAL)
    for (u64& key : row) key = RandomU64();
  for (u64& key : ZOBRIST_KEY_CASTLE) key = RandomU64();
  for (u64& key : ZOBRIST_KEY_ENPASSANT) key = RandomU64();
  ZOBRIST_KEY_SIDE_SWITCH = RandomU64();
}
