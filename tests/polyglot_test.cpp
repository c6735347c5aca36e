// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// Polyglot books: the format's position key and move codes, reading foreign and damaged files,
// the weighted choice, and the real binary playing from, listing and building such books.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "book/book.h"
#include "book/polyglot.h"
#include "book/polyglot_make.h"
#include "records/filecheck.h"
#include "engine/engine.h"
#include "records/notation.h"
#include "support/annotated_games.h"
#include "support/book_files.h"
#include "support/engine_process.h"
#include "support/engine_setup.h"
#include "support/xboard_session.h"

namespace {

const char GNUCHESS_BOOK[] = "/usr/share/games/gnuchess/book.bin";

struct BinEntry {
  u64 key;
  u16 move;
  u16 weight;
};

std::string EncodeBook(const std::vector<BinEntry>& entries) {
  std::string bytes;
  for (const BinEntry& e : entries) {
    for (int i = 7; i >= 0; --i) bytes += static_cast<char>(e.key >> (8 * i));
    bytes += static_cast<char>(e.move >> 8);
    bytes += static_cast<char>(e.move);
    bytes += static_cast<char>(e.weight >> 8);
    bytes += static_cast<char>(e.weight);
    bytes += std::string(4, '\0');
  }
  return bytes;
}

const Move* LastMove() { return game_state.no_last_move ? nullptr : &game_state.last_move; }

u64 KeyOf(const char* fen) {
  EXPECT_TRUE(SetUpPosition(fen)) << fen;
  return PolyglotKey(LastMove());
}

void Play(const std::vector<std::string>& moves) {
  for (const std::string& text : moves) {
    Move m;
    ASSERT_TRUE(ParseMove(text.c_str(), &m)) << text;
    MakeForceMove(&m);
  }
}

// The position's book moves as "move weight" words, in the order they are offered.
std::vector<std::string> Offered(const PolyglotBook* book) {
  PolyglotMove moves[MAX_MOVES];
  const i32 n = FindPolyglotMoves(book, LastMove(), moves);
  std::vector<std::string> words;
  for (i32 i = 0; i < n; ++i) words.push_back(std::string(WrittenMove(&moves[i].move)) + " " + std::to_string(moves[i].weight));
  return words;
}

TEST(PolyglotKeyTest, MatchesTheFormatsVectors) {
  struct Case {
    const char* fen;
    u64 key;
  };
  const Case cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0x463b96181691fc9cULL},
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 0x823c9b50fd114196ULL},
      {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", 0x0756b94461c50fb0ULL},
      {"rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 2", 0x662fafb965db29d4ULL},
      {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", 0x22a48b5a8e47ff78ULL},
      {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR b kq - 0 3", 0x652a607ca3f242c1ULL},
      {"rnbq1bnr/ppp1pkpp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR w - - 0 4", 0x00fdd303c946bdd9ULL},
      {"rnbqkbnr/p1pppppp/8/8/PpP4P/8/1P1PPPP1/RNBQKBNR b KQkq c3 0 3", 0x3c8123ea7b067637ULL},
      {"rnbqkbnr/p1pppppp/8/8/P6P/R1p5/1P1PPPP1/1NBQKBNR b Kkq - 0 4", 0x5c3f9b829b279560ULL},
      {"r2k1b1r/p1p1pppp/n1b4n/1B2P3/1BPp4/1P1R4/P2P1PP1/RNQ1K1N1 b Q c3 0 13", 0x2421e49c552faeedULL},
      {"r2k1b1r/p1p1pppp/n1b4n/1B2P3/1BPp4/1P1R4/P2P1PP1/RNQ1K1N1 b Q - 0 13", 0x241b7744e7afc78fULL},
      {"rnbqkbnr/p1pppppp/8/1p6/P7/8/1PPPPPPP/RNBQKBNR w KQkq b6 0 2", 0x4df682e1e0af946fULL},
      {"rnbqkbnr/1ppppppp/8/p7/7P/8/PPPPPPP1/RNBQKBNR w KQkq a6 0 2", 0x5c82bff0de328972ULL},
      {"rnbqkbnr/1ppppppp/8/p7/7P/8/PPPPPPP1/RNBQKBNR w KQkq - 0 2", 0x5c82bff0de328972ULL},
      {"rnbqkbnr/pppppp1p/8/8/6pP/8/PPPPPPP1/RNBQKBNR b KQkq h3 0 3", 0x399edbc1ebc3af0cULL},
      {"r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1", 0xa9b9ef726b8f1263ULL},
      {"r3k2r/8/8/8/8/8/8/R3K2R b Qk - 0 1", 0x2a55e47313293883ULL},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 0xfda239cc692a6053ULL},
      {"r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", 0x86981467beabcfbaULL},
      {"r1bqk1nr/pppp1ppp/2n5/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQ1RK1 b kq - 5 4", 0xc8162c4989019aabULL},
      {"8/1P4k1/8/8/8/8/5Kp1/8 w - - 0 1", 0xcd2217297deda21aULL},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 0xc3ce103f01d15e1dULL},
  };
  for (const Case& c : cases) EXPECT_EQ(KeyOf(c.fen), c.key) << c.fen;
}

