// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
// The budget rules: a share of the clock, a fixed time less its margin, and the test whether
// one more iteration fits what is left.
#include "search/budget.h"

#include <algorithm>

#include "search/limits.h"

// The interface's clocks are signed: a clock below zero leaves no time at all.
static u64 NonNegative(u64 centiseconds) { return static_cast<i64>(centiseconds) < 0 ? 0 : centiseconds; }

u64 TimeBudget(u64 time_left) {
  const u64 t = NonNegative(time_left);
  return t >= 6000 ? t / 10 : t / 15;
}

// A time per move decides unless the clock leaves less: interfaces in that mode send the time
// per move as the clock, and a clock that leaves less is a game clock running low.
bool IsMoveTimeLimited(u64 time_left, u64 move_time) {
  return move_time > 0 && NonNegative(time_left) >= move_time;
}

// A time per move is the whole budget of the move, less a margin for the nodes between two
// looks at the clock and the sending of the move: a tenth, from 5 to 50 centiseconds.
u64 SearchBudget(u64 time_left, u64 move_time) {
  if (!IsMoveTimeLimited(time_left, move_time)) return TimeBudget(time_left);
  const u64 margin = std::clamp<u64>(move_time / 10, 5, 50);
  return move_time > margin ? move_time - margin : move_time / 2;
}

u64 ClockBudget(u64 time_left, u64 move_time, i64 moves_to_go) {
  const u64 budget = SearchBudget(time_left, move_time);
  if (IsMoveTimeLimited(time_left, move_time)) return budget;
  return ControlBudget(budget, NonNegative(time_left), moves_to_go);
}

bool NextIterationFits(u64 iteration_time, u64 elapsed, u64 time_left, u64 increment, i64 moves_to_go) {
  const u64 left = NonNegative(time_left);
  const u64 inc = NonNegative(increment);
  const u64 expected = 6 * iteration_time;
  if (inc > 0 && left >= 6000 && left / inc >= 20 && 2 * (left / 60) + 3 * inc >= expected) return true;
  const u64 factor = ControlDivisor(inc == 0 ? 20 : 15, moves_to_go);
  const u64 remaining = left > elapsed ? left - elapsed : 0;
  return factor * expected <= remaining;
}

