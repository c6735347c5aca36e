// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// Polyglot books made from a collection with the counts and weights of the format's own
// make-book, and their listing.
#include "book/polyglot_make.h"

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>
#include <type_traits>
#include <vector>

#include "board/makemove.h"
#include "book/replacement.h"
#include "board/position.h"
#include "board/startposition.h"
#include "book/collection.h"
#include "book/movetrie.h"
#include "book/polyglot.h"
#include "game/game.h"
#include "records/filecheck.h"
#include "records/pgn.h"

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
// loss, from the mover's side).
struct BuildEntry {
  u64 key;
  u16 move;
  u16 n;
  u16 sum;
  u16 unused;
};
static_assert(sizeof(BuildEntry) == 16, "the table's size is 16 bytes for each distinct position and move");

// A count this high halves the counts and sums of the position's every move, rounding up, so
// that the weights fit their 16 bits.
constexpr i32 COUNT_LIMIT = 16384;
// So no count or sum outgrows its 16 bits: a count is halved as it reaches the limit, and a
// sum is at most twice its count.
static_assert(COUNT_LIMIT <= UINT16_MAX && 2 * COUNT_LIMIT <= UINT16_MAX);

// One ply of a game as read: order is its place among the plies of its batch.
struct BatchPly {
  u64 key;
  u32 order;
  u16 move;
  u8 score;
  u8 unused;
};
static_assert(sizeof(BatchPly) == 16);

// Plies gathered before they are merged into the table: large enough that the merges, each a
// pass over the table, cost little, small beside the table.
constexpr i64 BATCH_PLIES = i64{1} << 21;

// The positions' moves as one array sorted by key, each position's moves in the order first
// seen; plies are gathered in batches and merged in, so no slack of a hash table is paid.
struct BuildTable {
  BuildEntry* entries;
  i64 count;
  BuildEntry* touched;  // the merge's new runs of the positions the batch holds
  i64 touched_count, touched_room;
};

// While one batch is merged on a thread of its own, the games fill the other.
struct Batches {
  BatchPly* plies[2];
  i32 filling;
  i64 count, room;
  bool beside;  // merges run beside the reading
  std::thread merging;
};

template <typename T>
T* NewArray(i64 n) {
  T* array = new (std::nothrow) T[static_cast<size_t>(n)];
  if (array == nullptr) FatalError("Error (out of memory): opening book");
  return array;
}

// realloc may move a large block by remapping it, so the old and new copies need not both be
// resident, as they would be after a copy.
template <typename T>
void Resize(T** items, i64 n) {
  static_assert(std::is_trivially_copyable_v<T>);
  void* moved = std::realloc(*items, static_cast<size_t>(std::max<i64>(n, 1)) * sizeof(T));
  if (moved == nullptr) FatalError("Error (out of memory): opening book");
  *items = static_cast<T*>(moved);
}

BuildEntry* NewTouched(BuildTable* t) {
  if (t->touched_count == t->touched_room) {
    t->touched_room = std::max<i64>(2 * t->touched_room, 1024);
    Resize(&t->touched, t->touched_room);
  }
  return &t->touched[t->touched_count++];
}

// The plies of one position, in the order they were read, on its run of moves (at
// touched[first, touched_count)), exactly as adding them one by one would change it.
void PlayPlies(BuildTable* t, i64 first, const BatchPly* plies, i64 n) {
  for (i64 p = 0; p < n; ++p) {
    i64 i = first;
    while (i < t->touched_count && t->touched[i].move != plies[p].move) ++i;
    if (i == t->touched_count) *NewTouched(t) = BuildEntry{plies[p].key, plies[p].move, 0, 0, 0};
    BuildEntry* e = &t->touched[i];
    e->n = static_cast<u16>(e->n + 1);
    e->sum = static_cast<u16>(e->sum + plies[p].score);
    if (e->n < COUNT_LIMIT) continue;
    for (i64 j = first; j < t->touched_count; ++j) {
      t->touched[j].n = static_cast<u16>((t->touched[j].n + 1) / 2);
      t->touched[j].sum = static_cast<u16>((t->touched[j].sum + 1) / 2);
    }
  }
}