// Played moves reach the keys of the same positions set up from FEN: castling rights are lost
// by moving, en passant counts only beside a pawn that can take.
TEST(PolyglotKeyTest, FollowsPlayedMoves) {
  struct Case {
    std::vector<std::string> moves;
    u64 key;
  };
  const Case cases[] = {
      {{"e2e4"}, 0x823c9b50fd114196ULL},
      {{"e2e4", "d7d5"}, 0x0756b94461c50fb0ULL},
      {{"e2e4", "d7d5", "e4e5", "f7f5"}, 0x22a48b5a8e47ff78ULL},
      {{"e2e4", "d7d5", "e4e5", "f7f5", "e1e2", "e8f7"}, 0x00fdd303c946bdd9ULL},
      {{"a2a4", "b7b5", "h2h4", "b5b4", "c2c4"}, 0x3c8123ea7b067637ULL},
      {{"a2a4", "b7b5", "h2h4", "b5b4", "c2c4", "b4c3", "a1a3"}, 0x5c3f9b829b279560ULL},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(SetUpPosition());
    Play(c.moves);
    EXPECT_EQ(PolyglotKey(LastMove()), c.key) << c.moves.back();
  }
}

TEST(PolyglotMoveTest, CodesCastlingAsTheKingTakingItsRook) {
  ASSERT_TRUE(SetUpPosition("r3k2r/1P6/8/8/8/8/8/R3K2R w KQkq - 0 1"));
  const std::map<std::string, u16> codes = {{"e1g1", 0x0107}, {"e1c1", 0x0100}, {"b7b8q", 0x4c79}, {"b7a8n", 0x1c78},
                                            {"a1a5", 0x0020}};
  for (const auto& [text, code] : codes) {
    Move m;
    ASSERT_TRUE(ParseMove(text.c_str(), &m)) << text;
    EXPECT_EQ(PolyglotMoveCode(&m), code) << text;
  }
  ASSERT_TRUE(SetUpPosition());
  Move e4;
  ASSERT_TRUE(ParseMove("e2e4", &e4));
  EXPECT_EQ(PolyglotMoveCode(&e4), 0x031c);
}

// Only moves the position has are offered, heaviest first, each once: castling only as the
// king taking its rook, promotions only with their piece, weight 0 never.
TEST(PolyglotMoveTest, OffersOnlyLegalMovesOfWeight) {
  const std::string dir = MakeTempDir();
  const u64 castles = KeyOf("r3k2r/1P6/8/8/8/8/8/R3K2R w KQkq - 0 1");
  const u64 rook_on_e1 = KeyOf("3k4/8/8/8/8/8/8/K3R3 w - - 0 1");
  const u64 other = 0x0123456789abcdefULL;
  WriteText(dir + "/b.bin", EncodeBook({
                                {castles, 0x0107, 10},    // O-O
                                {castles, 0x0100, 20},    // O-O-O
                                {castles, 0x4c79, 30},    // b8=Q
                                {castles, 0x0c79, 40},    // b8 without a piece: no move
                                {castles, 0x0106, 50},    // a king step of two files is no castling
                                {castles, 0x031c, 60},    // e2e4: no pawn there
                                {castles, 0x01e7, 0},     // Rh5, never
                                {castles, 0x0020, 5},     // Ra5
                                {castles, 0x0020, 3},     // Ra5 again
                                {rook_on_e1, 0x0107, 7},  // a rook move to h1, not castling
                                {rook_on_e1, 0x0100, 9},  // the rook onto its own king
                                {other, 0x031c, 1},
                            }));
  PolyglotBook book;
  ReadPolyglotBook(&book, (dir + "/b.bin").c_str());
  engine_state.use_san = 1;
  struct Restore {
    ~Restore() { engine_state.use_san = 0; }
  } restore;
  ASSERT_TRUE(SetUpPosition("r3k2r/1P6/8/8/8/8/8/R3K2R w KQkq - 0 1"));
  EXPECT_EQ(Offered(&book), (std::vector<std::string>{"b8=Q+ 30", "O-O-O 20", "O-O 10", "Ra5 5"}));
  ASSERT_TRUE(SetUpPosition("3k4/8/8/8/8/8/8/K3R3 w - - 0 1"));
  EXPECT_EQ(Offered(&book), std::vector<std::string>{"Rh1 7"});
  ASSERT_TRUE(SetUpPosition());
  EXPECT_EQ(Offered(&book), std::vector<std::string>{});
  FreePolyglotBook(&book);
}

