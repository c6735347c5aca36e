// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// Building books from the collections people have, through the real binary and against the
// format's own tool (polyglot, which CI installs): the PGN styles of other exporters, comments
// and variations that never close, lines that never end, empty results, the builder's
// options, and the random choice of engines started together.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "board/types.h"
#include "records/filecheck.h"
#include "support/book_files.h"
#include "support/engine_process.h"

namespace {

const std::string STYLES = std::string(OLVENIR_SOURCE_DIR) + "/tests/data/book/styles/";
const std::string BOOK_DATA = std::string(OLVENIR_SOURCE_DIR) + "/tests/data/book/";

// The book polyglot makes of the games with its options (the same words, one dash); empty
// when it made none.
std::string TheirBook(const std::string& dir, const std::string& games, const std::string& options) {
  const std::string book = dir + "/theirs.bin";
  std::remove(book.c_str());
  std::vector<std::string> argv{PolyglotTool(), "make-book", "-pgn", games, "-bin", book, "-max-ply", "30", "-min-game", "5"};
  for (const std::string& w : Words(options)) argv.push_back(w.rfind("--", 0) == 0 ? w.substr(1) : w);
  RunProgram(argv, "", dir);
  return ReadText(book);
}

RunResult MakeOurs(const std::string& dir, const std::string& games, const std::string& book, const std::string& options) {
  std::vector<std::string> argv{OLVENIR_BINARY, "--make-book", "--format=pgn", "-f", games, "-o", book};
  for (const std::string& w : Words(options)) argv.push_back(w);
  return RunProgram(argv, "", dir);
}

// The import styles of other exporters read as the format's own tool reads them, byte for byte.
TEST(BookImportTest, ReadsTheStylesOfOtherExportersAsPolyglotDoes) {
  const std::string dir = MakeTempDir();
  for (const char* fixture : {"joined-numbers.pgn", "tag-tab.pgn", "cr-lines.pgn", "joined-results.pgn"}) {
    const std::string theirs = TheirBook(dir, STYLES + fixture, "--min-game 1");
    ASSERT_GT(theirs.size(), 16u) << fixture << ": apt-get install polyglot";
    for (const char* threads : {"1", "4"}) {
      const RunResult made = MakeOurs(dir, STYLES + fixture, "ours.bin", std::string("--min-game 1 --threads ") + threads);
      EXPECT_EQ(made.status, 0) << fixture << "\n" << made.err;
      EXPECT_TRUE(ReadText(dir + "/ours.bin") == theirs) << fixture;
    }
  }
}

// A comment or variation that the file ends inside would swallow every game after it: the
// build stops where it opened, or leaves that game out and reads on from the next tags.
TEST(BookImportTest, UnclosedCommentsAndVariationsAreToldWhereTheyOpen) {
  struct Case {
    const char* fixture;
    const char* what;
  };
  const std::string dir = MakeTempDir();
  for (const Case& c : {Case{"unclosed-comment.pgn", "Error (unclosed comment): the \"{\" that opens here"},
                        Case{"unclosed-variation.pgn", "Error (unclosed variation): the \"(\" that opens here"}}) {
    const std::string where = std::string(c.fixture) + ":9: game 2";
    WriteText(dir + "/" + c.fixture, ReadText(STYLES + c.fixture));
    const RunResult stopped_here = MakeOurs(dir, c.fixture, "stopped.bin", "--min-game 1");
    EXPECT_EQ(stopped_here.status, 1) << c.fixture;
    EXPECT_EQ(stopped_here.err, std::string(c.what) + " runs to the end of the file\n" + where +
                                    "; --skip-bad-games leaves such games out\n");
    EXPECT_FALSE(FileExists((dir + "/stopped.bin").c_str())) << c.fixture;
    const RunResult skipped = MakeOurs(dir, c.fixture, "skipped.bin", "--min-game 1 --skip-bad-games");
    EXPECT_EQ(skipped.status, 2) << c.fixture;
    EXPECT_EQ(skipped.err, std::string(c.what) + " runs to the end of the file\n" + where + " left out\n3 games read, 1 left out\n");
    // The games before and after it are all there: the book of the file without game 2.
    std::string text = ReadText(STYLES + c.fixture);
    const size_t second = text.find("[Event", 1), third = text.find("[Event", second + 1);
    WriteText(dir + "/without.pgn", text.erase(second, third - second));
    EXPECT_TRUE(ReadText(dir + "/skipped.bin") == TheirBook(dir, "without.pgn", "--min-game 1")) << c.fixture;
  }
}

// A line longer than the bound stops the reading with the file and the line, instead of
// filling the memory: a stream of zero bytes, an unclosed comment with no line end after it.
TEST(BookImportTest, LinesWithoutAnEndAreRefusedWithFileAndLine) {
  const std::string dir = MakeTempDir();
  const std::string games = ReadText(BOOK_DATA + "openings.pgn");
  const i64 lines = std::count(games.begin(), games.end(), '\n');
  WriteText(dir + "/zeros.pgn", std::string(3 << 20, '\0'));
  WriteText(dir + "/brace.pgn", games + "{" + std::string(3 << 20, 'a'));
  struct Case {
    const char* file;
    i64 line;
  };
  for (const Case& c : {Case{"zeros.pgn", 1}, Case{"brace.pgn", lines + 1}}) {
    for (const char* skip : {"", "--skip-bad-games"}) {
      const RunResult r = MakeOurs(dir, c.file, "x.bin", skip);
      EXPECT_EQ(r.status, 1) << c.file;
      EXPECT_EQ(r.err, "Error (line too long): " + std::string(c.file) + ":" + std::to_string(c.line) +
                           ": more than 1048576 bytes without a line end\n");
      EXPECT_FALSE(FileExists((dir + "/x.bin").c_str())) << c.file;
    }
  }
  // A line just within the bound is read: a long comment.
  WriteText(dir + "/long.pgn", "[Event \"?\"]\n\n1. e4 {" + std::string((1 << 20) - 10, 'a') + "} e5 *\n");
  const RunResult r = MakeOurs(dir, "long.pgn", "x.bin", "--min-game 1");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadText(dir + "/x.bin").size(), 32u);
}

