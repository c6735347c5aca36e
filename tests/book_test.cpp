// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "board/generate.h"
#include "book/book.h"
#include "engine/engine.h"
#include "records/notation.h"
#include "support/annotated_games.h"
#include "support/book_files.h"
#include "support/engine_process.h"
#include "support/engine_setup.h"
#include "support/xboard_session.h"

namespace {

// Absolute or not, this prefix is fixed when the tests are compiled, while the programs under test
// run in a temporary directory; bare names such as "games" are looked up there instead.
const std::string DATA = std::string(OLVENIR_SOURCE_DIR) + "/tests/data/book/";

// Opening at the end makes the read position equal the size. The -1 for a file that cannot be
// opened is also how the tests check that no file was written.
long FileSize(const std::string& path) {
  std::ifstream f(path, std::ios::binary | std::ios::ate);
  return f ? static_cast<long>(f.tellg()) : -1;
}

// Both names may be relative: they are resolved in dir, where the child process runs.
RunResult MakeBookFrom(const std::string& dir, const std::string& format, const std::string& input,
                       const std::string& book = "x.bk") {
  return RunProgram({OLVENIR_BINARY, "--make-book", "--format=" + format, "-f", input, "-o", book}, "", dir);
}

RunResult ShowBookTo(const std::string& dir, const std::string& book, const std::string& listing = "list.txt") {
  return RunProgram({OLVENIR_BINARY, "--show-book", "-f", book, "-o", listing}, "", dir);
}

// A count of 0 or less gives an empty string.
std::string Repeat(const std::string& game, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += game;
  return s;
}

std::string PgnGame(const std::string& moves, const std::string& result = "*") {
  return "[Event \"sample\"]\n[Result \"" + result + "\"]\n\n" + moves + " " + result + "\n\n";
}

// The long game's first 30 plies, as the listing writes them.
const char LONG_GAME_30[] =
    "1. e4 c5 2. d4 cxd4 3. Nf3 d6 4. Qxd4 Nc6 5. Qe3 Nf6 6. Nc3 g6 7. h3 Nb4 8. Nd4 e5 9. Bb5+ Bd7 10. O-O exd4 "
    "11. Bxd7+ Kxd7 12. Qe2 Ke8 13. Nd5 Nbxd5 14. exd5+ Qe7 15. Qd1 Bg7 *\n";

std::string LongGameWithPly(int ply, const std::string& token) {
  std::istringstream in(ReadText(DATA + "long-game.txt"));
  std::string word, out;
  for (int i = 1; in >> word; ++i) out += (i == ply ? token : word) + " ";
  return out + "\n";
}

TEST(BookModeTest, BuildsAndListsBooks) {
  struct Case {
    const char* what;
    const char* format;
    std::string input;
    std::string listing;
    long book_size;  // -1: not checked
  };
  // PGN input keeps a move only when at least 5 games play it, while text input keeps moves seen
  // once. In the first case e4 and e5 occur 4 + 1 = 5 times, but Nf3 and d4 only 4 times and Nc3
  // once. The sizes follow 36 bytes for the root and 40 more for each move: two moves give 116,
  // three give 156.
  const Case cases[] = {
      {"5 games keep a move, 4 do not", "pgn",
       Repeat(PgnGame("1. e4 e5 2. Nf3 Nc6", "1-0"), 4) + PgnGame("1. e4 e5 2. Nc3", "0-1") +
           Repeat(PgnGame("1. d4 d5", "1/2-1/2"), 4),
       "1. e4 e5 *\n", 36 + 4 + 36 + 4 + 36},
      {"one text line", "txt", "e4 e5 Nf3 1-0\n", "1. e4 e5 2. Nf3 *\n", 156},
      {"words after the result are no moves", "txt", "1. e4 e5 1-0 {won on time after a long think, 12 moves}\n1. d4 d5 *\n",
       "1. e4 e5 *\n1. d4 d5 *\n", -1},
      {"carriage returns and no result at the end", "txt", "e4 e5 Nf3 Nc6 1/2-1/2\r\nd4 Nf6", "1. e4 e5 2. Nf3 Nc6 *\n1. d4 Nf6 *\n",
       -1},
      {"a line end ends a game", "txt", "e4 e5\nd4 d5 Nf3\r\n\nc4 *\n", "1. e4 e5 *\n1. d4 d5 2. Nf3 *\n1. c4 *\n", -1},
      {"only 30 plies of a long game", "txt", ReadText(DATA + "long-game.txt"), LONG_GAME_30, -1},
      {"promotions on the same squares share a node", "txt",
       "a4 b5 axb5 a6 bxa6 Bb7 axb7 Nc6 bxa8=Q *\na4 b5 axb5 a6 bxa6 Bb7 axb7 Nc6 bxa8=N *\n",
       "1. a4 b5 2. axb5 a6 3. bxa6 Bb7 4. axb7 Nc6 5. bxa8=Q *\n", -1},
      {"sample collection", "pgn", ReadText(DATA + "openings.pgn"), "1. e4 e5 2. Nf3 Nc6 *\n1. e4 c5 *\n1. d4 *\n", -1},
  };
  for (const Case& c : cases) {
    // A fresh directory for each case keeps a book or listing of an earlier case from passing for
    // this one's.
    const std::string dir = MakeTempDir();
    WriteText(dir + "/games", c.input);
    const RunResult made = MakeBookFrom(dir, c.format, "games");
    EXPECT_EQ(made.status, 0) << c.what << "\n" << made.err;
    EXPECT_EQ(made.err, "") << c.what;  // no progress line when standard error is no terminal
    if (c.book_size >= 0) {
      EXPECT_EQ(FileSize(dir + "/x.bk"), c.book_size) << c.what;
    }
    const RunResult shown = ShowBookTo(dir, "x.bk");
    EXPECT_EQ(shown.status, 0) << c.what << "\n" << shown.err;
    EXPECT_EQ(ReadText(dir + "/list.txt"), c.listing) << c.what;
  }
}

// The listing has to follow the order of the input lines, one line per game, although the book
// stores the games as a tree.
TEST(BookModeTest, TextCollectionKeepsEveryLineInOrder) {
  const std::string dir = MakeTempDir();
  ASSERT_EQ(MakeBookFrom(dir, "txt", DATA + "openings.txt").status, 0);
  ASSERT_EQ(ShowBookTo(dir, "x.bk").status, 0);
  std::istringstream listing(ReadText(dir + "/list.txt"));
  std::istringstream games(ReadText(DATA + "openings.txt"));
  std::string line, game;
  int lines = 0;
  // The loop ends with the shorter of the two texts, so a listing that breaks off early shows up
  // in the count of 32.
  while (std::getline(listing, line) && std::getline(games, game)) {
    ++lines;
    // The last character of a listing line is its closing "*", which is dropped. The rest must be
    // the beginning of the game as written, which may run on past the plies the book keeps.
    EXPECT_EQ(line.substr(0, line.size() - 1), game.substr(0, line.size() - 1));
  }
  EXPECT_EQ(lines, 32);
}

TEST(BookModeTest, RefusedInputsWriteNoBook) {
  struct Case {
    const char* what;
    const char* format;
    std::string input;  // empty: no input file at all
    std::string book;
    std::string message;
  };
  // The illegal move stands at ply 60 although only 30 plies are kept, so the game has to be
  // checked to its end. The knight shuffle is legal throughout and fails by its length alone: 1000
  // times 4 plies. The position from a FEN tag is refused even though castling is legal there.
  const Case cases[] = {
      {"illegal move at ply 60 beyond the kept plies", "txt", LongGameWithPly(60, "e2e5"), "x.bk",
       "Error (illegal move): e2e5\ngames:1: game 1; --skip-bad-games leaves such games out\n"},
      {"a set-up position", "pgn",
       PgnGame("1. d4 d5") + "[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/8/4K2R w K - 0 1\"]\n\n1. O-O *\n", "x.bk",
       "Error (set-up position): the game does not start from the starting position\ngames:6: game 2; --skip-bad-games leaves such games out\n"},
      {"missing collection", "pgn", "", "x.bk", "Error (file does not exist): games\n"},
      {"a game longer than the key history", "txt", Repeat("Nf3 Nf6 Ng1 Ng8 ", 1000) + "*\n", "x.bk",
       "Error (game too long): games\ngames:1: game 1; --skip-bad-games leaves such games out\n"},
      {"book that cannot be created", "txt", "e4 *\n", "no-such-dir/x.bk",
       "Error (cannot create file): no-such-dir/x.bk\n"},
  };
  for (const Case& c : cases) {
    const std::string dir = MakeTempDir();
    // Leaving the file unwritten produces the missing collection.
    if (!c.input.empty()) WriteText(dir + "/games", c.input);
    const RunResult r = MakeBookFrom(dir, c.format, "games", c.book);
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.err, c.message) << c.what;
    EXPECT_EQ(FileSize(dir + "/x.bk"), -1) << c.what;
  }
}