// Merged books need not be sorted, some begin with key-0 header entries, and some end in a
// stray byte: every entry of a key is still found.
TEST(PolyglotReadTest, ToleratesUnsortedFilesHeadersAndStrayBytes) {
  const std::string dir = MakeTempDir();
  const u64 start = KeyOf("");
  std::vector<BinEntry> entries = {{0, 0x4050, 0x4740}, {0, 0x400a, 0x312e}};
  for (u64 k = 1; k <= 200; ++k) entries.push_back({k * 0x9e3779b97f4a7c15ULL, 0x031c, 1});
  entries.insert(entries.begin() + 50, {start, 0x031c, 4});
  entries.insert(entries.begin() + 150, {start, 0x02db, 6});  // d2d4
  entries.push_back({start, 0x0195, 2});                       // g1f3
  WriteText(dir + "/u.bin", EncodeBook(entries) + "\n");
  PolyglotBook book;
  ReadPolyglotBook(&book, (dir + "/u.bin").c_str());
  EXPECT_EQ(book.count, 203);
  ASSERT_TRUE(SetUpPosition());
  EXPECT_EQ(Offered(&book), (std::vector<std::string>{"d2d4 6", "e2e4 4", "g1f3 2"}));
  FreePolyglotBook(&book);
}

// Pages of this process in memory now.
long ResidentPages() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = -1;
  statm >> size >> resident;
  return resident;
}

// A book of the mapping's size: header entries (key 0) in a hole of the file, then a real
// book, so the keys stay sorted. Its name within dir.
std::string WriteLargeBook(const std::string& dir) {
  std::ofstream f(dir + "/large.bin", std::ios::binary | std::ios::trunc);
  f.seekp(MAPPED_BOOK_BYTES);
  f << ReadText(GNUCHESS_BOOK);
  return "large.bin";
}

// A large book is looked up in place: what it offers is what the same entries read whole
// offer, and reading it costs next to no memory.
TEST(PolyglotReadTest, LargeBooksAreLookedUpWhereTheyLie) {
  ASSERT_TRUE(FileExists(GNUCHESS_BOOK)) << "apt-get install gnuchess-book";
  const std::string dir = MakeTempDir();
  const std::string large = dir + "/" + WriteLargeBook(dir);
  PolyglotBook whole;
  ReadPolyglotBook(&whole, GNUCHESS_BOOK);
  const long before = ResidentPages();
  PolyglotBook mapped;
  ReadPolyglotBook(&mapped, large.c_str());
  for (const std::vector<std::string>& moves :
       {std::vector<std::string>{}, {"d2d4", "d7d5", "g1f3"}, {"e2e4", "c7c5", "g1f3", "d7d6", "d2d4"}}) {
    ASSERT_TRUE(SetUpPosition());
    Play(moves);
    EXPECT_FALSE(Offered(&whole).empty());
    EXPECT_EQ(Offered(&mapped), Offered(&whole));
  }
  const long grown = ResidentPages() - before;
  EXPECT_LT(grown * sysconf(_SC_PAGESIZE), 8L << 20) << "pages read in: " << grown;
  FreePolyglotBook(&mapped);
  FreePolyglotBook(&whole);
}

// The engine's own choice: every move in proportion to its weight, weight 0 never.
TEST(PolyglotPlayTest, ChoosesInProportionToWeight) {
  const std::string dir = MakeTempDir();
  const u64 start = KeyOf("");
  WriteText(dir + "/w.bin", EncodeBook({{start, 0x031c, 3}, {start, 0x02db, 1}, {start, 0x0195, 0}}));
  InitializeBook((dir + "/w.bin").c_str());
  engine_state.use_book = 1;
  std::map<std::string, int> chosen;
  for (int i = 0; i < 400; ++i) {
    Move m;
    ASSERT_TRUE(GetNextBookMove(&m));
    ++chosen[WrittenMove(&m)];
  }
  EXPECT_EQ(chosen.size(), 2u);
  EXPECT_GT(chosen["e2e4"], 240);  // 300 expected; 400 draws stray this far once in millions
  EXPECT_GT(chosen["d2d4"], 60);
  Play({"e2e4"});  // a position the book does not know
  Move m;
  EXPECT_FALSE(GetNextBookMove(&m));
  EXPECT_EQ(book_state.in_book, 0);
  FinalizeBook();
  engine_state.use_book = 0;
}

// ---- the real binary ----

struct PolyglotEngineTest : testing::Test {
  std::string dir = MakeTempDir();
  EngineProcess engine;

  void Start(const std::string& book) { ASSERT_TRUE(StartXboardEngine(&engine, {"--book", book}, dir)); }
  std::vector<std::string> Answers() { return XboardAnswers(&engine); }
  void TearDown() override {
    engine.Send("quit");
    EXPECT_EQ(engine.Wait(), 0);
  }
};

const std::vector<std::string> GNUCHESS_START = {
    " 1. e2e4 12135", " 1. d2d4 11257", " 1. g1f3 3745", " 1. c2c4 3294", " 1. g2g3 243", " 1. b2b3 38", " 1. f2f4 35",
    " 1. b1c3 16",    " 1. b2b4 16",    " 1. e2e3 7",    " 1. d2d3 5",    " 1. g2g4 4",   " 1. a2a3 2"};

// Is the engine's move line one of the listed book moves (" N. move weight")?
bool IsListed(const std::vector<std::string>& listing, const std::string& move_line) {
  const std::string move = move_line.substr(5);
  for (const std::string& line : listing) {
    std::istringstream words(line);
    std::string number, listed;
    words >> number >> listed;
    if (listed == move) return true;
  }
  return false;
}

