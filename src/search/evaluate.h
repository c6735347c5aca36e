// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// Static evaluation in hundredths of a pawn from the side to move's view, its piece-square
// and king tables (black halves mirrored at start-up, the board's piece-square tables too).
// The cache of the pawn terms of recent pawn structures, which never changes a score, belongs
// to the caller.
#pragma once
#include "board/position.h"
#include "board/types.h"

extern i32 KING_PIECE_SQUARE_EVAL[6][64];

// The pawn terms of one side, without and with a rook of the enemy on the board.
struct PawnTerms {
  i32 plain;
  i32 with_enemy_rook;
};

// The search meets the same pawns over and over while the pieces move, so the terms of the
// last pawn structures seen are kept, found by both pawn sets. A zeroed entry is right as it
// stands: no pawns, no terms. Each search thread has its own.
struct PawnCacheEntry {
  u64 white;
  u64 black;
  PawnTerms terms[2];
};
inline constexpr i32 PAWN_CACHE_BITS = 12;
struct PawnCache {
  PawnCacheEntry entries[1 << PAWN_CACHE_BITS];
};

i32 Evaluate(const Position& pos, PawnCache& cache);
void InitializeEvaluate();
