#include "search/hash.h"

#include <cstdio>
#include <cstring>

#include "board/bits.h"
#include "platform/memory.h"
#include "records/dump.h"
#include "records/enforce.h"

u32 hash_table_size;
u32 HASH_TABLE_MASK;
HashEntry* hash_table_1;
HashEntry* hash_table_2;
HashEntry* hash_table_q;

// The game ply the depth-preferred stores are stamped with, fixed when a search starts: the
// interface may play through a line on the game's records while the search runs.
static i32 hash_age = 0;
u32 hash_table_generation = 0;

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

HashEntry* SlotOf(HashEntry* table, u32 key_low) { return &table[key_low & HASH_TABLE_MASK]; }

// The three tables share one large block, each starting on a cache line.
size_t TableBytes() { return size_t{hash_table_size} * sizeof(HashEntry); }
size_t BlockBytes() { return 3 * TableBytes(); }
static_assert(8 * sizeof(HashEntry) % LARGE_BLOCK_ALIGNMENT == 0, "tables of 2^n >= 8 slots start on a line");

void ClearSlots(HashEntry* slots, size_t count) {
  std::memset(slots, 0, count * sizeof(HashEntry));
  // Key 1 belongs to slot 1, so an empty slot 0 can match no key, not even key 0.
  WriteHashSlot(&slots[0], HashSlot{1, 0, 0, HASH_UPPER, 0, 0});
}

void FreeTables() {
  FreeLargeBlock(hash_table_1, BlockBytes());
  hash_table_1 = hash_table_2 = hash_table_q = nullptr;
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

// A deeper entry survives a shallower store when it is the same position, or comes from a
// search a few game plies away (so it still matters to the game going on).
bool KeepsDeeperEntry(const HashEntry* entry, u64 key, i32 depth) {
  const HashSlot slot = ReadHashSlot(entry);
  if (slot.depth <= depth) return false;
  const i32 age_difference = slot.age - hash_age;
  return slot.key == key || (age_difference >= -AGE_WINDOW && age_difference <= AGE_WINDOW);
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

static void UseBlock(void* block, u32 size) {
  hash_table_size = size;
  HASH_TABLE_MASK = hash_table_size - 1;
  hash_table_1 = static_cast<HashEntry*>(block);
  if (hash_table_1 != nullptr) {
    hash_table_2 = hash_table_1 + hash_table_size;
    hash_table_q = hash_table_2 + hash_table_size;
  }
}

static void WriteTableSizes(char* text, size_t size) {
  std::snprintf(text, size, "%d MB total, %d MB with %d entries each",
                static_cast<i32>((hash_table_size * SLOT_BYTES_ALL_TABLES) >> 20),
                static_cast<i32>((hash_table_size * static_cast<u32>(sizeof(HashEntry))) >> 20),
                static_cast<i32>(hash_table_size));
}

static void PrintCreatedTables() {
  char sizes[128];
  WriteTableSizes(sizes, sizeof sizes);
  char message[192];
  std::snprintf(message, sizeof message, "Created hash tables: %s.", sizes);
  PrintVerbose(message);
}

bool ResizeHashTable(i32 megabytes) {
  const u32 size = SlotsFor(megabytes);
  void* block = AllocateLargeBlock(3 * size_t{size} * sizeof(HashEntry));
  if (block == nullptr) return false;
  FreeTables();
  UseBlock(block, size);
  NewHashTable();
  PrintCreatedTables();
  return true;
}

void InitializeHashTable(i32 megabytes) {
  FreeTables();
  const u32 size = SlotsFor(megabytes);
  UseBlock(AllocateLargeBlock(3 * size_t{size} * sizeof(HashEntry)), size);
  if (hash_table_1 == nullptr) {
    char sizes[128];
    WriteTableSizes(sizes, sizeof sizes);
    char message[192];
    std::snprintf(message, sizeof message, "Error (cannot create hash tables): %s", sizes);
    FatalError(message);
  }
  PrintCreatedTables();
}

void FinalizeHashTable() { FreeTables(); }

void SetHashTableAge(i32 game_ply) { hash_age = game_ply; }

void NewHashTable() {
  HashEntry* tables[3] = {hash_table_1, hash_table_2, hash_table_q};
  for (HashEntry* table : tables) {
    if (table != nullptr) ClearSlots(table, hash_table_size);
  }
  hash_table_generation++;
}

i32 ProbeHashTable(u32 key_low, u32 key_high, i32 alpha, i32 beta, i32 depth, i32* move) {
  const u64 key = JoinKey(key_low, key_high);
  *move = -1;
  const i32 deep = ProbeSlot(SlotOf(hash_table_2, key_low), key, alpha, beta, depth, move);
  if (deep != NO_SCORE) return deep;
  return ProbeSlot(SlotOf(hash_table_1, key_low), key, alpha, beta, depth, move);
}

void StoreHashTable(u32 key_low, u32 key_high, i32 eval, i32 depth, i32 type, i32 move) {
  if (!ConvertMateEvalToHashBound(&eval, &depth, &type)) return;
  const u64 key = JoinKey(key_low, key_high);
  WriteSlot(SlotOf(hash_table_1, key_low), key, eval, depth, type, move, 0);
  HashEntry* deep = SlotOf(hash_table_2, key_low);
  if (KeepsDeeperEntry(deep, key, depth)) return;
  WriteSlot(deep, key, eval, depth, type, move, hash_age);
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

void ForceHashTable(u32 key_low, u32 key_high, i32 eval) {
  const u64 key = JoinKey(key_low, key_high);
  ForceSlot(SlotOf(hash_table_1, key_low), key, eval);
  ForceSlot(SlotOf(hash_table_2, key_low), key, eval);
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
i32 HashFullPerMille() {
  constexpr u32 SAMPLE = 1000;
  static_assert(SAMPLE < (1048576u / SLOT_BYTES_ALL_TABLES) / 2, "the smallest table has more slots");
  if (hash_table_2 == nullptr) return 0;
  i32 used = 0;
  for (u32 i = 1; i <= SAMPLE; i++) used += ReadHashSlot(&hash_table_2[i]).key != 0;
  return used;
}

TranspositionTables& SharedTranspositionTables() {
  static TranspositionTables tables;
  return tables;
}
