#include "book/polyglot_make.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

#include "board/makemove.h"
#include "board/position.h"
#include "book/collection.h"
#include "book/movetrie.h"
#include "book/polyglot.h"
#include "game/game.h"
#include "records/enforce.h"
#include "records/portable.h"

namespace {

// Books hold cycles and transpositions: each position is listed once, its moves heaviest
// first, and a line ends where it reaches a position listed before or after 30 plies.
constexpr i32 LISTING_PLIES = 30;

struct Listing {
  std::FILE* file;
  const PolyglotBook* book;
  u8* listed;  // by the index of a key's first entry: that position's moves are (being) listed
  i32 depth;
  Move line[LISTING_PLIES];
};

// The candidates of each depth live here rather than on the stack of the recursion.
PolyglotMove listing_moves[LISTING_PLIES][MAX_MOVES];

// The move list writer plays the line from the starting position itself.
void WriteListedLine(Listing* l) {
  for (i32 i = l->depth - 1; i >= 0; --i) UnMakeMove(game_position, &l->line[i]);
  WritePgnMoveList(l->file, l->line, l->depth, true, 1, 1024, "*");
  std::fputc('\n', l->file);
  for (i32 i = 0; i < l->depth; ++i) MakeMove(game_position, &l->line[i]);
}

// Lists the lines through the position on the board, which the line so far has reached.
void ListPosition(Listing* l) {
  const Move* last_move = l->depth > 0 ? &l->line[l->depth - 1] : nullptr;
  const i64 entry = l->depth < LISTING_PLIES ? FindPolyglotKey(l->book, PolyglotKey(last_move)) : -1;
  const bool listed_before = entry >= 0 && l->listed[entry];
  PolyglotMove* moves = listing_moves[l->depth];
  const i32 n = entry >= 0 && !listed_before ? FindPolyglotMoves(l->book, last_move, moves) : 0;
  if (n == 0) {
    WriteListedLine(l);
    return;
  }
  l->listed[entry] = 1;
  for (i32 i = 0; i < n; ++i) {
    l->line[l->depth++] = moves[i].move;
    MakeMove(game_position, &moves[i].move);
    ListPosition(l);
    UnMakeMove(game_position, &moves[i].move);
    --l->depth;
  }
}

// ---- building ----

// A move of a position with its games (n) and the sum of its results (2 a win, 1 a draw, 0 a
// loss, from the mover's side), in the order first seen; the moves of one position are chained.
struct BuildEntry {
  u64 key;
  u16 move;
  i32 n;
  i32 sum;
  i32 next_of_key;  // the position's next move, -1 at the end
};

// The positions are an open-addressed table of the first entry of each key.
struct BuildTable {
  BuildEntry* entries;
  i64 count;
  i64 room;
  i32* first_of_key;  // -1: empty slot
  i64 slots;          // a power of two, at least twice count
};

// A count this high halves the counts and sums of the position's every move, rounding up, so
// that the weights fit their 16 bits.
constexpr i32 COUNT_LIMIT = 16384;

template <typename T>
T* NewArray(i64 n) {
  T* array = new (std::nothrow) T[static_cast<size_t>(n)];
  if (array == nullptr) FatalError("Error (out of memory): opening book");
  return array;
}

i64 SlotOf(const BuildTable* t, u64 key) { return static_cast<i64>((key ^ key >> 29) & static_cast<u64>(t->slots - 1)); }

// The slot that holds the key, or the empty slot where it belongs.
i64 FindSlot(const BuildTable* t, u64 key) {
  i64 slot = SlotOf(t, key);
  while (t->first_of_key[slot] >= 0 && t->entries[t->first_of_key[slot]].key != key) slot = (slot + 1) & (t->slots - 1);
  return slot;
}

void GrowSlots(BuildTable* t) {
  const i32* old = t->first_of_key;
  const i64 old_slots = t->slots;
  t->slots = old_slots * 2;
  t->first_of_key = NewArray<i32>(t->slots);
  std::fill(t->first_of_key, t->first_of_key + t->slots, -1);
  for (i64 i = 0; i < old_slots; ++i) {
    if (old[i] >= 0) t->first_of_key[FindSlot(t, t->entries[old[i]].key)] = old[i];
  }
  delete[] old;
}

// realloc may move a large block by remapping it, so the old and new copies need not both be
// resident, as they would be after a copy.
static_assert(std::is_trivially_copyable_v<BuildEntry>);
void GrowEntries(BuildTable* t) {
  void* moved = std::realloc(t->entries, static_cast<size_t>(2 * t->room) * sizeof(BuildEntry));
  if (moved == nullptr) FatalError("Error (out of memory): opening book");
  t->entries = static_cast<BuildEntry*>(moved);
  t->room *= 2;
}

BuildEntry* FindBuildEntry(BuildTable* t, u64 key, u16 move) {
  if (2 * (t->count + 1) > t->slots) GrowSlots(t);
  const i64 slot = FindSlot(t, key);
  i32 last = -1;
  for (i32 i = t->first_of_key[slot]; i >= 0; i = t->entries[i].next_of_key) {
    if (t->entries[i].move == move) return &t->entries[i];
    last = i;
  }
  if (t->count == t->room) GrowEntries(t);
  const i32 index = static_cast<i32>(t->count++);
  t->entries[index] = BuildEntry{key, move, 0, 0, -1};
  if (last < 0) {
    t->first_of_key[slot] = index;
  } else {
    t->entries[last].next_of_key = index;
  }
  return &t->entries[index];
}

void AddGame(BuildTable* t, u64 key, u16 move, i32 score) {
  BuildEntry* e = FindBuildEntry(t, key, move);
  ++e->n;
  e->sum += score;
  if (e->n < COUNT_LIMIT) return;
  for (i32 i = t->first_of_key[FindSlot(t, key)]; i >= 0; i = t->entries[i].next_of_key) {
    t->entries[i].n = (t->entries[i].n + 1) / 2;
    t->entries[i].sum = (t->entries[i].sum + 1) / 2;
  }
}

// The positions and moves of the plies of one game that count, gathered while it is read.
struct GamePlies {
  i32 limit;
  i32 count;
  u64 keys[MAX_BOOK_PLIES];
  u16 moves[MAX_BOOK_PLIES];
};

void RecordPly(void* context, const Move* move, i32 ply) {
  GamePlies* plies = static_cast<GamePlies*>(context);
  if (ply >= plies->limit) return;
  plies->keys[plies->count] = PolyglotKey(game_state.no_last_move ? nullptr : &game_state.last_move);
  plies->moves[plies->count++] = PolyglotMoveCode(move);
}

struct BookRecord {
  u64 key;
  u16 move;
  u16 weight;
};

// Positions by key, each position's moves heaviest first and, between equals, in the order
// first seen.
bool IsWrittenBefore(const BookRecord& a, const BookRecord& b) {
  if (a.key != b.key) return a.key < b.key;
  return a.weight > b.weight;
}

void PutBigEndian(u8* at, u64 value, i32 n) {
  for (i32 i = n - 1; i >= 0; --i, value >>= 8) at[i] = static_cast<u8>(value);
}

void WritePolyglotBook(const BookRecord* records, i64 n, const char* path) {
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) FatalFileError("cannot create file", path);
  bool failed = false;
  for (i64 i = 0; i < n && !failed; ++i) {
    u8 bytes[16] = {};
    PutBigEndian(bytes, records[i].key, 8);
    PutBigEndian(bytes + 8, records[i].move, 2);
    PutBigEndian(bytes + 10, records[i].weight, 2);
    failed = std::fwrite(bytes, 1, sizeof bytes, file) != sizeof bytes;
  }
  if (std::fclose(file) != 0) failed = true;
  if (failed) {
    struct stat st;
    // No half-written book is left behind to be loaded later (devices are left alone).
    if (stat(path, &st) == 0 && S_ISREG(st.st_mode)) std::remove(path);
    FatalFileError("cannot write file", path);
  }
}