// The output over the input would destroy it: refused, by the file and not only by its name.
TEST(BookModeTest, OutputOverTheInputIsRefused) {
  const std::string dir = MakeTempDir();
  const std::string games = "e4 e5 *\n";
  WriteText(dir + "/games.txt", games);
  // "./games.txt" and "games.txt" are different strings for one file, so comparing the names would
  // not notice the clash.
  const RunResult made = MakeBookFrom(dir, "txt", "games.txt", "./games.txt");
  EXPECT_EQ(made.status, 1);
  EXPECT_NE(made.err.find("the output file is the input file (\"-o ./games.txt\")"), std::string::npos) << made.err;
  EXPECT_EQ(ReadText(dir + "/games.txt"), games);
  ASSERT_EQ(MakeBookFrom(dir, "txt", "games.txt", "x.bk").status, 0);
  // The bytes are kept before the refused listing, to show afterwards that the book was not even
  // truncated.
  const std::string book = ReadText(dir + "/x.bk");
  const RunResult shown = ShowBookTo(dir, "x.bk", "x.bk");
  EXPECT_EQ(shown.status, 1);
  EXPECT_NE(shown.err.find("the output file is the input file (\"-o x.bk\")"), std::string::npos) << shown.err;
  EXPECT_EQ(ReadText(dir + "/x.bk"), book);
}

