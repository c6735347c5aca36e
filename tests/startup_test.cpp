// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// Start-up through the real binary: option parsing, the one-shot modes, the fatal messages
// and the command loop; and the effect of the play-mode options on the engine's settings.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/startup.h"
#include "engine/engine.h"
#include "support/engine_process.h"

namespace {
const std::string kVersion = "Olvenir 1.0.3 by the Olvenir developers\n";

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Runs the engine with these arguments in a fresh directory (no book there).
RunResult RunEngine(const std::vector<std::string>& arguments, const std::string& input = "",
                    const std::string& dir = MakeTempDir()) {
  std::vector<std::string> argv = {OLVENIR_BINARY};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return RunProgram(argv, input, dir);
}

// Runs the engine under another program name (its argv[0]).
RunResult RunEngineNamed(const std::string& name, const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {"/bin/bash", "-c", "exec -a \"$0\" " OLVENIR_BINARY " \"$@\"", name};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return RunProgram(argv, "", MakeTempDir());
}

struct FatalCase {
  std::vector<std::string> arguments;
  std::string message;  // standard error without its line feed
};

TEST(CommandLineTest, RefusesBadArgumentsWithOneLineAndStatusOne) {
  const std::string too_long(512, 'v');
  const std::vector<FatalCase> cases = {
      {{"--bogus"}, "olvenir: unrecognized option \"--bogus\""},
      {{"--hash-sizes"}, "olvenir: unrecognized option \"--hash-sizes\""},
      {{"-fx"}, "olvenir: unrecognized option \"-fx\""},
      {{""}, "olvenir: unrecognized option \"\""},
      {{"--verbose", "64"}, "olvenir: unrecognized option \"64\""},
      {{"--hash-size"}, "olvenir: option value not specified (\"--hash-size\")"},
      {{"--hash-size", "--verbose"}, "olvenir: option value not specified (\"--hash-size\")"},
      {{"-f", "-o", "x"}, "olvenir: option value not specified (\"-f\")"},
      {{"--version", "--help"}, "olvenir: invalid option configuration (--help does not go with --version)"},
      {{"--help", "--no-book"}, "olvenir: invalid option configuration (--no-book does not go with --help)"},
      {{"--make-book", "-f", "games.pgn"}, "olvenir: invalid option configuration (--make-book needs --format)"},
      {{"--make-book", "--format=pgn"}, "olvenir: invalid option configuration (--make-book needs -f)"},
      {{"--make-book", "--format=pgn", "-f", "g.pgn", "--hash-size", "64"},
       "olvenir: invalid option configuration (--hash-size does not go with --make-book)"},
      {{"--make-book"}, "olvenir: invalid option configuration (--make-book needs --format and -f)"},
      {{"--show-book"}, "olvenir: invalid option configuration (--show-book needs -o)"},
      {{"--show-book", "-f", "x.bk"}, "olvenir: invalid option configuration (--show-book needs -o)"},
      {{"--show-book", "-o", "list.txt", "--format=pgn"},
       "olvenir: invalid option configuration (--format does not go with --show-book)"},
      {{"--make-book", "--format=PGN", "-f", "games.pgn"}, "olvenir: invalid option value (\"--format=PGN\")"},
      {{"--make-book", "--format", "pgn ", "-f", "games.pgn"}, "olvenir: invalid option value (\"--format=pgn \")"},
      {{"--make-book", "--format=" + std::string(40, 'p'), "-f", "g"},
       "olvenir: invalid option value (\"--format=" + std::string(40, 'p') + "\")"},
      {{"--make-book", "--format=pgn", "-f", "g", "--threads=0"}, "olvenir: invalid option value (\"--threads=0\")"},
      {{"--make-book", "--format=pgn", "-f", "g", "--min-elo", "2k"}, "olvenir: invalid option value (\"--min-elo=2k\")"},
      {{"--make-book", "--format=pgn", "-f", "g", "--min-plies=-1"}, "olvenir: invalid option value (\"--min-plies=-1\")"},
      {{"--show-book", "-o", "list.txt", "--skip-bad-games"}, "olvenir: invalid option configuration (--skip-bad-games does not go with --show-book)"},
      {{"--hash-size=0"}, "olvenir: invalid option value (\"--hash-size=0\")"},
      {{"--hash-size", "-5"}, "olvenir: invalid option value (\"--hash-size=-5\")"},
      {{"--hash-size=abc"}, "olvenir: invalid option value (\"--hash-size=abc\")"},
      {{"--hash-size="}, "olvenir: invalid option value (\"--hash-size=\")"},
      {{"--hash-size=4096"}, "olvenir: invalid option value (\"--hash-size=4096\")"},
      {{"--hash-size=99999999999999999999999"}, "olvenir: invalid option value (\"--hash-size=99999999999999999999999\")"},
      {{"--elo"}, "olvenir: option value not specified (\"--elo\")"},
      {{"--elo=599"}, "olvenir: invalid option value (\"--elo=599\")"},
      {{"--elo", "3001"}, "olvenir: invalid option value (\"--elo=3001\")"},
      {{"--elo=12OO"}, "olvenir: invalid option value (\"--elo=12OO\")"},
      {{"--elo=99999999999999999999999"}, "olvenir: invalid option value (\"--elo=99999999999999999999999\")"},
      {{"--show-book", "-o", "list.txt", "--elo=1000"},
       "olvenir: invalid option configuration (--elo does not go with --show-book)"},
      // A value longer than its 511-character field is refused, never cut or overrun.
      {{"-f", too_long}, "olvenir: invalid option value (\"-f=" + too_long + "\")"},
      {{"--make-book", "--format=pgn", "-f=" + too_long}, "olvenir: invalid option value (\"-f=" + too_long + "\")"},
  };
  for (const auto& c : cases) {
    const RunResult r = RunEngine(c.arguments);
    SCOPED_TRACE(c.message);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.message + "\n");
    EXPECT_EQ(r.out, "");
  }
}