// PGN-built moves need min_count games and a result above all losses; text-built moves all stay.
i64 KeptRecords(const BuildTable* t, bool is_pgn, i32 min_count, BookRecord* records) {
  i64 kept = 0;
  for (i64 i = 0; i < t->count; ++i) {
    const BuildEntry& e = t->entries[i];
    if (is_pgn && (e.n < min_count || e.sum == 0)) continue;
    records[kept++] = BookRecord{e.key, e.move, static_cast<u16>(is_pgn ? e.sum : e.n)};
  }
  return kept;
}

}  // namespace

CollectionCounts MakePolyglotBook(const char* book_path, Collection* collection, bool is_pgn, i32 max_plies,
                                  i32 min_count) {
  static GamePlies plies;
  plies.limit = std::clamp(max_plies, 0, MAX_BOOK_PLIES);
  SetCollectionHook(collection, RecordPly, &plies);
  BuildTable table{static_cast<BuildEntry*>(std::malloc(1024 * sizeof(BuildEntry))), 0, 1024, NewArray<i32>(2048), 2048};
  if (table.entries == nullptr) FatalError("Error (out of memory): opening book");
  std::fill(table.first_of_key, table.first_of_key + table.slots, -1);
  CollectionGame game;
  for (;;) {
    plies.count = 0;
    if (!ReadCollectionGame(collection, nullptr, 0, &game)) break;
    // A missing Result tag, "*" and anything else count as a draw, as in the format's own tool.
    const i32 white = is_pgn ? game.white_result : 0;
    for (i32 i = 0; i < plies.count; ++i) AddGame(&table, plies.keys[i], plies.moves[i], 1 + (i % 2 == 0 ? white : -white));
  }
  const CollectionCounts counts = CollectionGameCounts(collection);
  CloseCollection(collection);
  delete[] table.first_of_key;
  BookRecord* records = NewArray<BookRecord>(std::max<i64>(table.count, 1));
  const i64 kept = KeptRecords(&table, is_pgn, min_count, records);
  std::free(table.entries);
  std::stable_sort(records, records + kept, IsWrittenBefore);
  WritePolyglotBook(records, kept, book_path);
  delete[] records;
  return counts;
}

void ShowPolyglotBook(const char* book_path, const char* listing_path) {
  engine_state.use_san = 1;
  PolyglotBook book;
  ReadPolyglotBook(&book, book_path);
  NewGameState();
  NewRepresentation(game_position);
  std::FILE* file = std::fopen(listing_path, "w");
  if (file == nullptr) {
    FreePolyglotBook(&book);
    FatalFileError("cannot create file", listing_path);
  }
  static Listing listing;
  listing.file = file;
  listing.book = &book;
  listing.listed = NewArray<u8>(book.count);
  std::fill(listing.listed, listing.listed + book.count, 0);
  listing.depth = 0;
  ListPosition(&listing);
  delete[] listing.listed;
  const bool failed = std::ferror(file) != 0;
  FreePolyglotBook(&book);
  if (std::fclose(file) != 0 || failed) FatalFileError("cannot write file", listing_path);
  engine_state.use_san = 0;
}

