// Static evaluation in hundredths of a pawn from the side to move's view, its piece-square
// and king tables (black halves mirrored at start-up), and the rebuild of the running
// material and piece-square sums that the move code keeps. Owns a cache of the pawn terms of
// recent pawn structures, which never changes a score.
#pragma once
#include "board/types.h"

inline constexpr i32 PIECE_WEIGHT[8] = {0, 100, 300, 1000000, 0, 300, 500, 900};

extern i32 PIECE_SQUARE_EVAL[16][64];
extern i32 KING_PIECE_SQUARE_EVAL[6][64];

i32 Evaluate();
void InitializeEvaluate();
void ReverseBoard(const i32* source, i32* destination);
void NewEvaluation();