// A comment that never closes over lines (no line too long) is told once a game's text has
// run on to its bound, not after the rest of the file was read into memory; with
// --skip-bad-games the games after it are read.
#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's shadow memory and quarantine add to every allocation of the engine it
// is built into; the whole file held at once would still pass this bound several times over.
constexpr long PEAK_KB = 1024 * 1024;
#else
constexpr long PEAK_KB = 300 * 1024;
#endif

TEST(BookImportTest, AnUnclosedCommentOverLinesCostsNoMoreThanAGame) {
  const std::string dir = MakeTempDir();
  const std::string game = "[Event \"?\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 Nc6 1-0\n\n";
  std::string text = game + "[Event \"?\"]\n\n1. d4 { a comment that never closes\n";
  i64 games = 2;
  for (; text.size() < (size_t{100} << 20); ++games) text += game;
  WriteText(dir + "/runaway.pgn", text);
  const RunResult stopped = MakeOurs(dir, "runaway.pgn", "x.bin", "");
  EXPECT_EQ(stopped.status, 1);
  EXPECT_EQ(stopped.err, "Error (unclosed comment): the \"{\" that opens here is still open after 16 MiB\n"
                         "runaway.pgn:8: game 2; --skip-bad-games leaves such games out\n");
  rusage usage{};
  ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &usage), 0);
  EXPECT_LT(usage.ru_maxrss, PEAK_KB) << "KB at the peak, for a file of 100 MB";
  const RunResult skipped = MakeOurs(dir, "runaway.pgn", "x.bin", "--skip-bad-games");
  EXPECT_EQ(skipped.status, 2);
  EXPECT_EQ(skipped.err.substr(skipped.err.find("left out\n") + 9), std::to_string(games) + " games read, 1 left out\n");
}

