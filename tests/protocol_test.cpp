// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// Transcripts of the real engine over pipes: what an interface sends, what comes back, and
// what the engine leaves in the log files of its working directory.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/engine_process.h"

namespace {

using Lines = std::vector<std::string>;

const char* const START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

std::string ReadFile(const std::string& path) { return EngineTextFile(path); }

// The last line of a log file (the newest entry).
std::string LastLine(const std::string& path) {
  std::istringstream in(ReadFile(path));
  std::string line, last;
  while (std::getline(in, line)) {
    if (!line.empty()) last = line;
  }
  return last;
}

// The search's progress lines: depth, score, time and nodes in columns, then the variation.
bool IsThinkingLine(const std::string& line) {
  static const std::regex thinking(R"(^[ 0-9][0-9] *-?[0-9]+ +[0-9]+ +[0-9]+   )");
  return std::regex_search(line, thinking);
}

bool IsCoordinateMove(const std::string& move) { return std::regex_match(move, std::regex("[a-h][1-8][a-h][1-8][nbrq]?")); }

// One engine in a directory of its own, talked to line by line.
class Engine {
 public:
  explicit Engine(const Lines& options = {"--no-book"}, const std::string& dir = MakeTempDir()) : dir_(dir) {
    Lines argv{EngineBinary(), "--hash-size", "4"};
    argv.insert(argv.end(), options.begin(), options.end());
    started_ = process_.Start(argv, dir_);
  }

  void Send(const std::string& line) { process_.Send(line); }
  void SendAll(const Lines& lines) {
    for (const auto& line : lines) Send(line);
  }

  // The protocol lines (thinking lines left out) that the engine sends before it answers a
  // ping sent after the given commands: everything those commands produced.
  Lines Exchange(const Lines& commands, int timeout_ms = 20000) {
    SendAll(commands);
    const std::string pong = "pong " + std::to_string(++pings_);
    Send("ping " + std::to_string(pings_));
    Lines lines;
    std::string line;
    while (process_.ReadLine(&line, timeout_ms)) {
      if (line == pong) return lines;
      if (!IsThinkingLine(line)) lines.push_back(line);
    }
    ADD_FAILURE() << "no " << pong << "; transcript:\n" << process_.Transcript();
    return lines;
  }

  // The next protocol line, thinking lines skipped; empty on timeout.
  std::string NextLine(int timeout_ms = 20000) {
    std::string line;
    while (process_.ReadLine(&line, timeout_ms)) {
      if (!IsThinkingLine(line)) return line;
    }
    ADD_FAILURE() << "no line; transcript:\n" << process_.Transcript();
    return "";
  }

  // Ends the game with a result so that the engine writes its logs; returns the final FEN.
  std::string FinalFen() {
    Exchange({"result 1/2-1/2 {Check}"});
    return LastLine(dir_ + "/GameLog.fen");
  }

  int Quit() {
    Send("quit");
    return process_.Wait(20000);
  }

  bool started() const { return started_; }
  const std::string& dir() const { return dir_; }
  EngineProcess& process() { return process_; }