// A book file whose one root move is a pawn step of three squares: sound as a file, wrong as chess.
void WriteBookWithIllegalMove(const std::string& path) {
  // The trie is built and written directly because --make-book refuses an illegal move and could
  // never produce this file.
  MoveTrieNode root{};
  InitMoveTrie(&root);
  Move m{};
  // Squares count from a1 = 0 with eight to a rank: e2 is 12, e4 is 28, so 36 is e5.
  m.from = 12;
  m.to = 36;
  m.piece = 0x41;
  m.new_piece = 0x49;
  InsertIntoMoveTrie(&root, &m, 1, false);
  WriteMoveTrie(&root, path.c_str(), 0);
  FreeMoveTrie(&root);
}

TEST(BookModeTest, ListingRefusesDamagedBooks) {
  const std::string dir = MakeTempDir();
  // A book with one move takes 76 bytes, so 20 bytes cannot hold one.
  WriteText(dir + "/cut.bk", std::string(20, '\0'));
  // This file is well formed; only checking its move against the position can show the damage.
  WriteBookWithIllegalMove(dir + "/illegal.bk");
  ASSERT_EQ(MakeBookFrom(dir, "txt", DATA + "openings.txt", "good.bk").status, 0);
  struct Case {
    const char* book;
    const char* listing;
    const char* message;
  };
  // good.bk is a valid book, so in the last case the unwritable listing is the only thing that can
  // fail.
  for (const Case& c : {Case{"cut.bk", "list.txt", "Error (damaged book file): cut.bk\n"},
                        Case{"illegal.bk", "list.txt", "Error (damaged book file): illegal.bk\n"},
                        Case{"missing.bk", "list.txt", "Error (file does not exist): missing.bk\n"},
                        Case{"good.bk", "no-such-dir/list.txt", "Error (cannot create file): no-such-dir/list.txt\n"}}) {
    const RunResult r = ShowBookTo(dir, c.book, c.listing);
    EXPECT_EQ(r.status, 1) << c.book;
    EXPECT_EQ(r.err, c.message) << c.book;
  }
}

