// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
// The classic root search: legal root moves, iterative deepening with aspiration and null
// windows, the clock-based budget, the thinking line, the (optionally varied) choice of the
// move and the reply expected after it, and the helper threads that search beside the main
// one. Keeps its state in the pool it is handed.
#pragma once
#include <atomic>

#include "search/searchthread.h"

// The thread whose result is played: the first (the main thread) unless another completed a
// deeper iteration, the first of the deepest then.
i32 ChooseThreadResult(const ThreadResult* results, i32 count);
// The depth a helper searches after d: the next one that fewer than a quarter of the threads
// are at (none of two or four, one of eight), or the last one below the limit.
i32 NextHelperDepth(i32 d, i32 threads, i32 limit, const std::atomic<i32>* at_depth);