TEST(CommandLineTest, NamesItselfByTheLastPathComponent) {
  const struct {
    std::string invoked;
    std::string shown;
  } cases[] = {
      {"/opt/x", "x"},
      {"C:\\engines\\x.exe", "x.exe"},
      {"plain", "plain"},
      {"/dir/", ""},
      // The name field holds 31 characters; a longer name is cut, as it only labels messages.
      {"/opt/" + std::string(40, 'n'), std::string(31, 'n')},
  };
  for (const auto& c : cases) {
    const RunResult r = RunEngineNamed(c.invoked, {"--bogus"});
    EXPECT_EQ(r.status, 1) << c.invoked;
    EXPECT_EQ(r.err, c.shown + ": unrecognized option \"--bogus\"\n") << c.invoked;
  }
}

TEST(CommandLineTest, PrintsVersionAndHelpExactly) {
  for (const auto& arguments : std::vector<std::vector<std::string>>{{"--version"}, {"--version=yes"}}) {
    const RunResult r = RunEngine(arguments);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kVersion);
    EXPECT_EQ(r.err, "");
  }
  const std::string help = ReadFile(OLVENIR_SOURCE_DIR "/tests/data/help.txt");
  ASSERT_FALSE(help.empty());
  const RunResult r = RunEngine({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, help);
  EXPECT_EQ(r.err, "");
  // The name goes into the lines after they were padded, so those lines grow and shrink with it.
  const RunResult named = RunEngineNamed("/opt/x", {"--help"});
  EXPECT_EQ(named.out, Replace(help, "olvenir ", "x "));  // "olvenir.bk" is no program name
}

TEST(CommandLineTest, PlayModeAcceptsEveryOptionAndQuits) {
  const std::vector<std::vector<std::string>> accepted = {
      {},
      {"--hash-size=1"},
      {"--hash-size", "1"},
      {"--hash-size", " +2MB"},  // read up to the first non-digit
      {"--hash-size=4095", "--hash-size=1"},  // the later value wins
      {"--no-book=1", "--no-random", "--no-resign"},
      {"-f", "x", "--format=y", "-o", "z"},  // book-mode options are ignored in play
      {"-f", std::string(511, 'v')},
  };
  for (const auto& arguments : accepted) {
    const RunResult r = RunEngine(arguments, "quit\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
  }
}

TEST(CommandLineTest, VerboseReportsTheMissingBook) {
  const RunResult r = RunEngine({"--verbose", "--hash-size=1"}, "quit\n");
  EXPECT_EQ(r.status, 0);
  ASSERT_GE(r.out.size(), 1u);
  EXPECT_EQ(r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1), "verbose: Cannot find file \"olvenir.bk\".\n")
      << r.out;
  EXPECT_EQ(RunEngine({"--hash-size=1"}, "quit\n").out, "");
}

