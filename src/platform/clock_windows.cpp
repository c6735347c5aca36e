// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// The clock on Windows: the performance counter for the search, the local time for records.
#include <windows.h>

#include "platform/clock.h"

u64 MonotonicMilliseconds() {
  // The performance counter runs at a frequency fixed at boot and never goes back; split the
  // conversion so that the multiplication cannot overflow however long the machine has run.
  static const u64 frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<u64>(f.QuadPart);
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  const u64 ticks = static_cast<u64>(now.QuadPart);
  return ticks / frequency * 1000u + ticks % frequency * 1000u / frequency;
}

bool LocalCalendarTime(std::tm* local) {
  const std::time_t now = std::time(nullptr);
  std::tm result{};
  if (localtime_s(&result, &now) != 0) return false;
  *local = result;
  return true;
}
