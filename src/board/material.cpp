// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// The piece weights and piece-square tables behind the sums a position keeps.
#include "board/material.h"

// Rows run from rank 1 (squares a1..h1) up to rank 8, so that an entry's index is its square.
// Only the White tables are data; InitializeEvaluate mirrors them into the Black halves.
i32 PIECE_SQUARE_EVAL[16][64] = {
    {},  // no piece
    {
        // pawn
        0,  0,  0,  0,  0,  0,  0,  0,   // 1
        4,  4,  4,  0,  0,  4,  4,  4,   // 2
        6,  8,  2,  10, 10, 2,  8,  6,   // 3
        6,  8,  12, 16, 16, 12, 8,  6,   // 4
        8,  12, 16, 24, 24, 16, 12, 8,   // 5
        12, 16, 24, 32, 32, 24, 16, 12,  // 6
        12, 16, 24, 32, 32, 24, 16, 12,  // 7
        0,  0,  0,  0,  0,  0,  0,  0,   // 8
    },
    {
        // knight
        0,  4,  8,  10, 10, 8,  4,  0,   // 1
        4,  8,  16, 20, 20, 16, 8,  4,   // 2
        8,  16, 24, 28, 28, 24, 16, 8,   // 3
        10, 20, 28, 32, 32, 28, 20, 10,  // 4
        10, 20, 28, 32, 32, 28, 20, 10,  // 5
        8,  16, 24, 28, 28, 24, 16, 8,   // 6
        4,  8,  16, 20, 20, 16, 8,  4,   // 7
        0,  4,  8,  10, 10, 8,  4,  0,   // 8
    },
    {},  // king: its squares are paid by the phase tables
    {},  // unused type
    {
        // bishop
        14, 14, 14, 14, 14, 14, 14, 14,  // 1
        14, 24, 19, 19, 19, 19, 24, 14,  // 2
        14, 19, 24, 24, 24, 24, 19, 14,  // 3
        14, 19, 24, 24, 24, 24, 19, 14,  // 4
        14, 19, 24, 24, 24, 24, 19, 14,  // 5
        14, 19, 24, 24, 24, 24, 19, 14,  // 6
        14, 24, 19, 19, 19, 19, 24, 14,  // 7
        14, 14, 14, 14, 14, 14, 14, 14,  // 8
    },
    {
        // rook
        -3, 0, 0, 0, 0, 0, 0, -3,  // 1
        0,  0, 0, 0, 0, 0, 0, 0,   // 2
        0,  0, 0, 0, 0, 0, 0, 0,   // 3
        0,  0, 0, 0, 0, 0, 0, 0,   // 4
        0,  0, 0, 0, 0, 0, 0, 0,   // 5
        3,  3, 3, 3, 3, 3, 3, 3,   // 6
        6,  6, 6, 6, 6, 6, 6, 6,   // 7
        3,  3, 3, 3, 3, 3, 3, 3,   // 8
    },
    {},  // queen: material only
};

void ReverseBoard(const i32* source, i32* destination) {
  for (i32 square = 0; square < 64; square++) destination[square ^ 56] = source[square];
}

void NewEvaluation(Position& pos) {
  pos.piece_weight_eval[WHITE] = pos.piece_weight_eval[BLACK] = 0;
  pos.piece_square_eval[WHITE] = pos.piece_square_eval[BLACK] = 0;
  for (i32 square = 0; square < 64; square++) {
    const u8 piece = pos.board[square];
    const i32 type = TypeOf(piece);
    if (type == EMPTY || type == KING) continue;
    const i32 colour = ColorOf(piece);
    pos.piece_weight_eval[colour] += PIECE_WEIGHT[type];
    pos.piece_square_eval[colour] += PIECE_SQUARE_EVAL[type + 8 * colour][square];
  }
}
