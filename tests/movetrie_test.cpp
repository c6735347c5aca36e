// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "book/movetrie.h"
#include "support/engine_process.h"

namespace {

using Bytes = std::vector<u8>;

// The en passant square and piece and the two rook squares keep the junk bytes, so a test that
// expects particular values there must set them itself.
Move M(i32 from, i32 to, u8 piece = 0x41, u8 new_piece = 0x49) {
  Move m;
  std::memset(&m, 0xAA, sizeof m);  // unused fields and padding hold junk, as generated moves do
  m.from = from;
  m.to = to;
  m.piece = piece;
  m.captured = 0;
  m.new_piece = new_piece;
  m.en_passant = 0;
  m.castle = 0;
  return m;
}

// Squares count from a1 = 0 to h8 = 63, so 12 to 28 is e2 to e4. The tests below recognise moves
// by their target: e4 28, e5 36, c5 34, d4 27, Nf3 21.
const Move E4 = M(12, 28), E5 = M(52, 36, 0x81, 0x89), C5 = M(50, 34, 0x81, 0x89), D4 = M(11, 27);
const Move NF3 = M(6, 21, 0x42, 0x4A);

// The directory is made on the first call and then shared by the tests of this process, so files
// meant to be kept apart need different names.
std::string Dir() {
  static const std::string dir = MakeTempDir();
  return dir;
}

Bytes ReadBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), {});
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The low byte goes first whatever the host's byte order. The value is made unsigned before
// shifting, so -2 becomes FE FF FF FF.
void PutI32(Bytes* b, size_t at, i32 v) {
  for (int i = 0; i < 4; ++i) (*b)[at + i] = static_cast<u8>(static_cast<u32>(v) >> (8 * i));
}

// The moves of the child list, first to last.
std::vector<i32> ChildTargets(const MoveTrieNode* node) {
  std::vector<i32> to;
  for (const MoveTrieNode* c = node->first_child; c != nullptr; c = c->next_sibling) to.push_back(c->move.to);
  return to;
}

// The destructor frees the nodes below the root, so a Trie must not be copied: two destructors
// would free the same children.
struct Trie {
  MoveTrieNode root{};
  Trie() { InitMoveTrie(&root); }
  ~Trie() { FreeMoveTrie(&root); }
  // One call stands for the same game played several times, which is how the threshold test builds
  // up its counts.
  void Add(std::vector<Move> moves, bool counted, int times = 1) {
    for (int i = 0; i < times; ++i) InsertIntoMoveTrie(&root, moves.data(), static_cast<i32>(moves.size()), counted);
  }
};

TEST(MoveTrieTest, InsertCountsGamesAndPutsTheNewestMoveFirst) {
  Trie t;
  t.Add({E4, E5, NF3}, true);
  t.Add({E4, C5}, true);
  t.Add({D4}, true);
  EXPECT_EQ(t.root.child_count, 2);
  // A new move goes to the front of its list, so d4 (27) precedes e4 (28). The second e4 game
  // found the existing node and raised its count to 2 instead of adding another.
  EXPECT_EQ(ChildTargets(&t.root), (std::vector<i32>{27, 28}));
  const MoveTrieNode* e4 = t.root.first_child->next_sibling;
  EXPECT_EQ(e4->count, 2);
  EXPECT_EQ(t.root.first_child->count, 1);
  EXPECT_EQ(ChildTargets(e4), (std::vector<i32>{34, 36}));
  EXPECT_EQ(e4->first_child->next_sibling->first_child->count, 1);
  // The whole struct is compared, junk fields included, so the node must hold a plain copy of the
  // inserted move.
  EXPECT_EQ(std::memcmp(&e4->first_child->next_sibling->first_child->move, &NF3, sizeof NF3), 0);

  Trie text;
  // Without counting, three games leave the mark as it is and do not add to it.
  text.Add({E4, E5}, false, 3);
  EXPECT_EQ(text.root.first_child->count, UNCOUNTED);
  EXPECT_EQ(text.root.first_child->first_child->count, UNCOUNTED);
}

