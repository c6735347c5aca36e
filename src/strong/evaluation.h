// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
// The strong search's evaluation: the engine's evaluation and, beside it, the terms that a
// deeper search needs to tell quiet positions apart: the pieces' mobility, passed pawns by how
// far they have come, rooks on open files, and the move's tempo. Owns no state; the pawn cache
// is the calling thread's.
#pragma once
#include "board/position.h"
#include "search/evaluate.h"

namespace strong {

// Hundredths of a pawn from the side to move's view.
i32 EvaluateStrong(const Position& pos, PawnCache& cache);

}  // namespace strong