 private:
  std::string dir_;
  EngineProcess process_;
  bool started_ = false;
  int pings_ = 0;
};

TEST(ProtocolTest, HandshakeAnnouncesTheFeaturesThenTheSettings) {
  Engine engine;
  ASSERT_TRUE(engine.started());
  const Lines expected = {"feature done=0",        "feature myname=\"Olvenir 1.0.3\"", "feature ping=1",
                          "feature setboard=1",    "feature playother=1",              "feature san=1",
                          "feature usermove=1",    "feature time=1",                   "feature draw=1",
                          "feature sigint=0",      "feature sigterm=0",                "feature reuse=1",
                          "feature analyze=1",     "feature variants=\"normal,fischerandom\"","feature colors=0",
                          "feature ics=1",         "feature pause=1",                  "feature name=1",
                          "feature exclude=1",     "feature memory=1",                 "feature smp=1",
                          "feature option=\"Book -check 0\"",
                          "feature option=\"Random -check 1\"",                           "feature option=\"Resign -check 1\"",
                          "feature option=\"UCI_LimitStrength -check 0\"",
                          "feature option=\"UCI_Elo -spin 1500 600 3000\"",
                          "feature option=\"MultiPV -spin 1 1 256\"",
                          "feature option=\"Search -combo classic /// strong\"",        "feature done=1"};
  EXPECT_EQ(engine.Exchange({"xboard", "protover 2"}), expected);
  // Answers to the features change nothing visible, whatever their name.
  EXPECT_EQ(engine.Exchange({"accepted ping", "rejected sigint", "accepted nonsense", "accepted", "random"}), Lines{});
  EXPECT_EQ(engine.Quit(), 0);
}

TEST(ProtocolTest, UnknownAndUnreadableCommandsAreAnsweredAndLogged) {
  Engine engine;
  const Lines refused = {"New",       "new ",       "protover 3", "protover 2 x", "quit ",     "ping",
                         "pingx",     "sd",         "sdx",        "time",         "time abc",  "otim",
                         "otim 9999999999", "level 40 5", "level 40 x 0", "level 0 2: 0", "rating 2100",
                         "result"};
  Lines expected;
  for (const auto& line : refused) expected.push_back("Error (unknown command): " + line);
  engine.Exchange({"new"});
  EXPECT_EQ(engine.Exchange(refused), expected);
  // Numbers joined to their word are still read.
  EXPECT_EQ(engine.Exchange({"ping33", "sd8"}), Lines{"pong 33"});
  EXPECT_EQ(engine.Quit(), 0);
  const std::string log = ReadFile(engine.dir() + "/ErrorLog");
  for (const auto& line : refused) EXPECT_NE(log.find("\"Error (unknown command): " + line + "\"\n"), std::string::npos) << line;
}

// Interfaces as they start a game: some never send "new", some never send "usermove" (the
// protocol's first version, or an interface that refuses the prefix). The engine starts in the
// initial position and takes bare moves then; the final position shows that it agrees with
// the interface. The "sd" lines only keep the searches short.
TEST(ProtocolTest, GamesBeginWithoutNewAndBareMovesAreTheOpponents) {
  struct Case {
    const char* interface;
    Lines commands;
    Lines answers;  // "move *": any engine move
    const char* fen_start;  // the final position after the engine's move begins so
  };
  const Case cases[] = {
      {"random, force, a bare move, go", {"xboard", "random", "force", "e2e4", "sd 4", "go"}, {"move *"}, "r"},
      {"a level and a bare move", {"xboard", "level 40 0 0", "sd 4", "e2e4"}, {"move *"}, "r"},
      {"rejected usermove", {"xboard", "protover 2", "rejected usermove", "rejected san", "new", "force", "e2e4", "sd 4", "go"},
       {"move *"}, "r"},
      {"bare SAN and illegal moves", {"xboard", "force", "Nf3", "e2e5", "Nf6", "Bb5", "easy", "playother"}, {"Illegal move: e2e5", "Illegal move: Bb5"},
       "rnbqkb1r/pppppppp/5n2/8/8/5N2/PPPPPPPP/RNBQKB1R w KQkq - 2 2"},
      {"accepted usermove", {"xboard", "protover 2", "accepted usermove", "force", "e2e4", "usermove d2d4", "easy", "playother"},
       {"Error (unknown command): e2e4"}, "rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 1"},
  };
  for (const Case& c : cases) {
    Engine engine;
    Lines answers;
    for (const auto& line : engine.Exchange(c.commands)) {
      if (line.rfind("feature ", 0) != 0) answers.push_back(line.rfind("move ", 0) == 0 ? "move *" : line);
    }
    EXPECT_EQ(answers, c.answers) << c.interface;
    const std::string fen = engine.FinalFen();
    EXPECT_EQ(fen.rfind(c.fen_start, 0), 0u) << c.interface << ": " << fen;
    // After the engine's Black move it is White's turn, with the pawn still on e4.
    if (c.answers == Lines{"move *"}) {
      EXPECT_NE(fen.find(" w "), std::string::npos) << c.interface << ": " << fen;
      EXPECT_NE(fen.find("/4P3/"), std::string::npos) << c.interface << ": " << fen;
    }
    EXPECT_EQ(engine.Quit(), 0);
  }
}

// The next thinking line: the search is running.
bool SawThinkingLine(EngineProcess& process) {
  std::string line;
  while (process.ReadLine(&line, 20000)) {
    if (IsThinkingLine(line)) return true;
  }
  return false;
}

// The thinking lines among everything the engine sends up to the given line (a prefix of it).
int ThinkingLinesBefore(Engine& engine, const std::string& until) {
  int thinking = 0;
  std::string line;
  while (engine.process().ReadLine(&line, 20000)) {
    if (line.rfind(until, 0) == 0) return thinking;
    if (IsThinkingLine(line)) ++thinking;
  }
  ADD_FAILURE() << "no " << until << "; transcript:\n" << engine.process().Transcript();
  return thinking;
}

// Knights says "xboard" and never "protover 2" or "post", and takes any line that ends in a
// move for the engine's move: the thinking lines, which end in the line's last move, made it
// play those. An interface of that first version gets thinking lines only once it asks for
// them, and in analysis; one that says "protover 2", or a session typed without "xboard", gets
// them by default. The "sd" lines only keep the searches short (Knights sends "sd 8").
TEST(ProtocolTest, FirstVersionInterfacesGetThinkingLinesWhenTheyAskForThem) {
  struct Case {
    const char* interface;
    Lines commands;
    bool thinking;
  };
  const Case cases[] = {
      {"Knights", {"xboard", "depth 8", "sd 4", "memory 32", "level 0 0 1", "go"}, false},
      {"first version, post", {"xboard", "post", "sd 4", "go"}, true},
      {"second version", {"xboard", "protover 2", "new", "sd 4", "go"}, true},
      {"typed by hand", {"new", "sd 4", "go"}, true},
  };
  for (const Case& c : cases) {
    Engine engine;
    engine.SendAll(c.commands);
    EXPECT_EQ(ThinkingLinesBefore(engine, "move ") > 0, c.thinking) << c.interface;
    EXPECT_EQ(engine.Quit(), 0);
  }

  // Knights' game goes on with bare moves, the engine pondering between them; "post" turns
  // the lines on from the next search.
  Engine knights;
  knights.SendAll({"xboard", "depth 8", "sd 4", "memory 32", "level 0 0 1", "go"});
  EXPECT_EQ(ThinkingLinesBefore(knights, "move "), 0);
  knights.Send("e7e5");
  EXPECT_EQ(ThinkingLinesBefore(knights, "move "), 0);
  knights.SendAll({"post", "d7d6"});
  EXPECT_GT(ThinkingLinesBefore(knights, "move "), 0);
  EXPECT_EQ(knights.Quit(), 0);

  Engine analysing;
  analysing.SendAll({"xboard", "analyze"});
  EXPECT_TRUE(SawThinkingLine(analysing.process()));
  analysing.SendAll({"exit"});
  EXPECT_EQ(analysing.Quit(), 0);
}

// Analysis interfaces set up the position and start at once, without a "new".
TEST(ProtocolTest, SetUpAndAnalysisNeedNoNew) {
  Engine analysing;
  analysing.SendAll({"xboard", "protover 2", "ponder off", "setboard " + std::string(START_FEN), "analyze", "."});
  std::string stat;
  do stat = analysing.NextLine(); while (stat.rfind("feature ", 0) == 0);
  EXPECT_EQ(stat.rfind("stat01:", 0), 0u) << stat;
  EXPECT_EQ(analysing.Exchange({"exit"}), Lines{});
  EXPECT_EQ(analysing.Quit(), 0);
  EXPECT_FALSE(std::ifstream(analysing.dir() + "/ErrorLog").good());

  Engine timed;
  const Lines move = timed.Exchange({"xboard", "setboard 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "st 1", "go"});
  EXPECT_EQ(move, (Lines{"move a1a8", "1-0 {White mates}"}));
  EXPECT_EQ(timed.Quit(), 0);
}

TEST(ProtocolTest, ForceRecordsMovesInBothNotationsAndGoMovesForTheSideToMove) {
  Engine engine;
  EXPECT_EQ(engine.Exchange({"new", "force", "usermove e2e4", "usermove e5", "usermove Ng1f3", "usermove b8c6"}), Lines{});
  const Lines moved = engine.Exchange({"sd 2", "go"});
  ASSERT_EQ(moved.size(), 1u);
  ASSERT_EQ(moved[0].rfind("move ", 0), 0u) << moved[0];
  EXPECT_TRUE(IsCoordinateMove(moved[0].substr(5))) << moved[0];
  // The engine now plays White: outside force mode the opponent's move is answered at once.
  const Lines answer = engine.Exchange({"usermove a7a6"});
  ASSERT_EQ(answer.size(), 1u);
  EXPECT_EQ(answer[0].rfind("move ", 0), 0u) << answer[0];
  EXPECT_EQ(engine.Quit(), 0);
}

// Lines are taken whole up to the channel's limit, and a longer one is refused with a word.
TEST(ProtocolTest, LongLinesAreTakenWholeOrRefusedWhole) {
  Engine engine;
  const std::string unknown = "xyzzy " + std::string(20000, 'z');
  const std::string too_long(40000, 'q');
  EXPECT_EQ(engine.Exchange({unknown, too_long}),
            (Lines{"Error (unknown command): " + unknown, "Error (line too long): " + too_long.substr(0, 47)}));
  EXPECT_EQ(engine.Quit(), 0);
}

// FIFOs in place of the logs and the book would block the engine at its first record (or at
// start-up): each is refused with an error line on standard error, and play goes on.
TEST(ProtocolTest, LogsAndBookThatAreNoFilesAreRefusedAndPlayGoesOn) {
  const std::string dir = MakeTempDir();
  const Lines fifos = {"ErrorLog", "GameLog", "GameLog.pgn", "GameLog.fen", "olvenir.bk"};
  for (const auto& name : fifos) ASSERT_EQ(mkfifo((dir + "/" + name).c_str(), 0644), 0) << name;
  Engine engine(Lines{}, dir);
  EXPECT_EQ(engine.Exchange({"new", "sd 1", "xyzzy"}), Lines{"Error (unknown command): xyzzy"});
  const Lines reply = engine.Exchange({"usermove e2e4"});
  ASSERT_EQ(reply.size(), 1u);
  EXPECT_EQ(reply[0].rfind("move ", 0), 0u);
  EXPECT_EQ(engine.Exchange({"result 1-0 {White mates}"}), Lines{});
  EXPECT_EQ(engine.Quit(), 0);
  const std::string err = engine.process().Stderr();
  EXPECT_NE(err.find("Error (not a regular file): olvenir.bk\n"), std::string::npos) << err;
  for (const char* log : {"ErrorLog", "GameLog", "GameLog.pgn", "GameLog.fen"}) {
    EXPECT_NE(err.find(std::string("Error (log not written): ") + log + ": not a regular file\n"), std::string::npos)
        << log << "\n" << err;
  }
}

// With its output closed the engine ends, also in an analysis that only sends thinking lines.
TEST(ProtocolTest, ClosedOutputEndsTheAnalysis) {
  Engine engine;
  engine.Exchange({"new", "post", "analyze"});
  std::string line;
  ASSERT_TRUE(engine.process().ReadLine(&line, 20000));
  engine.process().CloseOutput();
  EXPECT_EQ(engine.process().Wait(20000), 0);
}

TEST(ProtocolTest, IllegalMovesAreRefusedAndLeaveTheBoard) {
  Engine engine;
  EXPECT_EQ(engine.Exchange({"new", "force", "usermove e2e5", "usermove", "usermove Ke2", "usermove e2e4xyz",
                             "usermove e2e4k", std::string("usermove d2d4\0", 14), "usermove e2e4"}),
            (Lines{"Illegal move: e2e5", "Illegal move: ", "Illegal move: Ke2", "Illegal move: e2e4xyz",
                   "Illegal move: e2e4k", "Error (NUL byte in line): usermove d2d4"}));
  EXPECT_EQ(engine.Exchange({"easy", "playother"}).size(), 0u);
  EXPECT_EQ(engine.FinalFen(), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
  EXPECT_NE(ReadFile(engine.dir() + "/ErrorLog").find("Illegal move: e2e5"), std::string::npos);
  EXPECT_EQ(engine.Quit(), 0);
}

TEST(ProtocolTest, UndoAndRemoveTakeMovesBack) {
  Engine engine;
  engine.Exchange({"new", "easy", "force", "usermove e2e4", "usermove e7e5", "usermove g1f3", "usermove b8c6",
                   "usermove f1c4", "remove", "undo", "undo", "undo", "undo", "undo", "usermove d2d4"});
  engine.Exchange({"playother"});
  EXPECT_EQ(engine.FinalFen(), "rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 1");
  EXPECT_EQ(engine.Quit(), 0);
}

// XBoard's Chess960 game: "variant fischerandom" after "new", the start by setboard in
// Shredder-FEN, castling read and written as O-O; a "new" alone begins a standard game again.
TEST(ProtocolTest, FischerandomGamesCastleAsXBoardWritesIt) {
  Engine engine;
  // Castling, with the king staying on g1, is the only legal move.
  EXPECT_EQ(engine.Exchange({"new", "variant fischerandom", "force", "setboard k7/8/8/1b6/8/7p/r6P/6KR w H - 0 1", "sd 2", "go"}),
            Lines{"move O-O"});
  // King and rook swap by O-O; the king taking its own rook is read as castling too.
  EXPECT_EQ(engine.Exchange({"force", "setboard rk4r1/pppppppp/8/8/8/8/PPPPPPPP/RK4R1 w GAga - 0 1", "usermove O-O", "usermove b8a8"}),
            Lines{});
  EXPECT_EQ(engine.Exchange({"playother"}), Lines{});
  EXPECT_EQ(engine.FinalFen(), "2kr2r1/pppppppp/8/8/8/8/PPPPPPPP/R4RK1 w - - 2 2");
  const std::string pgn = ReadFile(engine.dir() + "/GameLog.pgn");
  EXPECT_NE(pgn.find("[Variant \"Chess960\"]\n[SetUp \"1\"]\n[FEN \"rk4r1/pppppppp/8/8/8/8/PPPPPPPP/RK4R1 w GAga - 0 1\"]\n\n1. O-O O-O-O"),
            std::string::npos) << pgn;
  EXPECT_EQ(engine.Exchange({"variant crazyhouse"}), Lines{"Error (unknown command): variant crazyhouse"});
  EXPECT_EQ(engine.Exchange({"new", "force", "setboard 4k3/8/8/8/8/8/8/4K1RR w G - 0 1", "usermove O-O"}),
            Lines{"Illegal move: O-O"});
  // "variant" just before "new" holds for the game that "new" begins.
  EXPECT_EQ(engine.Exchange({"variant fischerandom", "new", "force", "setboard 4k3/8/8/8/8/8/8/4K1RR w G - 0 1", "usermove O-O"}),
            Lines{});
  EXPECT_EQ(engine.Quit(), 0);
}

TEST(ProtocolTest, SetBoardStartsAFreshGameOrIsRefused) {
  Engine engine;
  engine.Exchange({"new", "easy", "force", "usermove e2e4", "usermove e7e5"});
  EXPECT_EQ(engine.Exchange({"setboard 4k3/9/8/8/8/8/4P3/4K3 w - - 0 1", "setboard"}),
            (Lines{"tellusererror Illegal position", "tellusererror Illegal position"}));
  // Moves of an earlier game are not part of the set-up game: undo has nothing to take back.
  EXPECT_EQ(engine.Exchange({"setboard 4k3/8/8/8/8/8/4P3/4K3 w - - 0 30", "undo", "undo", "usermove e2e3"}), Lines{});
  engine.Exchange({"playother"});
  EXPECT_EQ(engine.FinalFen(), "4k3/8/8/8/8/4P3/8/4K3 b - - 0 30");
  const std::string pgn = ReadFile(engine.dir() + "/GameLog.pgn");
  EXPECT_NE(pgn.find("30. e3"), std::string::npos) << pgn;
  EXPECT_EQ(pgn.find("e4"), std::string::npos) << pgn;
  EXPECT_EQ(engine.Quit(), 0);
}

TEST(ProtocolTest, ResultWritesTheThreeLogsUnlessUnfinished) {
  Engine engine;
  engine.Exchange({"new", "easy", "name Sparring Partner", "rating 2100 0", "ics -", "computer", "level 40 5 0", "sd 2"});
  const Lines reply = engine.Exchange({"usermove e2e4"});
  ASSERT_EQ(reply.size(), 1u);
  EXPECT_EQ(reply[0].rfind("move ", 0), 0u);
  EXPECT_EQ(engine.Exchange({"result * {Unfinished}"}), Lines{});
  EXPECT_FALSE(std::ifstream(engine.dir() + "/GameLog").good());
  EXPECT_EQ(engine.Exchange({"result 1-0 {White mates}"}), Lines{});
  EXPECT_EQ(engine.Quit(), 0);
  // The engine played Black, so the tags of the sides are exchanged when the game is written.
  const std::string pgn = ReadFile(engine.dir() + "/GameLog.pgn");
  EXPECT_NE(pgn.find("[White \"Sparring Partner\"]"), std::string::npos) << pgn;
  EXPECT_NE(pgn.find("[Black \"Olvenir 1.0.3\"]"), std::string::npos) << pgn;
  EXPECT_NE(pgn.find("[Result \"1-0\"]"), std::string::npos) << pgn;
  EXPECT_NE(pgn.find("[WhiteElo \"-\"]"), std::string::npos) << pgn;
  EXPECT_NE(pgn.find("[BlackElo \"2100\"]"), std::string::npos) << pgn;
  EXPECT_NE(pgn.find("[Site \"?\"]"), std::string::npos) << pgn;
  EXPECT_NE(pgn.find("1. e4 "), std::string::npos) << pgn;
  EXPECT_NE(ReadFile(engine.dir() + "/GameLog.fen").find(" w "), std::string::npos);
  const std::string summary = LastLine(engine.dir() + "/GameLog");
  EXPECT_EQ(summary.rfind("1.0.3", 0), 0u) << summary;
  EXPECT_NE(summary.find("White mates"), std::string::npos) << summary;
  EXPECT_NE(summary.find("level 40 5 0"), std::string::npos) << summary;
}

TEST(ProtocolTest, SanAcceptedSwitchesTheMoveNotation) {
  Engine engine;
  engine.Exchange({"rejected san", "new", "sd 2", "force", "usermove e2e4"});
  const Lines coordinate = engine.Exchange({"go"});
  ASSERT_EQ(coordinate.size(), 1u);
  EXPECT_TRUE(IsCoordinateMove(coordinate[0].substr(5))) << coordinate[0];
  const Lines san = engine.Exchange({"accepted san", "new", "sd 2", "force", "usermove e2e4", "go"});
  ASSERT_EQ(san.size(), 1u);
  ASSERT_EQ(san[0].rfind("move ", 0), 0u) << san[0];
  EXPECT_FALSE(IsCoordinateMove(san[0].substr(5))) << san[0];
  EXPECT_EQ(engine.Quit(), 0);
}

TEST(ProtocolTest, HintAndDrawFollowTheEnginesLastSearch) {
  // Without variation the move played is the first of the line that names the reply.
  Engine engine({"--no-book", "--no-random"});
  EXPECT_EQ(engine.Exchange({"new", "draw"}), Lines{});
  // Black to move with a queen less: the engine's score is bad enough to take a draw.
  // A hint or draw sent while the engine thinks on its own move is not for that search.
  const Lines lost = engine.Exchange({"setboard 3qk3/8/8/8/8/8/8/3QK2Q b - - 0 1", "sd 3", "go"});
  ASSERT_EQ(lost.size(), 1u) << ::testing::PrintToString(lost);
  EXPECT_EQ(lost[0].rfind("move ", 0), 0u);
  const Lines answers = engine.Exchange({"hint", "draw"});
  ASSERT_EQ(answers.size(), 2u) << ::testing::PrintToString(answers);
  EXPECT_EQ(answers[0].rfind("Hint: ", 0), 0u);
  EXPECT_EQ(answers[1], "offer draw");
  const Lines even = engine.Exchange({"new", "sd 3", "go"});
  ASSERT_EQ(even.size(), 1u) << ::testing::PrintToString(even);
  EXPECT_EQ(even[0].rfind("move ", 0), 0u);
  EXPECT_EQ(engine.Exchange({"draw"}), Lines{});
  // Moving at once leaves no score at all, which is no reason to take a draw. The "?" is
  // written with the "go" so that the search finds it waiting at its very first look.
  engine.process().Write("new\ngo\n?\n");
  const Lines hurried = engine.Exchange({"draw"});
  ASSERT_EQ(hurried.size(), 1u) << ::testing::PrintToString(hurried);
  EXPECT_EQ(hurried[0].rfind("move ", 0), 0u);
  EXPECT_EQ(engine.Quit(), 0);
}

TEST(ProtocolTest, GoWithoutALegalMoveSendsTheResult) {
  Engine engine;
  // Black is mated, then stalemated: there is no move to send, the result is told once, and
  // the board stays.
  EXPECT_EQ(engine.Exchange({"new", "setboard 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "go", "go"}), Lines{"1-0 {White mates}"});
  EXPECT_EQ(engine.Exchange({"setboard 7k/8/6QK/8/8/8/8/8 b - - 0 1", "go", "easy", "playother"}),
            Lines{"1/2-1/2 {Stalemate}"});
  EXPECT_EQ(engine.FinalFen(), "7k/8/6QK/8/8/8/8/8 b - - 0 1");
  EXPECT_EQ(engine.Quit(), 0);
}

TEST(ProtocolTest, MateIsAnnouncedAfterTheMove) {
  Engine engine;
  const Lines mate = engine.Exchange({"new", "setboard 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "sd 3", "go"});
  EXPECT_EQ(mate, (Lines{"move a1a8", "1-0 {White mates}"}));
  // An opponent's move that ends the game is not answered.
  EXPECT_EQ(engine.Exchange({"setboard r5k1/8/8/8/8/8/6PP/7K b - - 0 1", "usermove a8a1"}), Lines{"0-1 {Black mates}"});
  EXPECT_EQ(engine.Quit(), 0);
}

TEST(ProtocolTest, PingWaitsForTheEnginesMoveButNotForPondering) {
  Engine engine;
  // A short clock ends the search on time; the ping it saw meanwhile is answered after the move.
  engine.SendAll({"new", "level 0 0:03 0", "time 300", "otim 300", "go", "ping 77"});
  std::string first = engine.NextLine();
  EXPECT_EQ(first.rfind("move ", 0), 0u) << first;
  EXPECT_EQ(engine.NextLine(), "pong 77");
  // A ponder search never ends by itself: a pong proves the ping was answered during it.
  engine.Exchange({"force", "new", "hard", "force", "usermove e2e4", "playother"});
  EXPECT_EQ(engine.Exchange({"draw", "hint", "bk"}), (Lines{" Book not available!", ""}));
  // The clock stops the ponder search; the move is then answered on the short clock.
  const Lines reply = engine.Exchange({"time 300", "otim 300", "usermove e7e5"});
  ASSERT_EQ(reply.size(), 1u);
  EXPECT_EQ(reply[0].rfind("move ", 0), 0u);
  EXPECT_EQ(engine.Quit(), 0);
}

TEST(ProtocolTest, MoveNowAndStoppingCommandsStillGetTheMove) {
  Engine engine;
  // No clock and no depth limit: only "?" ends this search.
  engine.SendAll({"new", "go"});
  engine.Send("?");
  std::string line = engine.NextLine();
  EXPECT_EQ(line.rfind("move ", 0), 0u) << line;
  // "force" stops the search too, after the engine's move.
  const Lines stopped = engine.Exchange({"new", "go", "force"});
  ASSERT_EQ(stopped.size(), 1u);
  EXPECT_EQ(stopped[0].rfind("move ", 0), 0u);
  // "quit" while the engine thinks: the move, then the end.
  engine.SendAll({"new", "go", "quit"});
  line = engine.NextLine();
  EXPECT_EQ(line.rfind("move ", 0), 0u) << line;
  EXPECT_EQ(engine.process().Wait(20000), 0);
}

TEST(ProtocolTest, AnalysisAnswersProgressAndEndsWithExit) {
  Engine engine;
  engine.SendAll({"new", "nopost", "analyze"});
  engine.Send(".");
  const std::string stat = engine.NextLine();
  EXPECT_TRUE(std::regex_match(stat, std::regex(R"(stat01: +[0-9]+ +[0-9]+ +[0-9]+ +[0-9]+ +20 +\S*)"))) << stat;
  // A move restarts the analysis on the new board; "exit" ends it, and nothing is played.
  EXPECT_EQ(engine.Exchange({"usermove e2e4", "undo", "exit"}), Lines{});
  EXPECT_EQ(engine.Exchange({"analyze", "exit"}), Lines{});
  EXPECT_EQ(engine.Exchange({"easy", "playother"}), Lines{});
  EXPECT_EQ(engine.FinalFen(), START_FEN);
  EXPECT_EQ(engine.Quit(), 0);
}

TEST(ProtocolTest, EndOfInputEndsTheEngineAlsoWhilePondering) {
  Engine idle;
  idle.Exchange({"xboard", "new"});
  idle.process().CloseInput();
  EXPECT_EQ(idle.process().Wait(20000), 0);

  Engine pondering;
  pondering.Exchange({"new", "hard", "force", "usermove e2e4", "playother"});
  pondering.process().CloseInput();
  EXPECT_EQ(pondering.process().Wait(20000), 0);
  EXPECT_EQ(pondering.process().Stderr(), "");

  Engine quitting;
  quitting.Exchange({"new", "hard", "force", "usermove e2e4", "playother"});
  EXPECT_EQ(quitting.Quit(), 0);
}

TEST(ProtocolTest, NegativeClockIsNoTimeLeft) {
  // A clock below zero read as a huge unsigned number would let this search run for years.
  Engine engine;
  engine.SendAll({"new", "time -5", "otim -5", "go"});
  const std::string line = engine.NextLine();
  EXPECT_EQ(line.rfind("move ", 0), 0u) << line;
  EXPECT_EQ(engine.Quit(), 0);
}

TEST(ProtocolTest, BookMovesComeFirstAndGiveNoHint) {
  const std::string dir = MakeTempDir();
  { std::ofstream(dir + "/lines.txt") << "e4 e5 Nf3 Nc6 1-0\nd4 d5 c4 1/2-1/2\n"; }
  const RunResult built = RunProgram({OLVENIR_BINARY, "--make-book", "--format=txt", "-f", "lines.txt"}, "", dir);
  ASSERT_EQ(built.status, 0) << built.err;
  Engine engine({}, dir);
  const Lines help = engine.Exchange({"new", "bk"});
  EXPECT_EQ(help.size(), 3u) << ::testing::PrintToString(help);
  const Lines opening = engine.Exchange({"go", "hint"});
  ASSERT_EQ(opening.size(), 1u);
  EXPECT_TRUE(opening[0] == "move e2e4" || opening[0] == "move d2d4") << opening[0];
  EXPECT_EQ(engine.Quit(), 0);
}

TEST(ProtocolTest, GameTooLongRefusesFurtherMoves) {
  Engine engine;
  Lines moves = {"new", "force"};
  const char* const shuffle[] = {"usermove g1f3", "usermove g8f6", "usermove f3g1", "usermove f6g8"};
  for (int ply = 0; ply < 3936; ++ply) moves.push_back(shuffle[ply % 4]);
  // Repetitions end the game early on, and force mode still records every move.
  engine.Exchange(moves, 60000);
  EXPECT_EQ(engine.Exchange({"usermove g1f3", "go"}),
            (Lines{"Error (game too long): usermove g1f3", "Error (game too long): no room for the engine's move"}));
  for (const auto& line : engine.Exchange({"undo", "usermove f6g8"})) EXPECT_EQ(line.find("Error"), std::string::npos) << line;
  EXPECT_EQ(engine.Quit(), 0);
}

// A folder with a small book in it: e4 e5 Nf3 Nc6 and d4 d5 c4.
std::string FolderWithBook() {
  const std::string dir = MakeTempDir();
  { std::ofstream(dir + "/lines.txt") << "e4 e5 Nf3 Nc6 1-0\nd4 d5 c4 1/2-1/2\n"; }
  const RunResult built = RunProgram({OLVENIR_BINARY, "--make-book", "--format=txt", "-f", "lines.txt"}, "", dir);
  EXPECT_EQ(built.status, 0) << built.err;
  return dir;
}

// The settings' check boxes start at the command line's values.
TEST(ProtocolTest, SettingsAreAnnouncedWithTheCommandLinesValues) {
  struct Case {
    Lines options;
    Lines settings;
  };
  const Case cases[] = {
      {{},
       {"feature option=\"Book -check 1\"", "feature option=\"Random -check 1\"", "feature option=\"Resign -check 1\"",
        "feature option=\"UCI_LimitStrength -check 0\"", "feature option=\"UCI_Elo -spin 1500 600 3000\""}},
      {{"--no-book", "--no-random", "--no-resign", "--elo", "1234"},
       {"feature option=\"Book -check 0\"", "feature option=\"Random -check 0\"", "feature option=\"Resign -check 0\"",
        "feature option=\"UCI_LimitStrength -check 1\"", "feature option=\"UCI_Elo -spin 1234 600 3000\""}},
  };
  const std::string dir = FolderWithBook();
  for (const Case& c : cases) {
    Engine engine(c.options, dir);
    const Lines features = engine.Exchange({"protover 2"});
    ASSERT_EQ(features.size(), 29u);
    EXPECT_EQ(Lines(features.begin() + 21, features.end() - 3), c.settings);
  }
}

TEST(ProtocolTest, MemoryRebuildsTheTablesWithinTheCommandLinesLimits) {
  Engine engine({"--no-book", "--verbose"});
  engine.Exchange({});  // the tables of the start
  const Lines created = engine.Exchange({"memory 8"});
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0].rfind("verbose: Created hash tables: ", 0), 0u) << created[0];
  EXPECT_EQ(engine.Exchange({"memory 0", "memory 4096", "memory -3", "memory"}),
            (Lines{"Error (invalid hash size): memory 0", "Error (invalid hash size): memory 4096",
                   "Error (invalid hash size): memory -3", "Error (unknown command): memory"}));
  EXPECT_EQ(engine.Exchange({"memory 1"}).size(), 1u);
  // The tables of the new size play as before.
  const Lines move = engine.Exchange({"new", "sd 3", "go"});
  ASSERT_EQ(move.size(), 1u);
  EXPECT_EQ(move[0].rfind("move ", 0), 0u);
  EXPECT_EQ(engine.Quit(), 0);
}

// Address space held to 400 MB (the sanitizers need far more for themselves): tables that
// cannot be had are refused with an error line, and the game goes on with the old ones.
#if !defined(__SANITIZE_ADDRESS__)
TEST(ProtocolTest, MemoryBeyondTheMachineKeepsTheTables) {
  EngineProcess engine;
  ASSERT_TRUE(engine.Start({"/bin/sh", "-c", "ulimit -v 400000 && exec \"$0\" --hash-size 4 --no-book", EngineBinary()},
                           MakeTempDir()));
  engine.Send("xboard");
  engine.Send("new");
  engine.Send("memory 4000");
  EXPECT_NE(engine.WaitFor("Error (cannot create hash tables): memory 4000", 20000), "") << engine.Transcript();
  engine.Send("sd 3");
  engine.Send("go");
  EXPECT_NE(engine.WaitFor("move ", 20000), "") << engine.Transcript();
  engine.Send("quit");
  EXPECT_EQ(engine.Wait(20000), 0);
}
#endif

TEST(ProtocolTest, StrengthOptionsTakeACheckAndARatingWithinTheRange) {
  Engine engine;
  EXPECT_EQ(engine.Exchange({"option UCI_LimitStrength=2", "option UCI_Elo=599", "option UCI_Elo=3001", "option UCI_Elo=",
                             "option UCI_Elo=12x", "option UCI_Elo 1200", "option UCI_Elo=1200", "option UCI_LimitStrength=1"}),
            (Lines{"Error (invalid option value): option UCI_LimitStrength=2",
                   "Error (invalid option value): option UCI_Elo=599", "Error (invalid option value): option UCI_Elo=3001",
                   "Error (invalid option value): option UCI_Elo=", "Error (invalid option value): option UCI_Elo=12x",
                   "Error (unknown command): option UCI_Elo 1200"}));
  const Lines features = engine.Exchange({"protover 2"});
  ASSERT_EQ(features.size(), 29u);
  EXPECT_EQ(features[24], "feature option=\"UCI_LimitStrength -check 1\"");
  EXPECT_EQ(features[25], "feature option=\"UCI_Elo -spin 1200 600 3000\"");
  EXPECT_EQ(engine.Quit(), 0);
}

TEST(ProtocolTest, OptionsApplyAtOnceAndRefuseWhatTheyDoNotKnow) {
  Engine engine({}, FolderWithBook());
  EXPECT_EQ(engine.Exchange({"option Book=2", "option Random", "option Colour=1", "option Resign=", "option Random=1 "}),
            (Lines{"Error (invalid option value): option Book=2", "Error (unknown command): option Random",
                   "Error (unknown option): option Colour=1", "Error (invalid option value): option Resign=",
                   "Error (invalid option value): option Random=1 "}));
  EXPECT_EQ(engine.Exchange({"option Book=0", "new", "bk"}), (Lines{" Book not available!", ""}));
  EXPECT_EQ(engine.Exchange({"option Book=1", "new", "bk"}).size(), 3u);
  // Switched in the middle of a game, the book leaves that game; taking moves back over the
  // switch reaches no move of the book that was freed.
  const Lines reply = engine.Exchange({"usermove e2e4"});
  EXPECT_EQ(reply, Lines{"move e7e5"});
  EXPECT_EQ(engine.Exchange({"option Book=0", "option Book=1", "undo", "bk"}), (Lines{" Out of book!", ""}));
  const Lines searched = engine.Exchange({"sd 2", "undo", "go", "option Random=0", "option Resign=0"});
  ASSERT_EQ(searched.size(), 1u);
  EXPECT_EQ(searched[0].rfind("move ", 0), 0u);
  EXPECT_EQ(engine.Exchange({"new", "bk"}).size(), 3u);  // the next game follows the book again
  EXPECT_EQ(engine.Quit(), 0);

  Engine without_file;
  EXPECT_EQ(without_file.Exchange({"option Book=1", "new", "bk"}),
            (Lines{"Error (file does not exist): olvenir.bk", " Book not available!", ""}));
}

TEST(ProtocolTest, TimePerMoveEndsTheSearchAndTheClockStillCounts) {
  // Without a clock the search would go on for minutes: st alone ends it; a clock that leaves
  // less than st ends it sooner.
  for (const Lines& commands : {Lines{"new", "st 1", "go"}, Lines{"new", "st 600", "time 300", "otim 300", "go"}}) {
    Engine engine;
    engine.SendAll(commands);
    const std::string line = engine.NextLine();
    EXPECT_EQ(line.rfind("move ", 0), 0u) << line;
    EXPECT_EQ(engine.Quit(), 0);
  }
}

// "." is answered only by a running search: after the engine's move, it tells whether the
// engine ponders.
bool PondersAfterItsMove(Engine& engine, const std::string& user_move) {
  engine.Send(user_move);
  const std::string move = engine.NextLine();
  EXPECT_EQ(move.rfind("move ", 0), 0u) << move;
  const Lines answer = engine.Exchange({"."});
  return answer.size() == 1 && answer[0].rfind("stat01:", 0) == 0;
}

TEST(ProtocolTest, PonderingFollowsTheEnginesMovesWithOrWithoutABook) {
  Engine without_book;
  without_book.Exchange({"new", "hard", "time 500", "otim 500"});
  EXPECT_TRUE(PondersAfterItsMove(without_book, "usermove e2e4"));
  EXPECT_EQ(without_book.Quit(), 0);

  // With a book: no pondering while the game follows it, pondering once it has left it.
  Engine with_book({}, FolderWithBook());
  with_book.Exchange({"new", "hard", "time 500", "otim 500"});
  EXPECT_FALSE(PondersAfterItsMove(with_book, "usermove e2e4"));
  EXPECT_FALSE(PondersAfterItsMove(with_book, "usermove g1f3"));
  EXPECT_TRUE(PondersAfterItsMove(with_book, "usermove f1c4"));
  EXPECT_EQ(with_book.Quit(), 0);
}

TEST(ProtocolTest, EmptyBoardIsAPositionWithNothingToPlay) {
  Engine engine;
  const std::string empty = "setboard 8/8/8/8/8/8/8/8 w - - 0 1";
  EXPECT_EQ(engine.Exchange({"new", empty, empty}), Lines{});
  // Analysis stops for it and has nothing to search.
  EXPECT_EQ(engine.Exchange({"new", "analyze", empty, "analyze", "exit"}), Lines{});
  EXPECT_EQ(engine.Exchange({"go", "usermove e2e4"}), (Lines{"Error (no game): go", "Error (no game): usermove e2e4"}));
  for (const char* refused : {"setboard 8/8/8/8/8/8/8/8 x - - 0 1", "setboard 8/8/8/8/8/8/8/7K w - - 0 1", "setboard 8/8/8/8/8/8/8"}) {
    EXPECT_EQ(engine.Exchange({refused}), Lines{"tellusererror Illegal position"}) << refused;
  }
  const Lines move = engine.Exchange({"setboard 4k3/8/8/8/8/8/8/4K2R w K - 0 1", "sd 2", "go"});
  ASSERT_EQ(move.size(), 1u);
  EXPECT_EQ(move[0].rfind("move ", 0), 0u);
  EXPECT_EQ(engine.Quit(), 0);
}

// Thinking lines show a mate in N moves as 100000 + N and being mated in N as -100000 - N.
TEST(ProtocolTest, MateScoresInTheThinkingLineCountMoves) {
  struct Case {
    const char* fen;
    int score;
  };
  const Case cases[] = {
      {"r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1", 100002},  // Nf6+ gxf6 Bxf7#
      {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", 100001},                             // Rd8#
      {"k7/8/1K6/8/8/8/8/7R b - - 0 1", -100001},                                    // Kb8 Rh8#
  };
  for (const Case& c : cases) {
    Engine engine;
    engine.Exchange({"new", "easy", std::string("setboard ") + c.fen, "sd 4"});
    engine.Send("go");
    std::string line, last_thinking;
    while (engine.process().ReadLine(&line) && line.rfind("move ", 0) != 0) {
      if (IsThinkingLine(line)) last_thinking = line;
    }
    std::istringstream fields(last_thinking);
    int depth = 0, score = 0;
    fields >> depth >> score;
    EXPECT_EQ(score, c.score) << c.fen << "\n" << engine.process().Transcript();
    EXPECT_EQ(engine.Quit(), 0);
  }
}

TEST(ProtocolTest, TerminationSignalEndsTheEngineAtOnceAndInterruptIsIgnored) {
  Engine idle;
  idle.Exchange({"xboard", "new"});
  idle.process().Signal(SIGTERM);
  EXPECT_EQ(idle.process().Wait(20000), 0);
  EXPECT_EQ(idle.process().Stderr(), "");

  // With no clock the search would go on for minutes.
  Engine thinking;
  thinking.SendAll({"new", "go"});
  ASSERT_TRUE(SawThinkingLine(thinking.process()));
  thinking.process().Signal(SIGINT);
  thinking.Send("?");
  EXPECT_EQ(thinking.NextLine().rfind("move ", 0), 0u);
  thinking.Send("go");
  ASSERT_TRUE(SawThinkingLine(thinking.process()));
  thinking.process().Signal(SIGTERM);
  EXPECT_EQ(thinking.process().Wait(20000), 0);
  EXPECT_EQ(thinking.process().Stderr(), "");
}

// The thinking lines of one analysis of a depth limited by sd, up to the given number of lines
// of that depth: the last iteration's.
Lines AnalysisLines(Engine& engine, int depth, size_t last_lines) {
  Lines lines;
  size_t deepest = 0;
  std::string line;
  while (deepest < last_lines && engine.process().ReadLine(&line, 20000)) {
    if (!IsThinkingLine(line)) continue;
    lines.push_back(line);
    if (std::stoi(line) == depth) ++deepest;
  }
  EXPECT_EQ(deepest, last_lines) << engine.process().Transcript();
  return lines;
}

// The root move of a thinking line: the first move after the columns and the move number.
std::string RootMoveOf(const std::string& line) {
  std::smatch m;
  std::regex_search(line, m, std::regex(R"(   [0-9]+\.(\.\.)? (\S+))"));
  return m[2];
}

// Thinking lines are read until each of the root moves has had a line of that depth.
bool AnalysisReaches(Engine& engine, int depth, std::set<std::string> roots) {
  std::string line;
  while (!roots.empty() && engine.process().ReadLine(&line, 20000)) {
    if (IsThinkingLine(line) && std::stoi(line) == depth) roots.erase(RootMoveOf(line));
  }
  return roots.empty();
}

// The lines of one iteration: the last `count` lines, distinct root moves, worst first (XBoard
// puts each one above those before it).
void ExpectLinesOfOneIteration(const Lines& lines, size_t count, const std::set<std::string>& excluded) {
  ASSERT_GE(lines.size(), count);
  std::set<std::string> roots;
  int previous = -1000000;
  for (size_t i = lines.size() - count; i < lines.size(); ++i) {
    std::istringstream fields(lines[i]);
    int depth = 0, score = 0;
    fields >> depth >> score;
    EXPECT_GE(score, previous) << lines[i];
    previous = score;
    EXPECT_TRUE(roots.insert(RootMoveOf(lines[i])).second) << lines[i];
  }
  for (const auto& line : lines) EXPECT_EQ(excluded.count(RootMoveOf(line)), 0u) << line;
}

TEST(ProtocolTest, AnalysisShowsSeveralLinesAndLeavesOutExcludedMoves) {
  Engine engine;
  EXPECT_EQ(engine.Exchange({"protover 2", "accepted exclude", "new", "post", "sd 4", "option MultiPV=3"}).size(), 29u);
  engine.Send("analyze");
  const Lines first = AnalysisLines(engine, 4, 3);
  ExpectLinesOfOneIteration(first, 3, {});
  const std::string best = RootMoveOf(first.back());
  // Leaving the best move out starts the analysis again without it.
  engine.Send("exclude " + best);
  ExpectLinesOfOneIteration(AnalysisLines(engine, 4, 3), 3, {best});
  // With every move left out there is nothing to analyse; one move brought back is analysed alone.
  EXPECT_EQ(engine.Exchange({"exclude all"}), Lines{});
  engine.Send("include g1f3");
  for (const auto& line : AnalysisLines(engine, 4, 1)) EXPECT_EQ(RootMoveOf(line), "g1f3") << line;
  EXPECT_EQ(engine.Exchange({"exclude z9", "exclude", "option MultiPV=257"}),
            (Lines{"Error (illegal move): exclude z9", "Error (unknown command): exclude",
                   "Error (invalid option value): option MultiPV=257"}));
  engine.Send("include all");
  ExpectLinesOfOneIteration(AnalysisLines(engine, 4, 3), 3, {});
  engine.Send("exclude Nf3");  // in either notation
  ExpectLinesOfOneIteration(AnalysisLines(engine, 4, 3), 3, {"g1f3"});
  // Every line at once: "include all", and a new position, even the same again, let every move in.
  const std::string two_moves = "setboard k7/2K5/7p/8/8/8/8/8 b - - 0 1";  // Ka7 and h5 only
  engine.SendAll({"option MultiPV=256", two_moves});
  EXPECT_TRUE(AnalysisReaches(engine, 4, {"a8a7", "h6h5"}));
  for (const Lines& change : {Lines{"include all"}, Lines{two_moves}, Lines{"usermove h6h5", "undo"}}) {
    engine.Send("exclude h6h5");
    for (const auto& line : AnalysisLines(engine, 4, 1)) EXPECT_EQ(RootMoveOf(line), "a8a7") << line;
    engine.SendAll(change);
    EXPECT_TRUE(AnalysisReaches(engine, 4, {"a8a7", "h6h5"})) << change[0];
  }
  EXPECT_EQ(engine.Exchange({"exit"}), Lines{});
  EXPECT_EQ(engine.Quit(), 0);
}

// Before the engine's first move there is no reply it expects: the hint is the book's move,
// or a short search's.
TEST(ProtocolTest, HintRightAfterNewSuggestsAMove) {
  Engine searching({"--no-book"});
  const Lines hint = searching.Exchange({"xboard", "new", "hint"});
  ASSERT_EQ(hint.size(), 1u) << ::testing::PrintToString(hint);
  EXPECT_TRUE(hint[0].rfind("Hint: ", 0) == 0 && IsCoordinateMove(hint[0].substr(6))) << hint[0];
  EXPECT_EQ(searching.Quit(), 0);

  Engine booked({}, FolderWithBook());
  const Lines book = booked.Exchange({"xboard", "new", "hint"});
  ASSERT_EQ(book.size(), 1u) << ::testing::PrintToString(book);
  EXPECT_TRUE(book[0] == "Hint: e2e4" || book[0] == "Hint: d2d4") << book[0];
  // The hint does not take the game a step into the book: the engine still plays from it.
  const Lines opening = booked.Exchange({"go"});
  ASSERT_EQ(opening.size(), 1u);
  EXPECT_TRUE(opening[0] == "move e2e4" || opening[0] == "move d2d4") << opening[0];
  EXPECT_EQ(booked.Quit(), 0);
}

// Typed by hand: "level" gives both clocks its base time, so the engine moves on that clock
// (here 5 seconds) instead of thinking without end.
TEST(ProtocolTest, LevelSetsTheClocksUntilTimeAndOtimComeIn) {
  Engine engine;
  const Lines moved = engine.Exchange({"xboard", "protover 2", "new", "level 40 0:05 0", "go"});
  ASSERT_FALSE(moved.empty());
  EXPECT_EQ(moved.back().rfind("move ", 0), 0u) << moved.back();
  EXPECT_EQ(engine.Quit(), 0);
}

// An interface that ends a game right after the opponent's move sends "force", the move and the
// result: a game the engine played in is recorded; moves set up in force mode alone are not.
TEST(ProtocolTest, ResultInForceModeRecordsAGameTheEnginePlayedIn) {
  Engine engine;
  engine.Exchange({"new", "easy", "sd 2", "usermove e2e4"});
  EXPECT_EQ(engine.Exchange({"force", "usermove d2d4", "result 1/2-1/2 {Insufficient material}"}), Lines{});
  EXPECT_EQ(engine.Exchange({"new", "force", "usermove e2e4", "result 1-0 {Adjudication}"}), Lines{});
  EXPECT_EQ(engine.Quit(), 0);
  const std::string log = ReadFile(engine.dir() + "/GameLog");
  EXPECT_NE(log.find("Insufficient material"), std::string::npos) << log;
  EXPECT_EQ(log.find("Adjudication"), std::string::npos) << log;
  const std::string pgn = ReadFile(engine.dir() + "/GameLog.pgn");
  EXPECT_NE(pgn.find("2. d4"), std::string::npos) << pgn;
  EXPECT_NE(ReadFile(engine.dir() + "/GameLog.fen").find("3PP3"), std::string::npos);
}

// Analysis that ends by itself (at a mate) still answers "." with its figures until "exit".
TEST(ProtocolTest, AnalysisEndedAtAMateStillAnswersProgress) {
  Engine engine;
  engine.SendAll({"xboard", "protover 2", "setboard 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "analyze"});
  ASSERT_TRUE(SawThinkingLine(engine.process()));
  Lines stat;
  for (const auto& line : engine.Exchange({"."}))
    if (line.rfind("feature ", 0) != 0) stat.push_back(line);
  ASSERT_EQ(stat.size(), 1u) << ::testing::PrintToString(stat);
  EXPECT_TRUE(std::regex_match(stat[0], std::regex(R"(stat01: +[0-9]+ +[1-9][0-9]* +[0-9]+ +[0-9]+ +[0-9]+ +\S*)"))) << stat[0];
  // A position with nothing to search answers zeros, not the figures of the one before.
  EXPECT_EQ(engine.Exchange({"setboard 7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "."}), (Lines{"stat01:       0          0  0   0   0        "}));
  EXPECT_EQ(engine.Exchange({"exit", "."}), Lines{});
  EXPECT_EQ(engine.Quit(), 0);
}

}  // namespace

// Knights gives its difficulty as "depth N": the depth limit, as "sd N" is, also when it comes
// while the engine thinks (held until the search ends, as "sd" is then).
TEST(ProtocolTest, DepthIsTheDepthLimitAsSdIs) {
  Engine engine;
  engine.SendAll({"xboard", "post", "depth 4", "e2e4"});
  const int thinking = ThinkingLinesBefore(engine, "move ");
  EXPECT_GT(thinking, 0);
  EXPECT_EQ(engine.Exchange({}), Lines{});
  // Without a clock the search would go on for minutes: the depth given meanwhile ends the next.
  engine.SendAll({"new", "force", "sd 99", "go"});
  ASSERT_TRUE(SawThinkingLine(engine.process()));
  engine.SendAll({"depth 5", "?"});
  EXPECT_EQ(engine.NextLine().rfind("move ", 0), 0u);
  engine.SendAll({"force", "go"});
  std::string line;
  int deepest = 0;
  while (engine.process().ReadLine(&line, 20000) && line.rfind("move ", 0) != 0) {
    EXPECT_EQ(line.rfind("Error", 0), std::string::npos) << line;
    if (IsThinkingLine(line)) deepest = std::max(deepest, std::stoi(line));
  }
  EXPECT_EQ(line.rfind("move ", 0), 0u) << engine.process().Transcript();
  EXPECT_EQ(deepest, 5);
  EXPECT_EQ(engine.Quit(), 0);
}
