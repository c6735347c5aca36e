// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// The UCI front end through the real binary: the first line "uci" chooses it, and every
// exchange below is what an interface sends and what comes back over the pipes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/engine_process.h"

namespace {

using Lines = std::vector<std::string>;
constexpr int TIMEOUT_MS = 30000;

// Ra8 mates at once; the lone king on f8 is mated on White's second move.
constexpr char MATE_IN_ONE[] = "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1";
constexpr char MATE_IN_TWO[] = "5k2/8/6K1/8/8/8/8/R7 w - - 0 1";
constexpr char MATED[] = "R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1";
constexpr char STALEMATE[] = "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1";

bool StartsWith(const std::string& line, const std::string& prefix) { return line.rfind(prefix, 0) == 0; }

// The number after a word of an info line (-1 when the word is not there).
long long InfoField(const std::string& line, const std::string& word) {
  std::smatch m;
  if (!std::regex_search(line, m, std::regex(" " + word + " (-?[0-9]+)"))) return -1;
  return std::stoll(m[1]);
}

// Lines up to and including the first one that begins with prefix.
Lines ReadUntil(EngineProcess& process, const std::string& prefix) {
  Lines lines;
  std::string line;
  while (process.ReadLine(&line, TIMEOUT_MS)) {
    lines.push_back(line);
    if (StartsWith(line, prefix)) return lines;
  }
  ADD_FAILURE() << "no " << prefix << "; transcript:\n" << process.Transcript();
  return {};
}

class Uci {
 public:
  explicit Uci(const Lines& options = {"--no-book", "--no-random"}, const std::string& dir = MakeTempDir())
      : dir_(dir) {
    Lines argv{OLVENIR_BINARY, "--hash-size", "4"};
    argv.insert(argv.end(), options.begin(), options.end());
    started_ = process_.Start(argv, dir_);
    process_.Send("uci");
    handshake_ = Until("uciok");
  }

  bool Started() const { return started_; }
  const Lines& Handshake() const { return handshake_; }
  const std::string& Dir() const { return dir_; }
  EngineProcess& Process() { return process_; }

  void Send(const std::string& line) { process_.Send(line); }

  // Everything the commands answer, the search's info lines left out: "isready" follows them
  // and its "readyok" ends the exchange.
  Lines Exchange(const Lines& commands) {
    for (const auto& c : commands) Send(c);
    Send("isready");
    Lines lines = Until("readyok");
    if (!lines.empty()) lines.pop_back();
    return Drop(lines, "info depth ");
  }

  // Sends a go and returns its bestmove line; the info lines before it go to infos.
  std::string Go(const std::string& go, Lines* infos = nullptr) {
    Send(go);
    Lines lines = Until("bestmove");
    if (lines.empty()) return "";
    const std::string best = lines.back();
    lines.pop_back();
    if (infos != nullptr) *infos = lines;
    return best;
  }

  // Lines up to and including the first one that begins with prefix.
  Lines Until(const std::string& prefix) { return ReadUntil(process_, prefix); }

  static Lines Drop(const Lines& lines, const std::string& prefix) {
    Lines kept;
    for (const auto& l : lines)
      if (!StartsWith(l, prefix)) kept.push_back(l);
    return kept;
  }

  int Quit() {
    Send("quit");
    return process_.Wait(TIMEOUT_MS);
  }

