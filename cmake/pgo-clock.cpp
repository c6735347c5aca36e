// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// The clock of the profile's training run, linked only into its instrumented bench in place of
// the system's (ld --wrap=clock_gettime): each reading is one millisecond after the one before.
// The search reads the clock at fixed points, so the branches that compare times are taken
// the same number of times in every run, and the counts, and so the optimised program, do not
// depend on how busy the machine was.
#include <cstdint>
#include <ctime>

namespace {
constexpr std::int64_t NANOSECONDS_PER_READING = 1'000'000;
constexpr std::int64_t NANOSECONDS_PER_SECOND = 1'000'000'000;
std::int64_t readings = 0;
}  // namespace

extern "C" int __wrap_clock_gettime(clockid_t, timespec* now) {
  const std::int64_t elapsed = ++readings * NANOSECONDS_PER_READING;
  now->tv_sec = static_cast<time_t>(elapsed / NANOSECONDS_PER_SECOND);
  now->tv_nsec = static_cast<long>(elapsed % NANOSECONDS_PER_SECOND);
  return 0;
}
