// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// Castling with the rook on any file of the back rank: where each side's king and castling
// rooks start, where castling puts them, and which squares must be empty and safe. Owns the
// table of the game on the board and the flag that the game is Chess960; both are set when a
// game is set up and only read while it is played.
#pragma once
#include "board/types.h"

// A castling right is a rook: each side has at most one on each side of its king. The index
// of a right (2 * colour + wing) is the index of its hash key.
inline constexpr i32 KING_SIDE = 0;   // towards the h-file: the king ends on g, the rook on f
inline constexpr i32 QUEEN_SIDE = 1;  // towards the a-file: the king ends on c, the rook on d
inline constexpr i32 KING_TO_FILE[2] = {6, 2};
inline constexpr i32 ROOK_TO_FILE[2] = {5, 3};

struct CastlingSquares {
  i32 king[2];           // the king's square (the start square while it has not moved)
  i32 rook[2][2];        // [colour][wing] the castling rook's start; the king's square when none
  i32 king_to[2][2];
  i32 rook_to[2][2];
  u64 clear[2][2];       // squares that must be empty, the king and the rook themselves apart
  u64 safe[2][2];        // the king's square, those it crosses and its destination
};

extern CastlingSquares castling;
// The game is Chess960: FENs name castling rooks by file where needed, the rights follow the
// rooks, and the interfaces write castling in the variant's own way.
extern bool chess960;

// The castling of the board: the king of each colour and, on each side of it, the rook on its
// rank that has not moved (the flag that a piece has moved is the absence of its rights).
void SetCastlingFromBoard(const u8* board);
// The right's rook is the wing's castling rook and still unmoved, as is its king.
bool HasCastlingRight(const u8* board, i32 colour, i32 wing);
