// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "board/generate.h"
#include "board/random.h"
#include "book/bookbuild.h"
#include "book/movetrie.h"
#include "game/game.h"
#include "support/engine_process.h"
#include "support/engine_setup.h"

namespace {

using Game = std::vector<Move>;

std::vector<u8> ReadBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<u8>(std::istreambuf_iterator<char>(f), {});
}

// Random games that share their openings the way a collection does: early plies pick from
// the first few legal moves, later ones from all. Some games are cut short, some repeat.
std::vector<Game> SharedGames(int count, u32 seed) {
  InitializeEngineForTests();
  SeedRandom(seed);
  std::vector<Game> games;
  for (int g = 0; g < count; ++g) {
    SetUpPosition();
    Game game;
    const int plies = static_cast<int>(RandomU32() % 14);
    for (int ply = 0; ply < plies; ++ply) {
      Move list[MAX_MOVES];
      i32 n = 0;
      GenerateAllLegalMoves(game_position, list, &n, game_state.no_last_move ? nullptr : &game_state.last_move);
      if (n == 0) break;
      const u32 choices = ply < 4 ? 2 + ply : static_cast<u32>(n);
      Move move = list[RandomU32() % (choices < static_cast<u32>(n) ? choices : static_cast<u32>(n))];
      std::memset(move.padding, static_cast<int>(RandomU32() & 0xFF), sizeof move.padding);  // padding is no part of a move
      MakeForceMove(&move);
      game.push_back(move);
    }
    games.push_back(game);
  }
  return games;
}

// The fixture the build must equal: a heap node per position, inserted game by game.
std::vector<u8> TrieFile(const std::vector<Game>& games, bool counted, i32 threshold, const std::string& path) {
  MoveTrieNode root{};
  root.move.from = -1;
  root.count = UNCOUNTED;
  InitMoveTrie(&root);
  for (const Game& g : games) InsertIntoMoveTrie(&root, g.data(), static_cast<i32>(g.size()), counted);
  WriteMoveTrie(&root, path.c_str(), threshold);
  FreeMoveTrie(&root);
  return ReadBytes(path);
}

std::vector<u8> BuildFile(const std::vector<Game>& games, bool counted, i32 threshold, const std::string& path) {
  BookBuild build;
  StartBookBuild(&build, counted);
  for (const Game& g : games) AddBookGame(&build, g.data(), static_cast<i32>(g.size()));
  WriteBookBuild(&build, path.c_str(), threshold);
  FreeBookBuild(&build);
  return ReadBytes(path);
}

TEST(BookBuildTest, WritesTheFileOfTheNodePerPositionTrie) {
  const std::string dir = MakeTempDir();
  std::vector<Game> games = SharedGames(600, 99);
  // Promotions to different pieces on the same squares share the node of the first one.
  InitializeEngineForTests();
  ASSERT_TRUE(SetUpPosition("4k3/1P6/8/8/8/8/8/4K3 w - - 0 1"));
  Move list[MAX_MOVES];
  i32 n = 0;
  GenerateAllLegalMoves(game_position, list, &n, nullptr);
  for (i32 i = 0; i < n; ++i)
    if (list[i].from == 49) games.insert(games.begin() + 10 * i, Game{list[i]});
  for (bool counted : {true, false}) {
    for (i32 threshold : {-1, 0, 1, 2, 3, 5, 40, UNCOUNTED, UNCOUNTED + 1}) {
      SCOPED_TRACE(std::string(counted ? "counted" : "uncounted") + " threshold " + std::to_string(threshold));
      const auto expected = TrieFile(games, counted, threshold, dir + "/trie.bk");
      EXPECT_EQ(BuildFile(games, counted, threshold, dir + "/build.bk"), expected);
    }
  }
  // No games at all: the root alone.
  EXPECT_EQ(BuildFile({}, true, 5, dir + "/empty.bk"), TrieFile({}, true, 5, dir + "/empty-trie.bk"));
  EXPECT_EQ(ReadBytes(dir + "/empty.bk").size(), 36u);
}

TEST(BookBuildDeathTest, AnUnwritableBookIsFatal) {
  BookBuild build;
  StartBookBuild(&build, true);
  EXPECT_EXIT(WriteBookBuild(&build, "/nonexistent/x.bk", 5), testing::ExitedWithCode(1),
              "Error \\(cannot create file\\): /nonexistent/x.bk");
  FreeBookBuild(&build);
}

}  // namespace
