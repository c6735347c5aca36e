// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers

#include "records/logs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "board/position.h"
#include "game/game.h"
#include "records/dump.h"
#include "support/records_files.h"

namespace {

// Empty fields are kept, and text with n separators gives n + 1 fields. A log that ends in a line
// feed therefore yields one last empty string.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1) fields.push_back(text.substr(start, at - start));
  fields.push_back(text.substr(start));
  return fields;
}

// The record of a game as the "result" command leaves it: defaults, then the tags set by
// the protocol, then the sides corrected.
PgnGameInfo FinishedGame(i32 engine_color, const char* result, const char* comment) {
  // Zeroing comes first so that a field without a default reads as empty, as level_command does in
  // the first test below. The caller still has to run CorrectPgnTagValues once it has set any
  // further tags.
  PgnGameInfo info;
  std::memset(&info, 0, sizeof info);
  DefaultPgnTagValues(&info);
  info.engine_color = engine_color;
  SetPgnTagValueByName(&info, "Result", result);
  std::snprintf(info.result_comment, sizeof info.result_comment, "%s", comment);
  return info;
}

}  // namespace

TEST(GameLogTest, EngineWinsAsBlackWithNothingElseKnown) {
  InTempDir dir;
  ASSERT_TRUE(dir.ok());
  PgnGameInfo info = FinishedGame(BLACK, "0-1", "Black mates");
  CorrectPgnTagValues(&info);
  BlogGame(&info);
  const std::string text = FileText("GameLog");
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  // The closing line feed is cut off first, or it would stick to the comment, the last field.
  // Underscores separate the fields, so the test values must not contain any.
  const auto fields = Split(text.substr(0, text.size() - 1), '_');
  ASSERT_EQ(fields.size(), 12u) << text;
  EXPECT_EQ(fields[0], "1.0.3");
  EXPECT_TRUE(std::regex_match(fields[1], std::regex(R"(\d{4}\.\d{2}\.\d{2})"))) << fields[1];
  EXPECT_TRUE(std::regex_match(fields[2], std::regex(R"(\d{2}:\d{2}:\d{2})"))) << fields[2];
  // Date and time change from run to run and are checked by shape alone. The nine fields after
  // them are fixed: site, level command, engine colour, opponent's name and type, the engine's
  // rating, the opponent's rating, outcome and comment.
  const std::vector<std::string> rest(fields.begin() + 3, fields.end());
  EXPECT_EQ(rest, (std::vector<std::string>{"?", "", "black", "?", "human", "?", "?", "win", "Black mates"}));
}

TEST(GameLogTest, FieldsFollowTheEngineSideAndLinesAppend) {
  InTempDir dir;
  ASSERT_TRUE(dir.ok());
  // The outcome is told from the engine's side, so 1-0 is a win for White and a loss for Black. An
  // unfinished game, "*", is logged as a loss here.
  const struct {
    i32 color;
    const char* result;
    const char* outcome;
  } cases[] = {{WHITE, "1-0", "win"},  {WHITE, "0-1", "loss"}, {WHITE, "*", "loss"},        {WHITE, "1/2-1/2", "draw"},
               {BLACK, "1-0", "loss"}, {BLACK, "0-1", "win"},  {BLACK, "1/2-1/2", "draw"}};
  for (const auto& c : cases) {
    PgnGameInfo info = FinishedGame(c.color, c.result, "comment");
    std::snprintf(info.level_command, sizeof info.level_command, "level 40 5 0");
    // The tags are set as if the engine had White, even in the three Black cases. The expected
    // line has 2200 for the engine and 1900 for the opponent with either colour, so correcting the
    // tags has to come before logging.
    SetPgnTagValueByName(&info, "Site", "chess.example.org");
    SetPgnTagValueByName(&info, "Black", "Opponent");     // name
    SetPgnTagValueByName(&info, "WhiteElo", "2200");      // rating: the engine's
    SetPgnTagValueByName(&info, "BlackElo", "1900");      // and the opponent's
    SetPgnTagValueByName(&info, "BlackType", "program");  // computer
    CorrectPgnTagValues(&info);
    BlogGame(&info);
  }
  const auto lines = Split(FileText("GameLog"), '\n');
  ASSERT_EQ(lines.size(), std::size(cases) + 1);  // and nothing after the last line feed
  EXPECT_EQ(lines.back(), "");
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto fields = Split(lines[i], '_');
    ASSERT_EQ(fields.size(), 12u) << lines[i];
    const std::vector<std::string> rest(fields.begin() + 3, fields.end());
    EXPECT_EQ(rest, (std::vector<std::string>{"chess.example.org", "level 40 5 0", cases[i].color == WHITE ? "white" : "black",
                                              "Opponent", "program", "2200", "1900", cases[i].outcome, "comment"}))
        << lines[i];
  }
}

