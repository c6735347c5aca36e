// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// The three transposition tables: an always-replace and a depth-preferred table for the full
// search, and one for the quiescence search. Allocated once, cleared at every new game, and
// shared by every search thread: an entry is three words written and read one by one, the key,
// the data and a third that holds a check of the other two, so that an entry torn between two
// threads' writes reads as a miss. A probe that misses reads the key word alone, which never
// lies across two cache lines, and so needs only the line the search loaded ahead of it.
#pragma once
#include "board/move.h"
#include "board/types.h"

struct HashEntry {
  u64 key;
  u64 data;   // eval in the low 32 bits, depth in the next 16, type in the top 16
  u64 extra;  // move in the low 16 bits, age in the next 16, the check of key and data in the top 32
};

// One entry as its fields.
struct HashSlot {
  u64 key;
  i32 eval;
  u16 depth;  // quarter plies; 2000 for a mate bound
  u16 type;   // HASH_UPPER, HASH_EXACT, HASH_LOWER
  i16 move;   // generation index of the best move, -1 for none, or a packed move (below)
  i16 age;    // game ply of the store (depth-preferred table only)
};

// Every store writes the check of its own key and data beside its move and age: words of two
// different stores fail it but for about one chance in 2^32.
inline u64 EntryCheck(u64 key, u64 data) { return ((key ^ data) * 0x9E3779B97F4A7C15ULL) >> 32 << 32; }

inline HashSlot SlotOfWords(u64 key, u64 data, u64 extra) {
  return {key, static_cast<i32>(static_cast<u32>(data)), static_cast<u16>(data >> 32), static_cast<u16>(data >> 48),
          static_cast<i16>(static_cast<u16>(extra)), static_cast<i16>(extra >> 16)};
}

// Each word is read and written whole (relaxed: the check alone decides). The fields as they
// stand, whether or not the words come from one store.
inline HashSlot ReadHashSlot(const HashEntry* entry) {
  return SlotOfWords(__atomic_load_n(&entry->key, __ATOMIC_RELAXED), __atomic_load_n(&entry->data, __ATOMIC_RELAXED),
                     __atomic_load_n(&entry->extra, __ATOMIC_RELAXED));
}

// The entry's fields when it holds the key and its words come from one store.
inline bool ReadHashSlotOf(const HashEntry* entry, u64 key, HashSlot* slot) {
  if (__atomic_load_n(&entry->key, __ATOMIC_RELAXED) != key) return false;
  const u64 data = __atomic_load_n(&entry->data, __ATOMIC_RELAXED);
  const u64 extra = __atomic_load_n(&entry->extra, __ATOMIC_RELAXED);
  if ((extra & ~u64{0xFFFFFFFF}) != EntryCheck(key, data)) return false;
  *slot = SlotOfWords(key, data, extra);
  return true;
}

inline void WriteHashSlot(HashEntry* entry, const HashSlot& slot) {
  const u64 data = u64{static_cast<u32>(slot.eval)} | u64{slot.depth} << 32 | u64{slot.type} << 48;
  const u64 extra = u64{static_cast<u16>(slot.move)} | u64{static_cast<u16>(slot.age)} << 16 | EntryCheck(slot.key, data);
  if (__atomic_load_n(&entry->key, __ATOMIC_RELAXED) == slot.key && __atomic_load_n(&entry->data, __ATOMIC_RELAXED) == data &&
      __atomic_load_n(&entry->extra, __ATOMIC_RELAXED) == extra)
    return;
  __atomic_store_n(&entry->key, slot.key, __ATOMIC_RELAXED);
  __atomic_store_n(&entry->data, data, __ATOMIC_RELAXED);
  __atomic_store_n(&entry->extra, extra, __ATOMIC_RELAXED);
}

inline constexpr u16 HASH_UPPER = 0;
inline constexpr u16 HASH_EXACT = 1;
inline constexpr u16 HASH_LOWER = 2;

// A quiescence table's slots: the shared table, or a helper thread's own. Quiescence results
// are cheap to find again, while every store of one thread would take the line away from the
// others' caches; so only the main thread uses the shared quiescence table.
struct QuiescenceTable {
  HashEntry* slots;
  u32 mask;
};
i32 ProbeQuiescenceHashTable(const QuiescenceTable& table, u32 key_low, u32 key_high, i32 alpha, i32 beta, i32* move);
void StoreQuiescenceHashTable(const QuiescenceTable& table, u32 key_low, u32 key_high, i32 eval, i32 type, i32 move);
// Slots and clearing of a thread's own quiescence table (an empty table: slots nullptr).
bool ResizeOwnQuiescenceTable(QuiescenceTable* table, u32 slots);
void ClearQuiescenceTable(const QuiescenceTable& table);
void FreeOwnQuiescenceTable(QuiescenceTable* table);
bool ConvertMateEvalToHashBound(i32* eval, i32* depth, i32* type);

inline void PrefetchQuiescenceHashTable(const QuiescenceTable& q, u64 key) {
  __builtin_prefetch(&q.slots[static_cast<u32>(key) & q.mask]);
}

