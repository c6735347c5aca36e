// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// The file test, the fatal exit and the error log, in a scratch directory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "records/logs.h"
#include "records/filecheck.h"
#include "support/engine_process.h"

namespace {
// Runs each test inside a fresh temporary directory, since the tests use relative names and look
// for ErrorLog in the current directory. SetUp saves the old directory before leaving it, and
// TearDown returns there. Both suites are aliases of this one fixture.
class ScratchDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // On success getcwd returns the buffer it was given, on failure null.
    ASSERT_EQ(getcwd(cwd_, sizeof cwd_), cwd_);
    ASSERT_EQ(chdir(MakeTempDir().c_str()), 0);
  }
  void TearDown() override { ASSERT_EQ(chdir(cwd_), 0); }
  char cwd_[4096];
};

// A file that cannot be opened gives "", so a missing log fails the match below.
std::string ReadFile(const char* path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

using FileServicesTest = ScratchDirTest;

TEST_F(FileServicesTest, FileExistsOnlyForReadableFiles) {
  std::ofstream("games.pgn") << "1. e4 *\n";
  ASSERT_EQ(mkdir("olvenir.bk", 0755), 0);
  EXPECT_TRUE(FileExists("games.pgn"));
  EXPECT_FALSE(FileExists("missing.pgn"));
  EXPECT_FALSE(FileExists(""));
  // A directory opens for reading on Linux, but no book or game collection is in it.
  EXPECT_FALSE(FileExists("olvenir.bk"));
  // Must return here: an exit would end the whole test program.
  RequireFile("games.pgn");
}

TEST_F(FileServicesTest, MissingFilesAndFatalErrorsEndWithStatusOne) {
  // EXPECT_EXIT runs the call in a child process and matches its stderr. No olvenir.bk exists in
  // this test's own directory.
  EXPECT_EXIT(RequireFile("olvenir.bk"), ::testing::ExitedWithCode(1),
              "^Error \\(file does not exist\\): olvenir\\.bk\n$");
  EXPECT_EXIT(FatalError("olvenir: invalid option configuration"), ::testing::ExitedWithCode(1),
              "^olvenir: invalid option configuration\n$");
}

using ErrorLogTest = ScratchDirTest;

TEST_F(ErrorLogTest, AppendsOneTabbedLinePerError) {
  BlogError("Illegal move: e9e9");
  BlogError("Error (unknown command): foo");
  const std::string log = ReadFile("ErrorLog");
  const std::string line = "1\\.0\\.3\t[^\t\n]+\t[^\t\n]+\t";
  // regex_match must cover the whole log, so a lost first line or an extra one fails.
  EXPECT_TRUE(std::regex_match(log, std::regex(line + "\"Illegal move: e9e9\"\n" + line +
                                                "\"Error \\(unknown command\\): foo\"\n")))
      << log;
}

TEST_F(ErrorLogTest, ALogThatCannotBeOpenedIsSkipped) {
  // A directory cannot be opened for writing, even by root.
  ASSERT_EQ(mkdir("ErrorLog", 0755), 0);
  BlogError("Illegal move: e9e9");
  struct stat info {};
  ASSERT_EQ(stat("ErrorLog", &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
}
}  // namespace
