// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
// Whether a square is attacked, from the piece sets as they stand: the sliders' lookups, the
// king-capture test and the castling test. Keeps no state.
#pragma once
#include "board/bitboard.h"
#include "board/bits.h"
#include "board/position.h"

inline u64 RookAttacks(const Position& pos, i32 square) {
  const u64 r = pos.pieces_all_rank[0] | pos.pieces_all_rank[1];
  const u64 f = pos.pieces_all_file[0] | pos.pieces_all_file[1];
  return MOVES_RANK[square][(r >> (square & ~7)) & 255] | MOVES_FILE[square][(f >> (8 * (square & 7))) & 255];
}

inline u64 BishopAttacks(const Position& pos, i32 square) {
  const u64 a = pos.pieces_all_a1h8[0] | pos.pieces_all_a1h8[1];
  const u64 b = pos.pieces_all_a8h1[0] | pos.pieces_all_a8h1[1];
  return MOVES_A1H8[square][(a >> DIAG_SHIFT_A1H8[square]) & DIAG_MASK_A1H8[square]] |
         MOVES_A8H1[square][(b >> DIAG_SHIFT_A8H1[square]) & DIAG_MASK_A8H1[square]];
}

// Is the square attacked by a piece of the colour, with the occupancy the sets show now? The
// rotated lookups only for a slider that stands on one of the square's lines.
inline bool IsSquareAttackedBy(const Position& pos, i32 square, i32 colour) {
  const u64* by = pos.pieces_by_type[colour];
  const u64 diagonal = (by[BISHOP] | by[QUEEN]) & LINES_DIAGONAL[square];
  const u64 straight = (by[ROOK] | by[QUEEN]) & LINES_STRAIGHT[square];
  return (ATTACKS_KNIGHT[square] & by[KNIGHT]) || (ATTACKS_PAWN[colour ^ 1][square] & by[PAWN]) ||
         (ATTACKS_KING[square] & by[KING]) || (diagonal && (BishopAttacks(pos, square) & diagonal)) ||
         (straight && (RookAttacks(pos, square) & straight));
}

// The side to move can capture the other king: the move that led here left it en prise.
inline bool HaveKingCaptures(const Position& pos) {
  const u64 king = pos.pieces_by_type[pos.side_to_move ^ 1][KING];
  return king && IsSquareAttackedBy(pos, FirstBitNumber(king), pos.side_to_move);
}

// A complete attack test; the castling squares lie on the back rank, where it is cheap.
inline bool PreventedCastle(const Position& pos, i32 square) { return IsSquareAttackedBy(pos, square, pos.side_to_move ^ 1); }
