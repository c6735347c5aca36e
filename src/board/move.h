// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// The 32-byte move record, laid out byte for byte as the book file stores it, and the small
// predicates over moves. IsLegalMove and IsEnPassantEnablingMove change the position only
// for the duration of the call.
#pragma once
#include <cstddef>
#include "board/types.h"

struct Position;

struct Move {
  i32 from;               // -1: a fake move, standing for no move at all
  i32 to;                 // for castling the king's destination
  u8 piece;               // byte on from before the move
  u8 captured;            // byte on to before the move (0 for en passant)
  u8 new_piece;           // byte on to after the move
  u8 en_passant;
  u8 castle;
  u8 padding[3];
  i32 en_passant_square;  // en passant: square of the pawn taken
  i32 en_passant_piece;   // en passant: that pawn's byte in the low byte
  i32 rook_from;          // castling only
  i32 rook_to;            // castling only
};
static_assert(sizeof(Move) == 32);
static_assert(offsetof(Move, from) == 0 && offsetof(Move, to) == 4);
static_assert(offsetof(Move, piece) == 8 && offsetof(Move, captured) == 9);
static_assert(offsetof(Move, new_piece) == 10 && offsetof(Move, en_passant) == 11);
static_assert(offsetof(Move, castle) == 12 && offsetof(Move, en_passant_square) == 16);
static_assert(offsetof(Move, en_passant_piece) == 20 && offsetof(Move, rook_from) == 24);
static_assert(offsetof(Move, rook_to) == 28);

inline bool IsEqualMove(const Move* a, const Move* b) { return a->from == b->from && a->to == b->to; }
inline bool IsWhiteMove(const Move* m) { return (m->piece & COLOR_MASK) == WHITE_BIT; }
inline bool IsBlackMove(const Move* m) { return (m->piece & COLOR_MASK) == BLACK_BIT; }
inline bool IsPawnPushMove(const Move* m) { return TypeOf(m->piece) == PAWN && FileOf(m->from) == FileOf(m->to); }
inline bool IsCaptureMove(const Move* m) { return m->captured != 0 || m->en_passant != 0; }
inline bool IsPawnToSeventhMove(const Move* m) {
  const i32 r = RankOf(m->to);
  return TypeOf(m->piece) == PAWN && (r <= 1 || r >= 6);
}
inline bool IsFakeMove(const Move* m) { return m->from < 0; }

bool IsEnPassantEnablingMove(Position& pos, const Move* m);
bool IsLegalMove(Position& pos, const Move* m);
