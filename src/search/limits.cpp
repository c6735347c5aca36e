// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
// The decisions every root search takes alike about the protocol's limits.
#include "search/limits.h"

#include <algorithm>

namespace {
// Plies a depth limit below one is read as: the least search that still weighs every move.
constexpr i32 LEAST_DEPTH = 4;
}  // namespace

i32 FirstIterationDepth(i32 usual_first, i32 depth_limit, bool depth_is_exact) {
  if (!depth_is_exact) return usual_first;
  return std::clamp(depth_limit, LEAST_DEPTH, usual_first);
}

// With m moves left the next move may take the m+1-th part of the clock: one more than the
// moves, so that the last move of the control still leaves a margin for the next.
u64 ControlBudget(u64 sudden_death_budget, u64 time_left, i64 moves_to_go) {
  if (moves_to_go <= 0) return sudden_death_budget;
  return std::max(sudden_death_budget, time_left / static_cast<u64>(moves_to_go + 1));
}

// Sudden death lets the next iteration take a 20th of the clock, half its tenth of a budget;
// a control with few moves left lets it take half of its larger budget the same way.
u64 ControlDivisor(u64 sudden_death_divisor, i64 moves_to_go) {
  if (moves_to_go <= 0) return sudden_death_divisor;
  return std::min(sudden_death_divisor, 2 * static_cast<u64>(moves_to_go + 1));
}

bool IsClocklessZero(i64 time_white, i64 time_black, i64 increment_white, i64 increment_black, bool other_limit) {
  return other_limit && time_white == 0 && time_black == 0 && increment_white <= 0 && increment_black <= 0;
}
