// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// The generator itself: the same draws for the same seed on every machine.
#include "board/random.h"

namespace {
// A 32-bit linear congruential generator whose high bits give the 15-bit draws: the same
// sequence for the same seed on every machine.
u32 random_state = 1;
}  // namespace

void SeedRandom(u32 seed) { random_state = seed; }

u32 Random15() {
  random_state = random_state * 1103515245u + 12345u;
  return (random_state >> 16) & RANDOM_MAX;
}

u32 RandomU32() {
  const u32 r1 = Random15();
  const u32 r2 = Random15();
  return (r1 << 15) ^ r2;
}

u64 RandomU64() {
  const u64 r1 = Random15();
  const u64 r2 = Random15();
  const u64 r3 = Random15();
  const u64 r4 = Random15();
  const u64 r5 = Random15();
  return (r1 << 60) ^ (r2 << 45) ^ (r3 << 30) ^ (r4 << 15) ^ r5;
}

void InitializeRandom() { SeedRandom(5); }