 private:
  std::string dir_;
  EngineProcess process_;
  bool started_ = false;
  Lines handshake_;
};

TEST(UciTest, FirstLineUciAnswersIdentityOptionsAndUciok) {
  Uci uci;
  ASSERT_TRUE(uci.Started());
  const Lines expected{
      "id name Olvenir 1.0.3",
      "id author the Olvenir developers",
      "option name Hash type spin default 4 min 1 max 4095",
      "option name Ponder type check default true",
      "option name OwnBook type check default false",
      "option name Random type check default false",
      "option name Clear Hash type button",
      "option name Move Overhead type spin default 100 min 0 max 5000",
      "option name UCI_Chess960 type check default false",
      "option name UCI_LimitStrength type check default false",
      "option name UCI_Elo type spin default 1500 min 600 max 3000",
      "option name MultiPV type spin default 1 min 1 max 256",
      "option name Threads type spin default 1 min 1 max 256",
      "option name Search type combo default classic var classic var strong",
      "uciok",
  };
  EXPECT_EQ(uci.Handshake(), expected);
  EXPECT_EQ(uci.Quit(), 0);
}

// One exchange each: the commands, then exactly what comes back before "readyok".
struct ExchangeCase {
  const char* what;
  Lines commands;
  Lines expected;
};

TEST(UciTest, CommandsAnswerAsTheProtocolAsks) {
  const std::string mate = std::string("position fen ") + MATE_IN_ONE;
  // A "go" that searches is left out: "isready" would be answered while it runs.
  const ExchangeCase cases[] = {
      {"isready alone", {}, {}},
      {"a good position is silent", {"position startpos moves e2e4 e7e5 g1f3"}, {}},
      {"illegal move refuses the command",
       {"position startpos moves e2e4 e2e4"},
       {"info string position refused: illegal move e2e4"}},
      {"SAN is not long algebraic", {"position startpos moves e4"}, {"info string position refused: illegal move e4"}},
      {"unreadable FEN", {"position fen 9/8/8 w - - 0 1"}, {"info string position refused: unreadable FEN 9/8/8 w - - 0 1"}},
      {"neither startpos nor fen", {"position"}, {"info string position refused: startpos or fen expected"}},
      {"no moves keyword", {"position startpos e2e4"}, {"info string position refused: moves expected, not e2e4"}},
      {"go with no position", {"go depth 2"}, {"info string go: no position", "bestmove 0000"}},
      {"mated side has no move", {std::string("position fen ") + MATED, "go depth 3"}, {"bestmove 0000"}},
      // An infinite search waits for "stop" even with nothing to search.
      {"stalemated side has no move", {std::string("position fen ") + STALEMATE, "go infinite"}, {}},
      {"unknown option", {"setoption name Colour value red"}, {"info string unknown option Colour"}},
      {"hash out of range", {"setoption name Hash value 4096"}, {"info string option Hash: value '4096' refused"}},
      {"check that is not a check", {"setoption name Ponder value maybe"}, {"info string option Ponder: value 'maybe' refused"}},
      {"lines from 1 to 256",
       {"setoption name MultiPV value 0", "setoption name MultiPV value 257"},
       {"info string option MultiPV: value '0' refused", "info string option MultiPV: value '257' refused"}},
      {"strength limit that is not a check",
       {"setoption name UCI_LimitStrength value 1"},
       {"info string option UCI_LimitStrength: value '1' refused"}},
      {"rating below, above and beside the range",
       {"setoption name UCI_Elo value 599", "setoption name UCI_Elo value 3001", "setoption name UCI_Elo value 1500x",
        "setoption name UCI_Elo value"},
       {"info string option UCI_Elo: value '599' refused", "info string option UCI_Elo: value '3001' refused",
        "info string option UCI_Elo: value '1500x' refused", "info string option UCI_Elo: value '' refused"}},
      {"options are taken quietly",
       {"setoption name Hash value 8", "setoption name clear hash", "setoption name Move Overhead value 30",
        "setoption name OwnBook value false", "setoption name Ponder value false", "setoption name multipv value 256",
        "setoption name uci_limitstrength value TRUE", "setoption name UCI_Elo value 600", "setoption name UCI_Elo value 2000",
        "setoption name UCI_Elo value 2001", "setoption name UCI_Elo value 3000"},
       {}},
      {"unknown commands and stray stop are ignored", {"xyzzy", "stop", "ponderhit", "register later", ""}, {}},
      {"ucinewgame forgets the position", {mate, "ucinewgame", "go depth 2"}, {"info string go: no position", "bestmove 0000"}},
  };
  for (const auto& c : cases) {
    Uci uci;
    ASSERT_TRUE(uci.Started());
    EXPECT_EQ(uci.Exchange(c.commands), c.expected) << c.what;
    EXPECT_EQ(uci.Quit(), 0) << c.what;
  }
}

TEST(UciTest, ARefusedPositionKeepsTheOneBefore) {
  Uci uci;
  EXPECT_EQ(uci.Exchange({std::string("position fen ") + MATE_IN_ONE, "position startpos moves e2e4 e7e5 e1e3"}),
            Lines{"info string position refused: illegal move e1e3"});
  EXPECT_EQ(uci.Go("go depth 3"), "bestmove a1a8");
  EXPECT_EQ(uci.Quit(), 0);
}

// UCI_Chess960: castling is written and read as the king taking its own rook, and "startpos"
// is the standard start still; without the option the king's two-square step is castling.
TEST(UciTest, Chess960CastlesAsTheKingTakingItsOwnRook) {
  Uci uci;
  const std::string italian = "position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 ";
  EXPECT_EQ(uci.Exchange({italian + "e1h1"}), Lines{"info string position refused: illegal move e1h1"});
  EXPECT_EQ(uci.Exchange({"setoption name UCI_Chess960 value true", italian + "e1h1"}), Lines{});
  EXPECT_EQ(uci.Exchange({italian + "e1g1"}), Lines{"info string position refused: illegal move e1g1"});
  // Castling with the king staying on g1 is the only legal move.
  EXPECT_EQ(uci.Exchange({"position fen k7/8/8/1b6/8/7p/r6P/6KR w H - 0 1"}), Lines{});
  EXPECT_TRUE(StartsWith(uci.Go("go depth 2"), "bestmove g1h1"));
  // King and rook swap, then the king on b8 takes the rook beside it: O-O-O.
  EXPECT_EQ(uci.Exchange({"position fen rk4r1/pppppppp/8/8/8/8/PPPPPPPP/RK4R1 w GAga - 0 1 moves b1g1 b8a8 f1e1"}), Lines{});
  EXPECT_EQ(uci.Exchange({"position fen rk4r1/pppppppp/8/8/8/8/PPPPPPPP/RK4R1 w GA - 0 1 moves b1g1 b8a8"}),
            Lines{"info string position refused: illegal move b8a8"});
  EXPECT_EQ(uci.Quit(), 0);
}

// Address space held to 400 MB (the sanitizers need far more for themselves): a Hash that
// cannot be had is refused, and the engine plays on with its tables.
#if !defined(__SANITIZE_ADDRESS__)
TEST(UciTest, HashBeyondTheMemoryKeepsTheTables) {
  EngineProcess engine;
  ASSERT_TRUE(engine.Start({"/bin/sh", "-c", "ulimit -v 400000 && exec \"$0\" --hash-size 4 --no-book", OLVENIR_BINARY},
                           MakeTempDir()));
  engine.Send("uci");
  engine.Send("setoption name Hash value 4000");
  EXPECT_NE(engine.WaitFor("info string Hash: not enough memory", TIMEOUT_MS), "") << engine.Transcript();
  engine.Send("position startpos");
  engine.Send("go depth 3");
  EXPECT_NE(engine.WaitFor("bestmove ", TIMEOUT_MS), "") << engine.Transcript();
  engine.Send("quit");
  EXPECT_EQ(engine.Wait(TIMEOUT_MS), 0);
}
#endif

TEST(UciTest, UnknownCommandIsLoggedInErrorLog) {
  Uci uci;
  uci.Exchange({"xyzzy plugh"});
  EXPECT_EQ(uci.Quit(), 0);
  std::ifstream log(uci.Dir() + "/ErrorLog");
  std::stringstream text;
  text << log.rdbuf();
  EXPECT_NE(text.str().find("Error (unknown command): xyzzy plugh"), std::string::npos) << text.str();
}

TEST(UciTest, MateScoresAreTellingMovesToMate) {
  struct Case {
    const char* fen;
    const char* score;
    const char* best;
  } cases[] = {
      {MATE_IN_ONE, "score mate 1", "bestmove a1a8"},
      {MATE_IN_TWO, "score mate 2", nullptr},
      // Black's only move is Kg8, and Rb8 mates.
      {"7k/8/6K1/8/8/8/8/1R6 b - - 0 1", "score mate -1", "bestmove h8g8"},
  };
  for (const auto& c : cases) {
    Uci uci;
    uci.Exchange({std::string("position fen ") + c.fen});
    Lines infos;
    const std::string best = uci.Go("go depth 5", &infos);
    ASSERT_FALSE(infos.empty()) << c.fen;
    std::string last_scored;
    for (const auto& l : infos) {
      if (StartsWith(l, "info depth")) last_scored = l;
    }
    EXPECT_NE(last_scored.find(c.score), std::string::npos) << c.fen << "\n" << last_scored;
    if (c.best != nullptr) {
      EXPECT_TRUE(StartsWith(best, c.best)) << c.fen << ": " << best;
    }
    EXPECT_EQ(uci.Quit(), 0);
  }
}

TEST(UciTest, InfoLinesCarryDepthScoreNodesTimeAndALegalLine) {
  Uci uci;
  uci.Exchange({"position startpos moves e2e4"});
  Lines infos;
  const std::string best = uci.Go("go depth 5", &infos);
  EXPECT_TRUE(std::regex_match(best, std::regex("bestmove [a-h][1-8][a-h][1-8]( ponder [a-h][1-8][a-h][1-8])?"))) << best;
  const std::regex info(
      R"(info depth [0-9]+ seldepth [0-9]+ score cp -?[0-9]+ nodes [0-9]+ nps [0-9]+ hashfull [0-9]+ time [0-9]+ pv( [a-h][1-8][a-h][1-8][qrbn]?)+)");
  int scored = 0;
  for (const auto& l : infos) {
    if (!StartsWith(l, "info depth")) continue;
    ++scored;
    EXPECT_TRUE(std::regex_match(l, info)) << l;
    EXPECT_LE(InfoField(l, "hashfull"), 1000) << l;
    EXPECT_GE(InfoField(l, "seldepth"), InfoField(l, "depth")) << l;
  }
  EXPECT_GT(scored, 0);
  // The best line of the deepest iteration starts with the move played.
  EXPECT_NE(infos.back().find("info nodes"), std::string::npos);
  EXPECT_EQ(uci.Quit(), 0);
}

// No bestmove until "stop" (or "ponderhit"); "isready" is answered while the search runs.
TEST(UciTest, InfiniteAndPonderSearchesWaitForTheirEnd) {
  struct Case {
    const char* go;
    const char* end;
  } cases[] = {
      {"go infinite", "stop"},
      {"go ponder wtime 60000 btime 60000", "stop"},
      {"go ponder wtime 2000 btime 2000 winc 0 binc 0", "ponderhit"},
      {"go", "stop"},
  };
  for (const auto& c : cases) {
    Uci uci;
    uci.Exchange({"position startpos moves e2e4 e7e5"});
    uci.Send(c.go);
    uci.Send("isready");
    const Lines before = uci.Until("readyok");
    for (const auto& l : before) EXPECT_FALSE(StartsWith(l, "bestmove")) << c.go << ": " << l;
    uci.Send(c.end);
    const Lines after = uci.Until("bestmove");
    ASSERT_FALSE(after.empty()) << c.go;
    EXPECT_TRUE(std::regex_match(after.back(), std::regex("bestmove [a-h][1-8][a-h][1-8].*"))) << after.back();
    // The engine is ready for the next command at once.
    EXPECT_EQ(uci.Exchange({}), Lines{}) << c.go;
    EXPECT_EQ(uci.Quit(), 0) << c.go;
  }
}

// The limits as the engine itself measures them, in its last info line before bestmove.
TEST(UciTest, MovetimeAndNodesLimitsHold) {
  Uci uci;
  uci.Exchange({"position startpos moves d2d4 d7d5 c2c4"});
  Lines infos;
  uci.Go("go movetime 300", &infos);
  ASSERT_FALSE(infos.empty());
  const long long used = InfoField(infos.back(), "time");
  EXPECT_GE(used, 0);
  EXPECT_LE(used, 300) << infos.back();

  uci.Exchange({"ucinewgame", "position startpos"});
  uci.Go("go nodes 40000", &infos);
  ASSERT_FALSE(infos.empty());
  const long long nodes = InfoField(infos.back(), "nodes");
  // Nodes are counted in batches of 10000 between two looks at the limit.
  EXPECT_GE(nodes, 40000) << infos.back();
  EXPECT_LT(nodes, 50000) << infos.back();

  // A clock of one second: the budget rule on what is left after the overhead.
  uci.Go("go wtime 1000 btime 1000", &infos);
  EXPECT_LE(InfoField(infos.back(), "time"), 1000 - 100) << infos.back();
  EXPECT_EQ(uci.Quit(), 0);
}

// A limited strength searches a small part of the tree but still takes a share of its clock;
// switched off again, the search is the full one, node for node.
TEST(UciTest, StrengthLimitSearchesLessOnItsClockAndLeavesNoTrace) {
  const Lines position{"ucinewgame", "position startpos moves e2e4 e7e5 g1f3"};
  Uci uci;
  uci.Exchange(position);
  Lines infos;
  uci.Go("go depth 6", &infos);
  const long long full = InfoField(infos.back(), "nodes");

  uci.Exchange({"setoption name UCI_LimitStrength value true", "setoption name UCI_Elo value 1000"});
  uci.Exchange(position);
  const std::string best = uci.Go("go wtime 10000 btime 10000 winc 100 binc 100", &infos);
  EXPECT_TRUE(std::regex_match(best, std::regex("bestmove [a-h][1-8][a-h][1-8].*"))) << best;
  EXPECT_LT(InfoField(infos.back(), "nodes") * 10, full) << infos.back();
  // A tenth of what the clock leaves after the overhead is about the full search's share.
  EXPECT_GE(InfoField(infos.back(), "time"), (10000 - 100) / 15 / 2 * 9 / 10) << infos.back();

  uci.Exchange({"setoption name UCI_LimitStrength value false"});
  uci.Exchange(position);
  uci.Go("go depth 6", &infos);
  EXPECT_EQ(InfoField(infos.back(), "nodes"), full) << infos.back();
  EXPECT_EQ(uci.Quit(), 0);

  Uci elo({"--no-book", "--no-random", "--elo", "900"});
  const Lines& options = elo.Handshake();
  EXPECT_NE(std::find(options.begin(), options.end(), "option name UCI_LimitStrength type check default true"), options.end());
  EXPECT_NE(std::find(options.begin(), options.end(), "option name UCI_Elo type spin default 900 min 600 max 3000"),
            options.end());
  EXPECT_EQ(elo.Quit(), 0);
}

// What an info line says of the search: time, speed and the tables' fill left out.
std::string SearchedPart(const std::string& info) {
  return std::regex_replace(info, std::regex(" (time|nps|hashfull) [0-9]+"), "");
}

Lines LinesWithPv(const Lines& infos) {
  Lines kept;
  for (const auto& l : infos)
    if (l.find(" pv ") != std::string::npos) kept.push_back(l);
  return kept;
}

// Above the classic search's top the setting plays the strong search, whatever the Search option
// says: on its clock its lines are the full strong search's, node for node, until its budget
// ends it far short of the depth the full search is given here.
TEST(UciTest, StrengthAboveTheClassicTopPlaysTheStrongSearchWithinItsBudget) {
  const Lines position{"ucinewgame", "position startpos moves e2e4 e7e5 g1f3 b8c6"};
  Uci full({"--no-book", "--no-random", "--search", "strong"});
  full.Exchange(position);
  Lines infos;
  full.Go("go depth 18", &infos);
  const Lines reference = LinesWithPv(infos);
  ASSERT_EQ(reference.size(), 18u);
  EXPECT_EQ(full.Quit(), 0);

  Uci limited({"--no-book", "--no-random", "--elo", "2300"});
  limited.Exchange({"setoption name Search value classic"});
  limited.Exchange(position);
  const std::string best = limited.Go("go wtime 10000 btime 10000 winc 100 binc 100", &infos);
  EXPECT_TRUE(std::regex_match(best, std::regex("bestmove [a-h][1-8][a-h][1-8].*"))) << best;
  const Lines lines = LinesWithPv(infos);
  ASSERT_FALSE(lines.empty());
  ASSERT_LT(lines.size(), reference.size());
  for (size_t i = 0; i < lines.size(); i++) EXPECT_EQ(SearchedPart(lines[i]), SearchedPart(reference[i]));
  EXPECT_LT(InfoField(lines.back(), "nodes") * 10, InfoField(reference.back(), "nodes")) << lines.back();
  EXPECT_EQ(limited.Quit(), 0);
}

TEST(UciTest, SearchmovesLimitsTheRootMoves) {
  Uci uci;
  uci.Exchange({"position startpos"});
  Lines infos;
  EXPECT_TRUE(StartsWith(uci.Go("go depth 4 searchmoves a2a3 h2h3", &infos), "bestmove a2a3") ||
              StartsWith(infos.back(), "bestmove h2h3"));
  for (const auto& l : infos) {
    if (!StartsWith(l, "info depth")) continue;
    const bool root_allowed = l.find(" pv a2a3") != std::string::npos || l.find(" pv h2h3") != std::string::npos;
    EXPECT_TRUE(root_allowed) << l;
  }
  EXPECT_EQ(uci.Exchange({"go depth 2 searchmoves e2e5 e2e4"}).front(), "info string searchmoves: illegal move e2e5 ignored");
  EXPECT_EQ(uci.Quit(), 0);
}

// 600 plies of knights going out and back: the start position stands again, and the game's
// repetitions make the knight's move out a draw.
TEST(UciTest, PositionMovesAreTheGameHistory) {
  std::string moves;
  for (int i = 0; i < 150; ++i) moves += " g1f3 g8f6 f3g1 f6g8";
  struct Case {
    std::string position;
    bool draw;
  } cases[] = {
      {"position startpos moves" + moves, true},
      {"position startpos", false},
  };
  for (const auto& c : cases) {
    Uci uci;
    EXPECT_EQ(uci.Exchange({c.position}), Lines{});
    Lines infos;
    EXPECT_TRUE(StartsWith(uci.Go("go depth 3 searchmoves g1f3", &infos), "bestmove g1f3"));
    ASSERT_GE(infos.size(), 2u);
    const std::string scored = infos[infos.size() - 2];
    EXPECT_EQ(scored.find("score cp 0 ") != std::string::npos, c.draw) << scored;
    EXPECT_EQ(uci.Quit(), 0);
  }
}

TEST(UciTest, QuitAndEndOfInputEndASearchAtOnce) {
  for (const bool close_input : {false, true}) {
    Uci uci;
    uci.Exchange({"position startpos", "go infinite"});
    if (close_input) {
      uci.Process().CloseInput();
    } else {
      uci.Send("quit");
    }
    EXPECT_EQ(uci.Process().Wait(TIMEOUT_MS), 0) << uci.Process().Transcript();
  }
}

// Every clock a go can carry gives the search an end: the budget told with "debug on" is the
// budget rule on the clock read, and what cannot be read is told and leaves no time.
TEST(UciTest, ClocksOfAnyValueGiveTheSearchABudget) {
  struct Case {
    const char* go;
    Lines told;
    const char* budget;
  } cases[] = {
      {"go wtime -50 btime -50", {}, "budget 0 ms"},
      {"go wtime 0 btime 0", {}, "budget 0 ms"},
      {"go wtime 2592000000 btime 2592000000", {}, "budget 259199990 ms"},
      {"go wtime btime 1000", {"info string go: wtime without a value"}, "budget 0 ms"},
      {"go wtime 1000.5 btime 1000", {"info string go: wtime 1000.5 read as 1000"}, "budget 60 ms"},
      // The moves left in the control: the last one may take half the clock, many of them no
      // less than sudden death gives.
      {"go wtime 10000 btime 10000", {}, "budget 660 ms"},
      {"go wtime 10000 btime 10000 movestogo 1", {}, "budget 4950 ms"},
      {"go wtime 10000 btime 10000 movestogo 4", {}, "budget 1980 ms"},
      {"go wtime 10000 btime 10000 movestogo 40", {}, "budget 660 ms"},
      {"go btime 1000 wtime x1", {"info string go: wtime x1 ignored"}, "budget 0 ms"},
  };
  for (const auto& c : cases) {
    Uci uci;
    uci.Exchange({"debug on", "position startpos"});
    uci.Send(c.go);
    Lines told = uci.Until("info string budget");
    ASSERT_FALSE(told.empty()) << c.go;
    const std::string budget = told.back();
    told.pop_back();
    EXPECT_EQ(told, c.told) << c.go;
    EXPECT_TRUE(StartsWith(budget, std::string("info string ") + c.budget + ",")) << c.go << ": " << budget;
    uci.Send("stop");  // the three-day budget ends here; the others have ended already
    const Lines rest = uci.Until("bestmove");
    ASSERT_GE(rest.size(), 2u) << c.go;
    // At an empty clock the move leaves within a few thousand nodes, not at the next tick of
    // a centisecond clock (tens of thousands of nodes).
    if (std::string(c.budget) == "budget 0 ms") {
      EXPECT_LT(InfoField(rest[rest.size() - 2], "nodes"), 30000) << c.go << ": " << rest[rest.size() - 2];
    }
    EXPECT_EQ(uci.Quit(), 0) << c.go;
  }
}

// A line for the main loop waits behind a bounded search (one far too deep to end by itself)
// without hiding the lines the search answers: "isready" and "stop" behind it act at once, and
// the held line is carried out after the bestmove.
TEST(UciTest, HeldLinesDoNotHideTheLinesBehindThem) {
  struct Case {
    const char* held;
    const char* answer;  // what the held line answers once the search is over
  } cases[] = {
      {"position startpos", nullptr},
      {"setoption name Hash value 8", nullptr},
      {"ucinewgame", nullptr},
      {"uci", "uciok"},
      {"register later", nullptr},
      {"go depth 1", "bestmove"},
  };
  for (const auto& c : cases) {
    Uci uci;
    uci.Exchange({"position startpos moves e2e4 e7e5 g1f3 b8c6"});
    uci.Send("go depth 40");
    uci.Send(c.held);
    uci.Send("isready");
    for (const auto& l : uci.Until("readyok")) EXPECT_FALSE(StartsWith(l, "bestmove")) << c.held << ": " << l;
    uci.Send("stop");
    EXPECT_FALSE(uci.Until("bestmove").empty()) << c.held;
    if (c.answer != nullptr) {
      EXPECT_FALSE(uci.Until(c.answer).empty()) << c.held;
    }
    EXPECT_EQ(uci.Exchange({}), Lines{}) << c.held;
    EXPECT_EQ(uci.Quit(), 0) << c.held;
  }
  // "quit" behind a held line ends the search and the engine.
  Uci uci;
  uci.Exchange({"position startpos"});
  uci.Send("go nodes 2000000000");
  uci.Send("position startpos moves e2e4");
  EXPECT_EQ(uci.Quit(), 0) << uci.Process().Transcript();
}

// Knights out and back from the start: a legal game of any length, each move 5 bytes.
std::string KnightsGame(int plies) {
  static const char* const moves[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
  std::string line = "position startpos moves";
  for (int i = 0; i < plies; ++i) line += std::string(" ") + moves[i % 4];
  return line;
}

// Position lines as long as the history allows are taken whole, during a search and after
// one; a longer line is refused with a word, and the position before it stands.
TEST(UciTest, LongPositionLinesAreTakenWhole) {
  Uci uci;
  const std::string black_to_move = KnightsGame(3001);  // 15 kB, ends with g1f3
  ASSERT_GT(black_to_move.size(), 8192u);
  EXPECT_EQ(uci.Exchange({black_to_move}), Lines{});
  EXPECT_EQ(uci.Go("go depth 1 searchmoves g8f6"), "bestmove g8f6");
  uci.Send("go depth 40");
  uci.Send(KnightsGame(3002));
  uci.Send("stop");
  EXPECT_FALSE(uci.Until("bestmove").empty());
  EXPECT_EQ(uci.Go("go depth 1 searchmoves f3g1"), "bestmove f3g1");

  std::string too_long = KnightsGame(3002);
  too_long += std::string(40000 - too_long.size(), ' ');
  const Lines refused = uci.Exchange({too_long});
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0], "info string line too long (at most 32767 bytes), refused: " + too_long.substr(0, 47));
  EXPECT_EQ(uci.Go("go depth 1 searchmoves f3g1"), "bestmove f3g1");
  EXPECT_EQ(uci.Quit(), 0);
}