TEST(BookModeTest, ListsTheDeepestBook) {
  ASSERT_TRUE(SetUpPosition());
  // These four plies lead back to the starting position, so the line can be repeated to any length
  // and stay legal.
  const char* const shuffle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
  std::vector<Move> line;
  for (i32 i = 0; i < MAX_BOOK_PLIES; ++i) {
    Move m;
    // A move is parsed in the current global position, so each one has to be made before the next
    // is read: f3g1 is possible only after g1f3.
    ASSERT_TRUE(ParseMove(shuffle[i % 4], &m));
    MakeForceMove(&m);
    line.push_back(m);
  }
  MoveTrieNode root{};
  InitMoveTrie(&root);
  // The whole line goes in as one game, giving a tree with a single branch as deep as the limit
  // allows.
  InsertIntoMoveTrie(&root, line.data(), MAX_BOOK_PLIES, false);
  const std::string dir = MakeTempDir();
  WriteMoveTrie(&root, (dir + "/deep.bk").c_str(), 0);
  FreeMoveTrie(&root);
  const RunResult r = ShowBookTo(dir, "deep.bk");
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string listing = ReadText(dir + "/list.txt");
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(listing.rfind("1. Nf3 Nf6 2. Ng1 Ng8 3. Nf3 ", 0), 0u) << listing;
  // The line ends with White's 256th move, which is ply 2 * 255 + 1 = 511. Counting from 0 that is
  // index 510, and 510 % 4 = 2 picks f3g1, hence Ng1. Changing MAX_BOOK_PLIES changes this ending.
  const std::string end = " 255. Nf3 Nf6 256. Ng1 *\n";
  // Without this check a short listing would make the subtraction below wrap around.
  ASSERT_GT(listing.size(), end.size());
  EXPECT_EQ(listing.substr(listing.size() - end.size()), end);
}

// ---- collections as people have them ----

RunResult Make(const std::string& dir, std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), {OLVENIR_BINARY, "--make-book"});
  return RunProgram(arguments, "", dir);
}

// The collection tests run their comparisons once for each of these output names, so that what
// holds for one holds for the other.
const char* const BOOK_NAMES[] = {"x.bk", "x.bin"};

TEST(BookCollectionTest, AnnotatedGamesGiveTheBookOfTheCleanGames) {
  const std::string dir = MakeTempDir();
  const std::string clean = ReadText(DATA + "openings.pgn");
  WriteText(dir + "/clean.pgn", clean);
  // The three leading bytes are a UTF-8 byte order mark, which must not disturb the first tag.
  WriteText(dir + "/annotated.pgn", "\xEF\xBB\xBF" + AnnotatedPgn(clean));
  for (const char* book : BOOK_NAMES) {
    ASSERT_EQ(Make(dir, {"--format=pgn", "-f", "clean.pgn", "-o", std::string("clean-") + book}).status, 0);
    const RunResult r = Make(dir, {"--format=pgn", "-f", "annotated.pgn", "-o", std::string("annotated-") + book});
    EXPECT_EQ(r.status, 0) << r.err;
    // Equality alone would also hold for two books without moves; a .bk with nothing but its root
    // has 36 bytes.
    EXPECT_GT(FileSize(dir + "/clean-" + book), 40) << book;
    EXPECT_EQ(ReadText(dir + "/clean-" + book), ReadText(dir + "/annotated-" + book)) << book;
  }
}

// Big enough for several chunks, so that the threads share the work.
TEST(BookCollectionTest, TheBookDoesNotDependOnTheThreads) {
  const std::string dir = MakeTempDir();
  const std::string annotated = AnnotatedPgn(ReadText(DATA + "openings.pgn"));
  // The repeat count fills just under 3 MiB (3145728 bytes): a text of 10000 bytes would be
  // repeated 314 times.
  WriteText(dir + "/games.pgn", Repeat(annotated, static_cast<int>((3 << 20) / annotated.size())));
  WriteText(dir + "/games.txt", Repeat(ReadText(DATA + "openings.txt"), 300));
  for (const char* format : {"pgn", "txt"}) {
    for (const char* book : BOOK_NAMES) {
      std::string books[2];
      // The run with one thread gives the reference, and the run with five must reproduce it byte
      // for byte from the same input.
      for (const int threads : {1, 5}) {
        const std::string name = std::to_string(threads) + book;
        const RunResult r = Make(dir, {std::string("--format=") + format, "-f", std::string("games.") + format, "-o", name,
                                       "--threads", std::to_string(threads)});
        EXPECT_EQ(r.status, 0) << r.err;
        books[threads == 1 ? 0 : 1] = ReadText(dir + "/" + name);
      }
      EXPECT_GT(books[0].size(), 40u);
      // EXPECT_TRUE keeps a failure from printing two binary books, as EXPECT_EQ would.
      EXPECT_TRUE(books[0] == books[1]) << format << " " << book;
    }
  }
}

