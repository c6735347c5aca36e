// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
// The strong search through the real binary (Search = strong, or --search strong): mates found
// and told, every limit of a go, several lines, the root moves a protocol names, threads that
// stop and quit, and xboard play; and its exchange evaluation on hand-set positions.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "strong/see.h"
#include "support/board_moves.h"
#include "support/engine_process.h"
#include "support/engine_setup.h"

namespace {

using Lines = std::vector<std::string>;
constexpr int TIMEOUT_MS = 60000;

bool StartsWith(const std::string& line, const std::string& prefix) { return line.rfind(prefix, 0) == 0; }

long long Field(const std::string& line, const std::string& word) {
  std::smatch m;
  if (!std::regex_search(line, m, std::regex(" " + word + " (-?[0-9]+)"))) return -1;
  return std::stoll(m[1]);
}

class StrongUci {
 public:
  explicit StrongUci(const Lines& extra = {}) {
    Lines argv{OLVENIR_BINARY, "--hash-size", "16", "--no-book", "--search", "strong"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    EXPECT_TRUE(process_.Start(argv, MakeTempDir()));
    Send("uci");
    Until("uciok");
  }
  void Send(const std::string& line) { process_.Send(line); }
  Lines Until(const std::string& prefix) {
    Lines lines;
    std::string line;
    while (process_.ReadLine(&line, TIMEOUT_MS)) {
      lines.push_back(line);
      if (StartsWith(line, prefix)) return lines;
    }
    ADD_FAILURE() << "no " << prefix << "; transcript:\n" << process_.Transcript();
    return lines;
  }
  // The info lines with a pv of one search, and its bestmove line last.
  Lines Go(const std::string& position, const std::string& go) {
    Send(position);
    Send(go);
    Lines kept;
    for (const std::string& l : Until("bestmove"))
      if (StartsWith(l, "bestmove") || l.find(" pv ") != std::string::npos) kept.push_back(l);
    return kept;
  }
  int Quit() {
    Send("quit");
    return process_.Wait(TIMEOUT_MS);
  }
  EngineProcess& Process() { return process_; }

 private:
  EngineProcess process_;
};

std::string BestMove(const Lines& lines) {
  if (lines.empty()) return "";
  std::smatch m;
  return std::regex_search(lines.back(), m, std::regex("^bestmove ([a-h][1-8][a-h][1-8][qrbn]?)")) ? m[1].str() : "";
}

TEST(StrongSearchTest, FindsAndTellsShortMates) {
  struct Case {
    const char* fen;
    int moves;
    const char* first;
  };
  const Case cases[] = {
      {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 1, "a1a8"},
      {"5k2/8/6K1/8/8/8/8/R7 w - - 0 1", 2, "a1e1"},
      {"6k1/pp4p1/2p5/2bp4/8/P5Pb/1P3rrP/2BRRN1K b - - 0 1", 2, "g2g1"},
      {"r5rk/5p1p/5R2/4B3/8/8/7P/7K w - - 0 1", 3, "f6a6"},
      {"2r3k1/p4p2/3Rp2p/1p2P1pK/8/1P4P1/P3Q2P/1q6 b - - 0 1", 3, "b1g6"},
  };
  StrongUci uci;
  for (const Case& c : cases) {
    const Lines lines = uci.Go(std::string("position fen ") + c.fen, "go depth 10");
    ASSERT_GE(lines.size(), 2u) << c.fen;
    EXPECT_NE(lines[lines.size() - 2].find(" score mate " + std::to_string(c.moves) + " "), std::string::npos)
        << c.fen << ": " << lines[lines.size() - 2];
    EXPECT_EQ(BestMove(lines), c.first) << c.fen;
  }
  // Mated and stalemated: no move to play.
  EXPECT_EQ(uci.Go("position fen R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", "go depth 5").back().substr(0, 13), "bestmove 0000");
  EXPECT_EQ(uci.Go("position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "go depth 5").back().substr(0, 13), "bestmove 0000");
  EXPECT_EQ(uci.Quit(), 0);
}

TEST(StrongSearchTest, EveryLimitEndsTheSearch) {
  StrongUci uci;
  const std::string middle = "position fen r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10";
  Lines lines = uci.Go(middle, "go depth 9");
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(Field(lines[lines.size() - 2], "depth"), 9);
  // The selective depth counts the quiescence plies below the iteration's depth.
  EXPECT_GE(Field(lines[lines.size() - 2], "seldepth"), 9);
  EXPECT_FALSE(BestMove(lines).empty());

  lines = uci.Go(middle, "go nodes 30000");
  ASSERT_GE(lines.size(), 2u);
  // The count is looked at every few thousand nodes.
  EXPECT_LE(Field(lines[lines.size() - 2], "nodes"), 30000 + 12000);
  EXPECT_FALSE(BestMove(lines).empty());

  EXPECT_FALSE(BestMove(uci.Go(middle, "go movetime 200")).empty());
  EXPECT_FALSE(BestMove(uci.Go(middle, "go wtime 500 btime 500 winc 10 binc 10")).empty());
  lines = uci.Go("position fen 5k2/8/6K1/8/8/8/8/R7 w - - 0 1", "go mate 2");
  EXPECT_EQ(BestMove(lines), "a1e1");
  // Only the moves named are searched.
  EXPECT_EQ(BestMove(uci.Go("position startpos", "go depth 6 searchmoves h2h3 a2a3")).substr(1, 1), "2");
  EXPECT_EQ(uci.Quit(), 0);
}

TEST(StrongSearchTest, SeveralLinesAreDistinctAndBestFirst) {
  StrongUci uci;
  uci.Send("setoption name MultiPV value 3");
  const Lines lines = uci.Go("position fen r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
                             "go depth 8");
  std::set<std::string> firsts;
  std::vector<long long> scores;
  for (const std::string& l : lines) {
    if (Field(l, "depth") != 8) continue;
    const long long k = Field(l, "multipv");
    ASSERT_GE(k, 1);
    firsts.insert(l.substr(l.find(" pv ") + 4, 4));
    scores.push_back(Field(l, "cp"));
  }
  ASSERT_EQ(scores.size(), 3u);
  EXPECT_EQ(firsts.size(), 3u);
  EXPECT_GE(scores[0], scores[1]);
  EXPECT_GE(scores[1], scores[2]);
  EXPECT_EQ(uci.Quit(), 0);
}

TEST(StrongSearchTest, ThreadsStopAndQuitAtOnce) {
  StrongUci uci;
  uci.Send("setoption name Threads value 4");
  uci.Send("position startpos");
  for (int round = 0; round < 3; round++) {
    uci.Send("go infinite");
    uci.Until("info depth 10");
    uci.Send("stop");
    const Lines end = uci.Until("bestmove");
    ASSERT_FALSE(end.empty());
    EXPECT_FALSE(BestMove(end).empty());
  }
  // Pondering ends with ponderhit on the clock.
  uci.Send("position startpos moves e2e4");
  uci.Send("go ponder wtime 2000 btime 2000");
  uci.Until("info depth 6");
  uci.Send("ponderhit");
  EXPECT_FALSE(BestMove(uci.Until("bestmove")).empty());
  uci.Send("go infinite");
  uci.Until("info depth 8");
  EXPECT_EQ(uci.Quit(), 0);
}

TEST(StrongSearchTest, PlaysInXboardAndChess960) {
  EngineProcess xboard;
  ASSERT_TRUE(xboard.Start({OLVENIR_BINARY, "--no-book", "--hash-size", "16"}, MakeTempDir()));
  for (const char* line : {"xboard", "protover 2", "option Search=strong", "new", "sd 6", "usermove e2e4", "ping 1"})
    xboard.Send(line);
  EXPECT_NE(xboard.WaitFor("move ", TIMEOUT_MS), "");
  xboard.Send("quit");
  EXPECT_EQ(xboard.Wait(TIMEOUT_MS), 0);

  StrongUci uci;
  uci.Send("setoption name UCI_Chess960 value true");
  const Lines lines = uci.Go("position fen bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", "go depth 7");
  EXPECT_FALSE(BestMove(lines).empty());
  EXPECT_EQ(uci.Quit(), 0);
}

// The exchange on the move's square, as a player who always takes with the cheapest piece and
// may stop taking sees it.
TEST(StrongExchangeTest, WinsWhatTheExchangeWins) {
  struct Case {
    const char* fen;
    const char* move;
    int threshold;
    bool at_least;
  };
  const Case cases[] = {
      {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "e4d5", 100, true},      // a free pawn
      {"4k3/2p5/3p4/8/8/8/3R4/4K3 w - - 0 1", "d2d6", 1, false},      // R takes a guarded pawn
      {"4k3/2p5/3p4/8/8/8/3R4/4K3 w - - 0 1", "d2d6", -400, true},    // ...losing 400
      {"4k3/8/3r4/8/8/8/3R4/3RK3 w - - 0 1", "d2d6", 500, true},      // the recapture does not pay
      {"4k3/8/8/q7/4N3/8/8/4K3 w - - 0 1", "e4d6", 0, true},        // a quiet move to a safe square
      {"4k3/2p5/8/8/4N3/8/8/4K3 w - - 0 1", "e4d6", 0, false},       // ...to a square a pawn holds
      {"1k6/8/8/3pP3/8/8/8/4K3 w - d6 0 2", "e5d6", 100, true},       // en passant
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(SetUpPosition(c.fen)) << c.fen;
    const Move m = FindMove(c.move);
    ASSERT_FALSE(IsFakeMove(&m)) << c.fen;
    EXPECT_EQ(strong::SeeAtLeast(game_position, m, c.threshold), c.at_least) << c.fen << " " << c.move;
  }
}

}  // namespace