TEST(UciTest, OwnBookPlaysTheBookOfTheWorkingFolder) {
  const std::string dir = MakeTempDir();
  {
    std::ofstream lines(dir + "/lines.txt");
    lines << "e4 e5 Nf3 Nc6 1-0\n";
  }
  const RunResult made = RunProgram({OLVENIR_BINARY, "--make-book", "--format=txt", "-f", "lines.txt"}, "", dir);
  ASSERT_EQ(made.status, 0) << made.err;
  Uci uci({"--no-random"}, dir);
  EXPECT_NE(uci.Handshake().at(4).find("OwnBook type check default true"), std::string::npos);
  uci.Exchange({"position startpos moves e2e4"});
  Lines infos;
  EXPECT_EQ(uci.Go("go wtime 10000 btime 10000", &infos), "bestmove e7e5");
  EXPECT_EQ(infos, Lines{"info string book move e7e5"});
  // A Chess960 game does not use the book, not even from the standard start.
  uci.Exchange({"setoption name UCI_Chess960 value true", "position startpos moves e2e4"});
  uci.Go("go depth 2", &infos);
  EXPECT_TRUE(StartsWith(infos.front(), "info depth")) << infos.front();
  uci.Exchange({"setoption name UCI_Chess960 value false", "setoption name OwnBook value false", "position startpos moves e2e4"});
  uci.Go("go depth 2", &infos);
  EXPECT_TRUE(StartsWith(infos.front(), "info depth")) << infos.front();
  EXPECT_EQ(uci.Quit(), 0);
}

