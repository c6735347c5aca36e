// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
// The time a search may take, from the clock a protocol set: the budget of a search and the
// test whether another iteration fits, in centiseconds. Keeps no state.
#pragma once
#include "board/types.h"

// A tenth of the clock, a fifteenth under a minute.
u64 TimeBudget(u64 time_left);
// The budget of a search with a fixed time per move (0: none): that time less a margin, or
// the clock's share when the clock leaves less.
u64 SearchBudget(u64 time_left, u64 move_time);
// A time per move decides (the whole budget is spent) unless the clock leaves less.
bool IsMoveTimeLimited(u64 time_left, u64 move_time);
// The budget of the engine's move: a time per move, or the clock's share of a control with
// moves_to_go moves left (0: the rest of the game).
u64 ClockBudget(u64 time_left, u64 move_time, i64 moves_to_go);
bool NextIterationFits(u64 iteration_time, u64 elapsed, u64 time_left, u64 increment, i64 moves_to_go = 0);
