// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
// The strong search's evaluation: tapered terms (a middlegame and an endgame weight each, from
// weights.h) blended by the material left, scaled down in drawish endings, and the trace of the
// same terms that the tuner fits. Owns no state; the pawn cache is the calling thread's.
#pragma once
#include "board/position.h"
#include "strong/terms.h"

namespace strong {

inline constexpr i32 EVAL_PHASE_FULL = 24;  // every piece on the board; 0: pawns and kings only
inline constexpr i32 EVAL_SCALE_FULL = 64;  // the endgame's weight in a normal ending

// The pawn terms of recent pawn structures, found by both pawn sets: the pieces move far more
// often than the pawns. A zeroed entry holds the structure without pawns, which scores 0.
// Each side's king shelter depends on the pawns and that king's square alone, so it is kept
// beside them for the last square seen.
struct PawnEntry {
  u64 pawns[2];
  u64 passed[2];
  i32 mg;
  i32 eg;
  i32 shelter_mg[2];
  i32 shelter_eg[2];
  u8 shelter_king[2];  // the king's square plus one; 0: not yet worked out
};
inline constexpr i32 PAWN_ENTRY_BITS = 14;
struct PawnTable {
  PawnEntry entries[1 << PAWN_ENTRY_BITS];
};

// Hundredths of a pawn from the side to move's view.
i32 EvaluateStrong(const Position& pos, PawnTable& pawns);

// The evaluation as counts of its terms: White's count less Black's for every weight. From White's
// view the evaluation is (mg * phase + eg * (EVAL_PHASE_FULL - phase) * scale / EVAL_SCALE_FULL)
// / EVAL_PHASE_FULL, where mg and eg are the sums of each coefficient times its weight's pair.
struct EvalTrace {
  i16 coefficients[WEIGHT_COUNT];
  i32 phase;
  i32 scale;
};
void TraceEvaluation(const Position& pos, EvalTrace& trace);

}  // namespace strong
