// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#ifdef OLVENIR_HAVE_ZLIB
#include <zlib.h>
#endif
#ifdef OLVENIR_HAVE_BZIP2
#include <bzlib.h>
#endif
#ifdef OLVENIR_HAVE_ZSTD
#include <zstd.h>
#endif

#include "board/position.h"
#include "book/collection.h"
#include "book/collectionfile.h"
#include "game/game.h"
#include "records/notation.h"
#include "support/engine_process.h"
#include "support/engine_setup.h"

namespace {

using Lines = std::vector<std::string>;

// One game copied out of the reader. The defaulted comparison covers all the fields, so a single
// EXPECT_EQ checks moves, length, result and the bad flag together. The moves may be fewer than
// plies, because storage stops at the room given while counting goes on.
struct ReadGame {
  Lines moves;  // in coordinate notation, as stored
  i32 plies;
  std::string result;
  // 1 for a White win, -1 for a Black win, and 0 for a draw, for "*" and for no result at all;
  // only the result string tells those last three apart.
  i32 white_result;
  bool bad;
  bool operator==(const ReadGame&) const = default;
};

struct Read {
  std::vector<ReadGame> games;
  CollectionCounts counts;
};

std::string Coordinates(const Move& m) {
  // Switches the engine's global notation setting and leaves it switched. Castling then reads as
  // the king's move, so O-O by White comes out as "e1g1".
  engine_state.use_san = 0;
  return WrittenMove(&m);
}

// What the reading thread's board holds before each move: the moving piece on its square,
// and the move before it.
u64 BoardBeforeMove(const Position& pos, const Move* last_move, const Move* move) {
  return u64{pos.board[move->from]} << 8 | (last_move == nullptr ? 0 : static_cast<u64>(last_move->to) + 1);
}

CollectionSettings Settings(bool is_pgn, i32 threads = 1, i64 chunk_bytes = 0) {
  // Value-initialization zeroes the fields not set here, so the filters and skip_bad_games stay
  // off until a test turns them on.
  CollectionSettings s{};
  s.is_pgn = is_pgn;
  s.threads = threads;
  s.chunk_bytes = chunk_bytes;
  return s;
}

// Every stored move comes with the value the key function gave on the reading thread.
Read ReadFiles(const std::vector<std::string>& files, const CollectionSettings& settings, i32 room = 30) {
  InitializeEngineForTests();
  std::vector<const char*> paths;
  for (const std::string& f : files) paths.push_back(f.c_str());
  CollectionSettings with_keys = settings;
  with_keys.stored_plies = room;
  with_keys.key_of = BoardBeforeMove;
  Collection* collection = OpenCollection(paths.data(), static_cast<i32>(paths.size()), &with_keys);
  Read read;
  std::vector<Move> moves(static_cast<size_t>(room) + 1);
  std::vector<u64> keys(static_cast<size_t>(room) + 1);
  CollectionGame game;
  while (ReadCollectionGame(collection, moves.data(), keys.data(), &game)) {
    EXPECT_LE(game.stored, std::min(room, game.plies));
    ReadGame g{{}, game.plies, game.result, game.white_result, game.bad};
    for (size_t i = 0; i < static_cast<size_t>(game.stored); ++i) {
      g.moves.push_back(Coordinates(moves[i]));
      EXPECT_EQ(keys[i], u64{moves[i].piece} << 8 | (i == 0 ? 0 : static_cast<u64>(moves[i - 1].to) + 1)) << g.moves.back();
    }
    read.games.push_back(g);
  }
  read.counts = CollectionGameCounts(collection);
  CloseCollection(collection);
  return read;
}

std::string WriteFile(const std::string& bytes, const std::string& name = "games") {
  const std::string path = MakeTempDir() + "/" + name;
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before anyone opens the path. Binary mode keeps carriage returns and compressed bytes as they
  // are.
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

Read ReadText(const std::string& text, const CollectionSettings& settings, i32 room = 30) {
  return ReadFiles({WriteFile(text)}, settings, room);
}

TEST(CollectionTest, GamesComeOutAsPlayedWithTheirResults) {
  const std::string pgn =
      "[Event \"a\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. O-O 1-0\n\n"
      "[Event \"b\"]\n[Result \"0-1\"]\n\n1. d2d4 Nf6 2. c4 e6 0-1\n\n"
      "[Event \"c\"]\n\n1. e4 d5 2. exd5 Qxd5 *\n";
  const auto games = ReadText(pgn, Settings(true)).games;
  ASSERT_EQ(games.size(), 3u);
  EXPECT_EQ(games[0], (ReadGame{{"e2e4", "e7e5", "g1f3", "b8c6", "f1b5", "a7a6", "e1g1"}, 7, "1-0", 1, false}));
  EXPECT_EQ(games[1], (ReadGame{{"d2d4", "g8f6", "c2c4", "e7e6"}, 4, "0-1", -1, false}));
  // A game's tags are its own: the last game has no result tag.
  EXPECT_EQ(games[2], (ReadGame{{"e2e4", "d7d5", "e4d5", "d8d5"}, 4, "*", 0, false}));

  // One game a line; what follows the result is skipped, a line end also ends a game, and a
  // game cut off by the end of the input has no result.
  const auto lines = ReadText("e4 e5 1/2-1/2 {drawn, 12 moves}\r\nd4 d5 c4\n\n1. c4 e5 2. Nc3", Settings(false)).games;
  // Three games, not four: the empty line after "d4 d5 c4" does not count as a game of its own.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], (ReadGame{{"e2e4", "e7e5"}, 2, "1/2-1/2", 0, false}));
  EXPECT_EQ(lines[1], (ReadGame{{"d2d4", "d7d5", "c2c4"}, 3, "", 0, false}));
  EXPECT_EQ(lines[2], (ReadGame{{"c2c4", "e7e5", "b1c3"}, 3, "", 0, false}));
}

TEST(CollectionTest, OnlyTheRoomIsStoredButEveryMoveIsPlayed) {
  const auto games = ReadText("e4 e5 Nf3 Nc6 Bc4 Bc5 *\nd4 *\n", Settings(false), 3).games;
  ASSERT_EQ(games.size(), 2u);
  EXPECT_EQ(games[0].moves, (Lines{"e2e4", "e7e5", "g1f3"}));
  EXPECT_EQ(games[0].plies, 6);
  EXPECT_EQ(games[1].plies, 1);
}

// What the PGN standard allows between moves is read as if it were not there.
TEST(CollectionTest, AnnotationsAreSkipped) {
  const std::string clean = "[Event \"x\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 1-0\n";
  const char* const annotated[] = {
      // clock comments, as the big online databases write every move
      "[Event \"x\"]\n[Result \"1-0\"]\n\n1. e4 { [%clk 0:05:00] } 1... e5 { [%clk 0:05:00] [%eval 0.2] } "
      "2. Nf3 { [%clk 0:04:58] } 2... Nc6 3. Bb5 a6 { [%clk 0:04:50] } 1-0\n",
      // comments over lines and glued to moves, rest-of-line comments, escape lines
      "[Event \"x\"]\n[Result \"1-0\"]\n\n{A game\nover\nlines}1. e4{best by test} e5 ; the usual\n"
      "%an escape line 1. d4\n2. Nf3 Nc6 {(} 3. Bb5 a6 1-0\n",
      // numeric annotations, move marks, check signs
      "[Event \"x\"]\n[Result \"1-0\"]\n\n1. e4! $1 e5?! $6 2. Nf3!! Nc6?? $4 $18 3. Bb5 ! a6 ?  1-0\n",
      // variations, nested, with their own comments, numbers and results
      "[Event \"x\"]\n[Result \"1-0\"]\n\n1. e4 e5 (1... c5 2. Nf3 (2. c3 {the Alapin (good)} d5) d6 1-0) 2. Nf3 "
      "(2. Bc4)(2. d4 exd4 *) Nc6 3. Bb5 a6 (3... Nf6) 1-0\n",
      // a byte-order mark, carriage returns
      "\xEF\xBB\xBF[Event \"x\"]\r\n[Result \"1-0\"]\r\n\r\n1. e4 e5 2. Nf3\r\nNc6 3. Bb5 a6 1-0\r\n",
  };
  const Read want = ReadText(clean, Settings(true));
  ASSERT_EQ(want.games.size(), 1u);
  for (const char* text : annotated) EXPECT_EQ(ReadText(text, Settings(true)).games, want.games) << text;
  // The same in a collection of one game a line.
  EXPECT_EQ(ReadText("1. e4 {x} e5 (1... c5) 2. Nf3 $1 Nc6! 3. Bb5 a6 ; more\n", Settings(false)).games,
            (std::vector<ReadGame>{{{"e2e4", "e7e5", "g1f3", "b8c6", "f1b5", "a7a6"}, 6, "", 0, false}}));
  // A game without a result ends where the next game's tags begin.
  const auto games = ReadText("[Event \"a\"]\n\n1. e4 e5\n[Event \"b\"]\n\n1. d4 *\n", Settings(true)).games;
  ASSERT_EQ(games.size(), 2u);
  EXPECT_EQ(games[0], (ReadGame{{"e2e4", "e7e5"}, 2, "", 0, false}));
  EXPECT_EQ(games[1], (ReadGame{{"d2d4"}, 1, "*", 0, false}));
}

// A collection whose chunk cuts fall inside comments, variations and games without results.
std::string AwkwardCollection(bool is_pgn) {
  std::string text = "\xEF\xBB\xBF";
  const char* const results[] = {"1-0", "0-1", "1/2-1/2", "*"};
  // The cycles of 3 (move text), 4 (result) and 5 (result left out of the moves) meet again only
  // after 60 games, so each combination occurs once.
  for (int i = 0; i < 60; ++i) {
    const std::string result = results[i % 4];
    if (is_pgn) {
      text += "[Event \"g" + std::to_string(i) + "\"]\n[Result \"" + result + "\"]\n\n";
      // The empty line and tag inside the comment and the variation look just like the start of a
      // new game, so a reader that begins in the middle of the text could be misled. The longer
      // text has 4 plies, the shorter 3.
      text += i % 3 == 0 ? "1. e4 {a comment\n\n[Event \"not a game\"]\n\n} e5 2. Nf3 (2. Nc3\n\n[Site \"?\"]\n\n) Nc6 "
                         : "1. d4 d5 2. c4 ";
      text += i % 5 == 0 ? "\n\n" : result + "\n\n";
      if (i % 7 == 0) text += "{between games}\n%escaped\n\n";
    } else {
      text += i % 3 == 0 ? "1. e4 {a comment} e5 2. Nf3 (2. Nc3) Nc6 " : "d4 d5 c4 ";
      text += i % 5 == 0 ? "\r\n\n" : result + "\n";
    }
  }
  return text;
}

// The same without empty lines between games and after the tags.
std::string Squeezed(std::string text) {
  // The search resumes at the same place after erasing one line feed, so a longer run shrinks
  // fully: three in a row become two, then one.
  for (size_t at = text.find("\n\n"); at != std::string::npos; at = text.find("\n\n", at)) text.erase(at, 1);
  return text;
}

TEST(CollectionTest, GamesDoNotDependOnThreadsOrChunks) {
  for (const auto& [is_pgn, text] : {std::pair{true, AwkwardCollection(true)}, {true, Squeezed(AwkwardCollection(true))},
                                     {false, AwkwardCollection(false)}}) {
    const std::string path = WriteFile(text);
    const Read serial = ReadFiles({path}, Settings(is_pgn));
    ASSERT_EQ(serial.games.size(), 60u);
    // Checks the reference itself: the comment and the variation in game 0 add no plies. Otherwise
    // all the runs could agree on the same wrong reading.
    EXPECT_EQ(serial.games[0].plies, 4);
    // Chunks of 7 bytes are shorter than any game here, so games must be put together across
    // several cuts; 300 bytes can hold several games.
    for (const auto& [threads, chunk] : {std::pair{1, 40}, {3, 40}, {8, 7}, {4, 300}}) {
      EXPECT_EQ(ReadFiles({path}, Settings(is_pgn, threads, chunk)).games, serial.games)
          << (is_pgn ? "pgn" : "txt") << " threads " << threads << " chunk " << chunk;
    }
  }
}

// Line ends of a carriage return alone read as line feeds, wherever the chunks and the reads
// cut them, and a carriage return before a line feed stays a blank.
TEST(CollectionTest, CarriageReturnsAloneEndLinesWhereverTheChunksCut) {
  const std::string text = AwkwardCollection(true);
  const Read want = ReadFiles({WriteFile(text)}, Settings(true));
  std::string cr = text, crlf;
  std::replace(cr.begin(), cr.end(), '\n', '\r');
  for (const char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  for (const std::string& bytes : {cr, crlf}) {
    const std::string path = WriteFile(bytes);
    for (const auto& [threads, chunk] : {std::pair{1, 0}, {1, 40}, {3, 5}, {8, 7}}) {
      EXPECT_EQ(ReadFiles({path}, Settings(true, threads, chunk)).games, want.games)
          << (bytes == cr ? "CR" : "CR LF") << " threads " << threads << " chunk " << chunk;
    }
  }
}

// A comment or variation that the file ends inside leaves out its game alone, told where it
// opened, and the reading resumes at the next tag line after it, over any chunks.
TEST(CollectionTest, UnclosedCommentsLeaveOutTheirGameAlone) {
  std::string text;
  for (int i = 0; i < 30; ++i) {
    text += "[Event \"g" + std::to_string(i) + "\"]\n\n";
    text += i == 12 ? "1. e4 { runs on\n\nover lines\n" : i == 20 ? "1. d4 (1. e4\n" : "1. d4 d5 2. c4 *\n\n";
  }
  text += "{ and one between games\n";
  const std::string path = WriteFile(text);
  std::string serial_report;
  for (const auto& [threads, chunk] : {std::pair{1, 0}, {1, 40}, {3, 64}, {8, 7}}) {
    CollectionSettings s = Settings(true, threads, chunk);
    s.skip_bad_games = true;
    testing::internal::CaptureStderr();
    const Read read = ReadFiles({path}, s);
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_EQ(read.counts.games, 31);
    EXPECT_EQ(read.counts.bad, 3);
    ASSERT_EQ(read.games.size(), 28u);
    for (const ReadGame& g : read.games) EXPECT_EQ(g.moves, (Lines{"d2d4", "d7d5", "c2c4"}));
    EXPECT_EQ(report,
              "Error (unclosed comment): the \"{\" that opens here runs to the end of the file\n" + path + ":51: game 13 left out\n"
              "Error (unclosed variation): the \"(\" that opens here runs to the end of the file\n" + path + ":84: game 21 left out\n"
              "Error (unclosed comment): the \"{\" that opens here runs to the end of the file\n" + path + ":121: game 31 left out\n")
        << threads << " threads, chunk " << chunk;
  }
}

// Bad games among many, some in chunks after the first bad one: the reading threads play
// them out of order, but the games, the reports and the first bad game are those of one thread.
std::string CollectionWithBadGames() {
  std::string text;
  for (int i = 0; i < 80; ++i) {
    text += "[Event \"g" + std::to_string(i) + "\"]\n\n";
    text += i % 17 == 5 ? "1. e4 e5 2. Ke3 *\n\n" : i % 23 == 9 ? "1. e4 e5 2. Nf3 Qxf2 *\n\n" : "1. d4 d5 2. c4 e6 *\n\n";
  }
  return text;
}

TEST(CollectionTest, BadGamesDoNotDependOnThreads) {
  const std::string path = WriteFile(CollectionWithBadGames());
  // The game's own position stays where its owner left it.
  ASSERT_TRUE(SetUpPosition());
  Move e4;
  ASSERT_TRUE(ParseMove("e4", &e4));
  MakeForceMove(&e4);
  const std::vector<u8> board(game_position.board, game_position.board + 64);
  std::string serial_report;
  for (const i32 threads : {1, 3, 8}) {
    CollectionSettings s = Settings(true, threads, 64);
    s.skip_bad_games = true;
    testing::internal::CaptureStderr();
    const Read read = ReadFiles({path}, s);
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_EQ(read.counts.games, 80);
    EXPECT_EQ(read.counts.bad, 9);
    if (threads == 1) serial_report = report;
    EXPECT_EQ(report, serial_report) << threads << " threads";
    EXPECT_EQ(std::vector<u8>(game_position.board, game_position.board + 64), board) << threads << " threads";
  }
  EXPECT_NE(serial_report.find("Error (illegal move): Qxf2\n"), std::string::npos) << serial_report;
}

TEST(CollectionDeathTest, TheFirstBadGameStopsTheBuildOnAnyThreads) {
  const std::string path = WriteFile(CollectionWithBadGames());
  for (const i32 threads : {1, 4}) {
    EXPECT_EXIT(ReadFiles({path}, Settings(true, threads, 64)), testing::ExitedWithCode(1),
                "Error \\(illegal move\\): Ke3\n.*games:23: game 6; --skip-bad-games");
  }
}

TEST(CollectionTest, SeveralFilesAreReadOneAfterAnother) {
  const std::string a = WriteFile("[Result \"1-0\"]\n\n1. e4 1-0\n\n[Result \"0-1\"]\n\n1. d4 0-1\n", "a.pgn");
  const std::string b = WriteFile("\xEF\xBB\xBF[Result \"1-0\"]\n\n1. c4 1-0\n", "b.pgn");
  const Read read = ReadFiles({a, b, a}, Settings(true, 2, 16));
  Lines first;
  for (const ReadGame& g : read.games) first.push_back(g.moves[0]);
  // The byte-order mark now stands in the middle of the input, at the start of the second file,
  // and must not spoil its first tag. The first file is listed twice and its games count twice,
  // hence 5.
  EXPECT_EQ(first, (Lines{"e2e4", "d2d4", "c2c4", "e2e4", "d2d4"}));
  EXPECT_EQ(read.counts.games, 5);
}

TEST(CollectionTest, FiltersLeaveGamesOut) {
  const std::string text =
      "[WhiteElo \"2400\"]\n[BlackElo \"2300\"]\n\n1. e4 e5 2. Nf3 *\n\n"
      "[WhiteElo \"2400\"]\n[BlackElo \"1900\"]\n\n1. d4 d5 2. c4 *\n\n"
      "[WhiteElo \"2400\"]\n[BlackElo \"?\"]\n\n1. c4 e5 2. Nc3 *\n\n"
      "[WhiteElo \"2500\"]\n[BlackElo \"2500\"]\n\n1. Nf3 *\n\n";
  CollectionSettings s = Settings(true);
  s.min_elo = 2000;
  Read read = ReadText(text, s);
  // A rating must be known and high enough on both sides: Black's 1900 drops the second game and
  // "?" the third. The games count still includes those filtered out.
  ASSERT_EQ(read.games.size(), 2u);
  EXPECT_EQ(read.games[0].moves[0], "e2e4");
  EXPECT_EQ(read.games[1].moves[0], "g1f3");
  EXPECT_EQ(read.counts.games, 4);
  EXPECT_EQ(read.counts.filtered, 2);
  s.min_elo = 0;
  s.min_plies = 3;
  read = ReadText(text, s);
  // With the rating filter back at 0, only length matters. Games of exactly 3 plies pass; the
  // last, with 1, does not.
  EXPECT_EQ(read.games.size(), 3u);
  EXPECT_EQ(read.counts.filtered, 1);
}

TEST(CollectionTest, BadGamesAreLeftOutWhereAsked) {
  const std::string text =
      "[Event \"1\"]\n\n1. e4 e5 *\n\n"
      "[Event \"2\"]\n\n1. e4 e5\n2. Ke3 Nc6 *\n\n"
      "[Event \"3\"]\n[SetUp \"1\"]\n[FEN \"8/8/8/8/8/8/4k3/4K3 w - - 0 1\"]\n\n1. Kd1 *\n\n"
      "[Event \"4\"]\n[SetUp \"1\"]\n[FEN \"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\"]\n\n1. d4 *\n\n";
  CollectionSettings s = Settings(true);
  s.skip_bad_games = true;
  // Only the read is captured, and the text is fetched before the assertions, so a failing one
  // cannot leave standard error redirected.
  testing::internal::CaptureStderr();
  const Read read = ReadText(text, s);
  const std::string err = testing::internal::GetCapturedStderr();
  // The bad game keeps its moves before the bad one; the set-up game is left out whole.
  ASSERT_EQ(read.games.size(), 3u);
  // Reading stops at Ke3, so the legal Nc6 behind it is not played either, while the game's "*" is
  // still reported.
  EXPECT_EQ(read.games[1], (ReadGame{{"e2e4", "e7e5"}, 2, "*", 0, true}));
  // A FEN tag alone does not make a game bad: this one gives the normal starting position.
  EXPECT_EQ(read.games[2].moves, Lines{"d2d4"});
  EXPECT_EQ(read.counts.games, 4);
  EXPECT_EQ(read.counts.bad, 2);
  EXPECT_NE(err.find("Error (illegal move): Ke3\n"), std::string::npos) << err;
  // A bad move is reported at its own line, the 8th; a refused set-up below is reported at the
  // line where the game's tags begin, the 10th.
  EXPECT_NE(err.find("games:8: game 2 left out from this move on\n"), std::string::npos) << err;
  EXPECT_NE(err.find("games:10: game 3 left out\n"), std::string::npos) << err;
}

TEST(CollectionDeathTest, BadGamesEndTheProgramAndSayWhere) {
  // Moves past the room are checked too (Kd5 stands beside the black king).
  EXPECT_EXIT(ReadText("e4 e5 Ke2 Ke7 Ke3 Ke6 Kd5 *\n", Settings(false), 3), testing::ExitedWithCode(1),
              "Error \\(illegal move\\): Kd5\n");
  EXPECT_EXIT(ReadText("e4 e5 *\n\n e4 e5 Ke3 *\n", Settings(false)), testing::ExitedWithCode(1),
              "Error \\(illegal move\\): Ke3\n.*/games:3: game 2; --skip-bad-games leaves such games out");
  EXPECT_EXIT(ReadText("[FEN \"8/8/8/8/8/8/4k3/4K3 w - - 0 1\"]\n\n1. Kd1 *\n", Settings(true, 2)),
              testing::ExitedWithCode(1), "Error \\(set-up position\\): .*\n.*games:1: game 1;");
  EXPECT_EXIT(ReadFiles({"/nonexistent/games.pgn"}, Settings(true)), testing::ExitedWithCode(1),
              "Error \\(file does not exist\\): /nonexistent/games.pgn");
}

// ---- compressed collections ----

const char COMPRESSIBLE[] = "[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 Nc6 1-0\n\n[Result \"0-1\"]\n\n1. d4 d5 0-1\n\n";

std::string Gzip(const std::string& text) {
#ifdef OLVENIR_HAVE_ZLIB
  z_stream z{};
  // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own.
  deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  // Asked for after the initialization, so the bound fits these settings and one deflate call with
  // Z_FINISH can complete the stream.
  std::string out(deflateBound(&z, static_cast<uLong>(text.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
#else
  return text;
#endif
}

std::string Bzip2(const std::string& text) {
#ifdef OLVENIR_HAVE_BZIP2
  // bzip2 asks for room of 1% more than the input plus 600 bytes; doubling the text stays above
  // that.
  std::string out(text.size() * 2 + 600, '\0');
  // Goes in as the capacity of the buffer and comes back as the compressed length.
  unsigned n = static_cast<unsigned>(out.size());
  BZ2_bzBuffToBuffCompress(out.data(), &n, const_cast<char*>(text.data()), static_cast<unsigned>(text.size()), 9, 0, 0);
  out.resize(n);
  return out;
#else
  return text;
#endif
}

std::string Zstd(const std::string& text) {
#ifdef OLVENIR_HAVE_ZSTD
  std::string out(ZSTD_compressBound(text.size()), '\0');
  // The buffer has its full bound while compressing and is cut to the returned size only
  // afterwards.
  out.resize(ZSTD_compress(out.data(), out.size(), text.data(), text.size(), 3));
  return out;
#else
  return text;
#endif
}

TEST(CollectionFileTest, CompressedCollectionsReadAsTheirText) {
  // Without its library a helper returns the text uncompressed, so the cases below would not test
  // what their names say.
  if (!IsGzipBuilt() || !IsBzip2Built() || !IsZstdBuilt()) GTEST_SKIP() << "built without a decompressor";
  const std::string text = COMPRESSIBLE;
  const Read plain = ReadText(text, Settings(true));
  ASSERT_EQ(plain.games.size(), 2u);
  struct Case {
    std::string bytes;
    const char* name;
  };
  // The joined cases hold two complete compressed streams end to end, which must read as one text.
  // The cuts ignore game borders: 30 bytes are the 16 of tag and empty line plus 14 of moves,
  // which splits "Nf3" after "Nf".
  const Case cases[] = {
      {Gzip(text), "games.pgn.gz"},
      {Gzip(text.substr(0, 40)) + Gzip(text.substr(40)), "two-members.pgn.gz"},
      {Bzip2(text), "games.pgn.bz2"},
      {Bzip2(text.substr(0, 30)) + Bzip2(text.substr(30)), "two-streams.bz2"},
      {Zstd(text), "games.pgn.zst"},
      {Zstd(text.substr(0, 50)) + Zstd(text.substr(50)), "two-frames.zst"},
      {Zstd(text), "told-by-its-bytes.pgn"},  // the first bytes decide, not the name
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadFiles({WriteFile(c.bytes, c.name)}, Settings(true, 3, 8)).games, plain.games) << c.name;
  }
}

TEST(CollectionFileDeathTest, DamagedCompressedFilesAreRefused) {
  if (!IsGzipBuilt() || !IsBzip2Built() || !IsZstdBuilt()) GTEST_SKIP() << "built without a decompressor";
  const std::string gz = Gzip(COMPRESSIBLE);
  const std::string zst = Zstd(COMPRESSIBLE);
  // Losing the last 3 bytes leaves the frame unfinished, which is reported as truncated rather
  // than damaged.
  EXPECT_EXIT(ReadFiles({WriteFile(zst.substr(0, zst.size() - 3), "cut.zst")}, Settings(true)), testing::ExitedWithCode(1),
              "Error \\(truncated compressed file\\): .*cut.zst");
  std::string damaged = gz;
  damaged[damaged.size() / 2] ^= 0x55;  // the check sum finds it, if nothing before does
  EXPECT_EXIT(ReadFiles({WriteFile(damaged, "bad.gz")}, Settings(true, 2)), testing::ExitedWithCode(1),
              "Error \\(damaged gzip file\\): .*bad.gz");
  // Plain text under a .bz2 name is refused as damaged bzip2, not read as a text collection.
  EXPECT_EXIT(ReadFiles({WriteFile(COMPRESSIBLE, "plain.bz2")}, Settings(true)), testing::ExitedWithCode(1),
              "Error \\(damaged bzip2 file\\): .*plain.bz2");
}

}  // namespace
