// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// Precomputed bitboard tables (single-square masks in four layouts, line attacks of the rotated
// layouts, rays, leaper and pawn attacks, evaluation masks, start-position sets), built once
// by InitializeBitBoard, and the toggling of one piece in the piece sets.
#pragma once
#include "board/position.h"
#include "board/types.h"

inline constexpr i32 KNIGHT_X[8] = {1, 2, 2, 1, -1, -2, -2, -1};
inline constexpr i32 KNIGHT_Y[8] = {-2, -1, 1, 2, 2, 1, -1, -2};
inline constexpr i32 KING_X[8] = {0, 1, 1, 1, 0, -1, -1, -1};
inline constexpr i32 KING_Y[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

extern u64 BIT_RANK[64];
extern u64 BIT_FILE[64];
extern u64 BIT_A1H8[64];
extern u64 BIT_A8H1[64];
extern u64 DIAG_SHIFT_A1H8[64];
extern u64 DIAG_MASK_A1H8[64];
extern u64 DIAG_SHIFT_A8H1[64];
extern u64 DIAG_MASK_A8H1[64];
extern u64 MOVES_RANK[64][256];
extern u64 MOVES_FILE[64][256];
extern u64 MOVES_A1H8[64][256];
extern u64 MOVES_A8H1[64][256];
extern u64 PLUS_1[64];
extern u64 MINUS_1[64];
extern u64 PLUS_8[64];
extern u64 MINUS_8[64];
extern u64 PLUS_7[64];
extern u64 MINUS_7[64];
extern u64 PLUS_9[64];
extern u64 MINUS_9[64];
// The rays of each kind joined: every square a rook (bishop) on the square reaches on an empty
// board. Two small tables, so a test whether any slider could attack a square stays in L1.
extern u64 LINES_STRAIGHT[64];
extern u64 LINES_DIAGONAL[64];
extern u64 ATTACKS_KNIGHT[64];
extern u64 ATTACKS_KING[64];
extern u64 ATTACKS_PAWN[2][64];
extern u64 ATTACKS_ENPASSANT[64];
extern u64 SQUARES_FRONT[2][64];
extern u64 SQUARES_BORDER[4][64];
extern u64 SQUARES_AROUND[4][64];
extern u64 PAWN_PASSED[2][64];
extern u64 PAWN_BACKWARD_F[2][64];
extern u64 PAWN_BACKWARD_B[2][64];
extern u64 PAWN_ISOLATED[64];
extern u64 PAWN_DOUBLED[64];
extern u64 NEW_PIECES_BY_TYPE[2][8];
extern u64 NEW_PIECES_ALL_RANK[2];
extern u64 NEW_PIECES_ALL_FILE[2];
extern u64 NEW_PIECES_ALL_A1H8[2];
extern u64 NEW_PIECES_ALL_A8H1[2];

void InitializeBitBoard();

// Flips the square in the colour's four all-pieces sets only, each with its layout's mask.
inline void ToggleOccupancy(Position& pos, i32 colour, i32 square) {
  pos.pieces_all_rank[colour] ^= BIT_RANK[square];
  pos.pieces_all_file[colour] ^= BIT_FILE[square];
  pos.pieces_all_a1h8[colour] ^= BIT_A1H8[square];
  pos.pieces_all_a8h1[colour] ^= BIT_A8H1[square];
}

// Flips the square in pos.pieces_by_type and the four all-pieces sets; the board, keys, counts
// and sums stay as they are, so a capture can be tried on the sets and taken back.
inline void TogglePieceOnBitBoard(Position& pos, i32 colour, i32 type, i32 square) {
  pos.pieces_by_type[colour][type] ^= BIT_RANK[square];
  ToggleOccupancy(pos, colour, square);
}
