// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// The clocks the engine reads: a monotonic one for measuring thinking time, and the local
// calendar time for dates in game records. No state.
#pragma once
#include <ctime>

#include "board/types.h"

// Milliseconds from an arbitrary fixed start; never goes back, whatever the wall clock does.
u64 MonotonicMilliseconds();
// The local calendar time now; false (and *local untouched) when the system cannot tell.
bool LocalCalendarTime(std::tm* local);

// Centiseconds of the monotonic clock. Callers only subtract two readings: a wall clock set
// back while the engine thinks would make the difference wrap round to centuries.
inline u64 CurrentTimeU64() { return MonotonicMilliseconds() / 10; }
