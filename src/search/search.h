// The root search: legal root moves, iterative deepening with aspiration and null windows,
// the clock-based budget, the thinking line, the (optionally varied) choice of the move and
// the reply expected after it.
#pragma once
#include "board/move.h"

// The budget of a search and the test whether another iteration fits, in centiseconds.
u64 TimeBudget(u64 time_left);
// The budget of a search with a fixed time per move (0: none): that time less a margin, or
// the clock's share when the clock leaves less.
u64 SearchBudget(u64 time_left, u64 move_time);
bool NextIterationFits(u64 iteration_time, u64 elapsed, u64 time_left, u64 increment);
i32 FindBestMove(Move* best_move, Move* expected_reply, const Move* last_move);