TEST(CommandLineTest, BookModesAndPlayShareTheDefaultBook) {
  const std::string dir = MakeTempDir();
  EXPECT_EQ(RunEngine({"--show-book", "-o", "list.txt"}, "", dir).err, "Error (file does not exist): olvenir.bk\n");
  std::ofstream games(dir + "/games.txt");
  for (int i = 0; i < 5; ++i) games << "1. e4 e5 2. Nf3 *\n";
  games.close();
  RunResult r = RunEngine({"--make-book", "--format=txt", "-f", "games.txt"}, "", dir);
  EXPECT_EQ(r.status, 0) << r.err;
  r = RunEngine({"--show-book", "-o", "list.txt"}, "", dir);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(ReadFile(dir + "/list.txt"), "");
  // Play finds the book in its working directory and opens from it.
  r = RunEngine({"--verbose", "--hash-size=1"}, "new\ngo\n", dir);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find("Cannot find file"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("move e2e4\n"), std::string::npos) << r.out;
}

TEST(CommandLoopTest, EndsOnlyOnTheExactLineQuit) {
  // A carriage return before the line feed is not part of the line.
  for (const std::string input : {"quit\n", "quit\r\n", "quit\nnew\n"}) {
    const RunResult r = RunEngine({"--hash-size=1"}, input);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
  }
  const RunResult r = RunEngine({"--hash-size=1"}, "quit \n quit\nquit\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "Error (unknown command): quit \nError (unknown command):  quit\n");
}

TEST(CommandLoopTest, EndOfInputQuitsCleanly) {
  // The interface closing the pipe is a "quit", with or without a last unfinished line.
  for (const std::string input : {"", "new\n", "quit"}) {
    const RunResult r = RunEngine({"--hash-size=1"}, input);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
  }
}

TEST(CommandLoopTest, EndOfInputWhileThinkingOrPausedQuitsCleanly) {
  // The search's look finds the closed pipe, and so does the read that waits after "pause".
  for (const std::string input : {"new\ngo\n", "new\nanalyze\n", "new\ngo\npause\n", "new\nanalyze\npause\n"}) {
    const RunResult r = RunEngine({"--hash-size=1"}, input);
    EXPECT_EQ(r.status, 0) << input;
    EXPECT_EQ(r.err, "") << input;
  }
}

TEST(CommandLoopTest, SurvivesLinesLongerThanItsBuffer) {
  const std::string line(20000, 'x');
  const RunResult r = RunEngine({"--hash-size=1"}, line + "\nquit\n");
  EXPECT_EQ(r.status, 0);
  // One cut line reaches the interpreter, which answers it once; the rest is dropped unread.
  EXPECT_EQ(r.out.rfind("Error (unknown command): xxx", 0), 0u) << r.out.substr(0, 100);
  EXPECT_EQ(r.out.find('\n'), r.out.size() - 1);
}

// In-process: what the play-mode options leave in the engine's settings.
class PlayOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(getcwd(cwd_, sizeof cwd_), cwd_);
    ASSERT_EQ(chdir(MakeTempDir().c_str()), 0);  // no olvenir.bk in reach
  }
  void TearDown() override { ASSERT_EQ(chdir(cwd_), 0); }

  void Start(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "build/olvenir");
    std::vector<char*> argv;
    for (auto& a : arguments) argv.push_back(a.data());
    ParseParameters(argv.data(), static_cast<int>(argv.size()));
    Finalize();
  }

  char cwd_[4096];
};

TEST_F(PlayOptionsTest, DefaultsAndEachOption) {
  Start({});
  EXPECT_EQ(engine_state.hash_size, 128);
  EXPECT_EQ(engine_state.use_random, 1);
  EXPECT_EQ(engine_state.may_resign, 1);
  EXPECT_EQ(engine_state.verbose, 0);
  EXPECT_EQ(engine_state.use_book, 0);  // wanted, but there is no book file here
  EXPECT_STREQ(MY_FILE_NAME, "olvenir");

  Start({"--hash-size", "3", "--no-random", "--no-resign"});
  EXPECT_EQ(engine_state.hash_size, 3);
  EXPECT_EQ(engine_state.use_random, 0);
  EXPECT_EQ(engine_state.may_resign, 0);
  Start({"--hash-size=4095", "--hash-size= 2", "--no-book"});
  EXPECT_EQ(engine_state.hash_size, 2);
  EXPECT_EQ(engine_state.use_book, 0);
  EXPECT_EQ(engine_state.use_random, 1);  // each start begins from the defaults
}
}  // namespace
