// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// The castling table of the game on the board, standard or Chess960, set when a game is set up.
#include "board/castling.h"

namespace {

constexpr u64 Squares(i32 a, i32 b) {  // a..b inclusive, in either order
  const i32 low = a < b ? a : b, high = a < b ? b : a;
  u64 set = 0;
  for (i32 s = low; s <= high; ++s) set |= 1ULL << s;
  return set;
}

constexpr void SetWing(CastlingSquares* c, i32 colour, i32 wing, i32 rook) {
  const i32 king = c->king[colour], back = king & 56;
  c->rook[colour][wing] = rook;
  c->king_to[colour][wing] = back + KING_TO_FILE[wing];
  c->rook_to[colour][wing] = back + ROOK_TO_FILE[wing];
  // The king's square stands for "no castling rook". Both sets are then empty, which alone would
  // look like a free path, so the right itself has to be tested with HasCastlingRight.
  if (rook == king) {
    c->clear[colour][wing] = c->safe[colour][wing] = 0;
    return;
  }
  const u64 movers = (1ULL << king) | (1ULL << rook);
  // Both paths count, but king and rook do not block each other: with the king on f1 and the rook
  // on g1 they swap squares and the set is empty.
  c->clear[colour][wing] = (Squares(king, back + KING_TO_FILE[wing]) | Squares(rook, back + ROOK_TO_FILE[wing])) & ~movers;
  // Only the king's path matters here: in standard queen-side castling b1 must be empty but may be
  // attacked.
  c->safe[colour][wing] = Squares(king, back + KING_TO_FILE[wing]);
}

constexpr CastlingSquares MakeCastling(const i32 king[2], const i32 rook[2][2]) {
  CastlingSquares c{};
  for (i32 colour = 0; colour < 2; ++colour) {
    c.king[colour] = king[colour];
    for (i32 wing = 0; wing < 2; ++wing) SetWing(&c, colour, wing, rook[colour][wing]);
  }
  return c;
}

constexpr i32 STANDARD_KING[2] = {4, 60};
constexpr i32 STANDARD_ROOK[2][2] = {{7, 0}, {63, 56}};
constexpr CastlingSquares STANDARD_CASTLING = MakeCastling(STANDARD_KING, STANDARD_ROOK);
static_assert(STANDARD_CASTLING.clear[WHITE][KING_SIDE] == 0x60 && STANDARD_CASTLING.clear[WHITE][QUEEN_SIDE] == 0x0E);
static_assert(STANDARD_CASTLING.safe[WHITE][KING_SIDE] == 0x70 && STANDARD_CASTLING.safe[WHITE][QUEEN_SIDE] == 0x1C);

// The whole byte is compared, so a piece with any further flag set, or one missing, does not
// match.
constexpr bool IsUnmoved(u8 piece, i32 colour, i32 type) {
  return piece == static_cast<u8>((colour == WHITE ? WHITE_BIT : BLACK_BIT) | type);
}

}  // namespace

CastlingSquares castling = STANDARD_CASTLING;
bool chess960 = false;

void SetCastlingFromBoard(const u8* board) {
  // A colour without a king on the board keeps e1 or e8, so the table is never indexed with an
  // invalid square.
  i32 king[2] = {STANDARD_KING[WHITE], STANDARD_KING[BLACK]};
  i32 rook[2][2];
  for (i32 s = 0; s < 64; ++s)
    if (TypeOf(board[s]) == KING) king[ColorOf(board[s])] = s;
  for (i32 colour = 0; colour < 2; ++colour) {
    const i32 k = king[colour], back = colour == WHITE ? 0 : 56;
    // The king's square also means "not found yet" in the loops below, so the first rook met from
    // the corner inwards stays: with rooks on a1 and b1 and the king on e1, a1 is kept.
    rook[colour][KING_SIDE] = rook[colour][QUEEN_SIDE] = k;
    if (!IsUnmoved(board[k], colour, KING) || (k & 56) != back) continue;
    // The outermost unmoved rook of each side, which is the only one when the rights came from a FEN.
    for (i32 s = back + 7; s > k; --s)
      if (rook[colour][KING_SIDE] == k && IsUnmoved(board[s], colour, ROOK)) rook[colour][KING_SIDE] = s;
    for (i32 s = back; s < k; ++s)
      if (rook[colour][QUEEN_SIDE] == k && IsUnmoved(board[s], colour, ROOK)) rook[colour][QUEEN_SIDE] = s;
  }
  castling = MakeCastling(king, rook);
}

bool HasCastlingRight(const u8* board, i32 colour, i32 wing) {
  const i32 rook = castling.rook[colour][wing];
  // Without a castling rook both tests read the king's square, which cannot hold a king and a rook
  // at once, so the answer is false.
  return IsUnmoved(board[castling.king[colour]], colour, KING) && IsUnmoved(board[rook], colour, ROOK);
}
