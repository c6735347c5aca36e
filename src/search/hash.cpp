// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// The transposition tables: their one block, the probe and store rules of each table, and the
// thread's own quiescence tables.
#include "search/hash.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "board/bits.h"
#include "platform/memory.h"
#include "records/dump.h"
#include "records/filecheck.h"

static_assert(sizeof(HashEntry) == 24, "the size rule counts 24 bytes a slot");

namespace {

constexpr u32 SLOT_BYTES_ALL_TABLES = 3 * sizeof(HashEntry);  // 72
constexpr i32 MATE_HASH_EVAL = MATE_BOUND + 1;               // 998000
static_assert(MATE_HASH_EVAL == 998000);
constexpr u16 MATE_HASH_DEPTH = 2000;
constexpr i32 AGE_WINDOW = 4;  // game plies within which a deeper entry is still worth keeping

// Megabytes outside 1..4095 would give no slot at all or overflow the 32-bit size product, so
// they are clamped into that range.
constexpr i32 MIN_MEGABYTES = 1;
constexpr i32 MAX_MEGABYTES = 4095;
static_assert(u64{MAX_MEGABYTES} * 1048576 <= 0xFFFFFFFFULL);

u64 JoinKey(u32 key_low, u32 key_high) { return (u64{key_high} << 32) | key_low; }

// The three tables share one large block, each starting on a cache line.
size_t BlockBytes(u32 slots) { return 3 * size_t{slots} * sizeof(HashEntry); }
static_assert(8 * sizeof(HashEntry) % LARGE_BLOCK_ALIGNMENT == 0, "tables of 2^n >= 8 slots start on a line");

void ClearSlots(HashEntry* slots, size_t count) {
  std::memset(slots, 0, count * sizeof(HashEntry));
  // Key 1 belongs to slot 1, so an empty slot 0 can match no key, not even key 0.
  WriteHashSlot(&slots[0], HashSlot{1, 0, 0, HASH_UPPER, 0, 0});
}

// The pair's answer from one slot: a score usable at this depth and window, or NO_SCORE.
// Exact and lower-bound entries hand out their move even when their score is not usable.
i32 ProbeSlot(const HashEntry* entry, u64 key, i32 alpha, i32 beta, i32 depth, i32* move) {
  HashSlot found;
  if (!ReadHashSlotOf(entry, key, &found)) return NO_SCORE;
  const HashSlot* slot = &found;
  const bool deep_enough = slot->depth >= depth;
  switch (slot->type) {
    case HASH_EXACT:
      *move = slot->move;
      return deep_enough ? slot->eval : NO_SCORE;
    case HASH_LOWER:
      *move = slot->move;
      return deep_enough && slot->eval >= beta ? slot->eval : NO_SCORE;
    case HASH_UPPER:
      return deep_enough && slot->eval <= alpha ? slot->eval : NO_SCORE;
    default:
      return NO_SCORE;
  }
}

void WriteSlot(HashEntry* entry, u64 key, i32 eval, i32 depth, i32 type, i32 move, i32 age) {
  WriteHashSlot(entry, {key, eval, static_cast<u16>(depth), static_cast<u16>(type), static_cast<i16>(move),
                        static_cast<i16>(age)});
}

void ForceSlot(HashEntry* entry, u64 key, i32 eval) {
  HashSlot slot;
  if (!ReadHashSlotOf(entry, key, &slot)) return;
  slot.type = HASH_EXACT;
  slot.eval = eval;
  WriteHashSlot(entry, slot);
}

}  // namespace

// Slots of each table for a size in megabytes (clamped): the largest power of two that fits.
static u32 SlotsFor(i32 megabytes) {
  if (megabytes < MIN_MEGABYTES) megabytes = MIN_MEGABYTES;
  if (megabytes > MAX_MEGABYTES) megabytes = MAX_MEGABYTES;
  const u32 slots = static_cast<u32>(megabytes) * 1048576u / SLOT_BYTES_ALL_TABLES;
  return u32{1} << LastBitNumber(slots);
}

void TranspositionTables::UseBlock(void* block, u32 slots) {
  slots_ = slots;
  mask_ = slots - 1;
  recent_ = static_cast<HashEntry*>(block);
  deep_ = recent_ != nullptr ? recent_ + slots : nullptr;
  quiescence_ = recent_ != nullptr ? deep_ + slots : nullptr;
}

void TranspositionTables::WriteSizes(char* text, size_t size) const {
  std::snprintf(text, size, "%d MB total, %d MB with %d entries each", static_cast<i32>((slots_ * SLOT_BYTES_ALL_TABLES) >> 20),
                static_cast<i32>((slots_ * static_cast<u32>(sizeof(HashEntry))) >> 20), static_cast<i32>(slots_));
}

void TranspositionTables::PrintCreated() const {
  char sizes[128];
  WriteSizes(sizes, sizeof sizes);
  char message[192];
  std::snprintf(message, sizeof message, "Created hash tables: %s.", sizes);
  PrintVerbose(message);
}

void TranspositionTables::Free() {
  if (recent_ != nullptr) FreeLargeBlock(recent_, BlockBytes(slots_));
  recent_ = deep_ = quiescence_ = nullptr;
}

bool TranspositionTables::Resize(i32 megabytes) {
  const u32 slots = SlotsFor(megabytes);
  void* block = AllocateLargeBlock(BlockBytes(slots));
  if (block == nullptr) return false;
  Free();
  UseBlock(block, slots);
  Clear();
  PrintCreated();
  return true;
}

