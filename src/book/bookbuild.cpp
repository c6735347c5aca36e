// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// Building a book from many games: each game's moves as indices into a table of the distinct
// move records, grouped ply by ply into the trie when it is written.
#include "book/bookbuild.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "book/movetrie.h"
#include "records/filecheck.h"

namespace {

constexpr u32 ROOT_MOVE = 0xFFFFFFFF;
constexpr i32 GAME_BITS = 40;  // a grouping key holds the game number in its low bits
constexpr u64 GAME_MASK = (1ULL << GAME_BITS) - 1;

// Grows an array to hold at least need entries, doubling; realloc may move a large block
// by remapping it, so the old and new copies need not both be resident.
template <class T>
void Reserve(T** items, i64* room, i64 need) {
  if (need <= *room) return;
  i64 grown = *room < 1024 ? 1024 : *room * 2;
  if (grown < need) grown = need;
  void* moved = std::realloc(*items, static_cast<size_t>(grown) * sizeof(T));
  if (moved == nullptr) FatalError("Error (out of memory): opening book");
  *items = static_cast<T*>(moved);
  *room = grown;
}

u64 HashMove(const Move* m) {
  u64 h = static_cast<u64>(m->from) * 64 + static_cast<u64>(m->to);
  h = h * 0x100000001B3ULL ^ (static_cast<u64>(m->piece) | static_cast<u64>(m->captured) << 8 |
                               static_cast<u64>(m->new_piece) << 16 | static_cast<u64>(m->castle) << 24);
  return h * 0x9E3779B97F4A7C15ULL;
}

void Rehash(BookBuild* b, i64 slot_count) {
  std::free(b->slots);
  b->slots = static_cast<u32*>(std::calloc(static_cast<size_t>(slot_count), sizeof(u32)));
  if (b->slots == nullptr) FatalError("Error (out of memory): opening book");
  b->slot_count = slot_count;
  for (i64 i = 0; i < b->distinct_count; ++i) {
    u64 s = HashMove(&b->distinct[i]) & static_cast<u64>(slot_count - 1);
    while (b->slots[s] != 0) s = (s + 1) & static_cast<u64>(slot_count - 1);
    b->slots[s] = static_cast<u32>(i + 1);
  }
}

// Every field the file stores decides whether two records are the same; padding does not.
u32 MoveIndex(BookBuild* b, const Move* move) {
  Move m = *move;
  std::memset(m.padding, 0, sizeof m.padding);
  const u64 mask = static_cast<u64>(b->slot_count - 1);
  u64 s = HashMove(&m) & mask;
  for (; b->slots[s] != 0; s = (s + 1) & mask) {
    const u32 i = b->slots[s] - 1;
    if (std::memcmp(&b->distinct[i], &m, sizeof m) == 0) return i;
  }
  Reserve(&b->distinct, &b->distinct_room, b->distinct_count + 1);
  b->distinct[b->distinct_count] = m;
  b->slots[s] = static_cast<u32>(b->distinct_count + 1);
  const u32 index = static_cast<u32>(b->distinct_count++);
  if (2 * b->distinct_count > b->slot_count) Rehash(b, 2 * b->slot_count);
  return index;
}

// ---- grouping the games into the kept trie ----

// A kept node in the file's order (depth-first pre-order).
struct KeptNode {
  u32 move;       // index into distinct, ROOT_MOVE for the root
  u32 children;   // kept children
  i64 subtree;    // nodes in its kept subtree, itself included
};

// A child position: the games in order[start, end) play its move; first is the earliest.
struct Group {
  i64 start, end;
  u64 first;
};

struct Grouper {
  const BookBuild* b;
  i32 threshold;
  u64* order;    // game numbers, grouped in place as the walk goes down
  u64* scratch;  // grouping keys of one range
  KeptNode* kept;
  i64 kept_count, kept_room;
  Group* groups;  // a stack: each node's children above its ancestors' pending ones
  i64 group_count, group_room;
};

i64 GameLength(const BookBuild* b, u64 game) { return b->game_starts[game + 1] - b->game_starts[game]; }
u32 MoveAt(const BookBuild* b, u64 game, i32 ply) { return b->plies[b->game_starts[game] + ply]; }

u64 SquaresKey(const BookBuild* b, u32 move) {
  const Move* m = &b->distinct[move];
  return static_cast<u64>(m->from) << 6 | static_cast<u64>(m->to);
}

// Sorts the games of a range that go on beyond ply by the squares of their move there, the
// earlier game first among equals, and pushes one group per child; the games that end here
// drop out. Returns the number of groups pushed.
i64 PushChildren(Grouper* g, i64 start, i64 end, i32 ply) {
  i64 n = 0;
  for (i64 i = start; i < end; ++i) {
    const u64 game = g->order[i];
    if (GameLength(g->b, game) > ply) g->scratch[n++] = SquaresKey(g->b, MoveAt(g->b, game, ply)) << GAME_BITS | game;
  }
  std::sort(g->scratch, g->scratch + n);
  const i64 base = g->group_count;
  for (i64 i = 0; i < n; ++i) {
    g->order[start + i] = g->scratch[i] & GAME_MASK;
    if (i == 0 || g->scratch[i] >> GAME_BITS != g->scratch[i - 1] >> GAME_BITS) {
      Reserve(&g->groups, &g->group_room, g->group_count + 1);
      g->groups[g->group_count++] = Group{start + i, start + i, g->scratch[i] & GAME_MASK};
    }
    g->groups[g->group_count - 1].end = start + i + 1;
  }
  // The newest move of a position heads its list: children go out latest first game first.
  std::sort(g->groups + base, g->groups + g->group_count, [](const Group& x, const Group& y) { return x.first > y.first; });
  return g->group_count - base;
}

bool IsKeptCount(const Grouper* g, i64 games) {
  const i64 count = g->b->counted ? games : UNCOUNTED;
  return count >= g->threshold;
}

// Appends the kept subtree of the node kept[node], whose games are order[start, end).
void GroupNode(Grouper* g, i64 node, i64 start, i64 end, i32 ply) {
  // Counted positions with fewer games than the threshold can have no kept child.
  if (g->b->counted && end - start < g->threshold) return;
  const i64 base = g->group_count;
  const i64 pushed = PushChildren(g, start, end, ply);
  for (i64 k = 0; k < pushed; ++k) {
    const Group child = g->groups[base + k];
    if (!IsKeptCount(g, child.end - child.start)) continue;
    Reserve(&g->kept, &g->kept_room, g->kept_count + 1);
    const i64 at = g->kept_count++;
    g->kept[at] = KeptNode{MoveAt(g->b, child.first, ply), 0, 1};
    ++g->kept[node].children;
    GroupNode(g, at, child.start, child.end, ply + 1);
    g->kept[at].subtree = g->kept_count - at;
  }
  g->group_count = base;
}

// Bytes a kept subtree of n nodes takes: a head per node and an offset per node but its root.
i64 SubtreeBytes(i64 nodes) { return TRIE_RECORD_HEAD * nodes + 4 * (nodes - 1); }

void WriteKeptNodes(const BookBuild* b, const KeptNode* kept, i64 count, const char* path) {
  BookFileWriter w;
  CreateBookFile(&w, path);
  Move root{};
  root.from = -1;
  i64 offset = 0;
  for (i64 i = 0; i < count; ++i) {
    u8 head[TRIE_RECORD_HEAD];
    EncodeTrieRecordHead(kept[i].move == ROOT_MOVE ? &root : &b->distinct[kept[i].move], static_cast<i32>(kept[i].children),
                         head);
    WriteBookBytes(&w, head, sizeof head);
    offset += TRIE_RECORD_HEAD + 4 * static_cast<i64>(kept[i].children);
    // The children follow in pre-order, each after the whole subtree of the one before.
    i64 child = i + 1, child_offset = offset;
    for (u32 k = 0; k < kept[i].children; ++k) {
      WriteBookOffset(&w, child_offset);
      child_offset += SubtreeBytes(kept[child].subtree);
      child += kept[child].subtree;
    }
  }
  FinishBookFile(&w);
}

}  // namespace