TEST(ErrorLogTest, FourTabbedFieldsWithTheMessageQuoted) {
  InTempDir dir;
  ASSERT_TRUE(dir.ok());
  BlogError("Illegal move: e9e9");
  BlogError("Error (unknown command): foo");
  const auto lines = Split(FileText("ErrorLog"), '\n');
  // Two messages, each ended by a line feed, and the empty string after the last one.
  ASSERT_EQ(lines.size(), 3u);
  const auto fields = Split(lines[0], '\t');
  ASSERT_EQ(fields.size(), 4u) << lines[0];
  EXPECT_EQ(fields[0], "1.0.3");
  EXPECT_TRUE(std::regex_match(fields[1], std::regex(R"(\d{4}\.\d{2}\.\d{2})"))) << fields[1];
  EXPECT_TRUE(std::regex_match(fields[2], std::regex(R"(\d{2}:\d{2}:\d{2})"))) << fields[2];
  EXPECT_EQ(fields[3], "\"Illegal move: e9e9\"");
  EXPECT_EQ(Split(lines[1], '\t')[3], "\"Error (unknown command): foo\"");
}

TEST(GameLogTest, LogsThatCannotBeOpenedAreSkipped) {
  InTempDir dir;
  ASSERT_TRUE(dir.ok());
  // A directory of the same name makes opening the log for writing fail, even for a user whom file
  // permissions would not stop. The test passes if both calls simply return.
  ASSERT_EQ(mkdir("GameLog", 0755), 0);
  ASSERT_EQ(mkdir("ErrorLog", 0755), 0);
  PgnGameInfo info = FinishedGame(WHITE, "1-0", "");
  BlogGame(&info);
  BlogError("Illegal move: e9e9");
  struct stat st;
  EXPECT_TRUE(stat("GameLog", &st) == 0 && S_ISDIR(st.st_mode));
}

TEST(DumpTest, PiecesSetsAndKeys) {
  // Squares count from A1 = 0 along the ranks: 12 is file 4, rank 1, both from zero, hence E2, and
  // 63 is H8.
  EXPECT_EQ(CapturedStderr([] { DumpPiece(12, 0x41); }), "Piece at E2 is a WHITE PAWN (MF=0)\n");
  EXPECT_EQ(CapturedStderr([] { DumpPiece(63, 0x8E); }), "Piece at H8 is a BLACK ROOK (MF=1)\n");
  EXPECT_EQ(CapturedStderr([] { DumpMessage("hello"); }), "hello\n");
  // The highest bit is printed first: bit 63, then 61 zeros, then bit 1 and bit 0, 64 digits in
  // all.
  const std::string bits = std::string("1").append(61, '0').append("10\n");
  EXPECT_EQ(CapturedStderr([] { DumpU64(0x8000000000000002ULL); }), bits);
  EXPECT_EQ(CapturedStderr([] { DumpZobristKey(0x8000000000000002ULL); }), bits);
  const std::string empty_rank = "- - - - - - - - \n";
  // Rank 8 is the top row and file A the left column, so bit 63 ends the first row, while bits 1
  // and 2 are B1 and C1 in the last. A blank line closes the board.
  EXPECT_EQ(CapturedStderr([] { DumpBitBoard((1ULL << 63) | (1ULL << 1) | (1ULL << 2)); }),
            "- - - - - - - X \n" + empty_rank + empty_rank + empty_rank + empty_rank + empty_rank + empty_rank +
                "- X X - - - - - \n\n");
}

TEST(DumpTest, PositionAndMoves) {
  // DumpPosition takes no argument and reads the global position, so the board is set up there.
  std::memcpy(game_position.board, NEW_POSITION, sizeof game_position.board);
  const std::string dump = CapturedStderr([] { DumpPosition(); });
  const auto lines = Split(dump, '\n');
  ASSERT_EQ(lines.size(), 32u + 3u);
  EXPECT_EQ(lines[0], "DumpPosition(): BEGIN");
  EXPECT_EQ(lines[1], "Piece at A1 is a WHITE ROOK (MF=0)");
  EXPECT_EQ(lines[5], "Piece at E1 is a WHITE KING (MF=0)");
  EXPECT_EQ(lines[32], "Piece at H8 is a BLACK ROOK (MF=0)");
  EXPECT_EQ(lines[33], "DumpPosition(): END");

  Move moves[2] = {};
  moves[0].from = 12, moves[0].to = 28, moves[0].piece = 0x41, moves[0].new_piece = 0x49;  // e2e4
  // The dump only formats what it is given, so the move need not be legal. The piece it turns
  // into, a queen in place of a pawn, is what brings up the promotion text.
  moves[1].from = 12, moves[1].to = 60, moves[1].piece = 0x41, moves[1].new_piece = 0x4F;  // as a promotion
  EXPECT_EQ(CapturedStderr([&] { DumpMoveList(moves, 2); }),
            "DumpMoveList(): BEGIN\n2\n"
            "Piece at E2 is a WHITE PAWN (MF=0) which moves to E4\n"
            "Piece at E2 is a WHITE PAWN (MF=0) which moves to E8 (and promotes to QUEEN)\n"
            "DumpMoveList(): END\n");
  Move fake = moves[0];
  fake.from = -1;  // no move at all: nothing to read from the board
  // Only the tail is compared, which leaves open what is printed for square -1. The two spaces
  // stand where the piece name would be, although the move itself still carries the pawn.
  EXPECT_NE(CapturedStderr([&] { DumpMove(&fake); }).find("is a WHITE  (MF=0) which moves to E4\n"), std::string::npos);
}