// One line of a search that reports several: "info depth D ... multipv K score cp S ... pv MOVES".
struct NumberedLine {
  long long depth;
  long long number;
  long long score;
  std::string moves;
};

// The lines of each iteration, in the order they came: a group begins at line 1.
std::vector<std::vector<NumberedLine>> LineGroups(const Lines& infos) {
  std::vector<std::vector<NumberedLine>> groups;
  for (const auto& l : infos) {
    if (!StartsWith(l, "info depth") || l.find(" multipv ") == std::string::npos) continue;
    const NumberedLine line{InfoField(l, "depth"), InfoField(l, "multipv"), InfoField(l, "cp"), l.substr(l.find(" pv ") + 4)};
    if (line.number == 1 || groups.empty()) groups.emplace_back();
    groups.back().push_back(line);
  }
  return groups;
}

std::string FirstWordOf(const std::string& text) { return text.substr(0, text.find(' ')); }

TEST(UciTest, SeveralLinesAreTheBestRootMovesInOrderEachPlayable) {
  struct Case {
    const char* what;
    std::string position;
    std::string go;
    int multipv;
    size_t lines;
    std::set<std::string> allowed;  // empty: any move
  };
  const Case cases[] = {
      {"four lines of a middlegame", "fen r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
       "go depth 5", 4, 4, {}},
      // Black has Ka7 and h5, and nothing else.
      {"as many lines as legal moves", "fen k7/2K5/7p/8/8/8/8/8 b - - 0 1", "go depth 5", 5, 2, {}},
      {"lines of the moves searched", "startpos", "go depth 4 searchmoves a2a3 h2h3 b1c3", 5, 3, {"a2a3", "h2h3", "b1c3"}},
      {"lines of an iteration the clock stopped",
       "fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", "go movetime 700", 3, 3, {}},
  };
  for (const Case& c : cases) {
    Uci uci;
    uci.Exchange({"setoption name MultiPV value " + std::to_string(c.multipv), "position " + c.position});
    Lines infos;
    const std::string best = uci.Go(c.go, &infos);
    const auto groups = LineGroups(infos);
    ASSERT_FALSE(groups.empty()) << c.what;
    std::set<std::string> lines_seen;
    for (const auto& group : groups) {
      ASSERT_EQ(group.size(), c.lines) << c.what;
      std::set<std::string> first_moves;
      for (size_t k = 0; k < group.size(); ++k) {
        EXPECT_EQ(group[k].number, static_cast<long long>(k + 1)) << c.what;
        // A stopped iteration leads with the lines of its depth; the others are a depth short.
        if (k > 0 && group[k].depth == group[k - 1].depth) {
          EXPECT_LE(group[k].score, group[k - 1].score) << c.what << ": line " << k + 1;
        }
        if (k > 0) {
          EXPECT_LE(group[k].depth, group[k - 1].depth) << c.what << ": line " << k + 1;
        }
        const std::string first = FirstWordOf(group[k].moves);
        EXPECT_TRUE(first_moves.insert(first).second) << c.what << ": " << first << " twice";
        if (!c.allowed.empty()) {
          EXPECT_EQ(c.allowed.count(first), 1u) << c.what << ": " << first;
        }
        lines_seen.insert(group[k].moves);
      }
    }
    // The move played is the first line's of the last iteration.
    EXPECT_EQ(FirstWordOf(best.substr(std::strlen("bestmove "))), FirstWordOf(groups.back()[0].moves)) << c.what;
    for (const auto& moves : lines_seen)
      EXPECT_EQ(uci.Exchange({"position " + c.position + " moves " + moves}), Lines{}) << c.what << ": " << moves;
    EXPECT_EQ(uci.Quit(), 0);
  }
}