// Lists the start position's moves and plays one of them, from the book at path.
void PlaysAndListsTheGnuChessBook(PolyglotEngineTest* t, const std::string& book) {
  t->Start(book);
  t->engine.Send("new");
  t->engine.Send("bk");
  EXPECT_EQ(t->Answers(), GNUCHESS_START);
  t->engine.Send("go");
  const std::vector<std::string> answers = t->Answers();
  ASSERT_EQ(answers.size(), 1u) << "a search would have sent thinking lines";
  EXPECT_TRUE(IsListed(GNUCHESS_START, answers[0])) << answers[0];
}

TEST_F(PolyglotEngineTest, PlaysAndListsTheGnuChessBook) {
  ASSERT_TRUE(FileExists(GNUCHESS_BOOK)) << "apt-get install gnuchess-book";
  PlaysAndListsTheGnuChessBook(this, GNUCHESS_BOOK);
}

TEST_F(PolyglotEngineTest, PlaysAndListsALargeBookMappedInPlace) {
  ASSERT_TRUE(FileExists(GNUCHESS_BOOK)) << "apt-get install gnuchess-book";
  PlaysAndListsTheGnuChessBook(this, WriteLargeBook(dir));
}

// The position is found whatever led there: another move order, or a set-up position.
TEST_F(PolyglotEngineTest, FindsTranspositionsAndSetUpPositions) {
  ASSERT_TRUE(FileExists(GNUCHESS_BOOK)) << "apt-get install gnuchess-book";
  Start(GNUCHESS_BOOK);
  engine.Send("accepted san");
  std::vector<std::vector<std::string>> listings;
  for (const char* order : {"d4 d5 Nf3", "Nf3 d5 d4"}) {
    engine.Send("new");
    engine.Send("force");
    std::istringstream moves(order);
    for (std::string m; moves >> m;) engine.Send("usermove " + m);
    engine.Send("bk");
    listings.push_back(Answers());
  }
  engine.Send("setboard rnbqkbnr/ppp1pppp/8/3p4/3P4/5N2/PPP1PPPP/RNBQKB1R b KQkq - 1 2");
  engine.Send("bk");
  listings.push_back(Answers());
  ASSERT_GT(listings[0].size(), 3u);
  EXPECT_EQ(listings[0][0].rfind(" 2... ", 0), 0u) << listings[0][0];
  EXPECT_EQ(listings[1], listings[0]);
  EXPECT_EQ(listings[2], listings[0]);
  engine.Send("go");
  const std::vector<std::string> answers = Answers();
  ASSERT_EQ(answers.size(), 1u) << "a search would have sent thinking lines";
  EXPECT_TRUE(IsListed(listings[0], answers[0])) << answers[0];
}

TEST_F(PolyglotEngineTest, SearchesWhereTheBookHasNoLegalMove) {
  const u64 start = KeyOf("");
  WriteText(dir + "/x.bin", EncodeBook({{start, 0x0324, 9}}));  // e2e5
  Start("x.bin");
  engine.Send("new");
  engine.Send("bk");
  EXPECT_EQ(Answers(), std::vector<std::string>{" Out of book!"});
  engine.Send("sd 2");
  engine.Send("go");
  const std::string move = engine.WaitFor("move ");
  EXPECT_NE(move, "");
  EXPECT_NE(move, "move e2e5");
}

TEST(PolyglotDamageTest, RefusesFilesWithoutEntries) {
  const std::string dir = MakeTempDir();
  WriteText(dir + "/short.bin", std::string(15, '\x01'));
  WriteText(dir + "/header.bin", EncodeBook({{0, 0x4050, 0x4740}}));
  for (const char* name : {"short.bin", "header.bin"}) {
    const RunResult play = RunProgram({OLVENIR_BINARY, "--hash-size", "1", "--book", name}, "xboard\nnew\ngo\nquit\n", dir);
    EXPECT_EQ(play.status, 1) << name;
    EXPECT_EQ(play.err, std::string("Error (damaged book file): ") + name + "\n");
    EXPECT_EQ(play.out.find("move"), std::string::npos) << name;
    const RunResult show = RunProgram({OLVENIR_BINARY, "--show-book", "-f", name, "-o", "list.txt"}, "", dir);
    EXPECT_EQ(show.status, 1) << name;
    EXPECT_EQ(show.err, std::string("Error (damaged book file): ") + name + "\n");
  }
}


// ---- building and listing ----

const std::string BOOK_DATA = std::string(OLVENIR_SOURCE_DIR) + "/tests/data/book/";

RunResult MakeBin(const std::string& dir, const std::string& format, const std::string& games, const std::string& book) {
  return RunProgram({OLVENIR_BINARY, "--make-book", "--format=" + format, "-f", games, "-o", book}, "", dir);
}

RunResult ShowBin(const std::string& dir, const std::string& book, const std::string& listing) {
  return RunProgram({OLVENIR_BINARY, "--show-book", "-f", book, "-o", listing}, "", dir);
}

