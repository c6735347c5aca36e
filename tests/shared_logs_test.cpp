// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// The log files of a folder that several engines share, and logs that cannot be written:
// real engine processes, real pipes, and Debian's pgn-extract reading the games back.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/finish.h"
#include "board/generate.h"
#include "board/makemove.h"
#include "records/notation.h"
#include "support/engine_process.h"
#include "support/engine_setup.h"

namespace {

using Lines = std::vector<std::string>;

std::string ReadFile(const std::string& path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

Lines SplitLines(const std::string& text) {
  Lines lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string PgnExtract() {
  for (const char* path : {"/usr/games/pgn-extract", "/usr/bin/pgn-extract"}) {
    if (access(path, X_OK) == 0) return path;
  }
  return "";
}

struct LongGame {
  Lines moves;  // coordinate notation
  std::string final_fen;
};

// A legal game of the given length that no mate, stalemate or bare material cuts short: random
// moves, mostly quiet ones so that pieces stay on the board, never one that ends the game.
LongGame MakeLongGame(int plies) {
  SetUpPosition();
  LongGame game;
  u32 seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 16; };
  const Move* last = nullptr;
  Move played{};
  for (int ply = 0; ply < plies; ++ply) {
    Move list[MAX_MOVES];
    i32 n = 0;
    GenerateAllLegalMoves(game_position, list, &n, last);
    const Move* chosen = nullptr;
    for (int attempt = 0; attempt < 4 * n && chosen == nullptr; ++attempt) {
      const Move* candidate = &list[next() % static_cast<u32>(n)];
      if (IsCaptureMove(candidate) && next() % 4 != 0) continue;
      MakeMove(game_position, candidate);
      const bool ends = IsEndOfGame(game_position, candidate);
      UnMakeMove(game_position, candidate);
      if (!ends) chosen = candidate;
    }
    if (chosen == nullptr) break;
    game.moves.push_back(WrittenMove(chosen));
    played = *chosen;
    MakeForceMove(&played);
    last = &played;
  }
  game.final_fen = GetBoardFen();
  return game;
}

// One engine of the shared folder, talked to over its pipes.
struct FolderEngine {
  EngineProcess process;
  int pings = 0;

  bool Start(const std::string& dir) { return process.Start({OLVENIR_BINARY, "--no-book", "--hash-size", "1"}, dir); }
  void SendAll(const Lines& lines) {
    std::string bytes;
    for (const auto& line : lines) bytes += line + "\n";
    process.Write(bytes);
  }
  // Everything sent so far has been carried out once the answer to this ping is back.
  bool Sync() {
    const std::string pong = "pong " + std::to_string(++pings);
    SendAll({"ping " + std::to_string(pings)});
    return process.WaitFor(pong, 60000) == pong;
  }
};

TEST(SharedFolderTest, EnginesEndingLongGamesAtOnceLeaveEveryRecordWhole) {
  constexpr int ENGINES = 4;
  constexpr int ROUNDS = 25;
  constexpr int PLIES = 600;
  const LongGame game = MakeLongGame(PLIES);
  ASSERT_EQ(game.moves.size(), static_cast<size_t>(PLIES));
  const std::string dir = MakeTempDir();
  std::vector<std::unique_ptr<FolderEngine>> engines;
  for (int e = 0; e < ENGINES; ++e) {
    engines.push_back(std::make_unique<FolderEngine>());
    ASSERT_TRUE(engines.back()->Start(dir));
  }
  // Longer than any stream buffer, so that a record written in pieces would show: the error
  // lines, and the games with the opponent's long name in their tags.
  const std::string padding(5000, 'x');
  const std::string name(400, 'n');
  for (int round = 0; round < ROUNDS; ++round) {
    for (int e = 0; e < ENGINES; ++e) {
      const std::string id = std::to_string(e) + "-" + std::to_string(round);
      Lines lines = {"new", "force", "name Opponent " + id + " " + name};
      for (const auto& move : game.moves) lines.push_back("usermove " + move);
      // Out of force mode without a move of its own, so that the result is recorded.
      lines.insert(lines.end(), {"easy", "playother"});
      engines[e]->SendAll(lines);
    }
    for (auto& engine : engines) ASSERT_TRUE(engine->Sync()) << engine->process.Transcript().substr(0, 2000);
    // Every engine has the whole game on its board: all of them write their records now.
    for (int e = 0; e < ENGINES; ++e) {
      const std::string id = std::to_string(e) + "-" + std::to_string(round);
      engines[e]->SendAll({"result 1/2-1/2 {Round " + id + "}", "unknown-" + id + "-" + padding});
    }
  }
  for (auto& engine : engines) {
    ASSERT_TRUE(engine->Sync());
    engine->SendAll({"quit"});
    EXPECT_EQ(engine->process.Wait(20000), 0);
    EXPECT_EQ(engine->process.Stderr(), "");
  }

  std::set<std::string> expected_ids;
  for (int e = 0; e < ENGINES; ++e) {
    for (int round = 0; round < ROUNDS; ++round) expected_ids.insert(std::to_string(e) + "-" + std::to_string(round));
  }
  constexpr size_t GAMES = ENGINES * ROUNDS;

  // GameLog: one whole summary line per game, its comment naming the game.
  const Lines summaries = SplitLines(ReadFile(dir + "/GameLog"));
  ASSERT_EQ(summaries.size(), GAMES);
  const std::regex summary(R"(1\.0\.3_[0-9.]+_[0-9:]+_\?__white_Opponent (\d+-\d+) n+_human_\?_\?_draw_Round (\d+-\d+))");
  std::set<std::string> ids;
  for (const auto& line : summaries) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, summary)) << line.substr(0, 300);
    EXPECT_EQ(m[1], m[2]);
    ids.insert(m[1]);
  }
  EXPECT_EQ(ids, expected_ids);

  // GameLog.fen: the final position once per game.
  const Lines fens = SplitLines(ReadFile(dir + "/GameLog.fen"));
  ASSERT_EQ(fens.size(), GAMES);
  for (const auto& fen : fens) EXPECT_EQ(fen, game.final_fen);

  // ErrorLog: every unknown command on a line of its own, whole.
  const Lines errors = SplitLines(ReadFile(dir + "/ErrorLog"));
  ASSERT_EQ(errors.size(), GAMES);
  const std::regex error_line("1\\.0\\.3\t[0-9.]+\t[0-9:]+\t\"Error \\(unknown command\\): unknown-(\\d+-\\d+)-" + padding + "\"");
  ids.clear();
  for (const auto& line : errors) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, error_line)) << line.substr(0, 300);
    ids.insert(m[1]);
  }
  EXPECT_EQ(ids, expected_ids);

  // GameLog.pgn: pgn-extract reads every game, and every game has the whole move text.
  const std::string pgn = ReadFile(dir + "/GameLog.pgn");
  std::vector<std::string> move_texts;
  for (size_t start = pgn.find("[Event "); start != std::string::npos;) {
    const size_t next = pgn.find("[Event ", start + 1);
    const std::string record = pgn.substr(start, next == std::string::npos ? std::string::npos : next - start);
    move_texts.push_back(record.substr(record.find("\n\n") + 2));
    start = next;
  }
  ASSERT_EQ(move_texts.size(), GAMES);
  for (const auto& text : move_texts) EXPECT_EQ(text, move_texts[0]);
  const std::string reader = PgnExtract();
  if (reader.empty()) GTEST_SKIP() << "pgn-extract is not installed";
  const RunResult r = RunProgram({reader, "GameLog.pgn", "-o", "checked.pgn"}, "", dir);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find(std::to_string(GAMES) + " games matched out of " + std::to_string(GAMES) + "."), std::string::npos) << r.err;
  for (const char* complaint : {"Failed", "Missing", "llegal", "Unknown"}) EXPECT_EQ(r.err.find(complaint), std::string::npos) << r.err;
}

