// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
// The seam between the protocols and the searches at the root: the context a root search is
// handed for one search, and the registry of the root searches the engine can play with. The
// registry is filled at start-up (a layer above may add its own searches) and only read after.
#pragma once
#include <atomic>

#include "board/move.h"
#include "board/position.h"
#include "game/game.h"
#include "platform/thread.h"
#include "search/budget.h"
#include "search/frontend.h"
#include "search/hash.h"
#include "search/pool.h"
#include "search/searchthread.h"

// The clock of one search as the protocol set it, in centiseconds.
struct SearchClock {
  u64 time_left;    // on the engine's clock (the interface's own delay kept back already)
  u64 increment;    // added to it after each move
  i32 moves_to_go;  // moves left to the next time control, 0 when the clock has none
  u64 move_time;    // a fixed time for each move, 0 when the clock alone decides
  bool on_clock;    // false while pondering or analysing: no budget holds then

  // The budget of the search: the fixed time less a margin, or the clock's share.
  u64 Budget() const { return ClockBudget(time_left, move_time, moves_to_go); }
  // Whether another iteration that took iteration_time fits, elapsed centiseconds in.
  bool NextIterationFits(u64 iteration_time, u64 elapsed) const {
    return ::NextIterationFits(iteration_time, elapsed, time_left, increment, moves_to_go);
  }
};

// Everything one search works with, handed down from the front end; nothing of it outlives the
// search but what the objects themselves keep (the tables, the analysis record).
struct SearchContext {
  const Position* position;   // the game's position: a search copies it before it moves on it
  const Move* last_move;      // the move that led there (en passant), or null
  i32 game_ply;               // plies played in the game, for the tables' ages
  i32 depth_limit;            // quarter plies
  i32 threads;                // search threads wanted, the searching one included
  const SearchLimits* limits; // nodes, root moves and excluded moves, lines, mate
  SearchClock clock;
  SearchPool* pool;           // the engine's search: what follows lies in it
  SearchThread* main_thread;  // the thread that polls and reports: its counters, its stop flag
  std::atomic<bool>* helpers_stop;  // raised once the main thread is done
  HelperThreads* helpers;
  AnalyzeInfo* analysis;      // the figures a protocol shows of the search going on
  TranspositionTables* tables;
  const SearchFrontEnd* front_end;  // null: nothing is told and waiting lines stay held

  // The count and poll of the main thread, for a search with its own node loop: true when a
  // limit is reached or a waiting line stops the search.
  bool PollLimitsAndInput(u64 nodes) const;
  // Looks at the waiting input alone.
  bool PollInput() const;
  // Centiseconds since the main thread's clock started.
  u64 Elapsed() const;
  bool IsTimeUp() const;
  void ReportBestLine(i32 plies, i32 score, const Line* line) const;
  void ReportNumberedLine(i32 plies, i32 score, const Line* line, i32 number) const;
  void ReportRootMove(i32 plies, const Move* move, i32 number) const;
};

// A way of searching the root: the iterative deepening in search.cpp is the first ("classic").
class RootSearch {
 public:
  virtual ~RootSearch() = default;
  // The name the Search option and --search choose it by: one word, lower case.
  virtual const char* Name() const = 0;
  // Searches context.position; the move (null: not wanted) and the reply it expects (a fake
  // move when none). Returns the score from the side to move's view.
  virtual i32 FindBestMove(SearchContext& context, Move* best_move, Move* expected_reply) = 0;
  // Nodes of every thread of the search going on, or of the last one; read from the main thread.
  virtual u64 Nodes(const SearchPool& pool) const = 0;
  // Stops the helpers of a search still going on and waits for their end.
  virtual void StopHelpers(SearchPool& pool) = 0;
};

inline constexpr i32 MAX_ROOT_SEARCHES = 8;

// Adds a search to the choices; called at start-up, before the command line is read. False when
// the name is taken or the registry is full.
bool RegisterRootSearch(RootSearch* search);
i32 RootSearchCount();
RootSearch& RootSearchAt(i32 index);
// The index of the search of that name, -1 for none.
i32 FindRootSearch(const char* name);
// The search engine_state.root_search chooses, the classic one when that index is gone; while
// the strength limit is on, the search of the setting's scale (the classic one below its top).
RootSearch& ChosenRootSearch();
// The classic search (always registered first).
RootSearch& ClassicRootSearch();

// The search of the engine's settings on the game's position, with the helpers the settings ask
// for; the move and the reply it expects.
i32 FindBestMove(Move* best_move, Move* expected_reply, const Move* last_move);
// Stops the helpers of the search going on and waits for their end (nothing without helpers).
void StopHelpers();
// The nodes of every thread of the search going on (or of the last one).
u64 SearchNodes();