// Every entry of a book file, by key and move, with its weight.
std::map<std::pair<u64, u16>, u16> EntriesOf(const std::string& path) {
  const std::string bytes = ReadText(path);
  std::map<std::pair<u64, u16>, u16> entries;
  const auto byte = [&](size_t i) { return static_cast<u64>(static_cast<u8>(bytes[i])); };
  for (size_t at = 0; at + 16 <= bytes.size(); at += 16) {
    u64 key = 0;
    for (size_t i = 0; i < 8; ++i) key = key << 8 | byte(at + i);
    entries[{key, static_cast<u16>(byte(at + 8) << 8 | byte(at + 9))}] = static_cast<u16>(byte(at + 10) << 8 | byte(at + 11));
  }
  return entries;
}

std::string PgnGame(const std::string& moves, const std::string& result) {
  return "[Event \"?\"]\n[Result \"" + result + "\"]\n\n" + moves + " " + result + "\n\n";
}

// The sample collection with every game played five times, once with each result, so that
// its moves pass the 5-game threshold with weights of every size and ties between them.
std::string SampleWithEveryResult() {
  const std::string sample = ReadText(BOOK_DATA + "openings.txt");
  std::istringstream lines(sample);
  std::string pgn;
  int k = 0;
  for (std::string line; std::getline(lines, line); ++k) {
    const std::string moves = line.substr(0, line.rfind(' '));
    const char* results[] = {"1-0", "0-1", "1/2-1/2", "*", "1-0", "0-1"};
    for (int i = 0; i < 5; ++i) pgn += PgnGame(moves, results[(k + i) % 6]);
  }
  return pgn;
}

// The weights come from the Result tag: a result token that says otherwise, or no tag at all
// (a draw), changes nothing.
std::string ResultsFromTheTags() {
  std::string pgn;
  for (int i = 0; i < 5; ++i) {
    pgn += "[Event \"?\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 0-1\n\n";
    pgn += "[Event \"?\"]\n\n1. d4 d5 2. c4 1-0\n\n";
  }
  return pgn;
}

// Counts this high are halved, position by position.
std::string ManyWonGames() {
  std::string pgn;
  for (int i = 0; i < 100; ++i) pgn += PgnGame("1. d4 d5", i == 0 ? "1/2-1/2" : "1-0");  // odd sums round up
  const char* results[] = {"1-0", "1/2-1/2", "0-1"};
  for (int i = 0; i < 17000; ++i) pgn += PgnGame("1. e4 e5", results[i % 3]);
  return pgn;
}

TEST(PolyglotBuildTest, WritesTheSameBytesAsPolyglotMakeBook) {
  const std::string dir = MakeTempDir();
  WriteText(dir + "/sample.pgn", ReadText(BOOK_DATA + "openings.pgn"));
  WriteText(dir + "/results.pgn", SampleWithEveryResult());
  WriteText(dir + "/many.pgn", ManyWonGames());
  WriteText(dir + "/tags.pgn", ResultsFromTheTags());
  WriteText(dir + "/annotated.pgn", AnnotatedPgn(ReadText(BOOK_DATA + "openings.pgn")));
  // pgn-extract's openings: comments, and games that end in "*" after a move or two.
  WriteText(dir + "/eco.pgn", ReadText("/usr/share/pgn-extract/eco.pgn"));
  ASSERT_GT(ReadText(dir + "/eco.pgn").size(), 0u) << "apt-get install pgn-extract";
  for (const char* games : {"sample.pgn", "results.pgn", "many.pgn", "tags.pgn", "annotated.pgn", "eco.pgn"}) {
    const std::string theirs = std::string(games) + ".theirs.bin", ours = std::string(games) + ".ours.bin";
    RunProgram({PolyglotTool(), "make-book", "-pgn", games, "-bin", theirs, "-max-ply", "30", "-min-game", "5"}, "", dir);
    ASSERT_TRUE(FileExists((dir + "/" + theirs).c_str())) << "apt-get install polyglot";
    const RunResult made = MakeBin(dir, "pgn", games, ours);
    EXPECT_EQ(made.status, 0) << made.err;
    EXPECT_GT(ReadText(dir + "/" + ours).size(), 16u) << games;
    EXPECT_TRUE(ReadText(dir + "/" + ours) == ReadText(dir + "/" + theirs)) << games;
  }
}

