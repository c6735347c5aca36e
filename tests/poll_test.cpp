// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// The search's look at the input while it thinks, ponders or waits: the real binary, a real
// pipe on its standard input, lines sent while it searches.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "board/generate.h"
#include "support/engine_process.h"
#include "support/engine_setup.h"

namespace {

// White wins a knight with e4xd5 (the second capture generated, after the losing Qxd8+);
// nothing is forced for either side, so a search here never ends by itself.
constexpr char WIN_A_KNIGHT[] = "3rk3/pp4pp/8/Q2n4/4P3/8/PP3PPP/4K3 w - - 0 1";
// White's only legal move is a1a2.
constexpr char ONE_MOVE[] = "kr6/8/8/8/8/8/8/K6r w - - 0 1";
constexpr int TIMEOUT_MS = 30000;

class PollTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(engine_.Start({EngineBinary(), "--no-book", "--no-random"}, MakeTempDir()));
    engine_.Send("xboard");
    engine_.Send("protover 2");
    ASSERT_NE(engine_.WaitFor("feature done=1", TIMEOUT_MS), "");
    engine_.Send("new");
    engine_.Send(std::string("setboard ") + WIN_A_KNIGHT);
    engine_.Send("post");
  }

  void TearDown() override {
    engine_.Send("quit");
    EXPECT_EQ(engine_.Wait(TIMEOUT_MS), 0) << engine_.Transcript();
  }

  // Reads up to a thinking line of at least this many plies (and holding the text, when
  // given): the search is under way.
  void WaitForThinking(int plies, const char* text = "") {
    std::string line;
    int depth = 0;
    while (engine_.ReadLine(&line, TIMEOUT_MS))
      if (std::sscanf(line.c_str(), "%d", &depth) == 1 && depth >= plies && line.find(text) != std::string::npos)
        return;
    FAIL() << "no thinking line of " << plies << " plies:\n" << engine_.Transcript();
  }

  // The next line that begins with one of the two prefixes.
  std::string WaitForEither(const std::string& a, const std::string& b) {
    std::string line;
    while (engine_.ReadLine(&line, TIMEOUT_MS))
      if (line.rfind(a, 0) == 0 || line.rfind(b, 0) == 0) return line;
    return "";
  }

  EngineProcess engine_;
};

TEST_F(PollTest, QuestionMarkMovesNowWithTheBestMoveSoFar) {
  engine_.Send("go");
  WaitForThinking(5);
  engine_.Send("?");
  EXPECT_EQ(engine_.WaitFor("move ", TIMEOUT_MS), "move e4d5") << engine_.Transcript();
}

TEST_F(PollTest, StoppingCommandStaysHeldForTheMainLoop) {
  engine_.Send("go");
  WaitForThinking(5);
  engine_.Send(std::string("setboard ") + ONE_MOVE);
  EXPECT_EQ(engine_.WaitFor("move ", TIMEOUT_MS), "move e4d5") << engine_.Transcript();
  // The engine's move started pondering, which must stop for the same held line too: only
  // then can the main loop set the board.
  engine_.Send("sd 1");
  engine_.Send("go");
  EXPECT_EQ(engine_.WaitFor("move ", TIMEOUT_MS), "move a1a2") << engine_.Transcript();
}

TEST_F(PollTest, PingWhileThinkingIsAnsweredAfterTheMove) {
  engine_.Send("sd 7");
  engine_.Send("go");
  WaitForThinking(3);
  engine_.Send("ping 5");
  EXPECT_EQ(WaitForEither("move ", "pong "), "move e4d5") << engine_.Transcript();
  EXPECT_EQ(engine_.WaitFor("pong ", TIMEOUT_MS), "pong 5");
}

