// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// The engine's own random generator, the draws built from it, and the population-count table.
#include <gtest/gtest.h>

#include "board/bits.h"
#include "board/random.h"

namespace {
TEST(RandomTest, SeedFiveGivesTheSameSequenceInEveryRun) {
  // Pinned values: the Zobrist keys come from this sequence, so it must never drift.
  const u32 expected[] = {18655, 8457, 10616, 31877, 10193};
  for (int run = 0; run < 2; ++run) {
    InitializeRandom();
    for (u32 value : expected) EXPECT_EQ(Random15(), value) << "run " << run;
  }
}

TEST(RandomTest, DrawsHaveExactlyFifteenBits) {
  SeedRandom(12345);
  u32 seen = 0;
  for (int i = 0; i < 100000; ++i) {
    const u32 draw = Random15();
    ASSERT_LE(draw, RANDOM_MAX);
    seen |= draw;
  }
  EXPECT_EQ(seen, RANDOM_MAX);
}

TEST(RandomTest, WideDrawsPlaceEachDrawOnItsOwnBits) {
  for (u32 seed : {1u, 5u, 99u, 0xFFFFFFFFu}) {
    SeedRandom(seed);
    u64 r[5];
    for (u64& draw : r) draw = Random15();
    SeedRandom(seed);
    const u64 wide = RandomU64();
    EXPECT_EQ(wide >> 60, r[0] & 0xF);
    EXPECT_EQ((wide >> 45) & 0x7FFF, r[1]);
    EXPECT_EQ((wide >> 30) & 0x7FFF, r[2]);
    EXPECT_EQ((wide >> 15) & 0x7FFF, r[3]);
    EXPECT_EQ(wide & 0x7FFF, r[4]);

    SeedRandom(seed);
    const u32 narrow = RandomU32();
    EXPECT_EQ(narrow >> 15, r[0]);
    EXPECT_EQ(narrow & 0x7FFF, r[1]);
  }
}

TEST(PopCountTableTest, CountsBitsAndSurvivesASecondStart) {
  for (int start = 0; start < 2; ++start) {
    InitializeBits();
    EXPECT_EQ(POP_COUNT[0], 0u);
    EXPECT_EQ(POP_COUNT[1], 1u);
    EXPECT_EQ(POP_COUNT[0x8001], 2u);
    EXPECT_EQ(POP_COUNT[65535], 16u);
  }
}
}  // namespace
