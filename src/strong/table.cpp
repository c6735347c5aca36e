// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
// Probing and storing the strong search's entries: the depth-preferred table keeps the deeper
// entry of its own age, the always-replace table takes every store.
#include "strong/table.h"

#include "game/finish.h"

namespace strong {

namespace {

constexpr i32 AGE_WINDOW = 4;  // game plies within which a deeper entry is still of this search

// Mate scores are stored as distances from the node, not from the root.
i32 ToTable(i32 score, i32 ply) {
  if (score > MATE_BOUND) return score + QUARTERS_PER_PLY * ply;
  if (score < -MATE_BOUND) return score - QUARTERS_PER_PLY * ply;
  return score;
}

i32 FromTable(i32 score, i32 ply) {
  if (score > MATE_BOUND) return score - QUARTERS_PER_PLY * ply;
  if (score < -MATE_BOUND) return score + QUARTERS_PER_PLY * ply;
  return score;
}

HashEntry* SlotIn(const TranspositionTables& tables, HashEntry* table, u64 key) {
  return &table[static_cast<u32>(key) & (tables.Slots() - 1)];
}

bool Read(const TranspositionTables& tables, HashEntry* table, u64 key, i32 ply, TableHit* hit) {
  HashSlot slot;
  if (table == nullptr || !ReadHashSlotOf(SlotIn(tables, table, key), key, &slot)) return false;
  *hit = TableHit{true, static_cast<u16>(slot.move), FromTable(slot.eval, ply), slot.depth / QUARTERS_PER_PLY, slot.type};
  return true;
}

HashSlot SlotFor(u64 key, i32 ply, i32 score, i32 depth, u16 bound, u16 move, i32 age) {
  return HashSlot{key, ToTable(score, ply), static_cast<u16>(depth * QUARTERS_PER_PLY), bound, static_cast<i16>(move),
                  static_cast<i16>(age)};
}

}  // namespace

TableHit ProbeTable(const TranspositionTables& tables, u64 key, i32 ply) {
  TableHit hit{};
  if (Read(tables, tables.DeepSlots(), key, ply, &hit)) return hit;
  if (Read(tables, tables.RecentSlots(), key, ply, &hit)) return hit;
  return TableHit{};
}

void StoreTable(const TranspositionTables& tables, u64 key, i32 ply, i32 score, i32 depth, u16 bound, u16 move, i32 age) {
  if (tables.RecentSlots() == nullptr) return;
  const HashSlot slot = SlotFor(key, ply, score, depth < 0 ? 0 : depth, bound, move, age);
  HashEntry* deep = SlotIn(tables, tables.DeepSlots(), key);
  const HashSlot old = ReadHashSlot(deep);
  const i32 age_difference = old.age - age;
  const bool same_age = age_difference >= -AGE_WINDOW && age_difference <= AGE_WINDOW;
  if (old.key == key || old.depth <= slot.depth || !same_age) {
    // A store without a move keeps the move the entry had for the same position.
    HashSlot kept = slot;
    if (move == 0 && old.key == key) kept.move = old.move;
    WriteHashSlot(deep, kept);
    return;
  }
  WriteHashSlot(SlotIn(tables, tables.RecentSlots(), key), slot);
}

TableHit ProbeQuiescenceTable(const TranspositionTables& tables, u64 key, i32 ply) {
  TableHit hit{};
  if (Read(tables, tables.QuiescenceSlots(), key, ply, &hit)) return hit;
  return TableHit{};
}

void StoreQuiescenceTable(const TranspositionTables& tables, u64 key, i32 ply, i32 score, u16 bound, u16 move) {
  if (tables.QuiescenceSlots() == nullptr) return;
  WriteHashSlot(SlotIn(tables, tables.QuiescenceSlots(), key), SlotFor(key, ply, score, 0, bound, move, 0));
}

}  // namespace strong