// A build that keeps no move says so with status 2; such a .bin file is refused when loaded.
TEST(BookImportTest, EmptyBooksAreToldAtBuildAndRefusedAtLoad) {
  const std::string dir = MakeTempDir();
  struct Case {
    std::string options;
    std::string book;
    std::string told;
  };
  const std::string pgn = STYLES + "rare.pgn";
  const Case cases[] = {
      {"", "rare.bin", "Error (empty book): rare.bin holds no move (2 games read; a move needs 5 games and a result above a loss)\n"},
      {"", "rare.bk", "Error (empty book): rare.bk holds no move (2 games read; a move needs 5 games and a result above a loss)\n"},
      {"--min-game 2 --min-score 100 --only-black", "black.bin",
       "Error (empty book): black.bin holds no move (2 games read; a move needs 2 games and a result above a loss)\n"},
  };
  for (const Case& c : cases) {
    const RunResult made = MakeOurs(dir, pgn, c.book, c.options);
    EXPECT_EQ(made.status, 2) << c.book << " " << c.options;
    EXPECT_EQ(made.err, c.told);
  }
  // Tags alone, no game at all.
  WriteText(dir + "/tags.pgn", "[Event \"?\"]\n[Result \"*\"]\n");
  const RunResult tags = MakeOurs(dir, "tags.pgn", "tags.bin", "--min-game 1");
  EXPECT_EQ(tags.status, 2);
  EXPECT_EQ(tags.err, "Error (empty book): tags.bin holds no move (1 games read; a move needs 1 games and a result above a loss)\n");
  const RunResult play = RunProgram({OLVENIR_BINARY, "--book", "rare.bin"}, "xboard\nnew\ngo\nquit\n", dir);
  EXPECT_EQ(play.status, 1);
  EXPECT_EQ(play.err, "Error (empty book file): rare.bin\n");
  const RunResult show = RunProgram({OLVENIR_BINARY, "--show-book", "-f", "rare.bin", "-o", "list.txt"}, "", dir);
  EXPECT_EQ(show.status, 1);
  EXPECT_EQ(show.err, "Error (empty book file): rare.bin\n");
}

// The games of pgn-extract's openings (short lines, comments) and a mix of results, built
// with each option of the format's own tool and with several at once.
TEST(BookImportTest, EachOptionGivesTheBytesOfPolyglot) {
  const std::string dir = MakeTempDir();
  const std::string eco = "/usr/share/pgn-extract/eco.pgn";
  ASSERT_TRUE(FileExists(eco.c_str())) << "apt-get install pgn-extract";
  std::string mixed;
  const std::string sample = ReadText(BOOK_DATA + "openings.txt");
  std::istringstream lines(sample);
  const char* results[] = {"1-0", "0-1", "1/2-1/2", "*", "1-0", "1-0", "0-1"};
  int k = 0;
  for (std::string line; std::getline(lines, line);) {
    const std::string moves = line.substr(0, line.rfind(' '));
    for (int i = 0; i < 6; ++i, ++k) mixed += "[Result \"" + std::string(results[k % 7]) + "\"]\n\n" + moves + " *\n\n";
  }
  WriteText(dir + "/mixed.pgn", mixed);
  const char* option_sets[] = {
      "--max-ply 4",   "--max-ply 200", "--max-ply 0",    "--min-game 1", "--min-game 2",
      "--min-game 0",  "--min-score 50", "--min-score 66.67", "--min-score 0.5", "--only-white",
      "--only-black", "--uniform",      "--uniform --min-game 1", "--min-score 40 --only-black --max-ply 10 --min-game 2",
  };
  for (const std::string& games : {eco, dir + "/mixed.pgn"}) {
    for (const char* options : option_sets) {
      const std::string theirs = TheirBook(dir, games, options);
      const RunResult made = MakeOurs(dir, games, "ours.bin", options);
      EXPECT_EQ(made.status, theirs.empty() ? 2 : 0) << games << " " << options << "\n" << made.err;
      EXPECT_TRUE(ReadText(dir + "/ours.bin") == theirs) << games << " " << options;
    }
  }
}