TEST(BookCollectionTest, SeveralCollectionsGiveTheBookOfTheirConcatenation) {
  const std::string dir = MakeTempDir();
  const std::string games = ReadText(DATA + "openings.pgn");
  // The first cut is moved on to the next "[Event", so first.pgn ends between two games.
  const size_t cut = games.find("[Event", games.size() / 2);
  WriteText(dir + "/all.pgn", games);
  WriteText(dir + "/first.pgn", games.substr(0, cut));
  ASSERT_EQ(0, system(("mkdir " + dir + "/folder").c_str()));
  // A folder gives its collections in the order of their names, and nothing else in it.
  WriteText(dir + "/folder/2.pgn", games.substr(cut + (games.size() - cut) / 2));
  // The rest is halved by bytes, so a game may begin in 1.PGN and end in 2.pgn, yet the book must
  // equal the one from all.pgn. 2.pgn is written first, so the order of creation does not match
  // the order of names, and the upper-case ending must count as well.
  WriteText(dir + "/folder/1.PGN", games.substr(cut, (games.size() - cut) / 2));
  WriteText(dir + "/folder/README", "no games\n");
  for (const char* book : BOOK_NAMES) {
    ASSERT_EQ(Make(dir, {"--format=pgn", "-f", "all.pgn", "-o", std::string("all-") + book}).status, 0);
    const RunResult r = Make(dir, {"--format=pgn", "-f", "first.pgn", "-f", "folder", "-o", std::string("parts-") + book});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadText(dir + "/all-" + book), ReadText(dir + "/parts-" + book)) << book;
  }
  // The folder holds PGN files and a README, neither of which counts as a text collection.
  const RunResult empty = Make(dir, {"--format=txt", "-f", "folder"});
  EXPECT_EQ(empty.status, 1);
  EXPECT_EQ(empty.err, "Error (no txt collection in folder): folder\n");
}

TEST(BookCollectionTest, BadGamesAreLeftOutWhenAskedAndCounted) {
  const std::string dir = MakeTempDir();
  const std::string good = Repeat(PgnGame("1. e4 e5 2. Nf3 Nc6", "1-0"), 5);
  // The sixth game repeats the legal beginning of the bad game in bad.pgn. A game with an illegal
  // move still contributes the moves before it, so both files must give the same book.
  WriteText(dir + "/good.pgn", good + PgnGame("1. e4 e5"));
  WriteText(dir + "/bad.pgn", good + PgnGame("1. e4 e5 2. Ke3 Nc6") +
                                  "[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/8/4K2R w K - 0 1\"]\n\n1. O-O *\n");
  for (const char* book : BOOK_NAMES) {
    ASSERT_EQ(Make(dir, {"--format=pgn", "-f", "good.pgn", "-o", std::string("good-") + book}).status, 0);
    // Without the option one bad game stops the build, even after five good ones, and no book is
    // left behind.
    const RunResult refused = Make(dir, {"--format=pgn", "-f", "bad.pgn", "-o", std::string("refused-") + book});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "Error (illegal move): Ke3\nbad.pgn:29: game 6; --skip-bad-games leaves such games out\n");
    EXPECT_EQ(FileSize(dir + "/refused-" + book), -1);
    const RunResult r = Make(dir, {"--format=pgn", "-f", "bad.pgn", "-o", std::string("bad-") + book, "--skip-bad-games"});
    // Status 2 tells a book built with games left out from a clean run (0) and from a refusal (1).
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err,
              "Error (illegal move): Ke3\nbad.pgn:29: game 6 left out from this move on\n"
              "Error (set-up position): the game does not start from the starting position\nbad.pgn:31: game 7 left out\n"
              "7 games read, 2 left out\n");
    EXPECT_EQ(ReadText(dir + "/good-" + book), ReadText(dir + "/bad-" + book)) << book;
  }
  // Nothing bad: the count, and status 0.
  const RunResult r = Make(dir, {"--format=pgn", "-f", "good.pgn", "--skip-bad-games"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "6 games read, 0 left out\n");
}