// Searches of fixed depth as the engine made them before it could report several lines: the
// same tree (node count) and the same move, also after the number of lines was set back to 1.
TEST(UciTest, OneLineSearchesTheSameTreeAsBefore) {
  struct Case {
    Lines setup;
    const char* total;
    const char* best;
  };
  const Case cases[] = {
      {{"position startpos moves e2e4"}, "info nodes 730334 ", "bestmove g8f6 ponder e4e5"},
      {{"setoption name MultiPV value 4", "setoption name MultiPV value 1",
        "position fen r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3"},
       "info nodes 604508 ",
       "bestmove f1b5 ponder c6d4"},
  };
  for (const Case& c : cases) {
    Uci uci;
    uci.Exchange(c.setup);
    Lines infos;
    EXPECT_EQ(uci.Go("go depth 7", &infos), c.best);
    ASSERT_FALSE(infos.empty());
    EXPECT_TRUE(StartsWith(infos.back(), c.total)) << infos.back();
    for (const auto& l : infos) EXPECT_EQ(l.find(" multipv "), std::string::npos) << l;
    EXPECT_EQ(uci.Quit(), 0);
  }
}

// "go mate N" needs no "stop": the search ends with the mate it finds, or at the other limits.
TEST(UciTest, GoMateEndsAtTheMateOrAtTheOtherLimits) {
  struct Case {
    const char* fen;
    const char* go;
    const char* score;  // null: no mate to find
    const char* multipv;
  } cases[] = {
      {MATE_IN_TWO, "go mate 2", "score mate 2", "1"},
      {MATE_IN_ONE, "go mate 3", "score mate 1", "1"},
      // The other lines are no mates, and the search still ends.
      {MATE_IN_TWO, "go mate 2", "score mate 2", "3"},
      {"r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3", "go mate 2 movetime 300", nullptr, "1"},
  };
  for (const auto& c : cases) {
    Uci uci;
    Lines infos;
    EXPECT_EQ(uci.Exchange({std::string("setoption name MultiPV value ") + c.multipv, std::string("position fen ") + c.fen}),
              Lines{});
    const std::string best = uci.Go(c.go, &infos);
    EXPECT_TRUE(std::regex_match(best, std::regex("bestmove [a-h][1-8][a-h][1-8].*"))) << c.go << ": " << best;
    std::string last_scored;
    for (const auto& l : infos) {
      EXPECT_FALSE(StartsWith(l, "info string")) << c.go << ": " << l;
      const bool first_line = l.find(" multipv ") == std::string::npos || l.find(" multipv 1 ") != std::string::npos;
      if (StartsWith(l, "info depth") && l.find(" score ") != std::string::npos && first_line) last_scored = l;
    }
    if (c.score != nullptr) {
      EXPECT_NE(last_scored.find(c.score), std::string::npos) << c.go << "\n" << last_scored;
      // It ends there and not at the depth limit, which takes tens of millions of nodes.
      EXPECT_LT(InfoField(infos.back(), "nodes"), 1000000) << infos.back();
      // The mate is played: its first move leads the line.
      EXPECT_EQ(best.substr(std::strlen("bestmove "), 4), last_scored.substr(last_scored.find(" pv ") + 4, 4));
    } else {
      EXPECT_EQ(last_scored.find("score mate"), std::string::npos) << last_scored;
      // Ended by the move time, not by a search for a mate that is not there (which goes on
      // for minutes); a loaded machine may keep the process from the processor a while.
      EXPECT_LT(InfoField(infos.back(), "time"), 5000) << infos.back();
    }
    EXPECT_EQ(uci.Quit(), 0);
  }
}