TEST_F(PollTest, PonderingAnswersAtOnceAndStopsForTheOpponentsMove) {
  engine_.Send("hard");
  engine_.Send("playother");  // ponders on White's move, with no depth or time to end it
  WaitForThinking(5);

  engine_.Send("ping 7");
  EXPECT_EQ(engine_.WaitFor("pong ", TIMEOUT_MS), "pong 7");

  engine_.Send(".");
  const std::string stat = engine_.WaitFor("stat01:", TIMEOUT_MS);
  unsigned long long elapsed = 0, nodes = 0;
  int depth = 0, left = 0, total = 0;
  char move[16] = "";
  ASSERT_EQ(std::sscanf(stat.c_str(), "stat01:%llu%llu%d%d%d%15s", &elapsed, &nodes, &depth, &left, &total, move), 6)
      << stat;
  EXPECT_EQ(stat.size(), std::string("stat01:").size() + 8 + 11 + 3 + 4 + 4 + 8) << stat;
  SetUpPosition(WIN_A_KNIGHT);
  Move list[MAX_MOVES];
  i32 legal = 0;
  GenerateAllLegalMoves(game_position, list, &legal, nullptr);
  EXPECT_EQ(total, legal);
  EXPECT_GE(depth, 5);
  EXPECT_LT(left, total);

  // "pause" swallows the line after it.
  engine_.Send("pause");
  engine_.Send("ping 8");
  engine_.Send("ping 9");
  EXPECT_EQ(engine_.WaitFor("pong ", TIMEOUT_MS), "pong 9");

  // "?" means nothing to a ponder search: it still answers ".".
  engine_.Send("?");
  engine_.Send(".");
  EXPECT_NE(engine_.WaitFor("stat01:", TIMEOUT_MS), "");

  // The opponent's move ends pondering and reaches the main loop, which starts our search.
  engine_.Send("usermove e4d5");
  WaitForThinking(3, "1... ");  // Black's own search, not a late line of the ponder search
  engine_.Send("?");
  EXPECT_NE(engine_.WaitFor("move ", TIMEOUT_MS), "") << engine_.Transcript();
}

// On a clock far too long to end the search soon, a held line (for the main loop once the
// engine has moved) does not hide "?" or "quit" behind it.
TEST_F(PollTest, HeldLinesDoNotHideMoveNowOrQuit) {
  const char* const held[] = {"draw", "ping 3", "name Opponent", "computer", "rating 2000 1900",
                              "option Resign=1", "level 40 500 0", "xyzzy"};
  engine_.Send("level 1 600 0");
  engine_.Send("time 3600000");
  for (const char* line : held) {
    engine_.Send(std::string("setboard ") + WIN_A_KNIGHT);
    engine_.Send("go");
    WaitForThinking(3);
    engine_.Send(line);
    engine_.Send("?");
    EXPECT_NE(engine_.WaitFor("move ", TIMEOUT_MS), "") << line;
    engine_.Send("force");
  }
  engine_.Send(std::string("setboard ") + WIN_A_KNIGHT);
  engine_.Send("go");
  WaitForThinking(3);
  engine_.Send("draw");
  engine_.Send("quit");
  EXPECT_EQ(engine_.Wait(TIMEOUT_MS), 0) << engine_.Transcript();
}

// A line the search neither answers nor stops for would wait behind an unbounded search
// with no end in sight, and with it the opponent's move: it ends pondering and analysis.
TEST_F(PollTest, UnansweredLineEndsPonderingAndAnalysis) {
  engine_.Send("hard");
  engine_.Send("playother");
  WaitForThinking(5);
  engine_.Send("level 40 5 0");
  engine_.Send("usermove e4d5");
  WaitForThinking(3, "1... ");
  engine_.Send("?");
  EXPECT_NE(engine_.WaitFor("move ", TIMEOUT_MS), "") << engine_.Transcript();

  engine_.Send("analyze");
  WaitForThinking(5);
  engine_.Send("ping 3");  // answered while the analysis goes on
  EXPECT_EQ(engine_.WaitFor("pong ", TIMEOUT_MS), "pong 3");
  engine_.Send("computer");
  engine_.Send("exit");
  engine_.Send("ping 4");
  EXPECT_EQ(engine_.WaitFor("pong ", TIMEOUT_MS), "pong 4") << engine_.Transcript();
}

}  // namespace
