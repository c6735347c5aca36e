// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <string>

#include "engine/engine.h"
#include "search/hash.h"

namespace {

// The tables under test, made and freed by each test as the engine does at start-up and end.
TranspositionTables tables;

// Keys that share a slot (equal low halves) but are different positions.
constexpr u32 LOW = 0x1234;
// A full key is the high half shifted up 32 bits, joined with the low half, so this one is
// 0xAAAA000000001234. LOW is 4660, below the 8192 slots of the smallest table, which is why tests
// can index a raw slot with [LOW] directly.
constexpr u32 HIGH_A = 0xAAAA0000;
constexpr u32 HIGH_B = 0xBBBB0000;

// Verbose is on just for this one allocation, so the captured text is its size report. The tables
// stay allocated at the new size for the caller to inspect.
std::string SizeTextOf(i32 megabytes) {
  engine_state.verbose = 1;
  testing::internal::CaptureStdout();
  tables.Allocate(megabytes);
  engine_state.verbose = 0;
  return testing::internal::GetCapturedStdout();
}

// The tables and both state structs are globals that outlive a test, so each test starts again
// from age 0 and small, cleared tables. Without the age reset, a test that ends at ply 40 would
// change which deep entries survive in the next.
class HashTest : public testing::Test {
 protected:
  void SetUp() override {
    engine_state = EngineState{};
    game_state = GameState{};
    tables.SetAge(0);
    tables.Allocate(1);
    tables.Clear();
  }
  void TearDown() override { tables.Free(); }
};

struct SizeCase {
  i32 megabytes;
  u32 slots;
  const char* text;
};

TEST_F(HashTest, SizesRoundDownToAPowerOfTwoAndClampOutsideTheRange) {
  // One slot takes 24 bytes in each of three tables, 72 together. For 1 MB that is 1048576 / 72 =
  // 14563 slots, rounded down to 8192. These fill 589824 bytes, which the report prints as 0 MB.
  const SizeCase cases[] = {
      {128, 1048576, "verbose: Created hash tables: 72 MB total, 24 MB with 1048576 entries each.\n"},
      {100, 1048576, "verbose: Created hash tables: 72 MB total, 24 MB with 1048576 entries each.\n"},
      {1, 8192, "verbose: Created hash tables: 0 MB total, 0 MB with 8192 entries each.\n"},
      // 0 MB would leave no slot at all, 4096 MB overflow the 32-bit product.
      {0, 8192, "verbose: Created hash tables: 0 MB total, 0 MB with 8192 entries each.\n"},
      {-7, 8192, "verbose: Created hash tables: 0 MB total, 0 MB with 8192 entries each.\n"},
      {4096, 33554432, "verbose: Created hash tables: 2304 MB total, 768 MB with 33554432 entries each.\n"},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.megabytes);
    // This call does the allocation, so it has to come before the checks on slots and pointers.
    EXPECT_EQ(SizeTextOf(c.megabytes), c.text);
    EXPECT_EQ(tables.Slots(), c.slots);
    EXPECT_EQ((tables.Slots() - 1), c.slots - 1);
    ASSERT_NE(tables.RecentSlots(), nullptr);
    ASSERT_NE(tables.DeepSlots(), nullptr);
    ASSERT_NE(tables.QuiescenceSlots(), nullptr);
  }
  engine_state.verbose = 0;
  testing::internal::CaptureStdout();
  tables.Allocate(1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "the size report is verbose only";
}

#if !defined(__SANITIZE_ADDRESS__)
// The death test body runs in a child process, so the lowered limit does not reach the other
// tests. AddressSanitizer reserves a huge address range of its own, which does not go with such a
// limit.
TEST(HashDeathTest, FailedAllocationIsFatal) {
  const auto starve_and_allocate = [] {
    const rlimit limit{256u << 20, 256u << 20};
    setrlimit(RLIMIT_AS, &limit);
    // 1024 MB gives 8388608 slots of 24 bytes, 192 MB a table and 576 MB in all, more than the 256
    // MB of address space granted above.
    tables.Allocate(1024);
  };
  EXPECT_EXIT(starve_and_allocate(), testing::ExitedWithCode(1),
              "Error \\(cannot create hash tables\\): 576 MB total, 192 MB with 8388608 entries each");
}
#endif

TEST_F(HashTest, ClearingLeavesNoKeyToMatch) {
  for (HashEntry* table : {tables.RecentSlots(), tables.DeepSlots(), tables.QuiescenceSlots()}) {
    // Key 0 belongs in slot 0 and would match a zeroed entry there, so that slot gets key 1, which
    // belongs in slot 1. In the other slots 0 is already a key that cannot belong.
    EXPECT_EQ(ReadHashSlot(&table[0]).key, 1u);
    EXPECT_EQ(ReadHashSlot(&table[1]).key, 0u);
  }
  // Starting from 7 shows that a miss itself writes -1 and does not leave the caller's value
  // alone.
  i32 move = 7;
  EXPECT_EQ(tables.Probe(0, 0, -100, 100, 0, &move), NO_SCORE);
  EXPECT_EQ(move, -1);
  move = 7;
  EXPECT_EQ(ProbeQuiescenceHashTable(tables.SharedQuiescence(), 0, 0, -100, 100, &move), NO_SCORE);
  EXPECT_EQ(move, -1);

  tables.Store(LOW, HIGH_A, 50, 8, HASH_EXACT, 3);
  StoreQuiescenceHashTable(tables.SharedQuiescence(), LOW, HIGH_A, 50, HASH_EXACT, 3);
  tables.Clear();
  EXPECT_EQ(tables.Probe(LOW, HIGH_A, -100, 100, 0, &move), NO_SCORE);
  EXPECT_EQ(ProbeQuiescenceHashTable(tables.SharedQuiescence(), LOW, HIGH_A, -100, 100, &move), NO_SCORE);
}

// A helper thread's own quiescence table is apart from the shared one: stores in either are
// not seen in the other, and it can be emptied like the shared tables.
TEST_F(HashTest, OwnQuiescenceTableIsApartFromTheSharedOne) {
  QuiescenceTable own{};
  ASSERT_TRUE(ResizeOwnQuiescenceTable(&own, 1024));
  i32 move = 7;
  EXPECT_EQ(ProbeQuiescenceHashTable(own, 0, 0, -100, 100, &move), NO_SCORE) << "slot 0 of a fresh table";
  StoreQuiescenceHashTable(own, LOW, HIGH_A, 50, HASH_EXACT, 3);
  EXPECT_EQ(ProbeQuiescenceHashTable(own, LOW, HIGH_A, -100, 100, &move), 50);
  EXPECT_EQ(ProbeQuiescenceHashTable(tables.SharedQuiescence(), LOW, HIGH_A, -100, 100, &move), NO_SCORE);
  // HIGH_B falls in the same slot as HIGH_A, so a store that reached the wrong table would show up
  // in the next probe.
  StoreQuiescenceHashTable(tables.SharedQuiescence(), LOW, HIGH_B, 20, HASH_EXACT, 3);
  EXPECT_EQ(ProbeQuiescenceHashTable(own, LOW, HIGH_B, -100, 100, &move), NO_SCORE);

  // The test asks only that clearing changes the generation, not by how much. The thread's own
  // table is emptied by a separate call.
  const u32 generation = tables.Generation();
  tables.Clear();
  EXPECT_NE(tables.Generation(), generation);
  ClearQuiescenceTable(own);
  EXPECT_EQ(ProbeQuiescenceHashTable(own, LOW, HIGH_A, -100, 100, &move), NO_SCORE);
  FreeOwnQuiescenceTable(&own);
  EXPECT_EQ(own.slots, nullptr);
}

// The first two fields go in, and stored is the expected return value. The stored_ fields mean
// something only when it is true.
struct MateCase {
  i32 eval, type;
  bool stored;
  i32 stored_eval, stored_depth, stored_type;
};

// From 998000 up a score counts as a mate. An exact 999990 proves at least 998000, so it becomes a
// lower bound at depth 2000. An upper bound of 999990 proves no mate, so it is refused. Negative
// scores mirror this, and 997999 passes through with its depth of 12.
TEST_F(HashTest, MateScoresBecomeBoundsOfAnyDepth) {
  const MateCase cases[] = {
      {999990, HASH_EXACT, true, 998000, 2000, HASH_LOWER},
      {999990, HASH_LOWER, true, 998000, 2000, HASH_LOWER},
      {999990, HASH_UPPER, false, 0, 0, 0},
      {998000, HASH_EXACT, true, 998000, 2000, HASH_LOWER},
      {997999, HASH_UPPER, true, 997999, 12, HASH_UPPER},
      {-999990, HASH_EXACT, true, -998000, 2000, HASH_UPPER},
      {-999990, HASH_UPPER, true, -998000, 2000, HASH_UPPER},
      {-999990, HASH_LOWER, false, 0, 0, 0},
      {-997999, HASH_LOWER, true, -997999, 12, HASH_LOWER},
  };
  for (const MateCase& c : cases) {
    SCOPED_TRACE(c.eval);
    // The conversion rewrites its arguments in place, so it works on copies of the case.
    i32 eval = c.eval, depth = 12, type = c.type;
    ASSERT_EQ(ConvertMateEvalToHashBound(&eval, &depth, &type), c.stored);
    if (!c.stored) continue;
    EXPECT_EQ(eval, c.stored_eval);
    EXPECT_EQ(depth, c.stored_depth);
    EXPECT_EQ(type, c.stored_type);
    i32 quiet_eval = c.eval, quiet_type = c.type;
    // Quiescence entries are stored without a depth, so the depth pointer may be null.
    EXPECT_TRUE(ConvertMateEvalToHashBound(&quiet_eval, nullptr, &quiet_type));
    EXPECT_EQ(quiet_eval, c.stored_eval);
  }

  i32 move;
  tables.Store(LOW, HIGH_A, 999990, 8, HASH_EXACT, 4);
  // The stored depth of 8 has become 2000, so a probe at 2000 is answered and one at 2001 is not.
  // The lower bound 998000 is above beta, 500, and therefore usable.
  EXPECT_EQ(tables.Probe(LOW, HIGH_A, 0, 500, 2000, &move), 998000);
  EXPECT_EQ(move, 4);
  EXPECT_EQ(tables.Probe(LOW, HIGH_A, 0, 500, 2001, &move), NO_SCORE);
  tables.Store(LOW, HIGH_B, 999990, 8, HASH_UPPER, 4);
  EXPECT_EQ(ReadHashSlot(&tables.RecentSlots()[LOW]).key, (u64{HIGH_A} << 32) | LOW) << "an upper bound on a mate is not stored";

  StoreQuiescenceHashTable(tables.SharedQuiescence(), LOW, HIGH_A, -999990, HASH_EXACT, 2);
  // The exact mate became an upper bound of -998000. Alpha has the same value, so this also checks
  // that an upper bound equal to alpha is usable.
  EXPECT_EQ(ProbeQuiescenceHashTable(tables.SharedQuiescence(), LOW, HIGH_A, -998000, 0, &move), -998000);
  StoreQuiescenceHashTable(tables.SharedQuiescence(), LOW, HIGH_B, -999990, HASH_LOWER, 2);
  EXPECT_EQ(ReadHashSlot(&tables.QuiescenceSlots()[LOW]).key, (u64{HIGH_A} << 32) | LOW);
}

// A lower bound needs to reach beta and an upper bound to stay at or below alpha: with the window
// 100 to 200, 250 and 90 are returned but 150 is not. A lower bound too weak for a score still
// hands out its move, while an upper bound gives -1.
TEST_F(HashTest, QuiescenceProbeHonoursTheBoundAgainstTheWindow) {
  struct {
    i32 type, eval, alpha, beta, result, move;
  } cases[] = {
      {HASH_EXACT, 40, 100, 200, 40, 6},      {HASH_LOWER, 250, 100, 200, 250, 6},
      {HASH_LOWER, 150, 100, 200, NO_SCORE, 6}, {HASH_UPPER, 90, 100, 200, 90, -1},
      {HASH_UPPER, 150, 100, 200, NO_SCORE, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.eval);
    StoreQuiescenceHashTable(tables.SharedQuiescence(), LOW, HIGH_A, c.eval, c.type, 6);
    i32 move = 9;
    EXPECT_EQ(ProbeQuiescenceHashTable(tables.SharedQuiescence(), LOW, HIGH_A, c.alpha, c.beta, &move), c.result);
    EXPECT_EQ(move, c.move);
    // Same slot but another key: this must miss and also wipe the move that the previous probe
    // delivered.
    EXPECT_EQ(ProbeQuiescenceHashTable(tables.SharedQuiescence(), LOW, HIGH_B, c.alpha, c.beta, &move), NO_SCORE);
    EXPECT_EQ(move, -1);
  }
}

// Entries are stored at depth 8, so a probe at depth 12 gets no score even from an exact one, yet
// still learns its move.
TEST_F(HashTest, PairProbeNeedsDepthAndWindowButHandsOutTheMove) {
  struct {
    i32 type, eval, depth, result, move;
  } cases[] = {
      {HASH_EXACT, 40, 8, 40, 5},        {HASH_EXACT, 40, 12, NO_SCORE, 5},
      {HASH_LOWER, 250, 8, 250, 5},      {HASH_LOWER, 150, 8, NO_SCORE, 5},
      {HASH_LOWER, 250, 12, NO_SCORE, 5}, {HASH_UPPER, 90, 8, 90, -1},
      {HASH_UPPER, 90, 12, NO_SCORE, -1}, {HASH_UPPER, 150, 8, NO_SCORE, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << " " << c.eval << " " << c.depth);
    tables.Clear();
    tables.Store(LOW, HIGH_A, c.eval, 8, c.type, 5);
    i32 move = 9;
    EXPECT_EQ(tables.Probe(LOW, HIGH_A, 100, 200, c.depth, &move), c.result);
    EXPECT_EQ(move, c.move);
  }
}

// With different positions, a deeper entry holds its slot while the two ages are at most 4 plies
// apart in either direction: 10 and 14 keep it, 10 and 15 do not.
TEST_F(HashTest, DeeperEntrySurvivesForTheSamePositionOrFourPliesAway) {
  struct {
    i32 first_ply, second_ply;
    bool survives;
  } cases[] = {{10, 14, true}, {14, 10, true}, {10, 15, false}, {15, 10, false}, {10, 10, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first_ply << " -> " << c.second_ply);
    tables.Clear();
    tables.SetAge(c.first_ply);
    tables.Store(LOW, HIGH_A, 70, 20, HASH_EXACT, 3);
    tables.SetAge(c.second_ply);
    tables.Store(LOW, HIGH_B, -30, 4, HASH_EXACT, 1);
    i32 move;
    EXPECT_EQ(tables.Probe(LOW, HIGH_B, -100, 100, 4, &move), -30) << "the always-replace table takes it";
    EXPECT_EQ(tables.Probe(LOW, HIGH_A, -100, 100, 20, &move), c.survives ? 70 : NO_SCORE);
    // The age in the slot shows whose entry it is, and that a surviving one was not stamped with
    // the later ply.
    EXPECT_EQ(ReadHashSlot(&tables.DeepSlots()[LOW]).age, c.survives ? c.first_ply : c.second_ply);
  }

  // Same position: the deeper result stays even from far away, and an equally deep store replaces.
  tables.Clear();
  tables.SetAge(0);
  tables.Store(LOW, HIGH_A, 70, 20, HASH_LOWER, 3);
  tables.SetAge(40);
  tables.Store(LOW, HIGH_A, 10, 8, HASH_EXACT, 7);
  i32 move;
  EXPECT_EQ(tables.Probe(LOW, HIGH_A, -100, 60, 20, &move), 70);
  EXPECT_EQ(move, 3) << "a usable deep score answers before the shallow table is looked at";
  EXPECT_EQ(tables.Probe(LOW, HIGH_A, -100, 100, 24, &move), NO_SCORE);
  EXPECT_EQ(move, 7) << "the always-replace table's move overrides the deep one";
  tables.Store(LOW, HIGH_B, 5, 20, HASH_EXACT, 2);
  EXPECT_EQ(tables.Probe(LOW, HIGH_B, -100, 100, 20, &move), 5);
  // Probe could have found this position in the always-replace table, so the raw key is read to
  // show that depth 20 also displaced the held depth 20 in the deep one.
  EXPECT_EQ(ReadHashSlot(&tables.DeepSlots()[LOW]).key, (u64{HIGH_B} << 32) | LOW);
}

TEST_F(HashTest, ShallowHitInTheAlwaysReplaceTableDeliversItsMove) {
  tables.SetAge(6);
  tables.Store(LOW, HIGH_A, 70, 40, HASH_EXACT, 3);  // keeps the deep slot
  tables.Store(LOW, HIGH_B, 15, 4, HASH_LOWER, 11);  // goes to the always-replace table only
  i32 move = 0;
  // Depth 4 is too shallow for a probe at 8, so the move is the only thing this entry can give.
  EXPECT_EQ(tables.Probe(LOW, HIGH_B, -100, 100, 8, &move), NO_SCORE);
  EXPECT_EQ(move, 11);
}

TEST_F(HashTest, ForcedEntryBecomesExactAndKeepsDepthAndMove) {
  tables.SetAge(3);
  tables.Store(LOW, HIGH_A, 150, 12, HASH_LOWER, 2);
  tables.ForceExact((u64{HIGH_A} << 32) | LOW, 0);
  tables.ForceExact((u64{HIGH_B} << 32) | LOW, 99);  // another position: nothing happens
  for (HashEntry* table : {tables.RecentSlots(), tables.DeepSlots()}) {
    EXPECT_EQ(ReadHashSlot(&table[LOW]).type, HASH_EXACT);
    EXPECT_EQ(ReadHashSlot(&table[LOW]).eval, 0);
    EXPECT_EQ(ReadHashSlot(&table[LOW]).depth, 12);
    EXPECT_EQ(ReadHashSlot(&table[LOW]).move, 2);
  }
  EXPECT_EQ(ReadHashSlot(&tables.DeepSlots()[LOW]).age, 3);
  i32 move;
  // As a lower bound, 150 was no answer inside the window 100 to 200. Now exact, the score 0 is
  // returned although it lies outside the window.
  EXPECT_EQ(tables.Probe(LOW, HIGH_A, 100, 200, 12, &move), 0);
}

}  // namespace