TEST(BookCollectionTest, FiltersKeepTheGamesAskedFor) {
  const std::string dir = MakeTempDir();
  const std::string strong = "[WhiteElo \"2500\"]\n[BlackElo \"2450\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 1-0\n\n";
  const std::string weak = "[WhiteElo \"2500\"]\n[BlackElo \"1450\"]\n\n1. d4 d5 2. c4 e6 3. Nc3 1-0\n\n";
  const std::string short_game = "[WhiteElo \"2500\"]\n[BlackElo \"2450\"]\n\n1. c4 1-0\n\n";
  // Five copies of each game let its moves reach the 5 games that PGN input asks for, so a filter
  // that fails to act changes the book.
  WriteText(dir + "/all.pgn", Repeat(strong + weak + short_game, 5));
  WriteText(dir + "/strong.pgn", Repeat(strong + short_game, 5));
  WriteText(dir + "/long.pgn", Repeat(strong + weak, 5));
  struct Case {
    std::vector<std::string> filter;
    const char* same_as;
    const char* counts;
  };
  // The weak game has White at 2500 and Black at 1450, so one rating below the minimum is enough
  // to drop it. The short game has 1 ply against the required 4; the others have 5. Each filter
  // removes 5 of the 15 games. The two cases also cover both ways of writing an option's value.
  for (const Case& c : {Case{{"--min-elo", "2000"}, "strong.pgn", "15 games read, 0 left out, 5 filtered out\n"},
                        Case{{"--min-plies=4"}, "long.pgn", "15 games read, 0 left out, 5 filtered out\n"}}) {
    std::vector<std::string> arguments = {"--format=pgn", "-f", "all.pgn", "-o", "filtered.bk"};
    arguments.insert(arguments.end(), c.filter.begin(), c.filter.end());
    const RunResult r = Make(dir, arguments);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, c.counts);
    // The expected book is built without a filter from a file that never held the unwanted games.
    ASSERT_EQ(Make(dir, {"--format=pgn", "-f", c.same_as, "-o", "expected.bk"}).status, 0);
    EXPECT_EQ(ReadText(dir + "/filtered.bk"), ReadText(dir + "/expected.bk")) << c.same_as;
  }
}

// ---- play ----

// An engine in a directory whose olvenir.bk holds the lines e4 e5 Nf3 and d4 d5.
struct PlayFixture : testing::Test {
  std::string dir = MakeTempDir();
  EngineProcess engine;

  // Only the book is written here. The engine is started by the test itself, which can first
  // replace the book or choose options.
  void SetUp() override {
    WriteText(dir + "/games", "e4 e5 Nf3 *\nd4 d5 *\n");
    ASSERT_EQ(MakeBookFrom(dir, "txt", "games", "olvenir.bk").status, 0);
  }
  void Start(const std::vector<std::string>& options = {}) { ASSERT_TRUE(StartXboardEngine(&engine, options, dir)); }
  std::vector<std::string> Answers() { return XboardAnswers(&engine); }
  // This expects a running engine, so each test has to call Start.
  void TearDown() override {
    engine.Send("quit");
    EXPECT_EQ(engine.Wait(), 0);
  }
};

using BookPlayTest = PlayFixture;

TEST_F(BookPlayTest, AnswersGoAtOnceWithABookMoveAndListsTheBook) {
  Start();
  engine.Send("new");
  engine.Send("bk");
  // Nothing has been played yet, so both root moves are listed, in the order in which they were
  // inserted.
  EXPECT_EQ(Answers(), (std::vector<std::string>{" 1. e2e4", " 1. d2d4"}));
  engine.Send("go");
  const std::vector<std::string> answers = Answers();
  ASSERT_EQ(answers.size(), 1u) << "a search would have sent thinking lines";
  // Either root move may be chosen, so the test accepts both and derives the expected reply from
  // the one played.
  EXPECT_TRUE(answers[0] == "move e2e4" || answers[0] == "move d2d4") << answers[0];
  engine.Send("bk");
  EXPECT_EQ(Answers(), std::vector<std::string>{answers[0] == "move e2e4" ? " 1... e7e5" : " 1... d7d5"});
}

TEST_F(BookPlayTest, ListsTheBookInSanFromTheFirstGameOn) {
  Start();
  engine.Send("accepted san");
  // The second round shows that "new" leads back to the root of the book and leaves the SAN
  // notation in force.
  for (int game = 0; game < 2; ++game) {
    engine.Send("new");
    engine.Send("bk");
    EXPECT_EQ(Answers(), (std::vector<std::string>{" 1. e4", " 1. d4"}));
    engine.Send("usermove d4");
    EXPECT_EQ(Answers(), std::vector<std::string>{"move d5"});
  }
}

