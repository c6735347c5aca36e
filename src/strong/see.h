// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
// Static exchange evaluation for the strong search: the attackers of a square under any
// occupancy (ray scans, since the board's rotated sets know only the occupancy as it stands)
// and the test whether a move wins at least a given amount once every capture on its square is
// played out, cheapest attacker first. Owns no state.
#pragma once
#include "board/bitboard.h"
#include "board/bits.h"
#include "board/move.h"
#include "board/position.h"

namespace strong {

// Exchange values by piece type (the board's types: pawn 1, knight 2, king 3, bishop 5,
// rook 6, queen 7). The king's is beyond anything it could win.
inline constexpr i32 SEE_VALUE[8] = {0, 100, 320, 20000, 0, 330, 500, 950};

inline u64 RayUp(const u64* rays, i32 square, u64 occupied) {
  u64 ray = rays[square];
  const u64 blockers = ray & occupied;
  if (blockers) ray ^= rays[FirstBitNumber(blockers)];
  return ray;
}

inline u64 RayDown(const u64* rays, i32 square, u64 occupied) {
  u64 ray = rays[square];
  const u64 blockers = ray & occupied;
  if (blockers) ray ^= rays[LastBitNumber(blockers)];
  return ray;
}

inline u64 StraightAttacks(i32 square, u64 occupied) {
  return RayUp(PLUS_1, square, occupied) | RayUp(PLUS_8, square, occupied) | RayDown(MINUS_1, square, occupied) |
         RayDown(MINUS_8, square, occupied);
}

inline u64 DiagonalAttacks(i32 square, u64 occupied) {
  return RayUp(PLUS_7, square, occupied) | RayUp(PLUS_9, square, occupied) | RayDown(MINUS_7, square, occupied) |
         RayDown(MINUS_9, square, occupied);
}

inline u64 Occupied(const Position& pos) { return pos.pieces_all_rank[WHITE] | pos.pieces_all_rank[BLACK]; }

// Pieces of both colours that attack the square with these pieces on the board.
u64 AttackersTo(const Position& pos, i32 square, u64 occupied);

// Does the move win at least threshold (hundredths of a pawn) after the exchange on its square?
bool SeeAtLeast(const Position& pos, const Move& m, i32 threshold);

}  // namespace strong