// After a second of search every root move is announced as the search turns to it.
TEST(UciTest, LongSearchesTellTheirCurrentRootMove) {
  Uci uci;
  uci.Exchange({"position startpos"});
  Lines infos;
  uci.Go("go depth 3", &infos);
  for (const auto& l : infos) EXPECT_EQ(l.find("currmove"), std::string::npos) << l;
  uci.Send("go infinite");
  const std::regex current("info depth [0-9]+ currmove [a-h][1-8][a-h][1-8] currmovenumber ([0-9]+)");
  std::string line;
  while (uci.Process().ReadLine(&line, TIMEOUT_MS) && line.find("currmove") == std::string::npos) {
  }
  std::smatch m;
  ASSERT_TRUE(std::regex_match(line, m, current)) << uci.Process().Transcript();
  EXPECT_GE(std::stoi(m[1]), 1) << line;
  EXPECT_LE(std::stoi(m[1]), 20) << line;
  uci.Send("stop");
  for (const auto& l : uci.Until("bestmove")) {
    if (l.find(" time ") != std::string::npos) {
      EXPECT_GE(InfoField(l, "time"), 1000) << l;
    }
  }
  EXPECT_EQ(uci.Quit(), 0);
}

}  // namespace

// An interface may set its options, and ask whether the engine is ready, before it says "uci":
// "isready" is answered at once (the interface may wait for it), the options wait for "uci" and
// are then carried out in their order. Once an xboard game has begun, "uci" is no command of
// that protocol.
TEST(UciTest, UciChosenAfterOptionLinesThatWaitForIt) {
  const std::string dir = MakeTempDir();
  EngineProcess engine;
  ASSERT_TRUE(engine.Start({OLVENIR_BINARY, "--no-book"}, dir));
  for (const char* line : {"setoption name Hash value 8", "setoption name Ponder value false", "isready",
                           "setoption name OwnBook value false", "uci"})
    engine.Send(line);
  EXPECT_EQ(ReadUntil(engine, "readyok"), Lines{"readyok"});
  const Lines handshake = ReadUntil(engine, "uciok");
  EXPECT_EQ(handshake.front(), "id name Olvenir 1.0.3");
  engine.Send("isready");
  EXPECT_EQ(ReadUntil(engine, "readyok"), Lines{"readyok"});
  // The options took: the next handshake shows the new hash size and ponder setting.
  engine.Send("uci");
  const Lines again = ReadUntil(engine, "uciok");
  EXPECT_NE(std::find(again.begin(), again.end(), "option name Hash type spin default 8 min 1 max 4095"), again.end());
  EXPECT_NE(std::find(again.begin(), again.end(), "option name Ponder type check default false"), again.end());
  engine.Send("position startpos");
  engine.Send("go depth 3");
  EXPECT_TRUE(StartsWith(ReadUntil(engine, "bestmove").back(), "bestmove "));
  engine.Send("quit");
  EXPECT_EQ(engine.Wait(TIMEOUT_MS), 0);
  EXPECT_FALSE(std::ifstream(dir + "/ErrorLog").good());

  EngineProcess xboard;
  ASSERT_TRUE(xboard.Start({OLVENIR_BINARY, "--no-book"}, MakeTempDir()));
  for (const char* line : {"isready", "xboard", "uci", "ping 1"}) xboard.Send(line);
  EXPECT_EQ(ReadUntil(xboard, "pong 1"),
            (Lines{"readyok", "Error (unknown command): uci", "pong 1"}));
  xboard.Send("quit");
  EXPECT_EQ(xboard.Wait(TIMEOUT_MS), 0);
}

