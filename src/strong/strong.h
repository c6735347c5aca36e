// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
// The strong search as a root search: iterative deepening with aspiration windows, several
// lines, a clock with a soft and a hard limit, and helper threads that share the tables. The
// StrongSearch object owns its threads' records (histories and stacks), kept from one search
// to the next.
#pragma once
#include "board/move.h"
#include "game/game.h"
#include "platform/thread.h"
#include "search/rootsearch.h"
#include "strong/search.h"

namespace strong {

inline constexpr i32 ROOT_MOVES = 256;  // more than any position's legal moves (218 at most)
inline constexpr i32 ROOT_LINE = 64;    // plies of a root move's line that are kept

struct RootMove {
  Move move;
  i32 score;     // of the iteration under way; below every score when it did not raise alpha
  i32 previous;  // of the iteration before
  i32 pv_length;
  Move pv[ROOT_LINE];
};

struct Root {
  RootMove moves[ROOT_MOVES];
  i32 count;
  i32 lines;  // lines reported, 1 to count
};

// When the clock says to stop: after an iteration past the soft limit, or at the hard limit.
struct ClockBudget {
  bool timed;     // the search has a clock (it still does not stop while pondering or analysing)
  bool fixed;     // a time per move: used to the hard limit, never stopped early
  u64 soft;       // milliseconds
  u64 hard;       // milliseconds
};

// The budget from the time left, the increment, the moves to the next control (0: none) and the
// time per move (all in centiseconds as the game keeps them; 0 for none).
ClockBudget MakeClockBudget(u64 time_left, u64 increment, i32 moves_to_go, u64 move_time);

// What a helper thread is handed: its record, its root and the game's last move.
struct HelperTask {
  StrongThread* thread;
  ThreadHandle handle;
  Root* root;
  i32 max_depth;
  i32 index;
};

class StrongSearch : public RootSearch {
 public:
  StrongSearch();
  ~StrongSearch() override;
  StrongSearch(const StrongSearch&) = delete;
  StrongSearch& operator=(const StrongSearch&) = delete;

  const char* Name() const override { return "strong"; }
  i32 FindBestMove(SearchContext& context, Move* best_move, Move* expected_reply) override;
  u64 Nodes(const SearchPool& pool) const override;
  void StopHelpers(SearchPool& pool) override;
  // Forgets what the histories learned.
  void Clear();

 private:
  StrongThread* ThreadRecord(i32 k, SearchThread* main_thread);
  void StartHelpers(SearchContext& context, const Root& root, i32 max_depth);
  Reductions reductions_{};
  StrongThread* threads_[MAX_SEARCH_THREADS] = {};
  Root* roots_[MAX_SEARCH_THREADS] = {};  // each thread's root moves
  HelperTask tasks_[MAX_SEARCH_THREADS] = {};
  i32 started_ = 0;  // helpers of the search going on
  HelperThreads* helpers_ = nullptr;            // theirs, as the last search was handed them
  std::atomic<bool>* helpers_stop_ = nullptr;
  u32 tables_generation_ = 0;  // the tables' clearing the histories were last cleared for
};

}  // namespace strong
