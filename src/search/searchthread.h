// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
// One search thread's record: the position it searches (a copy of the game's), its counters and
// limits, its pawn cache and, for a helper, its own quiescence table and last result; and the
// line a search hands back. Owns nothing shared: the search-wide state is the pool's.
#pragma once
#include <atomic>

#include "board/move.h"
#include "board/position.h"
#include "search/evaluate.h"
#include "search/hash.h"

inline constexpr i32 POLL_INTERVAL = 10000;
// A budget below this many centiseconds is watched every SHORT_POLL_INTERVAL nodes: at a
// bullet clock the 10000 nodes between two polls are already longer than the budget.
inline constexpr u64 SHORT_BUDGET = 100;
inline constexpr i32 SHORT_POLL_INTERVAL = 500;
inline constexpr i32 HELPER_POLL_INTERVAL = 1000;  // nodes between a helper's looks at the stop flag

struct SearchInfo {
  u64 nodes;
  i32 pending_nodes;
  u64 start_time;
  u64 start_milliseconds;  // the same start, finer: the budget is tested against this one
  u64 time_limit;
  i32 poll_interval = POLL_INTERVAL;  // full-search nodes between two polls
  u8 stop;
  u8 in_iid;
  i32 max_ply;
  i32 deepest_ply;  // the deepest node of the iteration, quiescence included (quarter plies)
};

struct Line {
  i32 count;
  Move moves[MAX_MOVES];
};

// What a thread's last complete iteration found: its depth (quarter plies, 0 for none), the
// score and move at its root, and the reply its line expects.
struct ThreadResult {
  i32 depth;
  i32 score;
  Move best;
  Move reply;
};

// A node asks for the table slots of this many of its children before it searches the first,
// and for each further child's while the one this many places before it is searched: a child
// loaded only as its move is made waits for memory at its first probe, and loading the whole
// list wastes the loads of the moves a cutoff never reaches.
inline constexpr i32 PREFETCH_AHEAD = 8;

struct SearchPool;

// Everything one search thread writes. Thread 0 is the main thread, which alone polls the
// input, reads the clock, reports and chooses the move; the others (helpers) only search.
struct SearchThread {
  Position pos;
  SearchInfo info;
  PawnCache pawn_cache;
  i32 id = 0;
  SearchPool* pool = nullptr;           // the search this thread belongs to
  TranspositionTables* tables = nullptr;  // the pool's, at hand for every probe
  std::atomic<u64> published_nodes{0};  // a helper's count as others may read it
  ThreadResult result{};                // a helper's, read once it has been joined
  QuiescenceTable own_quiescence{};     // a helper's own (none for the main thread)
  u32 own_quiescence_generation = 0;    // the shared tables' clearing it was last cleared for
  i32 iteration_depth = 0;              // a helper's iteration under way
};

// The quiescence table the thread probes and stores into.
inline QuiescenceTable QuiescenceTableOf(const SearchThread& t) {
  return t.own_quiescence.slots != nullptr ? t.own_quiescence : t.tables->SharedQuiescence();
}

// Every node of both searches tells its ply: the deepest one is the iteration's selective depth.
inline void NoteDepthReached(SearchInfo& info, i32 ply) {
  if (ply > info.deepest_ply) [[unlikely]]
    info.deepest_ply = ply;
}