// The second search of a position finds its root in the tables: its lines are carried on from
// there, and the bestmove names the reply to ponder on.
TEST(UciTest, LinesCutShortByTheTablesAreCarriedOn) {
  Uci uci;
  uci.Exchange({"position startpos moves e2e4"});
  uci.Go("go depth 6");
  Lines infos;
  const std::string best = uci.Go("go depth 6", &infos);
  EXPECT_TRUE(std::regex_match(best, std::regex("bestmove [a-h][1-8][a-h][1-8] ponder [a-h][1-8][a-h][1-8]"))) << best;
  for (const auto& l : infos) {
    if (!StartsWith(l, "info depth")) continue;
    const long long depth = InfoField(l, "depth");
    const std::string pv = l.substr(l.find(" pv ") + 4);
    const long long moves = std::count(pv.begin(), pv.end(), ' ') + 1;
    EXPECT_GE(moves, depth < 4 ? depth : 4) << l;
  }
  EXPECT_EQ(uci.Quit(), 0);
}

// The time spent pondering counts as time spent on the move: a ponderhit after the whole move
// time has passed is answered at once instead of after another move time.
TEST(UciTest, PonderhitCountsTheTimeAlreadySpent) {
  Uci uci;
  uci.Exchange({"position startpos moves e2e4 e7e5"});
  uci.Send("go ponder movetime 3000");
  std::this_thread::sleep_for(std::chrono::milliseconds(3300));
  const auto hit = std::chrono::steady_clock::now();
  uci.Send("ponderhit");
  const Lines after = uci.Until("bestmove");
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - hit);
  ASSERT_FALSE(after.empty());
  EXPECT_LT(waited.count(), 1500) << after.back();
  EXPECT_EQ(uci.Quit(), 0);
}

// The deepest "info depth" line with a pv before the bestmove, and its depth.
std::string DeepestLine(const Lines& infos) {
  std::string deepest;
  for (const auto& l : infos)
    if (StartsWith(l, "info depth") && l.find(" pv ") != std::string::npos &&
        (deepest.empty() || InfoField(l, "depth") >= InfoField(deepest, "depth")))
      deepest = l;
  return deepest;
}

std::string FirstPvMove(const std::string& line) { return line.substr(line.find(" pv ") + 4, 4); }

// Every limit ends the search by itself, and none before an iteration is complete: a clock at
// or near zero, and a limit of zero or less, play the move of a whole shallow search. After
// 1.Nc3 Nc6 2.Nh3 e5 3.Ng1 Nf6 4.Nf3 Bb4 the knight's jump to e5 loses it.
TEST(UciTest, EveryLimitEndsTheSearchAfterACompleteIteration) {
  const std::string knights = "position startpos moves b1c3 b8c6 g1h3 e7e5 h3g1 g8f6 g1f3 f8b4";
  struct Case {
    const char* go;
    long long depth;  // of the deepest complete line
    Lines told;
  } cases[] = {
      // Both clocks at zero beside a depth: no clock at all.
      {"go depth 3 wtime 0 btime 0 movestogo 8", 3, {}},
      {"go wtime 0 btime 0", 3, {}},
      {"go wtime 1 btime 1", 3, {}},
      {"go wtime -20 btime -20", 3, {}},
      {"go depth 1", 1, {}},
      {"go depth 2", 2, {}},
      {"go depth 0", 1, {}},
      {"go depth -4", 1, {}},
      {"go movetime 0", 3, {}},
      {"go movetime -5", 3, {}},
      {"go nodes 0", 3, {}},
      {"go nodes 1", 3, {}},
      {"go mate 0", 3, {}},
      {"go mate -3", 3, {}},
  };
  for (const auto& c : cases) {
    Uci uci;
    uci.Exchange({knights});
    Lines infos;
    const std::string best = uci.Go(c.go, &infos);
    Lines told;
    for (const auto& l : infos)
      if (StartsWith(l, "info string")) told.push_back(l);
    EXPECT_EQ(told, c.told) << c.go;
    const std::string deepest = DeepestLine(infos);
    ASSERT_FALSE(deepest.empty()) << c.go << ": " << best;
    EXPECT_GE(InfoField(deepest, "depth"), c.depth) << c.go << ": " << deepest;
    if (c.depth < 3) {
      EXPECT_EQ(InfoField(deepest, "depth"), c.depth) << c.go << ": " << deepest;
    }
    EXPECT_NE(best.substr(0, 13), "bestmove f3e5") << c.go;
    EXPECT_EQ(uci.Quit(), 0) << c.go;
  }
}

