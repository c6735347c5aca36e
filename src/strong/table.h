// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
// The strong search's use of the engine's transposition tables: entries that hold the move
// itself (from, to and what it promotes to or whether it castles), a bound with its own mate
// distance from the node, and the depth in quarter plies. Owns no state: the tables are the
// engine's, shared by every search thread.
#pragma once
#include "board/move.h"
#include "search/hash.h"

namespace strong {

inline constexpr i32 QUARTERS_PER_PLY = 4;  // the tables count depth in quarter plies

// A move as 16 bits: 6 from, 6 to, 3 of kind (0 plain, 1 castling, else the promoted piece)
// and the top bit set. As the tables' signed move field that is below zero, which the readers
// of generation indices take for "no move": an entry of this search never misleads them.
inline constexpr u16 MOVE_ITSELF = 0x8000;
inline constexpr u32 PROMOTION_KIND[8] = {0, 0, 2, 0, 0, 3, 4, 5};  // by the promoted type
inline u16 EncodeMove(const Move& m) {
  u32 kind = 0;
  if (m.castle) kind = 1;
  else if (TypeOf(m.new_piece) != TypeOf(m.piece)) kind = PROMOTION_KIND[TypeOf(m.new_piece)];
  return static_cast<u16>(static_cast<u32>(m.from) | static_cast<u32>(m.to) << 6 | kind << 12 | MOVE_ITSELF);
}

// The side to move mates at the ply of the king's capture: plies from the root in quarters.
inline i32 MatedAt(i32 ply) { return -(KING_CAPTURE - QUARTERS_PER_PLY * (ply + 1)); }

struct TableHit {
  bool found;
  u16 move;
  i32 score;
  i32 depth;  // plies
  u16 bound;  // HASH_UPPER, HASH_EXACT or HASH_LOWER
};

TableHit ProbeTable(const TranspositionTables& tables, u64 key, i32 ply);
void StoreTable(const TranspositionTables& tables, u64 key, i32 ply, i32 score, i32 depth, u16 bound, u16 move, i32 age);
// The quiescence search's entries, in the quiescence table (depth 0).
TableHit ProbeQuiescenceTable(const TranspositionTables& tables, u64 key, i32 ply);
void StoreQuiescenceTable(const TranspositionTables& tables, u64 key, i32 ply, i32 score, u16 bound, u16 move);
inline void PrefetchTable(const TranspositionTables& tables, u64 key) {
  const u32 slot = static_cast<u32>(key) & (tables.Slots() - 1);
  __builtin_prefetch(&tables.DeepSlots()[slot]);
  __builtin_prefetch(&tables.RecentSlots()[slot]);
}

inline void PrefetchQuiescenceSlot(const TranspositionTables& tables, u64 key) {
  __builtin_prefetch(&tables.QuiescenceSlots()[static_cast<u32>(key) & (tables.Slots() - 1)]);
}

}  // namespace strong
