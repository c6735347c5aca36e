// The root search: legal root moves, iterative deepening with aspiration and null windows,
// the clock-based budget, the thinking line, the (optionally varied) choice of the move and
// the reply expected after it.
#pragma once
#include <atomic>

#include "board/move.h"
#include "search/fsearch.h"

// The budget of a search and the test whether another iteration fits, in centiseconds.
u64 TimeBudget(u64 time_left);
// The budget of a search with a fixed time per move (0: none): that time less a margin, or
// the clock's share when the clock leaves less.
u64 SearchBudget(u64 time_left, u64 move_time);
bool NextIterationFits(u64 iteration_time, u64 elapsed, u64 time_left, u64 increment);
// The same sum as every thread may read it: the counts the threads published at their polls.
u64 PublishedNodes();

// The thread whose result is played: the first (the main thread) unless another completed a
// deeper iteration, the first of the deepest then.
i32 ChooseThreadResult(const ThreadResult* results, i32 count);
// The depth a helper searches after d: the next one that fewer than a quarter of the threads
// are at (none of two or four, one of eight), or the last one below the limit.
i32 NextHelperDepth(i32 d, i32 threads, i32 limit, const std::atomic<i32>* at_depth);