// The move field of an entry holds what the storing search put there. The classic search stores
// the move's index in the generator's order (0 and up, -1 for none); a search that orders its
// moves otherwise stores the move itself, packed: from and to squares, and a kind that tells a
// promotion (its piece type) and a castling (KING, which no pawn becomes) from a plain move,
// as in Chess960 a castling and a king's step may join the same squares. The top bit makes a
// packed move negative, and -1 is no packed move: its squares would be the same one.
inline constexpr u16 PACKED_MOVE_FLAG = 0x8000;
inline constexpr i32 NO_TABLE_MOVE = -1;

inline i32 PackTableMove(const Move& m) {
  const u8 promoted = TypeOf(m.new_piece) != TypeOf(m.piece) ? TypeOf(m.new_piece) : 0;
  const u8 kind = m.castle ? KING : promoted;
  const u16 packed = PACKED_MOVE_FLAG | u16{kind} << 12 | static_cast<u16>(m.to << 6) | static_cast<u16>(m.from);
  return static_cast<i16>(packed);
}
inline bool IsPackedTableMove(i32 field) { return field < NO_TABLE_MOVE && field >= INT16_MIN; }
// The generated move that a packed field names.
inline bool IsPackedMoveOf(i32 field, const Move& m) { return IsPackedTableMove(field) && PackTableMove(m) == field; }

// The three tables of one engine, in one large block: created at start-up, rebuilt for another
// size, cleared at every new game and freed at the end; every search thread reaches them through
// the object it is handed. Moves go in and out as the fields above.
class TranspositionTables {
 public:
  TranspositionTables() = default;
  TranspositionTables(const TranspositionTables&) = delete;
  TranspositionTables& operator=(const TranspositionTables&) = delete;
  ~TranspositionTables() { Free(); }

  // Tables of a size in megabytes (clamped to 1..4095); a fatal error without the memory.
  void Allocate(i32 megabytes);
  // New, empty tables of another size (with the verbose line of the start); false, and the
  // tables as they were, when the memory cannot be had.
  bool Resize(i32 megabytes);
  void Free();
  // Empties every slot; counts the clearings, so that a thread's own table can follow them.
  void Clear();
  // The game ply that the stores of the depth-preferred table count their age from.
  void SetAge(i32 game_ply) { age_ = game_ply; }

  i32 Probe(u32 key_low, u32 key_high, i32 alpha, i32 beta, i32 depth, i32* move) const;
  void Store(u32 key_low, u32 key_high, i32 eval, i32 depth, i32 type, i32 move);
  i32 Probe(u64 key, i32 alpha, i32 beta, i32 depth, i32* move) const {
    return Probe(static_cast<u32>(key), static_cast<u32>(key >> 32), alpha, beta, depth, move);
  }
  void Store(u64 key, i32 eval, i32 depth, i32 type, i32 move) {
    Store(static_cast<u32>(key), static_cast<u32>(key >> 32), eval, depth, type, move);
  }
  // The position's entries, where they hold it, become exact with this score.
  void ForceExact(u64 key, i32 eval);
  QuiescenceTable SharedQuiescence() const { return {quiescence_, mask_}; }
  // How full the depth-preferred table is, in thousandths, from a sample of its first slots.
  i32 HashFullPerMille() const;

  // Starts loading the slots a probe of the key will read; the search asks a few moves before
  // it makes the move, so the loads overlap the search of the brothers before it.
  void Prefetch(const QuiescenceTable& q, u64 key) const {
    const u32 slot = static_cast<u32>(key) & mask_;
    __builtin_prefetch(&deep_[slot]);
    __builtin_prefetch(&recent_[slot]);
    __builtin_prefetch(&q.slots[static_cast<u32>(key) & q.mask]);
  }

  u32 Slots() const { return slots_; }
  u32 Generation() const { return generation_; }
  HashEntry* RecentSlots() const { return recent_; }
  HashEntry* DeepSlots() const { return deep_; }
  HashEntry* QuiescenceSlots() const { return quiescence_; }

 private:
  void UseBlock(void* block, u32 slots);
  bool KeepsDeeperEntry(const HashEntry* entry, u64 key, i32 depth) const;
  void PrintCreated() const;
  void WriteSizes(char* text, size_t size) const;

  HashEntry* recent_ = nullptr;      // always replaced by the latest store
  HashEntry* deep_ = nullptr;        // keeps the deeper entry of a recent search
  HashEntry* quiescence_ = nullptr;  // the quiescence search's (the main thread's)
  u32 slots_ = 0;                    // of each table, a power of two
  u32 mask_ = 0;
  // The game ply the depth-preferred stores are stamped with, fixed when a search starts: the
  // interface may play through a line on the game's records while the search runs.
  i32 age_ = 0;
  u32 generation_ = 0;
};

// The engine's tables, made at start-up; the protocols and the searches are handed this one.
TranspositionTables& EngineTables();