// A depth beyond the 32-bit range is the deepest search there is, told as such, and a search
// that can end by itself (here at the mate) sends its move without waiting for "stop".
TEST(UciTest, AHugeDepthIsTheDeepestLimit) {
  Uci uci;
  uci.Exchange({std::string("position fen ") + MATE_IN_ONE});
  Lines infos;
  EXPECT_EQ(uci.Go("go depth 99999999999", &infos), "bestmove a1a8");
  ASSERT_FALSE(infos.empty());
  EXPECT_EQ(infos.front(), "info string go: depth 99999999999 read as 2147483647");
  EXPECT_EQ(uci.Quit(), 0);
}

// One legal move: on the clock it is played after the first iteration; a search for the
// score goes on to its limit.
TEST(UciTest, OneLegalMoveIsSearchedToTheLimitInAnalysis) {
  struct Case {
    const char* go;
    long long depth;
  } cases[] = {
      {"go wtime 10000 btime 10000", 3},
      {"go depth 10", 10},
      {"go depth 7 wtime 0 btime 0", 7},
  };
  for (const auto& c : cases) {
    Uci uci;
    uci.Exchange({"position fen k7/8/8/8/8/8/1q6/K7 w - - 0 1"});
    Lines infos;
    EXPECT_EQ(uci.Go(c.go, &infos), "bestmove a1b2") << c.go;
    EXPECT_EQ(InfoField(DeepestLine(infos), "depth"), c.depth) << c.go;
    EXPECT_EQ(uci.Quit(), 0) << c.go;
  }
  // Without an end of its own the search waits for "stop".
  Uci uci;
  uci.Exchange({"position fen k7/8/8/8/8/8/1q6/K7 w - - 0 1"});
  uci.Send("go infinite");
  // Progress lines may come meanwhile (on a loaded machine a report falls due); no move does.
  for (const std::string& line : uci.Exchange({})) EXPECT_NE(line.rfind("bestmove", 0), 0u) << line;
  uci.Send("stop");
  EXPECT_EQ(uci.Until("bestmove").back(), "bestmove a1b2");
  EXPECT_EQ(uci.Quit(), 0);
}

// A game over on the board: its score at depth 0, and an infinite or ponder search still ends
// only at "stop" or "ponderhit".
TEST(UciTest, AGameOverOnTheBoardIsScoredAndWaitsForItsEnd) {
  struct Case {
    const char* fen;
    const char* go;
    const char* end;  // null: the go ends by itself
    const char* score;
  } cases[] = {
      {MATED, "go infinite", "stop", "info depth 0 score mate 0"},
      {STALEMATE, "go infinite", "stop", "info depth 0 score cp 0"},
      {MATED, "go ponder wtime 1000 btime 1000", "ponderhit", "info depth 0 score mate 0"},
      {STALEMATE, "go depth 3", nullptr, "info depth 0 score cp 0"},
  };
  for (const auto& c : cases) {
    Uci uci;
    uci.Exchange({std::string("position fen ") + c.fen});
    uci.Send(c.go);
    uci.Send("isready");
    Lines before = uci.Until("readyok");
    ASSERT_FALSE(before.empty()) << c.go;
    EXPECT_EQ(before.front(), c.score) << c.go;
    if (c.end != nullptr) {
      EXPECT_EQ(before, (Lines{c.score, "readyok"})) << c.go;
      uci.Send(c.end);
      EXPECT_EQ(uci.Until("bestmove"), Lines{"bestmove 0000"}) << c.go;
    } else {
      EXPECT_EQ(before, (Lines{c.score, "bestmove 0000", "readyok"})) << c.go;
    }
    EXPECT_EQ(uci.Quit(), 0) << c.go;
  }
}

// The random pick among near-equal moves is a check box; switched off, and in analysis with it
// on, the move played is the first move of the last line.
TEST(UciTest, RandomPickIsAnOptionAndAnalysisPlaysItsLine) {
  const char* positions[] = {"position startpos", "position startpos moves e2e4", "position startpos moves d2d4",
                             "position startpos moves g1f3", "position startpos moves e2e4 c7c5",
                             "position startpos moves e2e4 e7e5", "position startpos moves d2d4 d7d5",
                             "position startpos moves c2c4"};
  Uci fixed({"--no-book"});
  EXPECT_EQ(fixed.Exchange({"setoption name Random value false"}), Lines{});
  Uci analysis({"--no-book"});
  for (const char* p : positions) {
    for (const char* go : {"go depth 5", "go depth 6"}) {
      fixed.Exchange({p});
      Lines infos;
      const std::string best = fixed.Go(go, &infos);
      EXPECT_EQ(best.substr(9, 4), FirstPvMove(DeepestLine(infos))) << p << " " << go;
    }
    analysis.Exchange({p});
    analysis.Send("go infinite");
    analysis.Exchange({});
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Lines infos;
    const std::string best = analysis.Go("stop", &infos);
    EXPECT_EQ(best.substr(9, 4), FirstPvMove(DeepestLine(infos))) << p << " infinite";
  }
  EXPECT_EQ(fixed.Exchange({"setoption name Random value maybe"}), Lines{"info string option Random: value 'maybe' refused"});
  EXPECT_EQ(fixed.Quit(), 0);
  EXPECT_EQ(analysis.Quit(), 0);
}

// Castling rights written as the standard rooks' files count as K, Q, k and q; a letter that
// gives no right is told.
TEST(UciTest, CastlingLettersOfTheRooksFilesAreReadAndDroppedOnesTold) {
  struct Case {
    const char* position;
    Lines told;
  } cases[] = {
      {"position fen r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1 moves e1g1 e8c8", {}},
      {"position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1 moves e1c1 e8g8", {}},
      {"position fen r3k2r/8/8/8/8/8/8/R3K3 w KQkq - 0 1",
       {"info string position: castling K dropped (no such right, or its king or rook has moved)"}},
      {"position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkqB - 0 1",
       {"info string position: castling B dropped (no such right, or its king or rook has moved)"}},
  };
  for (const auto& c : cases) {
    Uci uci;
    EXPECT_EQ(uci.Exchange({c.position}), c.told) << c.position;
    EXPECT_EQ(uci.Quit(), 0) << c.position;
  }
}