TEST(BookImportTest, RefusesOptionsOutOfRangeOrFormat) {
  const std::string dir = MakeTempDir();
  struct Case {
    std::string options;
    std::string book;
    std::string told;
  };
  const Case cases[] = {
      {"--min-score 101", "x.bin", "olvenir: invalid option value (\"--min-score=101\")\n"},
      {"--min-score 5%", "x.bin", "olvenir: invalid option value (\"--min-score=5%\")\n"},
      {"--max-ply -1", "x.bin", "olvenir: invalid option value (\"--max-ply=-1\")\n"},
      {"--max-ply 512", "x.bk", "olvenir: invalid option value (\"--max-ply=512\")\n"},
      {"--only-white --only-black", "x.bin", "olvenir: invalid option configuration (--only-white does not go with --only-black)\n"},
      {"--uniform", "x.bk", "olvenir: invalid option configuration (--uniform builds Polyglot books, named *.bin)\n"},
  };
  for (const Case& c : cases) {
    const RunResult r = MakeOurs(dir, BOOK_DATA + "openings.pgn", c.book, c.options);
    EXPECT_EQ(r.status, 1) << c.options;
    EXPECT_EQ(r.err, c.told);
  }
}

struct Entry {
  u64 key;
  u16 move, weight;
  u32 learn;
};

std::string Encoded(const std::vector<Entry>& entries) {
  std::string bytes;
  const auto put = [&bytes](u64 value, int n) {
    for (int i = n - 1; i >= 0; --i) bytes += static_cast<char>(value >> (8 * i));
  };
  for (const Entry& e : entries) {
    put(e.key, 8);
    put(e.move, 2);
    put(e.weight, 2);
    put(e.learn, 4);
  }
  return bytes;
}

// Merged as polyglot merge-book merges them, byte for byte: shared moves add their weights
// (modulo 65536) and keep the first book's learn field, new moves follow the first book's;
// files out of order are merged run by run as they lie, a stray tail is no entry; three books
// are the first two merged, then the third.
TEST(BookMergeTest, GivesTheBytesOfPolyglotMergeBook) {
  const std::string dir = MakeTempDir();
  const u64 high = u64{1} << 63;
  WriteText(dir + "/shared1.bin", Encoded({{5, 1, 10, 7}, {5, 1, 20, 8}, {3, 2, 1, 9}}));
  WriteText(dir + "/shared2.bin", Encoded({{5, 1, 100, 11}, {5, 3, 1, 12}, {5, 3, 2, 13}, {3, 2, 0, 14}, {0, 7, 7, 7}}));
  WriteText(dir + "/wrap1.bin", Encoded({{9, 1, 60000, 1}, {2, 2, 5, 2}}));
  WriteText(dir + "/wrap2.bin", Encoded({{9, 1, 60000, 3}, {1, 1, 1, 4}, {9, 2, 0, 5}}));
  WriteText(dir + "/high1.bin", Encoded({{high, 1, 1, 0}, {5, 1, 1, 0}}));
  WriteText(dir + "/high2.bin", Encoded({{5, 2, 1, 0}, {high, 2, 1, 0}}) + "\x01\x02");
  ASSERT_EQ(MakeOurs(dir, BOOK_DATA + "openings.pgn", "sample.bin", "--min-game 1").status, 0);
  ASSERT_EQ(MakeOurs(dir, "/usr/share/pgn-extract/eco.pgn", "eco.bin", "--min-game 1").status, 0);
  const std::string gnuchess = "/usr/share/games/gnuchess/book.bin";
  ASSERT_TRUE(FileExists(gnuchess.c_str())) << "apt-get install gnuchess-book";
  const std::vector<std::vector<std::string>> merges = {
      {"shared1.bin", "shared2.bin"}, {"shared2.bin", "shared1.bin"}, {"wrap1.bin", "wrap2.bin"},
      {"high1.bin", "high2.bin"},     {"sample.bin", "eco.bin"},      {"eco.bin", "sample.bin"},
      {"eco.bin", gnuchess},          {"sample.bin", gnuchess, "eco.bin"}};
  for (const std::vector<std::string>& books : merges) {
    std::string theirs = books[0];
    for (size_t i = 1; i < books.size(); ++i) {
      const std::string out = "theirs" + std::to_string(i) + ".bin";
      RunProgram({PolyglotTool(), "merge-book", "-in1", theirs, "-in2", books[i], "-out", out}, "", dir);
      theirs = out;
    }
    std::vector<std::string> argv{OLVENIR_BINARY, "--merge-book", "-o", "ours.bin"};
    for (const std::string& b : books) argv.insert(argv.end(), {"-f", b});
    const RunResult merged = RunProgram(argv, "", dir);
    EXPECT_EQ(merged.status, 0) << books[0] << " " << books[1] << "\n" << merged.err;
    EXPECT_GT(ReadText(dir + "/" + theirs).size(), 0u) << "apt-get install polyglot";
    EXPECT_TRUE(ReadText(dir + "/ours.bin") == ReadText(dir + "/" + theirs)) << books[0] << " " << books[1];
  }
}