bool IsKeyBefore(const BuildEntry& e, u64 key) { return e.key < key; }

// The first entry from `from` on whose key is not below key, by steps that double: the keys
// of one batch lie close together in the table.
const BuildEntry* SeekKey(const BuildEntry* from, const BuildEntry* end, u64 key) {
  i64 step = 1;
  while (step < end - from && from[step].key < key) step *= 2;
  return std::lower_bound(from + step / 2, from + std::min<i64>(step, end - from), key, IsKeyBefore);
}

// The first entry after the last one below `to` whose key is not above key, stepping back.
i64 SeekKeyBack(const BuildEntry* entries, i64 to, u64 key) {
  i64 step = 1;
  while (step <= to && entries[to - step].key > key) step *= 2;
  const i64 low = std::max<i64>(to - step, 0);
  return std::upper_bound(entries + low, entries + to - step / 2, key,
                          [](u64 k, const BuildEntry& e) { return k < e.key; }) -
         entries;
}

// The batch merged into the table: each position it holds gets its new run of moves, built
// from its old one; then the table grows and is merged from the back, in place.
void MergeBatch(BuildTable* t, BatchPly* batch, i64 batch_count) {
  std::sort(batch, batch + batch_count,
            [](const BatchPly& a, const BatchPly& b) { return a.key != b.key ? a.key < b.key : a.order < b.order; });
  t->touched_count = 0;
  i64 added = 0;
  const BuildEntry* cursor = t->entries;
  const BuildEntry* end = t->entries + t->count;
  for (i64 p = 0; p < batch_count;) {
    const u64 key = batch[p].key;
    i64 q = p + 1;
    while (q < batch_count && batch[q].key == key) ++q;
    cursor = SeekKey(cursor, end, key);
    const i64 first = t->touched_count;
    for (; cursor < end && cursor->key == key; ++cursor) *NewTouched(t) = *cursor;
    const i64 old_moves = t->touched_count - first;
    PlayPlies(t, first, batch + p, q - p);
    added += t->touched_count - first - old_moves;
    p = q;
  }
  Resize(&t->entries, t->count + added);
  i64 i = t->count, w = t->count + added;
  for (i64 j = t->touched_count; j > 0;) {
    const u64 key = t->touched[j - 1].key;
    const i64 above = SeekKeyBack(t->entries, i, key);
    w -= i - above;
    std::memmove(t->entries + w, t->entries + above, static_cast<size_t>(i - above) * sizeof(BuildEntry));
    i = above;
    while (i > 0 && t->entries[i - 1].key == key) --i;
    i64 run = j - 1;
    while (run > 0 && t->touched[run - 1].key == key) --run;
    w -= j - run;
    std::copy(t->touched + run, t->touched + j, t->entries + w);
    j = run;
  }
  t->count += added;
}

// Merges are kept in the order of their batches: each waits for the one before.
void MergeFilledBatch(BuildTable* t, Batches* b) {
  if (b->merging.joinable()) b->merging.join();
  BatchPly* filled = b->plies[b->filling];
  const i64 n = b->count;
  b->count = 0;
  if (!b->beside) {
    MergeBatch(t, filled, n);
    return;
  }
  b->filling ^= 1;
  b->merging = std::thread(MergeBatch, t, filled, n);
}

void AddPly(BuildTable* t, Batches* b, u64 key, u16 move, i32 score) {
  b->plies[b->filling][b->count] = BatchPly{key, static_cast<u32>(b->count), move, static_cast<u8>(score), 0};
  if (++b->count == b->room) MergeFilledBatch(t, b);
}

u64 PlyKey(const Position& pos, const Move* last_move, const Move*) { return PolyglotKeyOf(pos, last_move); }

struct BookRecord {
  u64 key;
  u16 move;
  u16 weight;
};

void WriteRecords(BookFileWriter* w, const BookRecord* records, i64 n) {
  for (i64 i = 0; i < n; ++i) {
    u8 bytes[16];
    const PolyglotEntry e{records[i].key, records[i].move, records[i].weight, 0};
    EncodePolyglotEntry(&e, bytes);
    WriteBookBytes(w, bytes, sizeof bytes);
  }
}