// A log that cannot be written is named once on standard error; play and the protocol go on
// as if nothing happened, the other logs are written, and quitting still succeeds.
TEST(SharedFolderTest, UnwritableLogIsReportedOnceAndPlayGoesOn) {
  struct Case {
    const char* what;
    bool (*make)(const std::string& path);
    const char* reason;
  };
  const Case cases[] = {
      {"a full disk", [](const std::string& path) { return symlink("/dev/full", path.c_str()) == 0; },
       "No space left on device"},
      {"a log that cannot be opened", [](const std::string& path) { return mkdir(path.c_str(), 0755) == 0; },
       "Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = MakeTempDir();
    ASSERT_TRUE(c.make(dir + "/GameLog.pgn"));
    EngineProcess engine;
    ASSERT_TRUE(engine.Start({OLVENIR_BINARY, "--no-book", "--hash-size", "1"}, dir));
    const std::string game = "new\neasy\nsd 2\nusermove e2e4\nresult 0-1 {Adjudicated}\n";
    engine.Write("xboard\n" + game + game + "ping 1\n");
    EXPECT_EQ(engine.WaitFor("pong 1"), "pong 1");
    engine.Write("quit\n");
    EXPECT_EQ(engine.Wait(20000), 0);
    // Only the move and the pong came out: nothing about the log on the protocol's stream.
    for (const auto& line : SplitLines(engine.Transcript())) {
      if (line.rfind("move ", 0) == 0 || line == "pong 1") continue;
      EXPECT_TRUE(std::regex_search(line, std::regex(R"(^ ?[0-9]+ +-?[0-9]+ +[0-9]+ +[0-9]+   )"))) << line;
    }
    EXPECT_EQ(engine.Stderr(), std::string("Error (log not written): GameLog.pgn: ") + c.reason + "\n");
    EXPECT_EQ(SplitLines(ReadFile(dir + "/GameLog")).size(), 2u);
    EXPECT_EQ(SplitLines(ReadFile(dir + "/GameLog.fen")).size(), 2u);
  }
}

}  // namespace