TEST_F(BookPlayTest, FollowsTheOpponentThroughTheBookAndLeavesIt) {
  Start();
  engine.Send("new");
  engine.Send("usermove e2e4");
  // After e2e4 the book holds a single reply, so the answer is certain; the same goes for d4 in
  // the test above.
  EXPECT_EQ(Answers(), std::vector<std::string>{"move e7e5"});
  engine.Send("bk");
  EXPECT_EQ(Answers(), std::vector<std::string>{" 2. g1f3"});
  // The depth limit keeps the search after the book short.
  engine.Send("sd 2");
  engine.Send("usermove b1c3");  // not in the book: the engine now searches
  // A search may send thinking lines before its move, so the test waits for the move instead of
  // comparing the whole answer.
  EXPECT_NE(engine.WaitFor("move "), "");
  engine.Send("bk");
  EXPECT_EQ(Answers(), std::vector<std::string>{" Out of book!"});
}

TEST_F(BookPlayTest, WithoutTheBookSaysSo) {
  // The book file exists in the directory all the same; the option alone makes it unavailable,
  // which has its own message, distinct from leaving the book.
  Start({"--no-book"});
  engine.Send("new");
  engine.Send("bk");
  EXPECT_EQ(Answers(), std::vector<std::string>{" Book not available!"});
}

TEST_F(BookPlayTest, NeverPlaysAStoredMoveThatIsNotLegal) {
  // The book is replaced before Start because the engine reads it when it starts up. The file is
  // well formed, so it is accepted there, and the move has to be caught when it is about to be
  // played.
  WriteBookWithIllegalMove(dir + "/olvenir.bk");
  Start();
  engine.Send("new");
  engine.Send("sd 2");
  engine.Send("go");
  const std::string move = engine.WaitFor("move ");
  EXPECT_NE(move, "");
  EXPECT_NE(move, "move e2e5");
  engine.Send("bk");
  EXPECT_EQ(Answers(), std::vector<std::string>{" Out of book!"});
}