// Merging the plies in batches of any size, the merges beside the reading or not, changes no
// byte: the halving of high counts over a batch's end above all.
TEST(PolyglotBuildTest, TheBookDoesNotDependOnItsBatches) {
  InitializeEngineForTests();
  const std::string dir = MakeTempDir();
  const std::string many = dir + "/many.pgn", results = dir + "/results.pgn", text = dir + "/openings.txt";
  WriteText(many, ManyWonGames());
  WriteText(results, SampleWithEveryResult());
  WriteText(text, ReadText(BOOK_DATA + "openings.txt"));
  for (const std::string& games : {many, results, text}) {
    CollectionSettings settings{};
    settings.is_pgn = games != text;
    settings.threads = 1;
    const char* paths[] = {games.c_str()};
    const std::string whole = dir + "/whole.bin";
    const BookFilter filter;
    MakePolyglotBook(whole.c_str(), paths, 1, &settings, &filter);
    EXPECT_GT(ReadText(whole).size(), 16u) << games;
    for (const auto& [batch, threads] : {std::pair{1, 1}, {7, 3}, {1000, 1}, {4096, 2}}) {
      settings.threads = threads;
      const std::string batched = dir + "/batched.bin";
      MakePolyglotBook(batched.c_str(), paths, 1, &settings, &filter, batch);
      EXPECT_TRUE(ReadText(batched) == ReadText(whole)) << games << " in batches of " << batch;
    }
  }
}

TEST(PolyglotBuildTest, TextCollectionsWeighMovesByTheirGames) {
  const std::string dir = MakeTempDir();
  WriteText(dir + "/games.txt", "1. e4 e5 1-0\ne4 e5 Nf3 0-1\nd4 d5 *\n");
  ASSERT_EQ(MakeBin(dir, "txt", "games.txt", "t.bin").status, 0);
  ASSERT_TRUE(SetUpPosition());
  const u64 start = PolyglotKey(nullptr);
  Play({"e2e4"});
  const u64 after_e4 = PolyglotKey(LastMove());
  Play({"e7e5"});
  EXPECT_EQ(EntriesOf(dir + "/t.bin"), (std::map<std::pair<u64, u16>, u16>{{{start, 0x031c}, 2},
                                                                              {{start, 0x02db}, 1},
                                                                              {{after_e4, 0x0d24}, 2},
                                                                              {{PolyglotKey(LastMove()), 0x0195}, 1},
                                                                              {{KeyOf("rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq - 0 1"), 0x0ce3}, 1}}));
}

// A book that cannot be read is said on standard error and the game goes on without it.
TEST(PolyglotDamageTest, UnreadableBooksAreToldAndPlayGoesOn) {
  const std::string dir = MakeTempDir();
  ASSERT_EQ(mkdir((dir + "/folder.bin").c_str(), 0755), 0);
  ASSERT_EQ(mkfifo((dir + "/fifo.bin").c_str(), 0644), 0);
  struct Case {
    const char* book;
    const char* told;
  } cases[] = {
      {"none.bin", "Error (file does not exist): none.bin\n"},
      {"folder.bin", "Error (not a regular file): folder.bin\n"},
      {"fifo.bin", "Error (not a regular file): fifo.bin\n"},
  };
  for (const Case& c : cases) {
    const RunResult play =
        RunProgram({OLVENIR_BINARY, "--hash-size", "1", "--book", c.book}, "xboard\nnew\nsd 1\ngo\nquit\n", dir);
    EXPECT_EQ(play.status, 0) << c.book;
    EXPECT_EQ(play.err, c.told) << c.book;
    EXPECT_NE(play.out.find("move "), std::string::npos) << c.book;
  }
}

TEST(PolyglotBuildTest, RefusedInputsWriteNoBook) {
  const std::string dir = MakeTempDir();
  WriteText(dir + "/illegal.txt", "e4 e5 Ke3 *\n");
  struct Case {
    const char* games;
    const char* book;
    const char* message;
  };
  for (const Case& c : {Case{"missing.txt", "x.bin", "Error (file does not exist): missing.txt\n"},
                        Case{"illegal.txt", "x.bin", "Error (illegal move): Ke3\nillegal.txt:1: game 1; --skip-bad-games leaves such games out\n"},
                        Case{"illegal.txt", "no-such-dir/x.bin", "Error (illegal move): Ke3\nillegal.txt:1: game 1; --skip-bad-games leaves such games out\n"}}) {
    const RunResult r = MakeBin(dir, "txt", c.games, c.book);
    EXPECT_EQ(r.status, 1) << c.games;
    EXPECT_EQ(r.err, c.message);
    EXPECT_FALSE(FileExists((dir + "/x.bin").c_str()));
  }
  WriteText(dir + "/good.txt", "e4 e5 *\n");
  const RunResult r = MakeBin(dir, "txt", "good.txt", "no-such-dir/x.bin");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Error (cannot create file): no-such-dir/x.bin\n");
}

// Every line of the listing is a game of book moves, and together they hold every move of the
// book: replayed as a collection, the listing gives back the book's entries.
TEST(PolyglotListTest, ListsEveryBookMoveInLinesThatReplay) {
  const std::string dir = MakeTempDir();
  ASSERT_EQ(MakeBin(dir, "txt", BOOK_DATA + "openings.txt", "x.bin").status, 0);
  const RunResult shown = ShowBin(dir, "x.bin", "list.txt");
  ASSERT_EQ(shown.status, 0) << shown.err;
  const std::string listing = ReadText(dir + "/list.txt");
  EXPECT_EQ(listing.rfind("1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 ", 0), 0u) << listing;
  ASSERT_EQ(MakeBin(dir, "txt", "list.txt", "replay.bin").status, 0);
  std::map<std::pair<u64, u16>, u16> book = EntriesOf(dir + "/x.bin"), replay = EntriesOf(dir + "/replay.bin");
  for (auto& entry : book) entry.second = 0;
  for (auto& entry : replay) entry.second = 0;
  EXPECT_EQ(replay, book);
}