// Nodes are matched by their from and to squares, so the knight promotion adds to the queen's
// node. The move stored first stays, and the second one's new piece is dropped.
TEST(MoveTrieTest, PromotionsOfOnePawnStepShareTheFirstNode) {
  Trie t;
  const Move queen = M(52, 60, 0x49, 0x4F), knight = M(52, 60, 0x49, 0x4A);
  t.Add({queen}, true);
  t.Add({knight}, true);
  ASSERT_EQ(t.root.child_count, 1);
  EXPECT_EQ(t.root.first_child->count, 2);
  EXPECT_EQ(t.root.first_child->move.new_piece, 0x4F);
}

// Root with children e4 (then e5) and d4, in that list order: the file is 156 bytes.
Bytes ExpectedSmallBook(const Move& root_move) {
  // A record is 32 bytes of move and a 4-byte child count, followed by one 4-byte offset per child
  // and then the subtrees. So e4 starts at 36 + 8 = 44, e5 at 44 + 36 + 4 = 84, d4 at 84 + 36 =
  // 120, and the end is at 156. Bytes not written below, such as the padding at 13 to 15 of a
  // move, stay zero.
  Bytes b(156, 0);
  auto put_move = [&](size_t at, const Move& m) {
    PutI32(&b, at + 0, m.from);
    PutI32(&b, at + 4, m.to);
    b[at + 8] = m.piece;
    b[at + 9] = m.captured;
    b[at + 10] = m.new_piece;
    b[at + 11] = m.en_passant;
    b[at + 12] = m.castle;
    PutI32(&b, at + 16, m.en_passant_square);
    PutI32(&b, at + 20, m.en_passant_piece);
    PutI32(&b, at + 24, m.rook_from);
    PutI32(&b, at + 28, m.rook_to);
  };
  put_move(0, root_move);
  PutI32(&b, 32, 2);
  PutI32(&b, 36, 44);
  PutI32(&b, 40, 120);
  put_move(44, E4);
  PutI32(&b, 76, 1);
  PutI32(&b, 80, 84);
  put_move(84, E5);
  PutI32(&b, 116, 0);
  put_move(120, D4);
  PutI32(&b, 152, 0);
  return b;
}

std::string WriteSmallBook(const char* name) {
  Trie t;
  // The newest move goes first in the list, so d4 is inserted before e4 to get the order e4, d4
  // that the expected bytes have.
  t.Add({D4}, false);
  t.Add({E4, E5}, false);
  // The root's record holds a move too, so it needs known values for the byte comparison.
  t.root.move = M(-1, 0);
  const std::string path = Dir() + "/" + name;
  WriteMoveTrie(&t.root, path.c_str(), 0);
  return path;
}

