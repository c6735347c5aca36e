// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// Regression cases found by fuzzing: refusals that a surviving harness must be able to clean
// up after, and stored book moves that never reach the board unless the position has them.
#include <dirent.h>
#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <string>

#include "book/book.h"
#include "records/filecheck.h"
#include "records/notation.h"
#include "support/engine_process.h"
#include "support/engine_setup.h"

namespace {

std::jmp_buf refusal;
std::string refusal_message;

void JumpBack(const char* message) {
  refusal_message = message;
  std::longjmp(refusal, 1);
}

i32 OpenDescriptors() {
  i32 n = 0;
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) return -1;
  while (readdir(dir) != nullptr) ++n;
  closedir(dir);
  return n;
}

i32 CountNodes(const MoveTrieNode* node) {
  i32 n = 0;
  for (const MoveTrieNode* c = node->first_child; c != nullptr; c = c->next_sibling) n += 1 + CountNodes(c);
  return n;
}

Move BookMove(const char* text) {
  Move m{};
  EXPECT_TRUE(ParseMove(text, &m)) << text;
  return m;
}

// The moves of a line from the start, as the generator makes them.
void PlayLine(const char* const* texts, i32 n, Move* moves) {
  NewGame();
  for (i32 i = 0; i < n; ++i) {
    moves[i] = BookMove(texts[i]);
    MakeForceMove(&moves[i]);
  }
  NewGame();
}

TEST(RefusalTest, DamagedBookLeavesWhatWasReadOnTheRootAndNoOpenFile) {
  InitializeEngineForTests();
  NewGame();
  const std::string path = MakeTempDir() + "/cut.bk";
  {
    // Two lines of four plies; the last record's offset points past the end of the file, so
    // the reader has allocated the node it was about to fill when it finds the damage.
    MoveTrieNode built{};
    InitMoveTrie(&built);
    const char* const text1[] = {"e2e4", "e7e5", "g1f3", "b8c6"};
    const char* const text2[] = {"d2d4", "d7d5", "c2c4", "e7e6"};
    Move line1[4], line2[4];
    PlayLine(text1, 4, line1);
    PlayLine(text2, 4, line2);
    InsertIntoMoveTrie(&built, line1, 4, false);
    InsertIntoMoveTrie(&built, line2, 4, false);
    WriteMoveTrie(&built, path.c_str(), 0);
    FreeMoveTrie(&built);
  }
  std::FILE* file = std::fopen(path.c_str(), "r+b");
  ASSERT_NE(file, nullptr);
  std::fseek(file, 0, SEEK_END);
  const long size = std::ftell(file);
  const u8 past_end[4] = {static_cast<u8>(size), static_cast<u8>(size >> 8), 0, 0};
  std::fseek(file, size - 36 - 4, SEEK_SET);  // the offsets table of the last record's parent
  std::fwrite(past_end, 1, sizeof past_end, file);
  std::fclose(file);

  const i32 descriptors = OpenDescriptors();
  MoveTrieNode root{};
  SetFatalErrorHandler(JumpBack);
  const bool refused = setjmp(refusal) != 0;
  if (!refused) ReadMoveTrie(&root, path.c_str());
  SetFatalErrorHandler(nullptr);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refusal_message, "Error (damaged book file): " + path);
  EXPECT_EQ(OpenDescriptors(), descriptors);
  // Every node allocated so far hangs from the root (the one being read included), so freeing
  // the root frees them all; the sanitizer build's leak check holds the test to that.
  EXPECT_EQ(CountNodes(&root), 8);
  FreeMoveTrie(&root);
}

TEST(BookHelpTest, StoredMovesThePositionDoesNotHaveAreLeftOut) {
  InitializeEngineForTests();
  NewGame();
  Move castle_junk = BookMove("e2e4");
  castle_junk.from = 4;
  castle_junk.to = 6;
  castle_junk.castle = 1;
  castle_junk.rook_from = 8978561;  // a damaged book's rook squares, far off the board
  castle_junk.rook_to = -4000;
  Move nowhere = BookMove("e2e4");
  nowhere.from = 0;
  nowhere.to = 63;
  const Move moves[] = {BookMove("e2e4"), castle_junk, nowhere};

  MoveTrieNode root{};
  InitMoveTrie(&root);
  for (const Move& m : moves) InsertIntoMoveTrie(&root, &m, 1, false);
  const u8 use_book = engine_state.use_book;
  engine_state.use_book = 1;
  book_state.book_node = &root;
  book_state.in_book = 1;
  u8 board[64];
  std::memcpy(board, game_position.board, sizeof board);
  const u64 key = game_position.zobrist_key;
  for (u8 san = 0; san <= 1; ++san) {
    engine_state.use_san = san;
    EXPECT_STREQ(WrittenBookHelp(), san ? " 1. e4\n" : " 1. e2e4\n");
    EXPECT_EQ(std::memcmp(board, game_position.board, sizeof board), 0);
    EXPECT_EQ(game_position.zobrist_key, key);
  }
  engine_state.use_san = 0;
  engine_state.use_book = use_book;
  NewGame();
  FreeMoveTrie(&root);
}

}  // namespace