// Lines end where they come back to a position already listed (a cycle or a transposition)
// and after 30 plies.
TEST(PolyglotListTest, EndsLinesAtListedPositionsAndAfterThirtyPlies) {
  const std::string dir = MakeTempDir();
  std::string shuffle;
  for (int i = 0; i < 12; ++i) shuffle += "Nf3 Nf6 Ng1 Ng8 ";
  WriteText(dir + "/cycle.txt", shuffle + "*\nd4 d5 Nf3 *\nNf3 d5 d4 Nf6 *\n");
  ASSERT_EQ(MakeBin(dir, "txt", "cycle.txt", "cycle.bin").status, 0);
  ASSERT_EQ(ShowBin(dir, "cycle.bin", "cycle.list").status, 0);
  EXPECT_EQ(ReadText(dir + "/cycle.list"), "1. Nf3 Nf6 2. Ng1 Ng8 *\n1. Nf3 d5 2. d4 Nf6 *\n1. d4 d5 2. Nf3 *\n");
  // A book of longer lines than the builder writes: the listing still stops after 30 plies.
  ASSERT_TRUE(SetUpPosition());
  std::vector<BinEntry> entries;
  std::istringstream moves(ReadText(BOOK_DATA + "long-game.txt"));
  std::string listed30;
  for (std::string text; moves >> text && text != "*";) {
    Move m;
    ASSERT_TRUE(ParseMove(text.c_str(), &m)) << text;
    entries.push_back({PolyglotKey(LastMove()), PolyglotMoveCode(&m), 1});
    MakeForceMove(&m);
  }
  WriteText(dir + "/long.bin", EncodeBook(entries));
  ASSERT_EQ(ShowBin(dir, "long.bin", "long.list").status, 0);
  EXPECT_EQ(ReadText(dir + "/long.list"),
            "1. e4 c5 2. d4 cxd4 3. Nf3 d6 4. Qxd4 Nc6 5. Qe3 Nf6 6. Nc3 g6 7. h3 Nb4 8. Nd4 e5 9. Bb5+ Bd7 10. O-O "
            "exd4 11. Bxd7+ Kxd7 12. Qe2 Ke8 13. Nd5 Nbxd5 14. exd5+ Qe7 15. Qd1 Bg7 *\n");
}

}  // namespace