TEST(MoveTrieTest, FileIsLittleEndianPreOrderWithAbsoluteOffsets) {
  const std::string path = WriteSmallBook("small.bk");
  EXPECT_EQ(ReadBytes(path), ExpectedSmallBook(M(-1, 0)));

  // Every field at its offset, and the padding zero whatever memory held.
  Trie t;
  Move castle = M(4, 6, 0x43, 0x4B);
  castle.castle = 1;
  castle.rook_from = 7;
  castle.rook_to = 5;
  castle.en_passant_square = -2;
  castle.en_passant_piece = 0x81;
  t.Add({castle}, false);
  const std::string one = Dir() + "/castle.bk";
  WriteMoveTrie(&t.root, one.c_str(), 1);
  const Bytes b = ReadBytes(one);
  ASSERT_EQ(b.size(), 76u);
  // The root takes 36 bytes and its single offset 4, so the castling move starts at 40 and its 36
  // bytes reach the end at 76.
  const Bytes record(b.begin() + 40, b.end());
  const Bytes expected = {4, 0, 0, 0, 6, 0, 0, 0, 0x43, 0, 0x4B, 0, 1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF,
                          0x81, 0, 0, 0, 7, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(record, expected);
}

TEST(MoveTrieTest, EmptyRootIsA36ByteFile) {
  Trie t;
  const std::string path = Dir() + "/empty.bk";
  WriteMoveTrie(&t.root, path.c_str(), 5);
  EXPECT_EQ(ReadBytes(path).size(), 36u);
  Trie back;
  // A wrong count is planted so that the check below shows reading really sets it to 0.
  back.root.child_count = 7;
  ReadMoveTrie(&back.root, path.c_str());
  EXPECT_EQ(back.root.child_count, 0);
  EXPECT_EQ(back.root.first_child, nullptr);
}

TEST(MoveTrieTest, ReadingReversesChildListsAndKeepsEveryNode) {
  const std::string path = WriteSmallBook("round.bk");
  Trie back;
  ReadMoveTrie(&back.root, path.c_str());
  // The file lists e4 before d4, but reading puts each child at the front of the list, which turns
  // the order round.
  EXPECT_EQ(ChildTargets(&back.root), (std::vector<i32>{27, 28}));
  const MoveTrieNode* e4 = back.root.first_child->next_sibling;
  // The file has no field for game counts, so nodes that were read come back with the uncounted
  // mark.
  EXPECT_EQ(e4->count, UNCOUNTED);
  EXPECT_EQ(ChildTargets(e4), (std::vector<i32>{36}));
  EXPECT_EQ(e4->first_child->move.new_piece, E5.new_piece);

  const std::string again = Dir() + "/round2.bk";
  WriteMoveTrie(&back.root, again.c_str(), UNCOUNTED);
  const Bytes b = ReadBytes(again);
  ASSERT_EQ(b.size(), 156u);
  EXPECT_EQ(b[44 + 4], 27);   // d4 now comes first
  EXPECT_EQ(b[80 + 4], 28);   // then e4, after d4's 36 bytes
  EXPECT_EQ(b[120 + 4], 36);  // with e5 below it
}

// A move stays if its count is at least the threshold, and a dropped move takes its subtree along.
// The root is written in any case, so a threshold of 10 still leaves 36 bytes.
TEST(MoveTrieTest, ThresholdLeavesOutRareMovesWithTheirSubtrees) {
  struct Case {
    i32 threshold;
    std::vector<i32> root_moves;
    size_t file_size;
  };
  Trie t;
  t.Add({E4, E5}, true, 5);
  t.Add({E4, C5, NF3}, true, 4);
  t.Add({D4}, true, 4);
  // e4 has 9 games, e5 5, c5 and d4 4 each: a threshold of 5 keeps e4 and e5.
  for (const Case& c : {Case{5, {28}, 36 + 4 + 36 + 4 + 36}, Case{4, {28, 27}, 36 + 8 + (36 + 8 + 36 + 40 + 36) + 36},
                        Case{10, {}, 36}}) {
    const std::string path = Dir() + "/threshold.bk";
    WriteMoveTrie(&t.root, path.c_str(), c.threshold);
    EXPECT_EQ(ReadBytes(path).size(), c.file_size) << c.threshold;
    Trie back;
    ReadMoveTrie(&back.root, path.c_str());
    EXPECT_EQ(ChildTargets(&back.root), c.root_moves) << c.threshold;
  }

  Trie text;  // uncounted games survive any threshold up to the mark itself
  text.Add({D4, E5}, false);
  const std::string path = Dir() + "/text.bk";
  WriteMoveTrie(&text.root, path.c_str(), UNCOUNTED);
  EXPECT_EQ(ReadBytes(path).size(), 36u + 4 + 36 + 4 + 36);
}

TEST(MoveTrieTest, ReadsThePathOfTheLongestBook) {
  std::vector<Move> line;
  // The moves need not be legal, they only have to stay on squares 0 to 63.
  for (i32 i = 0; i < MAX_BOOK_PLIES; ++i) line.push_back(M(i % 64, (i + 1) % 64));
  Trie t;
  t.Add(line, false);
  const std::string path = Dir() + "/deep.bk";
  WriteMoveTrie(&t.root, path.c_str(), 0);
  Trie back;
  ReadMoveTrie(&back.root, path.c_str());
  i32 depth = 0;
  // Counting starts below the root, so the limit applies to plies and not to nodes.
  for (const MoveTrieNode* n = back.root.first_child; n != nullptr; n = n->first_child) ++depth;
  EXPECT_EQ(depth, MAX_BOOK_PLIES);
}

// A chain of single children, each record directly after its parent's.
Bytes Chain(i32 nodes) {
  // Each node takes 36 bytes and one offset, 40 together, except the last, which has no child and
  // so no offset.
  Bytes b(static_cast<size_t>(nodes) * 40 - 4, 0);
  for (i32 i = 0; i < nodes; ++i) {
    const size_t at = static_cast<size_t>(i) * 40;
    PutI32(&b, at, 12);
    PutI32(&b, at + 4, 28);
    if (i + 1 < nodes) {
      PutI32(&b, at + 32, 1);
      PutI32(&b, at + 36, static_cast<i32>(at + 40));
    }
  }
  return b;
}

TEST(MoveTrieDeathTest, DamagedFilesEndWithAMessageNamingTheFile) {
  struct Case {
    const char* what;
    size_t at;  // where to put value; SIZE_MAX: cut the file to value bytes
    i32 value;
  };
  const Bytes good = ExpectedSmallBook(M(-1, 0));
  // In the intact file, 32 is the root's child count, 36 and 40 are its offsets to e4 and d4, 80
  // is e4's offset to e5, and 44 is e4's from square. A child at 150, for example, would need
  // bytes up to 186 in a file of 156.
  const Case cases[] = {
      {"empty file", SIZE_MAX, 0},
      {"shorter than a record", SIZE_MAX, 35},
      {"last record cut", SIZE_MAX, 155},
      {"offsets table cut", SIZE_MAX, 40},
      {"negative child count", 32, -1},
      {"child count beyond the file", 32, 4},
      {"huge child count", 32, 0x7FFFFFFF},
      {"child points back at the root", 36, 0},
      {"child points into the offsets table", 36, 40},
      {"child points past the end", 36, 156},
      {"child record runs past the end", 36, 150},
      {"negative offset", 36, -44},
      {"grandchild points at its parent", 80, 44},
      {"two parents share a subtree", 40, 84},
      {"sibling read before its elder", 40, 44},
      {"square off the board", 44, 64},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh copy, so a single kind of damage is tested at a time.
    Bytes b = good;
    if (c.at == SIZE_MAX) {
      b.resize(static_cast<size_t>(c.value));
    } else {
      PutI32(&b, c.at, c.value);
    }
    const std::string path = Dir() + "/damaged.bk";
    WriteBytes(path, b);
    // The read runs in a child process. If it accepted the file, the exit with code 0 would fail
    // the test. The anchors in the pattern require the message to be the whole error output.
    EXPECT_EXIT(
        {
          MoveTrieNode root{};
          ReadMoveTrie(&root, path.c_str());
          std::exit(0);
        },
        testing::ExitedWithCode(1), "^Error \\(damaged book file\\): " + path + "\n$")
        << c.what;
  }

  const std::string deep = Dir() + "/too-deep.bk";
  // One node is the root, so this chain has MAX_BOOK_PLIES + 1 plies, one more than the longest
  // book that must load.
  WriteBytes(deep, Chain(MAX_BOOK_PLIES + 2));
  EXPECT_EXIT(
      {
        MoveTrieNode root{};
        ReadMoveTrie(&root, deep.c_str());
        std::exit(0);
      },
      testing::ExitedWithCode(1), "Error \\(damaged book file\\): " + deep);
}

TEST(MoveTrieDeathTest, MissingAndUnwritableFilesAreFatal) {
  const std::string missing = Dir() + "/no-such.bk";
  MoveTrieNode root{};
  InitMoveTrie(&root);
  EXPECT_EXIT(ReadMoveTrie(&root, missing.c_str()), testing::ExitedWithCode(1),
              "^Error \\(file does not exist\\): " + missing + "\n$");
  const std::string nowhere = Dir() + "/no-such-dir/x.bk";
  EXPECT_EXIT(WriteMoveTrie(&root, nowhere.c_str(), 5), testing::ExitedWithCode(1),
              "^Error \\(cannot create file\\): " + nowhere + "\n$");
  // On Linux this device can be opened, but writes to it fail as on a full disk. A file of 36
  // bytes may fit in a write buffer, so the failure can appear as late as the flush or close.
  // Where the device is missing, the check is skipped.
  if (FILE* full = std::fopen("/dev/full", "wb")) {
    std::fclose(full);
    EXPECT_EXIT(WriteMoveTrie(&root, "/dev/full", 5), testing::ExitedWithCode(1),
                "^Error \\(cannot write file\\): /dev/full\n$");
  }
}

}  // namespace