// Two threads may write one slot at once: an entry whose words come from two different
// stores matches neither key, so no thread takes one position's score for another's.
TEST_F(HashTest, EntryTornBetweenTwoStoresMatchesNoKey) {
  tables.SetAge(0);
  tables.Store(LOW, HIGH_A, 70, 20, HASH_EXACT, 3);
  // The raw words are copied before the second store overwrites the slot.
  const HashEntry first = tables.RecentSlots()[LOW];
  tables.Store(LOW, HIGH_B, -30, 24, HASH_LOWER, 5);
  const HashEntry second = tables.RecentSlots()[LOW];
  // Each mix takes one word from the first store and two from the second, so each of the three
  // words is once the odd one out.
  for (const HashEntry torn : {HashEntry{first.key, second.data, second.extra},
                               HashEntry{second.key, first.data, second.extra},
                               HashEntry{second.key, second.data, first.extra}}) {
    // Probe looks in both tables, so both get the torn entry. Even intact, the second store's
    // lower bound of -30 gives no score below beta 100 but would hand out move 5, which is why the
    // move is checked too.
    tables.RecentSlots()[LOW] = torn;
    tables.DeepSlots()[LOW] = torn;
    i32 move = 0;
    EXPECT_EQ(tables.Probe(LOW, HIGH_A, -100, 100, 0, &move), NO_SCORE);
    EXPECT_EQ(tables.Probe(LOW, HIGH_B, -100, 100, 0, &move), NO_SCORE);
    EXPECT_EQ(move, -1) << "no move from a torn entry either";
  }
}