namespace {

// ---- the facts and lines of a book, against polyglot's info-book and dump-book ----

// What a listing of lines says whatever order the other side's moves are tried in: every
// book move with its share in the position it is played in, and where each line ends (a
// position without book moves, or one met before, as often as it is met again).
struct LineFacts {
  std::set<std::string> shares;   // "key move share"
  std::multiset<u64> line_ends;
  bool operator==(const LineFacts&) const = default;
};

// Lines as polyglot writes them ("1. e4{65%} c5 ... {trans: ...}", "{cycle: ...}") or as the
// engine does ("1. e4 (65%) c5 ... (as line 15 after 8 plies)", "(back to the position after
// 4 plies)"), replayed from the starting position.
LineFacts FactsOfLines(const std::string& listing) {
  LineFacts facts;
  std::istringstream lines(listing);
  std::string line;
  std::getline(lines, line);  // the title
  while (std::getline(lines, line)) {
    EXPECT_TRUE(SetUpPosition());
    std::istringstream words(line.substr(line.find(':') + 1));
    u64 before = 0;
    std::string move;
    for (std::string w; words >> w && w.rfind("{trans", 0) != 0 && w.rfind("{cycle", 0) != 0 && w != "(as" && w != "(back";) {
      if (w.back() == '.') continue;
      const size_t brace = w.find('{');
      const std::string share = w[0] == '(' ? w.substr(1, w.size() - 3) : brace != std::string::npos ? w.substr(brace + 1, w.size() - brace - 3) : "";
      if (w[0] != '(') {
        move = w.substr(0, brace);
        before = PolyglotKey(LastMove());
        Move m;
        EXPECT_TRUE(ParseMove(move.c_str(), &m)) << move << " in " << line;
        MakeForceMove(&m);
      }
      if (!share.empty()) facts.shares.insert(std::to_string(before) + " " + move + " " + share);
    }
    facts.line_ends.insert(PolyglotKey(LastMove()));
  }
  return facts;
}

TEST(PolyglotInfoTest, FactsAndLinesAreThoseOfPolyglot) {
  const std::string dir = MakeTempDir();
  ASSERT_EQ(RunProgram({OLVENIR_BINARY, "--make-book", "--format=pgn", "-f", BOOK_DATA + "openings.pgn", "-o", "sample.bin",
                        "--min-game", "1"}, "", dir).status, 0);
  ASSERT_EQ(RunProgram({OLVENIR_BINARY, "--make-book", "--format=pgn", "-f", "/usr/share/pgn-extract/eco.pgn", "-o", "eco.bin",
                        "--min-game", "1"}, "", dir).status, 0);
  // Shares that round half to even, moves of weight 0, file order against weight order.
  const u64 start = 0x463b96181691fc9cULL;
  const u64 after_e4 = 0x823c9b50fd114196ULL;
  WriteText(dir + "/shares.bin", EncodeBook({{start, 0x031c, 1}, {start, 0x02db, 7}, {start, 0x0195, 0},
                                             {after_e4, 0x0d24, 23}, {after_e4, 0x0ca2, 17}}));
  for (const std::string& book : std::vector<std::string>{"sample.bin", "eco.bin", "shares.bin", GNUCHESS_BOOK}) {
    const RunResult theirs = RunProgram({PolyglotTool(), "info-book", "-bin", book}, "", dir);
    const RunResult ours = RunProgram({OLVENIR_BINARY, "--info-book", "-f", book}, "", dir);
    ASSERT_EQ(ours.status, 0) << ours.err;
    std::vector<std::string> their_figures, our_figures;
    std::istringstream their_lines(theirs.out), our_lines(ours.out);
    for (std::string l; std::getline(their_lines, l);) {
      if (l.find(" : ") != std::string::npos) their_figures.push_back(Words(l.substr(l.find(':') + 1))[0]);
    }
    for (std::string l; std::getline(our_lines, l);) our_figures.push_back(l.substr(l.rfind(' ') + 1));
    EXPECT_EQ(our_figures, their_figures) << book << "\n" << ours.out << theirs.out;
    for (const char* side : {"white", "black"}) {
      RunProgram({PolyglotTool(), "dump-book", "-bin", book, "-color", side, "-out", "theirs.txt"}, "", dir);
      const RunResult dumped = RunProgram({OLVENIR_BINARY, "--dump-book", side, "-f", book, "-o", "ours.txt"}, "", dir);
      ASSERT_EQ(dumped.status, 0) << dumped.err;
      const std::string listing = ReadText(dir + "/ours.txt"), their_listing = ReadText(dir + "/theirs.txt");
      EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), std::count(their_listing.begin(), their_listing.end(), '\n'));
      EXPECT_TRUE(FactsOfLines(listing) == FactsOfLines(their_listing)) << book << " " << side;
    }
  }
  // The listing's own words.
  ASSERT_EQ(RunProgram({OLVENIR_BINARY, "--dump-book", "black", "-f", "shares.bin", "-o", "ours.txt"}, "", dir).status, 0);
  EXPECT_EQ(ReadText(dir + "/ours.txt"), "The lines of shares.bin for Black\n1: 1. e4 e5 (57%)\n2: 1. e4 c5 (42%)\n");
  WriteText(dir + "/cycle.txt", "Nf3 Nf6 Ng1 Ng8 Nf3 *\nd4 d5 Nf3 *\nNf3 d5 d4 *\n");
  ASSERT_EQ(RunProgram({OLVENIR_BINARY, "--make-book", "--format=txt", "-f", "cycle.txt", "-o", "cycle.bin"}, "", dir).status, 0);
  ASSERT_EQ(RunProgram({OLVENIR_BINARY, "--dump-book", "white", "-f", "cycle.bin", "-o", "ours.txt"}, "", dir).status, 0);
  EXPECT_EQ(ReadText(dir + "/ours.txt"),
            "The lines of cycle.bin for White\n1: 1. Nf3 (75%) Nf6 2. Ng1 (100%) Ng8 (back to the position after 0 plies)\n"
            "2: 1. Nf3 (75%) d5 2. d4 (100%)\n3: 1. d4 (25%) d5 2. Nf3 (100%) (as line 2 after 3 plies)\n");
}

TEST(PolyglotInfoTest, RefusesWhatItCannotRead) {
  const std::string dir = MakeTempDir();
  WriteText(dir + "/a.bin", EncodeBook({{0x463b96181691fc9cULL, 0x031c, 1}}));
  struct Case {
    std::vector<std::string> arguments;
    std::string told;
  };
  const Case cases[] = {
      {{"--info-book", "-f", "none.bin"}, "Error (file does not exist): none.bin\n"},
      {{"--info-book", "-f", "a.bk"}, "olvenir: --info-book reads Polyglot books, named *.bin (\"-f a.bk\")\n"},
      {{"--dump-book", "red", "-f", "a.bin", "-o", "x.txt"}, "olvenir: invalid option value (\"--dump-book=red\")\n"},
      {{"--dump-book", "white", "-f", "a.bin"}, "olvenir: invalid option configuration (--dump-book needs -o)\n"},
      {{"--dump-book", "white", "-f", "a.bin", "-o", "a.bin"}, "olvenir: the output file is the input file (\"-o a.bin\")\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv{OLVENIR_BINARY};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const RunResult r = RunProgram(argv, "", dir);
    EXPECT_EQ(r.status, 1) << c.told;
    EXPECT_EQ(r.err, c.told);
  }
  EXPECT_EQ(ReadText(dir + "/a.bin").size(), 16u);
}

}  // namespace
