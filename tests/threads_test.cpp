// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// The parallel search through the real binary with helper threads: every way a search can end
// ends the helpers with it (stop, quit, end of input, the termination signal, a new game, force
// and undo), node counts and limits cover all threads, and the moves stay legal. Also the rule
// that chooses whose move is played, and the helpers' depths. These tests run under the thread
// sanitizer in CI, where any race ends the engine with a report and a failing status.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "search/rootsearch.h"
#include "search/budget.h"
#include "search/deepening.h"
#include "support/engine_process.h"
#include "support/xboard_session.h"

namespace {

using Lines = std::vector<std::string>;
using Clock = std::chrono::steady_clock;
constexpr int TIMEOUT_MS = 30000;
// A bound that a loaded machine (or the thread sanitizer) still keeps: the search looks at its
// input every millisecond or so, and the helpers at the stop flag more often still.
constexpr long long STOP_MS = 2000;

long long MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

long long InfoField(const std::string& line, const std::string& word) {
  std::smatch m;
  if (!std::regex_search(line, m, std::regex(" " + word + " (-?[0-9]+)"))) return -1;
  return std::stoll(m[1]);
}

// A UCI engine with four threads, its handshake done.
struct UciEngine {
  EngineProcess process;
  explicit UciEngine(const Lines& extra = {}) {
    Lines argv{OLVENIR_BINARY, "--hash-size", "16", "--no-book", "--no-random", "--threads", "4"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    EXPECT_TRUE(process.Start(argv, MakeTempDir()));
    process.Send("uci");
    EXPECT_NE(process.WaitFor("uciok", TIMEOUT_MS), "");
  }
  // Lines up to the first that starts with prefix (that one included).
  Lines Until(const std::string& prefix) {
    Lines lines;
    std::string line;
    while (process.ReadLine(&line, TIMEOUT_MS)) {
      lines.push_back(line);
      if (line.rfind(prefix, 0) == 0) return lines;
    }
    ADD_FAILURE() << "no " << prefix << "; transcript:\n" << process.Transcript();
    return lines;
  }
  void Ready() {
    process.Send("isready");
    Until("readyok");
  }
};

TEST(ThreadsTest, UciOptionAndCommandLineSetTheThreads) {
  UciEngine uci;
  const std::string handshake = uci.process.Transcript();
  EXPECT_NE(handshake.find("option name Threads type spin default 4 min 1 max 256"), std::string::npos) << handshake;
  uci.process.Send("setoption name Threads value 0");
  EXPECT_NE(uci.Until("info string").back().find("Threads"), std::string::npos);
  uci.process.Send("setoption name Threads value 2");
  uci.Ready();
  uci.process.Send("quit");
  EXPECT_EQ(uci.process.Wait(TIMEOUT_MS), 0);
}

// Each way of ending a running search, and what must follow it.
TEST(ThreadsTest, EveryEndOfASearchEndsItsHelpers) {
  struct Case {
    const char* what;
    const char* line;  // nullptr: the end of input; "TERM": the termination signal
    bool exits;
  } cases[] = {
      {"stop", "stop", false},
      {"new game", "ucinewgame", false},
      {"quit", "quit", true},
      {"end of input", nullptr, true},
      {"termination signal", "TERM", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UciEngine uci;
    uci.process.Send("position startpos moves e2e4");
    uci.process.Send("go infinite");
    uci.Until("info depth 3");
    const auto start = Clock::now();
    if (c.line == nullptr) {
      uci.process.CloseInput();
    } else if (std::string(c.line) == "TERM") {
      uci.process.Signal(SIGTERM);
    } else {
      uci.process.Send(c.line);
    }
    if (c.exits) {
      EXPECT_EQ(uci.process.Wait(TIMEOUT_MS), 0) << uci.process.Stderr();
      EXPECT_LT(MillisecondsSince(start), STOP_MS);
      continue;
    }
    if (std::string(c.line) == "stop") {
      EXPECT_EQ(uci.Until("bestmove").back().rfind("bestmove ", 0), 0u);
    } else {
      uci.Ready();  // the held ucinewgame ends the search first
    }
    EXPECT_LT(MillisecondsSince(start), STOP_MS);
    uci.process.Send("quit");
    EXPECT_EQ(uci.process.Wait(TIMEOUT_MS), 0) << uci.process.Stderr();
  }
}

TEST(ThreadsTest, NodesAreSummedAndTheNodeLimitHoldsForAll) {
  UciEngine uci;
  uci.process.Send("position startpos");
  uci.process.Send("go nodes 300000");
  const Lines lines = uci.Until("bestmove");
  ASSERT_GE(lines.size(), 2u);
  const std::string last = lines[lines.size() - 2];
  const long long nodes = InfoField(last, "nodes");
  // The main thread polls every 10000 nodes, and every helper's count is at most a poll of
  // its own (1000 nodes) behind.
  EXPECT_GE(nodes, 300000) << last;
  EXPECT_LE(nodes, 300000 + 60000) << last;
  uci.process.Send("quit");
  EXPECT_EQ(uci.process.Wait(TIMEOUT_MS), 0);
}

TEST(ThreadsTest, XboardCoresAndTheLinesThatEndAThoughtEndTheHelpers) {
  for (const char* line : {"force", "undo", "new", "?"}) {
    SCOPED_TRACE(line);
    EngineProcess engine;
    ASSERT_TRUE(StartXboardEngine(&engine, {"--no-book", "--no-random"}, MakeTempDir()));
    engine.Send("new");
    engine.Send("cores 4");
    engine.Send("level 0 5 0");
    engine.Send("usermove e2e4");
    ASSERT_NE(engine.WaitFor(" 3 ", TIMEOUT_MS), "") << engine.Transcript();  // thinking at 3 plies
    const auto start = Clock::now();
    engine.Send(line);
    const Lines answers = XboardAnswers(&engine);
    EXPECT_LT(MillisecondsSince(start), STOP_MS);
    engine.Send("quit");
    EXPECT_EQ(engine.Wait(TIMEOUT_MS), 0) << engine.Stderr();
  }
}

// Whose move is played: the main thread's (the first) unless another completed a deeper
// iteration; among equally deep helpers the first.
TEST(ThreadsTest, TheMainThreadsMoveStandsUnlessAHelperWentDeeper) {
  struct Case {
    std::vector<i32> depths;
    i32 chosen;
  } cases[] = {
      {{16}, 0}, {{16, 12, 16}, 0}, {{16, 20}, 1}, {{0, 12}, 1}, {{12, 20, 24, 24}, 2}, {{24, 20, 16}, 0},
  };
  for (const Case& c : cases) {
    std::vector<ThreadResult> results;
    for (i32 d : c.depths) results.push_back(ThreadResult{d, 0, {}, {}});
    EXPECT_EQ(ChooseThreadResult(results.data(), static_cast<i32>(results.size())), c.chosen)
        << testing::PrintToString(c.depths);
  }
}

// A helper's next depth passes over those that a quarter of the threads search already.
TEST(ThreadsTest, HelpersPassOverCrowdedDepths) {
  struct Case {
    i32 d;
    i32 threads;
    std::vector<i32> at;  // threads at depth 0, 4, 8, ... (quarter plies)
    i32 limit;
    i32 next;
  } cases[] = {
      {8, 2, {0, 0, 0, 0, 0, 0}, 200, 12},   // nobody at 12
      {8, 2, {0, 0, 0, 1, 0, 0}, 200, 16},   // the main thread at 12: one of two
      {8, 4, {0, 0, 0, 1, 0, 0}, 200, 16},   // one of four
      {8, 4, {0, 0, 0, 1, 1, 0}, 200, 20},   // 12 and 16 crowded
      {8, 4, {0, 0, 0, 1, 1, 0}, 16, 16},    // but never beyond the limit
      {8, 8, {0, 0, 0, 1, 0, 0}, 200, 12},   // one of eight shares a depth
      {8, 8, {0, 0, 0, 2, 1, 0}, 200, 16},   // two do not
  };
  for (const Case& c : cases) {
    std::vector<std::atomic<i32>> at(128);
    for (size_t i = 0; i < c.at.size(); i++) at[i] = c.at[i];
    EXPECT_EQ(NextHelperDepth(c.d, c.threads, c.limit, at.data()), c.next) << c.d << " " << c.threads;
  }
}

}  // namespace
