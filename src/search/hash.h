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

extern u32 hash_table_size;
extern u32 HASH_TABLE_MASK;
extern HashEntry* hash_table_1;
extern HashEntry* hash_table_2;
extern HashEntry* hash_table_q;

void InitializeHashTable(i32 megabytes);
// New, empty tables of another size while the engine runs (with the verbose line of the
// start); false, and the tables as they were, when the memory cannot be had.
bool ResizeHashTable(i32 megabytes);
void FinalizeHashTable();
void NewHashTable();
// The game ply that the stores of the depth-preferred table count their age from.
void SetHashTableAge(i32 game_ply);
i32 ProbeHashTable(u32 key_low, u32 key_high, i32 alpha, i32 beta, i32 depth, i32* move);
void StoreHashTable(u32 key_low, u32 key_high, i32 eval, i32 depth, i32 type, i32 move);
// A quiescence table's slots: the shared table, or a helper thread's own. Quiescence results
// are cheap to find again, while every store of one thread would take the line away from the
// others' caches; so only the main thread uses the shared quiescence table.
struct QuiescenceTable {
  HashEntry* slots;
  u32 mask;
};
inline QuiescenceTable SharedQuiescenceTable() { return {hash_table_q, HASH_TABLE_MASK}; }
i32 ProbeQuiescenceHashTable(const QuiescenceTable& table, u32 key_low, u32 key_high, i32 alpha, i32 beta, i32* move);
void StoreQuiescenceHashTable(const QuiescenceTable& table, u32 key_low, u32 key_high, i32 eval, i32 type, i32 move);
inline i32 ProbeQuiescenceHashTable(u32 key_low, u32 key_high, i32 alpha, i32 beta, i32* move) {
  return ProbeQuiescenceHashTable(SharedQuiescenceTable(), key_low, key_high, alpha, beta, move);
}
inline void StoreQuiescenceHashTable(u32 key_low, u32 key_high, i32 eval, i32 type, i32 move) {
  StoreQuiescenceHashTable(SharedQuiescenceTable(), key_low, key_high, eval, type, move);
}
// Slots and clearing of a thread's own quiescence table (an empty table: slots nullptr).
bool ResizeOwnQuiescenceTable(QuiescenceTable* table, u32 slots);
void ClearQuiescenceTable(const QuiescenceTable& table);
void FreeOwnQuiescenceTable(QuiescenceTable* table);
// Counts the clearings of the shared tables, so that an own table can follow them.
extern u32 hash_table_generation;
void ForceHashTable(u32 key_low, u32 key_high, i32 eval);
bool ConvertMateEvalToHashBound(i32* eval, i32* depth, i32* type);
// How full the depth-preferred table is, in thousandths, from a sample of its first slots.
i32 HashFullPerMille();

// Starts loading the slots a probe of the key will read; the search asks a few moves before it
// makes the move, so the loads overlap the search of the brothers before it.
inline void PrefetchHashTable(const QuiescenceTable& q, u64 key) {
  const u32 slot = static_cast<u32>(key) & HASH_TABLE_MASK;
  __builtin_prefetch(&hash_table_2[slot]);
  __builtin_prefetch(&hash_table_1[slot]);
  __builtin_prefetch(&q.slots[static_cast<u32>(key) & q.mask]);
}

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

// The tables as one object, as a search is handed them: the probes and stores of both searches,
// the clearing, the size and how full they are. Moves go in and out as the fields above.
class TranspositionTables {
 public:
  i32 Probe(u64 key, i32 alpha, i32 beta, i32 depth, i32* move) const {
    return ProbeHashTable(static_cast<u32>(key), static_cast<u32>(key >> 32), alpha, beta, depth, move);
  }
  void Store(u64 key, i32 eval, i32 depth, i32 type, i32 move) {
    StoreHashTable(static_cast<u32>(key), static_cast<u32>(key >> 32), eval, depth, type, move);
  }
  i32 ProbeQuiescence(u64 key, i32 alpha, i32 beta, i32* move) const {
    return ProbeQuiescenceHashTable(static_cast<u32>(key), static_cast<u32>(key >> 32), alpha, beta, move);
  }
  void StoreQuiescence(u64 key, i32 eval, i32 type, i32 move) {
    StoreQuiescenceHashTable(static_cast<u32>(key), static_cast<u32>(key >> 32), eval, type, move);
  }
  void Prefetch(u64 key) const { PrefetchHashTable(SharedQuiescenceTable(), key); }
  // The game ply the depth-preferred stores count their age from.
  void SetAge(i32 game_ply) { SetHashTableAge(game_ply); }
  void Clear() { NewHashTable(); }
  // New, empty tables; false (the tables as they were) without the memory.
  bool Resize(i32 megabytes) { return ResizeHashTable(megabytes); }
  i32 HashFullPerMille() const { return ::HashFullPerMille(); }
  u32 Slots() const { return hash_table_size; }
};
TranspositionTables& SharedTranspositionTables();
