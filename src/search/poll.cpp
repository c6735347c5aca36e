// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
// The polls: the main thread's look at the limits, the clock and the input, and a helper's look
// at the stop flag, every so many nodes.
#include "search/poll.h"

#include <chrono>
#include <thread>

#include "game/game.h"
#include "io/channel.h"
#include "platform/clock.h"
#include "search/limits.h"
#include "search/strength.h"

u64 SearchElapsed(const SearchInfo& info) {
  const u64 now = CurrentTimeU64();
  return now > info.start_time ? now - info.start_time : 0;
}

void StartSearchClock(SearchInfo& info) {
  info.start_milliseconds = MonotonicMilliseconds();
  info.start_time = info.start_milliseconds / 10;
}

bool IsSearchTimeUp(const SearchInfo& info) {
  const u64 now = MonotonicMilliseconds();
  const u64 elapsed = now > info.start_milliseconds ? now - info.start_milliseconds : 0;
  return elapsed > info.time_limit * 10;
}

// Looks at the waiting input until a line stops the search (true) or none is left to handle.
// Held lines stay queued for the main loop in their order; the look goes on behind them.
static bool PollInput(SearchPool& pool) {
  const u8 pondering = engine_state.pondering;
  if (pondering != pool.judged_pondering) {
    RejudgeHeldLines();
    pool.judged_pondering = pondering;
  }
  if (IsStoppingLineHeld()) return true;
  for (;;) {
    const char* line = LookAtNextLine();
    if (line == nullptr) return false;
    const PollAnswer answer = pool.front_end != nullptr ? pool.front_end->judge_line(line) : PollAnswer::HELD;
    switch (answer) {
      case PollAnswer::TAKEN:
        break;
      case PollAnswer::STOP_TAKEN:
        return true;
      case PollAnswer::STOP_HELD:
        HoldLookedLine(true);
        return true;
      case PollAnswer::HELD:
        HoldLookedLine(false);
        break;
    }
  }
}

bool PollCommandsNow(SearchPool& pool) { return PollInput(pool); }

// The main thread's completed iteration is the one the limits wait for.
static bool MayMainStop(const SearchPool& pool) {
  return MayLimitsStop(pool.main_completed_depth.load(std::memory_order_relaxed));
}

bool IsNodeLimitReached(const SearchPool& pool) {
  return (pool.limits.nodes != 0 && MayMainStop(pool) && PoolNodes(pool) >= pool.limits.nodes) ||
         IsStrengthNodeLimitReached(pool.strength, pool.main.info.nodes);
}

bool IsTimeLimitReached(const SearchPool& pool) { return MayMainStop(pool) && IsSearchTimeUp(pool.main.info); }

static bool Poll(SearchThread& t) {
  t.info.nodes += static_cast<u64>(t.info.pending_nodes);
  t.info.pending_nodes = 0;
  t.published_nodes.store(t.info.nodes, std::memory_order_relaxed);
  if (IsNodeLimitReached(*t.pool)) return true;
  if (!engine_state.pondering && !engine_state.analyze_mode && IsTimeLimitReached(*t.pool)) return true;
  return PollInput(*t.pool);
}

// A helper only publishes its count and looks whether the main thread has stopped.
static bool HelperPoll(SearchThread& t) {
  t.info.nodes += static_cast<u64>(t.info.pending_nodes);
  t.info.pending_nodes = 0;
  t.published_nodes.store(t.info.nodes, std::memory_order_relaxed);
  const SearchPool& pool = *t.pool;
  if (pool.helpers_stop.load(std::memory_order_relaxed)) return true;
  if (pool.main_completed_depth.load(std::memory_order_relaxed) >= t.iteration_depth) return true;
  // The node limit holds for the sum: a helper also stops by itself once the counts reach it,
  // however long the main thread waits for the processor before its next poll.
  return pool.limits.nodes != 0 && PublishedNodes(pool) >= pool.limits.nodes;
}

bool CountNodeAndPoll(SearchThread& t) {
  if (++t.info.pending_nodes < t.info.poll_interval) [[likely]]
    return false;
  return t.id == 0 ? Poll(t) : HelperPoll(t);
}

void WaitLikeAPlayer(SearchThread& t, u64 budget) {
  // A search stopped by a command (the order to move now, a new position) answers at once.
  const bool commanded = t.info.stop && !IsStrengthNodeLimitReached(t.pool->strength, t.info.nodes);
  const u64 target = StrengthThinkingTarget(t.pool->strength, budget, commanded);
  while (SearchElapsed(t.info) < target) {
    if (PollCommandsNow(*t.pool)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(STRENGTH_WAIT_STEP_MS));
  }
}
