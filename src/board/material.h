// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// The material weights and the piece-square tables whose sums the position keeps current
// through every move, and the rebuild of those sums from the board. Owns the tables (the
// evaluation mirrors their Black halves at start-up).
#pragma once
#include "board/position.h"
#include "board/types.h"

inline constexpr i32 PIECE_WEIGHT[8] = {0, 100, 300, 1000000, 0, 300, 500, 900};

extern i32 PIECE_SQUARE_EVAL[16][64];

void ReverseBoard(const i32* source, i32* destination);
void NewEvaluation(Position& pos);