void StartBookBuild(BookBuild* build, bool counted) {
  *build = BookBuild{};
  build->counted = counted;
  Reserve(&build->game_starts, &build->game_room, 1);
  build->game_starts[0] = 0;
  Rehash(build, 1024);
}

void AddBookGame(BookBuild* build, const Move* moves, i32 n) {
  Reserve(&build->plies, &build->ply_room, build->ply_count + n);
  for (i32 i = 0; i < n; ++i) build->plies[build->ply_count++] = MoveIndex(build, &moves[i]);
  Reserve(&build->game_starts, &build->game_room, build->game_count + 2);
  build->game_starts[++build->game_count] = build->ply_count;
}

i64 WriteBookBuild(const BookBuild* build, const char* path, i32 threshold) {
  if (static_cast<u64>(build->game_count) > GAME_MASK) FatalFileError("book too large", path);
  Grouper g{build, threshold, nullptr, nullptr, nullptr, 0, 0, nullptr, 0, 0};
  const size_t games = static_cast<size_t>(build->game_count) + 1;
  g.order = static_cast<u64*>(std::malloc(games * sizeof(u64)));
  g.scratch = static_cast<u64*>(std::malloc(games * sizeof(u64)));
  if (g.order == nullptr || g.scratch == nullptr) FatalError("Error (out of memory): opening book");
  for (i64 i = 0; i < build->game_count; ++i) g.order[i] = static_cast<u64>(i);
  Reserve(&g.kept, &g.kept_room, 1);
  g.kept[g.kept_count++] = KeptNode{ROOT_MOVE, 0, 1};
  GroupNode(&g, 0, 0, build->game_count, 0);
  g.kept[0].subtree = g.kept_count;
  std::free(g.order);
  std::free(g.scratch);
  std::free(g.groups);
  // The root is always written, whatever its own count.
  if (SubtreeBytes(g.kept_count) > MAX_BOOK_FILE) {
    std::free(g.kept);
    FatalFileError("book too large", path);
  }
  WriteKeptNodes(build, g.kept, g.kept_count, path);
  std::free(g.kept);
  return g.kept_count - 1;
}

void FreeBookBuild(BookBuild* build) {
  std::free(build->plies);
  std::free(build->game_starts);
  std::free(build->distinct);
  std::free(build->slots);
  *build = BookBuild{};
}
