// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/generate.h"
#include "board/makemove.h"
#include "board/position.h"
#include "platform/clock.h"
#include "game/finish.h"
#include "records/notation.h"
#include "search/pool.h"
#include "search/fullsearch.h"
#include "search/poll.h"
#include "search/rootsearch.h"
#include "search/budget.h"
#include "search/deepening.h"
#include "support/engine_setup.h"

namespace {

// The search counts four units to a ply, and a mated node scores its own ply plus 4 short of
// KING_CAPTURE: 4 + 4 = 8 here.
constexpr i32 MATE_IN_ONE = KING_CAPTURE - 8;  // the mated side stands at ply 4 of the search
// Two plies deeper the mated side stands at ply 12, so the distance is 12 + 4 = 16, and the slower
// mate scores lower than the faster one.
constexpr i32 MATE_IN_TWO = KING_CAPTURE - 16;

// Each test loads a position with SetUp, then either runs the whole root search through Think or
// scores a single node through Search. All of them share the one global engine, so settings and
// search state carry over from test to test. This SetUp takes arguments and so does not override
// the framework's hook: a test has to call it itself.
class SearchTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(GiveSearchAnEmptyInput());
    InitializeEngineForTests();
  }

  static void SetUp(const char* fen, i32 plies) {
    ASSERT_TRUE(SetUpPosition(fen)) << fen;
    engine_state.use_random = 0;
    engine_state.post_thinking = 0;
    // Depth is in quarter plies: a limit of 6 plies is stored as 24.
    engine_state.depth_limit = 4 * plies;
  }

  // FindBestMove on the board; the board must be as it was afterwards.
  struct Result {
    i32 score;
    Move best;
    Move reply;
  };
  static Result Think() {
    const u64 key = game_position.zobrist_key;
    const i32 ply = game_position.zobrist_ply_number;
    Result r{};
    r.score = FindBestMove(&r.best, &r.reply, game_state.no_last_move ? nullptr : &game_state.last_move);
    EXPECT_EQ(game_position.zobrist_key, key);
    EXPECT_EQ(game_position.zobrist_ply_number, ply);
    return r;
  }

  // One FullSearch call from ply 4 with a fresh node count, as a root move would make it.
  static i32 Search(i32 depth, i32 ply = 4) {
    // FullSearch is entered here without FindBestMove, so the shared thread's counters, clock and
    // limits are set by hand. Otherwise a stop flag or a ply cap left by an earlier search would
    // still apply.
    EngineSearch().main.info.nodes = 0;
    EngineSearch().main.info.pending_nodes = 0;
    StartSearchClock(EngineSearch().main.info);
    EngineSearch().main.info.time_limit = UNLIMITED_TIME;
    EngineSearch().main.info.stop = 0;
    EngineSearch().main.info.in_iid = 0;
    EngineSearch().main.info.max_ply = 4 * MAX_SEARCH_PLIES;
    Line line;
    SearchThread& t = EngineSearch().main;
    // The thread searches its own position, so the game board goes in before the call and comes
    // back after it.
    t.pos = game_position;
    // The window spans both king-capture bounds, so mate scores fall inside it.
    const i32 score = FullSearch(t, -KING_CAPTURE, KING_CAPTURE, depth, ply, nullptr, &line, 0);
    game_position = t.pos;
    return score;
  }

  static std::string Text(const Move& m) { return IsFakeMove(&m) ? "none" : WrittenMove(&m); }

  // Matches on the two squares alone and passes no last move to the generator, which is enough for
  // the king walks below. FAIL leaves only this helper; the calling test runs on.
  static void Play(i32 from, i32 to) {
    Move list[MAX_MOVES];
    i32 n = 0;
    GenerateAllLegalMoves(game_position, list, &n, nullptr);
    for (i32 i = 0; i < n; i++)
      if (list[i].from == from && list[i].to == to) return MakeMove(game_position, &list[i]);
    FAIL() << "no move " << from << "-" << to;
  }
};