TEST(BookMergeTest, RefusesWhatItCannotMerge) {
  const std::string dir = MakeTempDir();
  WriteText(dir + "/a.bin", Encoded({{5, 1, 10, 0}}));
  WriteText(dir + "/empty.bin", "");
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string told;
  };
  const Case cases[] = {
      {{"-f", "a.bin", "-o", "out.bin"}, 1, "olvenir: invalid option configuration (--merge-book needs two -f books or more)\n"},
      {{"-f", "a.bin", "-f", "none.bin", "-o", "out.bin"}, 1, "Error (file does not exist): none.bin\n"},
      {{"-f", "a.bin", "-f", "a.bk", "-o", "out.bin"}, 1, "olvenir: --merge-book merges Polyglot books, named *.bin (\"-f a.bk\")\n"},
      {{"-f", "a.bin", "-f", "a.bin", "-o", "out.bk"}, 1, "olvenir: --merge-book merges Polyglot books, named *.bin (\"-o out.bk\")\n"},
      {{"-f", "a.bin", "-f", "empty.bin", "-o", "a.bin"}, 1, "olvenir: the output file is the input file (\"-o a.bin\")\n"},
      {{"-f", "empty.bin", "-f", "empty.bin", "-o", "out.bin"}, 2, "Error (empty book): out.bin holds no move (the books merged hold none)\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv{OLVENIR_BINARY, "--merge-book"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const RunResult r = RunProgram(argv, "", dir);
    EXPECT_EQ(r.status, c.status) << c.told;
    EXPECT_EQ(r.err, c.told);
  }
  EXPECT_EQ(ReadText(dir + "/a.bin"), Encoded({{5, 1, 10, 0}}));
}