TEST(BookStartTest, DamagedBookIsRefusedAtStartUp) {
  const std::string dir = MakeTempDir();
  WriteText(dir + "/olvenir.bk", std::string(40, '\x7F'));
  // The commands are on standard input from the beginning, so a missing "move" in the output shows
  // that the program stopped before playing.
  const RunResult r = RunProgram({OLVENIR_BINARY, "--hash-size", "1"}, "xboard\nnew\ngo\nquit\n", dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Error (damaged book file): olvenir.bk\n");
  EXPECT_EQ(r.out.find("move"), std::string::npos);
}

// ---- the choice among book moves, in the engine itself ----

struct BookChoiceTest : testing::Test {
  // These tests call the book functions within the test process and work on the engine's global
  // position, book and book state.
  void SetUp() override {
    ASSERT_TRUE(SetUpPosition());
    engine_state.use_book = 1;
  }
  // The globals outlive the test, so the book is released and switched off; moves left in it would
  // upset the counts and choices of the next test.
  void TearDown() override {
    FinalizeBook();
    engine_state.use_book = 0;
  }
  // GetNextBookMove and SetNextBookMove advance the current node or close the book, so a new try
  // from the root has to restore both fields.
  void Restart() {
    book_state.book_node = &book;
    book_state.in_book = 1;
  }
  // The generator's e2e4 in the starting position.
  static Move GeneratedE4() {
    Move list[MAX_MOVES];
    i32 n = 0;
    GenerateAllLegalMoves(game_position, list, &n, nullptr);
    for (i32 i = 0; i < n; ++i) {
      if (list[i].from == 12 && list[i].to == 28) return list[i];
    }
    // A function that returns a value cannot use the ASSERT macros. The failure is recorded and
    // some move is returned so that the caller can go on.
    ADD_FAILURE() << "no e2e4 in the starting position";
    return list[0];
  }
};

TEST_F(BookChoiceTest, EveryBookMoveGetsChosen) {
  Move list[MAX_MOVES];
  i32 n = 0;
  GenerateAllLegalMoves(game_position, list, &n, nullptr);
  ASSERT_EQ(n, 20);
  // Each move goes in as a line of its own, giving the root 20 children.
  for (i32 i = 0; i < n; ++i) InsertIntoMoveTrie(&book, &list[i], 1, false);
  std::set<std::pair<i32, i32>> chosen;
  // With equal odds a given move is missed in 600 draws with probability 0.95^600, about 4e-14, so
  // a missing move points to the choice and not to chance.
  for (int i = 0; i < 600; ++i) {
    Restart();
    Move m;
    ASSERT_TRUE(GetNextBookMove(&m));
    // A choice must also step down to the child it picked, or the following book moves would come
    // from the wrong node.
    EXPECT_NE(book_state.book_node, &book);
    EXPECT_TRUE(IsEqualMove(&book_state.book_node->move, &m));
    chosen.insert({m.from, m.to});
  }
  EXPECT_EQ(chosen.size(), 20u);
}

// Fields that the legality test does not compare come from the generator, never from the file.
TEST_F(BookChoiceTest, PlaysTheGeneratorsMoveNotTheStoredRecord) {
  const Move e4 = GeneratedE4();
  Move stored = e4;
  // These values have no meaning for e2e4. They only mark the stored record, so that copying it
  // would show.
  stored.en_passant_square = 27;
  stored.en_passant_piece = 0x81;
  stored.rook_from = 63;
  stored.rook_to = 61;
  InsertIntoMoveTrie(&book, &stored, 1, false);
  Restart();
  Move m;
  ASSERT_TRUE(GetNextBookMove(&m));
  // Comparing the raw bytes covers the marked fields, which IsEqualMove would not tell apart.
  EXPECT_EQ(std::memcmp(&m, &e4, sizeof m), 0);
}

TEST_F(BookChoiceTest, LeavesTheBookRatherThanPlayAWrongMove) {
  Move knight_on_e2 = GeneratedE4();  // e2e4, but with a knight's byte
  // The squares still match a legal move; the piece alone makes the stored move match none.
  knight_on_e2.piece = 0x42;
  InsertIntoMoveTrie(&book, &knight_on_e2, 1, false);
  Restart();
  Move m;
  EXPECT_FALSE(GetNextBookMove(&m));
  EXPECT_EQ(book_state.in_book, 0);
  EXPECT_FALSE(GetNextBookMove(&m));  // once out, the book stays closed

  Restart();
  // Square 20 is e3, one rank below e4 at 28. The move is legal but is not a child of the root.
  Move e3 = GeneratedE4();
  e3.to = 20;
  SetNextBookMove(&e3);  // a move the book does not know
  EXPECT_EQ(book_state.in_book, 0);
  Restart();
  // The only line is one move long, so its node has no children to choose from.
  book_state.book_node = book.first_child;  // a position without book moves
  EXPECT_FALSE(GetNextBookMove(&m));
  EXPECT_EQ(book_state.in_book, 0);
}

}  // namespace

// A signal stops a book build at once, with a message and a status other than 0, and the
// book of the last build stays; the collection is a pipe that never ends, so the build is
// still reading when the signal comes.
TEST(BookModeTest, SignalsStopABuildAndKeepTheOldBook) {
  for (const int signal_number : {SIGINT, SIGTERM}) {
    const std::string dir = MakeTempDir();
    // Recognisable text stands in for the last book, so any overwriting shows.
    WriteText(dir + "/x.bk", "the old book");
    ASSERT_EQ(mkfifo((dir + "/games.pgn").c_str(), 0600), 0);
    EngineProcess build;
    ASSERT_TRUE(build.Start({OLVENIR_BINARY, "--make-book", "--format=pgn", "-f", "games.pgn", "-o", "x.bk"}, dir));
    {
      // Opening the pipe waits for the build to open it: the build runs by then.
      std::ofstream games(dir + "/games.pgn");
      // The flush sends the game at once, and the stream stays open until the end of the block.
      // Closing it earlier would give the build an end of file, and it could finish by itself
      // before the signal.
      games << PgnGame("1. e4 e5 2. Nf3 Nc6", "1-0") << std::flush;
      build.Signal(signal_number);
      // The status follows the shell's convention: 130 for SIGINT (2) and 143 for SIGTERM (15).
      EXPECT_EQ(build.Wait(20000), 128 + signal_number) << signal_number;
    }
    EXPECT_EQ(build.Stderr().rfind(signal_number == SIGINT ? "Error (stopped by SIGINT)" : "Error (stopped by SIGTERM)", 0), 0u)
        << build.Stderr();
    EXPECT_EQ(ReadText(dir + "/x.bk"), "the old book") << signal_number;
    // No partial output may remain beside the old book either.
    EXPECT_EQ(FileSize(dir + "/x.bk.part"), -1) << signal_number;
  }
}
