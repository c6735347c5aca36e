// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
// The clock of a search and its limits, and the count of nodes with its poll of the clock and
// of the waiting input (the main thread) or of the stop flag (a helper). Keeps no state: what it
// reads and writes is the thread's and its pool's.
#pragma once
#include "search/pool.h"
#include "search/searchthread.h"

// Centiseconds since the search began; 0 if the clock has stepped back behind start_time.
u64 SearchElapsed(const SearchInfo& info);
// Starts the search's clock now (a new search, or a ponder search that became the engine's).
void StartSearchClock(SearchInfo& info);
// The budget (time_limit) is spent, to the millisecond.
bool IsSearchTimeUp(const SearchInfo& info);
// Looks at the waiting input now, as a poll does; true when a line stops the search.
bool PollCommandsNow(SearchPool& pool);
// The node limit is spent (tested at the polls and after each root move); like the time
// limit, only once the main thread has completed an iteration.
bool IsNodeLimitReached(const SearchPool& pool);
// The budget is spent and the main thread has completed an iteration.
bool IsTimeLimitReached(const SearchPool& pool);
// After a search that ended by its own limits, spends what is left of the thinking time a
// player at the strength limit would take on a move of that budget (centiseconds), polling the
// input as the search does.
void WaitLikeAPlayer(SearchThread& t, u64 budget);
// Counts one full-search node; true when the search must stop now.
bool CountNodeAndPoll(SearchThread& t);