// Games from a set-up position count from there with --setup-games: the keys of the positions
// they pass through, en passant and castling rights as the FEN gives them; a FEN of Chess960
// is no standard game and is left out. Without the option such games are refused as before.
TEST(BookImportTest, SetUpGamesCountFromTheirPosition) {
  const std::string dir = MakeTempDir();
  const std::string games = STYLES + "setup.pgn";
  const RunResult made = MakeOurs(dir, games, "setup.bin", "--min-game 1 --setup-games --skip-bad-games");
  EXPECT_EQ(made.status, 2);
  EXPECT_EQ(made.err, "Error (not a position of standard chess): bqnbrnkr/pppppppp/8/8/8/8/PPPPPPPP/BQNBRNKR w HEhe - 0 1\n" +
                          games + ":22: game 4 left out\n4 games read, 1 left out\n");
  // 1... e5 lost and 3. exf6 lost: no weight. 2. Nf3 after 1. e4 e5, 3... Nxf6 after the en
  // passant capture, O-O with the rights "Kq", then O-O-O.
  EXPECT_TRUE(ReadText(dir + "/setup.bin") == Encoded({{0x0844931a6ef4b9a0ULL, 0x0195, 2, 0},
                                                       {0x26a921c1c8f548e3ULL, 0x0f38, 1, 0},
                                                       {0xa9b9ef726b8f1263ULL, 0x0107, 1, 0},
                                                       {0xc284f4b2cad1f6b4ULL, 0x0fad, 2, 0}}));
  const RunResult refused = MakeOurs(dir, games, "x.bin", "--min-game 1");
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "Error (set-up position): the game does not start from the starting position\n" + games +
                             ":1: game 1; --skip-bad-games leaves such games out\n");
  const RunResult own = MakeOurs(dir, games, "x.bk", "--setup-games");
  EXPECT_EQ(own.status, 1);
  EXPECT_EQ(own.err, "olvenir: invalid option configuration (--setup-games builds Polyglot books, named *.bin)\n");
}

// The book moves of engines started at the same moment differ; with --no-random they repeat.
TEST(BookImportTest, EnginesStartedTogetherChooseApartUnlessNotRandom) {
  const std::string dir = MakeTempDir();
  // Every first move of White, each of the same weight.
  std::string book;
  const char* first_moves[] = {"a2a3", "a2a4", "b2b3", "b2b4", "c2c3", "c2c4", "d2d3", "d2d4", "e2e3", "e2e4",
                               "f2f3", "f2f4", "g2g3", "g2g4", "h2h3", "h2h4", "b1a3", "b1c3", "g1f3", "g1h3"};
  for (const char* m : first_moves) {
    const u64 key = 0x463b96181691fc9cULL;
    const int from = (m[1] - '1') * 8 + (m[0] - 'a'), to = (m[3] - '1') * 8 + (m[2] - 'a');
    const int code = from << 6 | to;
    for (int i = 7; i >= 0; --i) book += static_cast<char>(key >> (8 * i));
    book += {static_cast<char>(code >> 8), static_cast<char>(code), 0, 1, 0, 0, 0, 0};
  }
  WriteText(dir + "/first.bin", book);
  std::string xboard = "xboard\n", uci = "uci\n";
  for (int i = 0; i < 8; ++i) {
    xboard += "new\ngo\n";
    uci += "ucinewgame\nposition startpos\ngo depth 1\n";
  }
  const auto moves_of = [](const std::string& out) {
    std::vector<std::string> moves;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
      const std::vector<std::string> w = Words(line);
      if (w.size() >= 2 && (w[0] == "move" || w[0] == "bestmove")) moves.push_back(w[1]);
    }
    return moves;
  };
  for (const bool random : {true, false}) {
    for (const std::string* input : {&xboard, &uci}) {
      std::vector<std::string> argv{OLVENIR_BINARY, "--hash-size", "1", "--book", "first.bin"};
      if (!random) argv.push_back("--no-random");
      EngineProcess a, b;
      ASSERT_TRUE(a.Start(argv, dir));
      ASSERT_TRUE(b.Start(argv, dir));
      a.Write(*input + "quit\n");
      b.Write(*input + "quit\n");
      const std::vector<std::string> from_a = moves_of(a.ReadRest()), from_b = moves_of(b.ReadRest());
      EXPECT_EQ(from_a.size(), 8u) << a.Transcript();
      EXPECT_EQ(from_b.size(), 8u) << b.Transcript();
      EXPECT_EQ(from_a == from_b, !random) << (input == &uci ? "uci" : "xboard");
    }
  }
}

}  // namespace
