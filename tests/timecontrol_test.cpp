// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers

#include <gtest/gtest.h>

#include "search/budget.h"
#include "search/deepening.h"

namespace {

// A clock as the interface's "time -150" leaves it: the 32-bit value sign-extended.
constexpr u64 Negative(i64 centiseconds) { return static_cast<u64>(centiseconds); }

TEST(TimeControlTest, BudgetIsATenthFromAMinuteOnAndAFifteenthBelow) {
  struct Case {
    u64 time_left;
    u64 budget;
  };
  const Case cases[] = {
      {6000, 600}, {5999, 399}, {60000, 6000}, {15, 1}, {14, 0}, {0, 0}, {Negative(-150), 0}, {Negative(-1), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(TimeBudget(c.time_left), c.budget) << "time_left " << c.time_left;
}

TEST(TimeControlTest, TimePerMoveIsTheBudgetLessAMarginUnlessTheClockLeavesLess) {
  struct Case {
    u64 time_left, move_time, budget;
  };
  constexpr u64 LONG_CLOCK = 1000000000000ULL;
  const Case cases[] = {
      {60000, 0, 6000},         // no time per move: the clock's share
      {LONG_CLOCK, 100, 90},    // a tenth kept back
      {LONG_CLOCK, 3000, 2950}, // at most half a second
      {LONG_CLOCK, 20, 15},     // at least 5 centiseconds
      {LONG_CLOCK, 4, 2},       // too short for the margin: half of it
      {100, 100, 90},           // the clock of an interface in this mode: the time per move
      {300, 60000, 20},         // the clock leaves less: its share
      {Negative(-150), 100, 0}, // no time on the clock
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SearchBudget(c.time_left, c.move_time), c.budget) << c.time_left << " " << c.move_time;
  }
}

TEST(TimeControlTest, NextIterationFitsTheClock) {
  struct Case {
    u64 iteration, elapsed, time_left, increment;
    bool fits;
    const char* why;
  };
  const Case cases[] = {
      {400, 1000, 60000, 0, true, "20 x 2400 = 48000 <= 59000"},
      {500, 1000, 60000, 0, false, "20 x 3000 = 60000 > 59000"},
      {416, 29000, 30000, 500, true, "6 x 416 = 2496 <= 2 x 500 + 3 x 500, whatever has been used"},
      {417, 0, 30000, 500, false, "past the increment rule, 15 x 2502 > 30000"},
      {300, 0, 5999, 500, false, "under a minute no increment rule: 15 x 1800 > 5999"},
      {50, 0, 5000, 500, true, "15 x 300 = 4500 <= 5000"},
      {50, 600, 5000, 500, false, "15 x 300 = 4500 > 4400"},
      {1000, 0, 60000, 3000, true, "20 increments left: 6000 <= 2 x 1000 + 3 x 3000"},
      {1000, 0, 60000, 3001, false, "19 increments left, so the general test: 15 x 6000 > 60000"},
      {0, 0, Negative(-150), 0, true, "an instant iteration fits even an empty clock"},
      {1, 0, Negative(-150), 0, false, "a negative clock leaves nothing"},
      {1, 0, Negative(-150), 500, false, "a negative clock takes no increment rule either"},
      {1, 2000, 1000, 0, false, "more used than was left: nothing remains"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NextIterationFits(c.iteration, c.elapsed, c.time_left, c.increment), c.fits) << c.why;
}

}  // namespace
