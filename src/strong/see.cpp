// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
// The exchange on one square, played out with the cheapest attacker each time.
#include "strong/see.h"

namespace strong {

// Looks outward from the square: a white pawn attacks it exactly when a black pawn standing there
// would attack that pawn, hence the swapped colours. Pieces come from pos, so one removed from
// occupied is still returned until the caller masks it.
u64 AttackersTo(const Position& pos, i32 square, u64 occupied) {
  const u64* w = pos.pieces_by_type[WHITE];
  const u64* b = pos.pieces_by_type[BLACK];
  const u64 straight = w[ROOK] | w[QUEEN] | b[ROOK] | b[QUEEN];
  const u64 diagonal = w[BISHOP] | w[QUEEN] | b[BISHOP] | b[QUEEN];
  return (ATTACKS_PAWN[BLACK][square] & w[PAWN]) | (ATTACKS_PAWN[WHITE][square] & b[PAWN]) |
         (ATTACKS_KNIGHT[square] & (w[KNIGHT] | b[KNIGHT])) | (ATTACKS_KING[square] & (w[KING] | b[KING])) |
         (StraightAttacks(square, occupied) & straight) | (DiagonalAttacks(square, occupied) & diagonal);
}

namespace {

// Cheapest first; the type numbers would put the king before the bishop.
constexpr i32 ORDER[6] = {PAWN, KNIGHT, BISHOP, ROOK, QUEEN, KING};

u64 SideSet(const Position& pos, i32 side) {
  const u64* s = pos.pieces_by_type[side];
  return s[PAWN] | s[KNIGHT] | s[BISHOP] | s[ROOK] | s[QUEEN] | s[KING];
}

}  // namespace

// Keeps one running balance against the threshold instead of a list of gains. Rook takes a pawn
// guarded by a pawn, threshold 0: 100, then 500 - 100 = 400 at risk; the recapture gives 100 - 400
// = -300, so the answer is false.
bool SeeAtLeast(const Position& pos, const Move& m, i32 threshold) {
  if (m.castle) return threshold <= 0;
  const i32 to = m.to;
  const bool promotes = TypeOf(m.new_piece) != TypeOf(m.piece);
  i32 swap = (m.en_passant ? SEE_VALUE[PAWN] : SEE_VALUE[TypeOf(m.captured)]) - threshold;
  if (promotes) swap += SEE_VALUE[TypeOf(m.new_piece)] - SEE_VALUE[PAWN];
  if (swap < 0) return false;
  swap = SEE_VALUE[TypeOf(m.new_piece)] - swap;
  // Even losing the moved piece for nothing still meets the threshold.
  if (swap <= 0) return true;

  u64 occupied = Occupied(pos) ^ (u64{1} << m.from) ^ (u64{1} << to);
  if (m.en_passant) occupied ^= u64{1} << m.en_passant_square;
  occupied |= u64{1} << to;
  u64 attackers = AttackersTo(pos, to, occupied) & occupied;
  const u64 sides[2] = {SideSet(pos, WHITE), SideSet(pos, BLACK)};
  const u64 straight = pos.pieces_by_type[WHITE][ROOK] | pos.pieces_by_type[WHITE][QUEEN] |
                       pos.pieces_by_type[BLACK][ROOK] | pos.pieces_by_type[BLACK][QUEEN];
  const u64 diagonal = pos.pieces_by_type[WHITE][BISHOP] | pos.pieces_by_type[WHITE][QUEEN] |
                       pos.pieces_by_type[BLACK][BISHOP] | pos.pieces_by_type[BLACK][QUEEN];
  i32 side = ColorOf(m.piece);
  bool result = true;
  for (;;) {
    side ^= 1;
    attackers &= occupied;
    const u64 mine = attackers & sides[side];
    if (!mine) break;
    result = !result;
    i32 type = KING;
    u64 piece = 0;
    for (const i32 t : ORDER) {
      piece = mine & pos.pieces_by_type[side][t];
      if (piece) {
        type = t;
        break;
      }
    }
    // A king may capture only if the other side has no attacker left; otherwise the flip of result
    // is undone.
    if (type == KING) return (attackers & sides[side ^ 1] & occupied) ? !result : result;
    swap = SEE_VALUE[type] - swap;
    // An equal balance counts as success for the side that made the move.
    if (swap < static_cast<i32>(result)) break;
    occupied ^= piece & (~piece + 1);
    // Sliders uncovered behind the capturer join in; pieces already used may reappear here, and
    // the mask at the top of the loop drops them.
    if (type == PAWN || type == BISHOP || type == QUEEN) attackers |= DiagonalAttacks(to, occupied) & diagonal;
    if (type == ROOK || type == QUEEN) attackers |= StraightAttacks(to, occupied) & straight;
  }
  return result;
}

}  // namespace strong
