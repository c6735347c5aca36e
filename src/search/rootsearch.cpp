// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
// The registry of root searches, the context each search is handed, and the entry the protocols
// call. Owns the registry (filled at start-up); which search ran last, whose count and helpers
// the protocols ask about, is the pool's.
#include "search/rootsearch.h"

#include <cstring>

#include "game/game.h"
#include "search/poll.h"
#include "search/strength.h"

namespace {

struct Registry {
  RootSearch* searches[MAX_ROOT_SEARCHES];
  i32 count;
};

// Made at its first use, so that a program that never searches links no search.
Registry& Searches() {
  static Registry registry{{&ClassicRootSearch()}, 1};
  return registry;
}


SearchContext ContextOfGame(SearchPool& pool, const Move* last_move) {
  SearchContext context{};
  context.position = &game_position;
  context.last_move = last_move;
  context.game_ply = game_state.ply_count;
  context.depth_limit = engine_state.depth_limit;
  // A limited strength plays one thread: its weakening was measured in one thread's nodes.
  context.threads = engine_state.limit_strength ? 1 : engine_state.threads;
  context.limits = &pool.limits;
  // The moves left to the control, as UCI's movestogo tells them (the xboard protocol's level
  // gives moves per control, not the moves left).
  context.clock = {game_state.time_left, game_state.increment, static_cast<i32>(pool.limits.moves_to_go), game_state.move_time,
                   !engine_state.pondering && !engine_state.analyze_mode};
  context.pool = &pool;
  context.main_thread = &pool.main;
  context.helpers_stop = &pool.helpers_stop;
  context.helpers = &pool.helper_threads;
  context.analysis = &pool.analysis;
  context.tables = &pool.tables;
  context.front_end = pool.front_end;
  return context;
}

}  // namespace

bool SearchContext::PollLimitsAndInput(u64 nodes) const {
  if (limits->nodes != 0 && nodes >= limits->nodes) return true;
  if (clock.on_clock && IsTimeUp()) return true;
  return PollInput();
}

bool SearchContext::PollInput() const { return PollCommandsNow(*pool); }

u64 SearchContext::Elapsed() const { return SearchElapsed(main_thread->info); }

bool SearchContext::IsTimeUp() const { return IsSearchTimeUp(main_thread->info); }

void SearchContext::ReportBestLine(i32 plies, i32 score, const Line* line) const {
  if (front_end != nullptr && front_end->report_best_line != nullptr) front_end->report_best_line(plies, score, line);
}

void SearchContext::ReportNumberedLine(i32 plies, i32 score, const Line* line, i32 number) const {
  if (front_end != nullptr && front_end->report_numbered_line != nullptr)
    front_end->report_numbered_line(plies, score, line, number);
}

void SearchContext::ReportRootMove(i32 plies, const Move* move, i32 number) const {
  if (front_end != nullptr && front_end->report_root_move != nullptr) front_end->report_root_move(plies, move, number);
}

bool RegisterRootSearch(RootSearch* search) {
  Registry& registry = Searches();
  if (registry.count == MAX_ROOT_SEARCHES || FindRootSearch(search->Name()) >= 0) return false;
  registry.searches[registry.count++] = search;
  return true;
}

i32 RootSearchCount() { return Searches().count; }

RootSearch& RootSearchAt(i32 index) { return *Searches().searches[index]; }

i32 FindRootSearch(const char* name) {
  const Registry& registry = Searches();
  for (i32 i = 0; i < registry.count; i++)
    if (std::strcmp(registry.searches[i]->Name(), name) == 0) return i;
  return -1;
}

RootSearch& ChosenRootSearch() {
  // A limited strength is measured in one search's nodes, whatever search is chosen: the classic
  // one up to its own full strength, the strong one above.
  if (engine_state.limit_strength) {
    const i32 strong = FindRootSearch(STRENGTH_STRONG_SEARCH);
    const bool above = StrengthScaleInForce() == StrengthScale::STRONG && strong >= 0;
    return above ? RootSearchAt(strong) : ClassicRootSearch();
  }
  const i32 chosen = engine_state.root_search;
  return chosen >= 0 && chosen < RootSearchCount() ? RootSearchAt(chosen) : ClassicRootSearch();
}

i32 FindBestMove(Move* best_move, Move* expected_reply, const Move* last_move) {
  SearchPool& pool = EngineSearch();
  SearchContext context = ContextOfGame(pool, last_move);
  pool.last_search = &ChosenRootSearch();
  return pool.last_search->FindBestMove(context, best_move, expected_reply);
}

void StopHelpers() {
  if (!HasEngineSearch()) return;
  SearchPool& pool = EngineSearch();
  if (pool.last_search != nullptr) pool.last_search->StopHelpers(pool);
}

u64 SearchNodes() {
  const SearchPool& pool = EngineSearch();
  return pool.last_search != nullptr ? pool.last_search->Nodes(pool) : PoolNodes(pool);
}
