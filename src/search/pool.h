// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
// The engine's search as one object: the transposition tables, the main thread and the
// helpers, the stop flag and the counters the threads share, the busy-move table, the root
// lines, the protocol's limits, the analysis record and the front end. Made at start-up,
// handed to every thread (each SearchThread points at it) and freed at the end.
#pragma once
#include <atomic>

#include "board/move.h"
#include "game/game.h"
#include "platform/thread.h"
#include "search/frontend.h"
#include "search/hash.h"
#include "search/searchthread.h"
#include "search/strength.h"

// Quiescence may add about 32 capture plies below max_ply; what is left of the key history's
// room for a search bounds how deep the full search may go.
inline constexpr i32 DEEPEST_FULL_PLY = ONE_PLY * (MAX_SEARCH_PLIES - 32);
static_assert(DEEPEST_FULL_PLY >= 3 * ONE_PLY);

// A helper thread of the classic search and what it searches.
struct Helper {
  SearchThread* thread;
  ThreadHandle handle;
  Move last_move;  // the helper's own copy: the game's records may change while it searches
  bool has_last_move;
  i32 limit;
};

// The line of one root move when several are reported, as deep as its iteration went.
struct RootLine {
  i32 plies;
  i32 count;
  Move moves[MAX_SEARCH_PLIES];
};

// With several threads a move whose position another thread is searching right now waits
// until the node's other moves are done; this many slots of the positions under search.
inline constexpr u64 BUSY_SLOTS = u64{1} << 15;

// Threads that a root search starts beside its own and joins before it returns.
class HelperThreads {
 public:
  // Runs work(argument) in a thread of its own; false when the system refuses one.
  bool Start(void (*work)(void*), void* argument);
  // Waits for every thread started since the last join.
  void JoinAll();
  i32 Running() const { return running_; }

 private:
  ThreadHandle handles_[MAX_SEARCH_THREADS]{};
  i32 running_ = 0;
};

class RootSearch;

struct SearchPool {
  TranspositionTables tables;
  SearchThread main;
  SearchLimits limits{};
  AnalyzeInfo analysis{};
  const SearchFrontEnd* front_end = nullptr;
  // The pondering state under which the held lines were judged: a line held while the engine
  // thought on its own clock may mean something else to a ponder search, and the reverse.
  u8 judged_pondering = 0;

  // Set when the main thread's search ends: every helper stops at its next look.
  std::atomic<bool> helpers_stop{false};
  // The deepest iteration (quarter plies) the main thread has completed in this search: a
  // helper still in an iteration no deeper gives it up for a deeper one.
  // Every root search publishes it: the clock and a node limit stop a search only once its main
  // thread has completed an iteration.
  std::atomic<i32> main_completed_depth{0};
  // Quarter-ply depths at which iterations are being searched, counted over all threads.
  std::atomic<i32> threads_at_depth[DEEPEST_FULL_PLY / ONE_PLY + 2]{};
  i32 thread_count = 1;
  Helper helpers[MAX_SEARCH_THREADS - 1]{};
  // Raised (release) once a helper's thread object is ready, so that the helpers may read each
  // other's counts.
  std::atomic<i32> running_helpers{0};
  // Raised once every helper of the search has been started and has its table: a helper that
  // ran while the others were being prepared took the processor from the preparing thread, and
  // with many more threads than cores the start alone outlasted the time of the move. Tables
  // emptied by the helpers themselves, all at once, were worse still: the main thread's first
  // touches of memory waited behind theirs.
  std::atomic<bool> helpers_released{false};
  // Set for a search with several threads: moves that another thread is searching wait.
  bool defer_busy_moves = false;
  std::atomic<u64> busy_keys[BUSY_SLOTS]{};
  RootLine root_lines[MAX_MOVES];
  // The strength limit as the search going on plays it.
  StrengthSearch strength{};
  // The root search that ran last (or runs now): its nodes are the search's, its helpers the
  // ones to stop. None before the first search.
  RootSearch* last_search = nullptr;
  // Threads another root search starts for its helpers (the classic one has its own above).
  HelperThreads helper_threads;

  SearchPool();
  ~SearchPool();
  SearchPool(const SearchPool&) = delete;
  SearchPool& operator=(const SearchPool&) = delete;
};

// The engine's one search, made at start-up (its tables are allocated once the command line
// is read) and freed at the end; the protocols and the front end reach it here. The pointer
// behind it is written only by these two.
void MakeEngineSearch();
void EndEngineSearch();
SearchPool& EngineSearch();
// The engine's search was made.
bool HasEngineSearch();
// The protocol the engine's searches run under (null: none).
void SetSearchFrontEnd(const SearchFrontEnd* front_end);

// The nodes of every thread of the classic search going on (or of the last one): the main
// thread's own count and the counts the helpers published.
u64 PoolNodes(const SearchPool& pool);
// The same sum as every thread may read it: the counts the threads published at their polls.
u64 PublishedNodes(const SearchPool& pool);