TEST_F(SearchTest, FindsMatesWithTheirDistance) {
  struct Case {
    const char* fen;
    i32 score;
    const char* move;  // nullptr: more than one move mates as fast
  };
  const Case cases[] = {
      {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", MATE_IN_ONE, "a1a8"},
      {"r5k1/8/8/8/8/8/5PPP/6K1 b - - 0 1", MATE_IN_ONE, "a8a1"},
      {"k7/8/2K5/8/8/8/8/7R w - - 0 1", MATE_IN_TWO, nullptr},
      // The king's only replies take the guarded queen and leave two bare kings: still mate.
      {"7k/8/5K2/8/8/8/8/6Q1 w - - 0 1", MATE_IN_ONE, "g1g7"},
      {"k7/2K5/8/8/8/8/8/1Q6 w - - 0 1", MATE_IN_ONE, nullptr},  // Qb7# and Qb8#
  };
  for (const Case& c : cases) {
    SetUp(c.fen, 6);
    const Result r = Think();
    EXPECT_EQ(r.score, c.score) << c.fen;
    if (c.move) {
      EXPECT_EQ(Text(r.best), c.move) << c.fen;
    }
    // Depth is reported in whole plies. Three are enough for a mate in two (move, reply, mate),
    // well short of the limit of 6.
    EXPECT_EQ(EngineSearch().analysis.depth, 3) << "a mate found ends the iterations: " << c.fen;
  }
}

TEST_F(SearchTest, ExpectsTheForcedReplyButNoneAfterMate) {
  SetUp("k7/8/2K5/8/8/8/8/7R w - - 0 1", 6);
  Result r = Think();
  ASSERT_FALSE(IsFakeMove(&r.reply));
  // The reply belongs to the position after the best move, so that move is made before the
  // legality check and taken back afterwards.
  MakeMove(game_position, &r.best);
  EXPECT_TRUE(IsLegalMove(game_position, &r.reply)) << Text(r.best) << " then " << WrittenMove(&r.reply);
  UnMakeMove(game_position, &r.best);

  SetUp("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 6);
  r = Think();
  EXPECT_TRUE(IsFakeMove(&r.reply)) << "the game ends with the move";
}

TEST_F(SearchTest, PositionWithoutMovesGivesAFakeMoveAndNoScore) {
  for (const char* fen : {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "R5k1/5ppp/8/8/8/8/8/4K3 b - - 0 1"}) {
    SetUp(fen, 6);
    const Result r = Think();
    EXPECT_TRUE(IsFakeMove(&r.best)) << fen;
    EXPECT_TRUE(IsFakeMove(&r.reply)) << fen;
    // The root gives 0 for checkmate as well as stalemate; only the fake move shows that there was
    // nothing to play.
    EXPECT_EQ(r.score, 0) << fen;
  }
}

TEST_F(SearchTest, StalemateScoresZeroAndMateScoresItsPly) {
  SetUp("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 6);
  EXPECT_EQ(Search(8), 0);
  SetUp("R5k1/5ppp/8/8/8/8/8/4K3 b - - 0 1", 6);
  EXPECT_EQ(Search(8), -(KING_CAPTURE - 8));
  // The same mate met two plies deeper costs 8 less, so the losing side prefers the longer
  // defence.
  EXPECT_EQ(Search(8, 12), -(KING_CAPTURE - 16));
}

TEST_F(SearchTest, AThirdOccurrenceScoresZero) {
  // White is a queen up; the kings walk e1-e2, e8-e7 and back.
  SetUp("4k3/8/8/8/8/8/8/3QK3 w - - 0 1", 6);
  // Squares count from a1 = 0 along the ranks: e2 is 8 + 4 = 12.
  const i32 e1 = 4, e2 = 12, e7 = 52, e8 = 60;
  // The set-up is the first occurrence, so round 0 ends on the second and round 1 on the third.
  for (i32 round = 0; round < 2; round++) {
    Play(e1, e2);
    Play(e8, e7);
    Play(e2, e1);
    Play(e7, e8);
    if (round == 0) {
      EXPECT_GT(Search(12), 500) << "seen once before: searched as usual";
    }
  }
  EXPECT_EQ(Search(12), 0);
}

TEST_F(SearchTest, ShallowDepthLimitsStillRunTheFirstIteration) {
  for (const i32 plies : {0, 1, 2}) {
    SetUp("", plies);
    const Result r = Think();
    EXPECT_FALSE(IsFakeMove(&r.best)) << "sd " << plies;
    EXPECT_TRUE(IsLegalMove(game_position, &r.best)) << "sd " << plies;
    // The first iteration is already three plies deep, so limits of 0, 1 and 2 all report 3.
    EXPECT_EQ(EngineSearch().analysis.depth, 3) << "sd " << plies;
  }
}

TEST_F(SearchTest, HugeDepthLimitStaysWithinTheKeyHistory) {
  // Bare kings: every node below the root is a draw at once, so the iterations run to the cap.
  SetUp("8/8/4k3/8/8/3K4/8/8 w - - 0 1", 1000);
  const Result r = Think();
  EXPECT_FALSE(IsFakeMove(&r.best));
  EXPECT_EQ(r.score, 0);
  EXPECT_EQ(EngineSearch().analysis.depth, MAX_SEARCH_PLIES - 32);
  // The cap on the ply is kept in quarter plies, hence the factor of 4 against the depth above.
  EXPECT_EQ(EngineSearch().main.info.max_ply, 4 * (MAX_SEARCH_PLIES - 32));
}

TEST_F(SearchTest, NegativeClockLeavesNoBudgetButStillMoves) {
  SetUp("", 4);
  // The field is unsigned, so -150 is stored as 2^64 - 150. Read as a plain count it would be a
  // huge budget instead of none.
  game_state.time_left = static_cast<u64>(static_cast<i64>(-150));
  const Result r = Think();
  EXPECT_EQ(EngineSearch().main.info.time_limit, 0u);
  EXPECT_TRUE(IsLegalMove(game_position, &r.best));
}

}  // namespace