void TranspositionTables::Allocate(i32 megabytes) {
  Free();
  const u32 slots = SlotsFor(megabytes);
  UseBlock(AllocateLargeBlock(BlockBytes(slots)), slots);
  if (recent_ == nullptr) {
    char sizes[128];
    WriteSizes(sizes, sizeof sizes);
    char message[192];
    std::snprintf(message, sizeof message, "Error (cannot create hash tables): %s", sizes);
    FatalError(message);
  }
  PrintCreated();
}

void TranspositionTables::Clear() {
  for (HashEntry* table : {recent_, deep_, quiescence_}) {
    if (table != nullptr) ClearSlots(table, slots_);
  }
  generation_++;
}

i32 TranspositionTables::Probe(u32 key_low, u32 key_high, i32 alpha, i32 beta, i32 depth, i32* move) const {
  const u64 key = JoinKey(key_low, key_high);
  *move = -1;
  const i32 deep = ProbeSlot(&deep_[key_low & mask_], key, alpha, beta, depth, move);
  if (deep != NO_SCORE) return deep;
  return ProbeSlot(&recent_[key_low & mask_], key, alpha, beta, depth, move);
}

// A deeper entry survives a shallower store when it is the same position, or comes from a
// search a few game plies away (so it still matters to the game going on).
bool TranspositionTables::KeepsDeeperEntry(const HashEntry* entry, u64 key, i32 depth) const {
  const HashSlot slot = ReadHashSlot(entry);
  if (slot.depth <= depth) return false;
  const i32 age_difference = slot.age - age_;
  return slot.key == key || (age_difference >= -AGE_WINDOW && age_difference <= AGE_WINDOW);
}

void TranspositionTables::Store(u32 key_low, u32 key_high, i32 eval, i32 depth, i32 type, i32 move) {
  if (!ConvertMateEvalToHashBound(&eval, &depth, &type)) return;
  const u64 key = JoinKey(key_low, key_high);
  WriteSlot(&recent_[key_low & mask_], key, eval, depth, type, move, 0);
  HashEntry* deep = &deep_[key_low & mask_];
  if (KeepsDeeperEntry(deep, key, depth)) return;
  WriteSlot(deep, key, eval, depth, type, move, age_);
}

i32 ProbeQuiescenceHashTable(const QuiescenceTable& table, u32 key_low, u32 key_high, i32 alpha, i32 beta, i32* move) {
  HashSlot found;
  *move = -1;
  if (!ReadHashSlotOf(&table.slots[key_low & table.mask], JoinKey(key_low, key_high), &found)) return NO_SCORE;
  const HashSlot* slot = &found;
  switch (slot->type) {
    case HASH_EXACT:
      *move = slot->move;
      return slot->eval;
    case HASH_LOWER:
      *move = slot->move;
      return slot->eval >= beta ? slot->eval : NO_SCORE;
    case HASH_UPPER:
      return slot->eval <= alpha ? slot->eval : NO_SCORE;
    default:
      return NO_SCORE;
  }
}

void StoreQuiescenceHashTable(const QuiescenceTable& table, u32 key_low, u32 key_high, i32 eval, i32 type, i32 move) {
  if (!ConvertMateEvalToHashBound(&eval, nullptr, &type)) return;
  WriteSlot(&table.slots[key_low & table.mask], JoinKey(key_low, key_high), eval, 0, type, move, 0);
}

bool ResizeOwnQuiescenceTable(QuiescenceTable* table, u32 slots) {
  if (table->slots != nullptr && table->mask + 1 == slots) return true;
  void* block = AllocateLargeBlock(size_t{slots} * sizeof(HashEntry));
  if (block == nullptr) return false;
  FreeOwnQuiescenceTable(table);
  *table = {static_cast<HashEntry*>(block), slots - 1};
  ClearQuiescenceTable(*table);
  return true;
}

void ClearQuiescenceTable(const QuiescenceTable& table) {
  if (table.slots != nullptr) ClearSlots(table.slots, size_t{table.mask} + 1);
}

void FreeOwnQuiescenceTable(QuiescenceTable* table) {
  if (table->slots != nullptr) FreeLargeBlock(table->slots, (size_t{table->mask} + 1) * sizeof(HashEntry));
  *table = {nullptr, 0};
}

void TranspositionTables::ForceExact(u64 key, i32 eval) {
  ForceSlot(&recent_[static_cast<u32>(key) & mask_], key, eval);
  ForceSlot(&deep_[static_cast<u32>(key) & mask_], key, eval);
}

// Mate scores depend on the distance from the root, so the tables keep only the bare fact
// "at least a mate" or "at most being mated", valid at any depth.
bool ConvertMateEvalToHashBound(i32* eval, i32* depth, i32* type) {
  if (*eval >= MATE_HASH_EVAL) {
    if (*type == HASH_UPPER) return false;
    *eval = MATE_HASH_EVAL;
    *type = HASH_LOWER;
  } else if (*eval <= -MATE_HASH_EVAL) {
    if (*type == HASH_LOWER) return false;
    *eval = -MATE_HASH_EVAL;
    *type = HASH_UPPER;
  } else {
    return true;
  }
  if (depth != nullptr) *depth = MATE_HASH_DEPTH;
  return true;
}

// Keys spread evenly over the slots, so the first thousand tell how full the whole table is.
// Slot 0 is left out: it holds the marker key of an empty table.
i32 TranspositionTables::HashFullPerMille() const {
  constexpr u32 SAMPLE = 1000;
  static_assert(SAMPLE < (1048576u / SLOT_BYTES_ALL_TABLES) / 2, "the smallest table has more slots");
  if (deep_ == nullptr) return 0;
  i32 used = 0;
  for (u32 i = 1; i <= SAMPLE; i++) used += ReadHashSlot(&deep_[i]).key != 0;
  return used;
}
