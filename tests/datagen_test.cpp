// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// The training-data maker through its real binary: a run is repeatable from its seed whatever
// the number of workers, every line it writes is a position the engine reads with an integer
// score and one of the three results, and what it must leave out stays out; and the close watch
// of a node limit that its fixed count a move relies on, in both searches.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/finish.h"
#include "search/rootsearch.h"
#include "strong/strong.h"
#include "support/engine_process.h"
#include "support/engine_setup.h"

namespace {

constexpr int TINY_GAMES = 4;
constexpr int TINY_NODES = 1000;
// Random plies (8 or 9) and the settling plies after them: no kept position comes earlier.
constexpr int FIRST_KEPT_FULLMOVE = (8 + 8) / 2 + 1;

std::string Datagen() { return std::string(OLVENIR_TOOLS_DIR) + "/olvenir-datagen"; }

class DatagenTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = MakeTempDir(); }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // The file a tiny run writes, or "" after a failure (reported).
  std::string Run(const std::string& name, int jobs, int seed) {
    const std::string path = dir_ + "/" + name;
    const RunResult r = RunProgram({Datagen(), "-j", std::to_string(jobs), "-g", std::to_string(TINY_GAMES), "-n",
                                    std::to_string(TINY_NODES), "-s", std::to_string(seed), "-o", path},
                                   "", "", 120000);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(std::to_string(TINY_GAMES) + " games, "), std::string::npos) << r.out;
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

  std::string dir_;
};

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::stringstream stream(text);
  for (std::string part; std::getline(stream, part, separator);) parts.push_back(part);
  return parts;
}

TEST_F(DatagenTest, SameSeedSameFileWhateverTheWorkersAnotherSeedAnother) {
  const std::string one = Run("one.txt", 1, 7);
  const std::string three = Run("three.txt", 3, 7);
  ASSERT_FALSE(one.empty());
  EXPECT_EQ(one, three);
  EXPECT_NE(Run("other.txt", 2, 8), one);
  // The parts are gone once joined.
  for (const auto& entry : std::filesystem::directory_iterator(dir_))
    EXPECT_EQ(entry.path().string().find(".part"), std::string::npos) << entry.path();
}

// Every line a FEN the engine reads, not in check and past the opening plies, with an integer
// score that is no mate and one of the three results; the count of lines back.
size_t ExpectDataLines(const std::string& text) {
  const std::vector<std::string> lines = Split(text, '\n');
  EXPECT_FALSE(text.empty() || text.back() != '\n') << "the last line is whole";
  for (const std::string& line : lines) {
    const std::vector<std::string> fields = Split(line, '|');
    EXPECT_EQ(fields.size(), 3u) << line;
    if (fields.size() != 3) continue;
    const std::string fen = fields[0].substr(0, fields[0].size() - 1);
    EXPECT_TRUE(SetUpPosition(fen.c_str())) << line;
    EXPECT_FALSE(IsCheck(game_position)) << line;
    EXPECT_GE(std::atoi(Split(fen, ' ').back().c_str()), FIRST_KEPT_FULLMOVE) << line;
    char* end = nullptr;
    const long score = std::strtol(fields[1].c_str(), &end, 10);
    EXPECT_TRUE(fields[1].front() == ' ' && fields[1].back() == ' ' && *end == ' ') << line;
    EXPECT_FALSE(IsMateEval(static_cast<i32>(score))) << line;
    EXPECT_TRUE(fields[2] == " 1.0" || fields[2] == " 0.5" || fields[2] == " 0.0") << line;
  }
  return lines.size();
}

TEST_F(DatagenTest, EveryLineIsAQuietPositionWithScoreAndResult) {
  EXPECT_GT(ExpectDataLines(Run("data.txt", 2, 3)), static_cast<size_t>(TINY_GAMES * 10));
}

// The sample of the real run that the tuner's tests read is in the same form.
TEST(DatagenSampleTest, TheKeptSampleIsInTheSameForm) {
  std::ifstream file(std::string(OLVENIR_SOURCE_DIR) + "/tests/data/datagen-sample.txt", std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_EQ(ExpectDataLines(text.str()), 2000u);
}

TEST_F(DatagenTest, BadArgumentsAreRefusedAndWriteNothing) {
  const std::string out = dir_ + "/bad.txt";
  const std::vector<std::vector<std::string>> cases = {
      {"-g", "2", "-n", "100"},                        // no output
      {"-g", "0", "-n", "100", "-o", out},             // no game
      {"-g", "2", "-n", "many", "-o", out},            // not a number
      {"-g", "2", "-n", "100", "-o", out, "-j", "0"},  // no worker
      {"-g", "2", "-n", "100", "-o", out, "-r", "41"}, // too many random plies
      {"-g", "2", "-n", "100", "-o", out, "-x", "1"},  // unknown
      {"-g", "2", "-n", "100", "-o"},                  // a flag without its value
  };
  for (const auto& arguments : cases) {
    std::vector<std::string> argv = {Datagen()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const RunResult r = RunProgram(argv);
    EXPECT_EQ(r.status, 2) << arguments[arguments.size() - 2];
    EXPECT_NE(r.err.find("usage: olvenir-datagen"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(out));
  }
  const RunResult r = RunProgram({Datagen(), "-g", "1", "-n", "100", "-o", dir_ + "/missing/data.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("cannot write"), std::string::npos) << r.err;
}

// The usual look at the node count comes every ten thousand nodes; asked for, every 128.
TEST(NodeLimitTest, BothSearchesEndCloseToASmallLimitWhenAskedTo) {
  static strong::StrongSearch strong_search;
  static const bool registered = RegisterRootSearch(&strong_search);
  ASSERT_TRUE(registered);
  ASSERT_TRUE(GiveSearchAnEmptyInput());
  constexpr u64 LIMIT = 25000;  // past the first iteration of either search
  constexpr i32 INTERVAL = 128;
  // The last poll comes at most INTERVAL full-search nodes late; the quiescence below them adds some.
  constexpr u64 SLACK = 1000;
  for (const char* search : {"classic", "strong"}) {
    ASSERT_TRUE(SetUpPosition("r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10"));
    engine_state.post_thinking = 0;
    engine_state.use_random = 0;
    engine_state.root_search = FindRootSearch(search);
    SearchLimits& limits = EngineSearch().limits;
    limits.nodes = LIMIT;
    limits.node_check_interval = INTERVAL;
    limits.analysis = true;
    Move best;
    Move reply;
    FindBestMove(&best, &reply, nullptr);
    EXPECT_FALSE(IsFakeMove(&best)) << search;
    EXPECT_GE(SearchNodes(), LIMIT) << search;
    EXPECT_LE(SearchNodes(), LIMIT + SLACK) << search;
    limits = SearchLimits{};
    engine_state.root_search = 0;
  }
}

}  // namespace
