// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// The clock on POSIX systems: the monotonic clock for the search, the local time for records.
#include <time.h>

#include "platform/clock.h"

u64 MonotonicMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // Fractions are dropped: 2 s and 1999999 ns give 2001.
  return static_cast<u64>(now.tv_sec) * 1000u + static_cast<u64>(now.tv_nsec) / 1000000u;
}

bool LocalCalendarTime(std::tm* local) {
  const std::time_t now = std::time(nullptr);
  return localtime_r(&now, local) != nullptr;
}