// A PGN-built move needs its games, a result above all losses and its share of the points.
bool IsKeptEntry(const BuildEntry& e, const BookFilter* filter) {
  if (e.n < filter->min_games || e.sum == 0) return false;
  return static_cast<double>(e.sum) / (2.0 * e.n) >= filter->min_score;
}

// Positions by key, each position's moves heaviest first and, between equals, in the order
// first seen; text-built moves all stay. The number of entries written.
i64 WritePolyglotBook(const BuildTable* t, bool is_pgn, const BookFilter* filter, const char* path) {
  BookFileWriter w;
  CreateBookFile(&w, path);
  i64 written = 0;
  std::vector<BookRecord> run;
  for (i64 i = 0; i < t->count && !w.failed;) {
    run.clear();
    i64 j = i;
    for (; j < t->count && t->entries[j].key == t->entries[i].key; ++j) {
      const BuildEntry& e = t->entries[j];
      if (is_pgn && !IsKeptEntry(e, filter)) continue;
      // Uniform weights leave the moves in the order first seen, as the format's own tool does.
      run.push_back(BookRecord{e.key, e.move, filter->uniform ? u16{1} : is_pgn ? e.sum : e.n});
    }
    std::stable_sort(run.begin(), run.end(), [](const BookRecord& a, const BookRecord& b) { return a.weight > b.weight; });
    WriteRecords(&w, run.data(), static_cast<i64>(run.size()));
    written += static_cast<i64>(run.size());
    i = j;
  }
  // No half-written book is left behind to be loaded later.
  FinishBookFile(&w);
  return written;
}

}  // namespace

BookMade MakePolyglotBook(const char* book_path, const char* const* input_paths, i32 input_count,
                          const CollectionSettings* settings, const BookFilter* filter, i64 batch_plies) {
  CollectionSettings with_keys = *settings;
  with_keys.stored_plies = std::clamp(filter->max_plies, 0, MAX_POLYGLOT_PLIES);
  with_keys.key_of = PlyKey;
  Collection* collection = OpenCollection(input_paths, input_count, &with_keys);
  BuildTable table{};
  Batches batches{};
  batches.room = batch_plies > 0 ? std::min<i64>(batch_plies, UINT32_MAX) : BATCH_PLIES;
  batches.beside = settings->threads > 1;
  for (i32 i = 0; i < (batches.beside ? 2 : 1); ++i) Resize(&batches.plies[i], batches.room);
  static Move moves[MAX_POLYGLOT_PLIES];
  static u64 keys[MAX_POLYGLOT_PLIES];
  CollectionGame game;
  while (ReadCollectionGame(collection, moves, keys, &game)) {
    // A missing Result tag, "*" and anything else count as a draw, as in the format's own tool.
    const i32 white = settings->is_pgn ? game.white_result : 0;
    for (i32 i = 0; i < game.stored; ++i) {
      // The positions of the other side are never written: their plies need not be counted.
      const i32 side = IsWhiteMove(&moves[i]) ? WHITE : BLACK;
      if (filter->only_side >= 0 && side != filter->only_side) continue;
      AddPly(&table, &batches, keys[i], PolyglotMoveCode(&moves[i]), 1 + (side == WHITE ? white : -white));
    }
  }
  const CollectionCounts counts = CollectionGameCounts(collection);
  CloseCollection(collection);
  MergeFilledBatch(&table, &batches);
  if (batches.merging.joinable()) batches.merging.join();
  for (BatchPly* plies : batches.plies) std::free(plies);
  std::free(table.touched);
  const i64 entries = WritePolyglotBook(&table, settings->is_pgn, filter, book_path);
  std::free(table.entries);
  return BookMade{counts, entries};
}

void ShowPolyglotBook(const char* book_path, const char* listing_path) {
  engine_state.use_san = 1;
  PolyglotBook book;
  ReadPolyglotBook(&book, book_path);
  NewGameState();
  NewRepresentation(game_position);
  std::FILE* file = OpenReplacement(listing_path, "w");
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
  if (!FinishReplacement(file, failed)) FatalFileError("cannot write file", listing_path);
  engine_state.use_san = 0;
}

