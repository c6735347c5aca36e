#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "board/position.h"
#include "book/collection.h"
#include "game/game.h"
#include "records/notation.h"
#include "records/portable.h"
#include "support/engine_process.h"
#include "support/engine_setup.h"

namespace {

struct ReadGame {
  std::vector<std::string> moves;  // in coordinate notation, as stored
  i32 plies;
  std::string result;
  std::string result_tag;
};

std::string Coordinates(const Move& m) {
  engine_state.use_san = 0;
  return WrittenMove(&m);
}

// Each move the hook sees must stand on the board before it is played.
void CheckBoardBeforeMove(void* context, const Move* move, i32 ply) {
  auto* seen = static_cast<std::vector<i32>*>(context);
  EXPECT_EQ(game_position.board[move->from], move->piece) << "ply " << ply;
  seen->push_back(ply);
}

std::vector<ReadGame> ReadAll(const std::string& text, bool is_pgn, i32 room, std::vector<i32>* hook_plies = nullptr) {
  InitializeEngineForTests();
  const std::string path = MakeTempDir() + "/games";
  std::ofstream(path, std::ios::binary) << text;
  static Collection collection;
  OpenCollection(&collection, path.c_str(), is_pgn);
  if (hook_plies != nullptr) {
    collection.hook = CheckBoardBeforeMove;
    collection.hook_context = hook_plies;
  }
  std::vector<ReadGame> games;
  std::vector<Move> moves(static_cast<size_t>(room) + 1);
  CollectionGame game;
  while (ReadCollectionGame(&collection, moves.data(), room, &game)) {
    ReadGame g{{}, game.plies, game.result, GetPgnTagValueByName(&pgn_game_info, "Result")};
    for (i32 i = 0; i < game.stored; ++i) g.moves.push_back(Coordinates(moves[static_cast<size_t>(i)]));
    games.push_back(g);
  }
  CloseCollection(&collection);
  return games;
}

using Lines = std::vector<std::string>;

TEST(CollectionTest, GamesComeOutAsPlayedWithTheirResults) {
  const std::string pgn =
      "[Event \"a\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. O-O 1-0\n\n"
      "[Event \"b\"]\n[Result \"0-1\"]\n\n1. d2d4 Nf6 2. c4 e6 0-1\n\n"
      "[Event \"c\"]\n\n1. e4 d5 2. exd5 Qxd5 *\n";
  const auto games = ReadAll(pgn, true, 30);
  ASSERT_EQ(games.size(), 3u);
  EXPECT_EQ(games[0].moves, (Lines{"e2e4", "e7e5", "g1f3", "b8c6", "f1b5", "a7a6", "e1g1"}));
  EXPECT_EQ(games[0].result, "1-0");
  EXPECT_EQ(games[0].result_tag, "1-0");
  EXPECT_EQ(games[1].moves, (Lines{"d2d4", "g8f6", "c2c4", "e7e6"}));
  EXPECT_EQ(games[1].result, "0-1");
  EXPECT_EQ(games[1].result_tag, "0-1");
  // A game's tags are its own: the last game has no result tag.
  EXPECT_EQ(games[2].moves, (Lines{"e2e4", "d7d5", "e4d5", "d8d5"}));
  EXPECT_EQ(games[2].result_tag, "?");

  // One game a line; what follows the result is skipped, and a game cut off by the end of
  // the input has no result.
  const auto lines = ReadAll("e4 e5 1/2-1/2 {drawn, 12 moves}\r\nd4 d5 c4 *\n1. c4 e5 2. Nc3", false, 30);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].moves, (Lines{"e2e4", "e7e5"}));
  EXPECT_EQ(lines[0].result, "1/2-1/2");
  EXPECT_EQ(lines[1].moves, (Lines{"d2d4", "d7d5", "c2c4"}));
  EXPECT_EQ(lines[1].result, "*");
  EXPECT_EQ(lines[2].moves, (Lines{"c2c4", "e7e5", "b1c3"}));
  EXPECT_EQ(lines[2].result, "");
}

TEST(CollectionTest, OnlyTheRoomIsStoredButEveryMoveIsPlayedAndHooked) {
  std::vector<i32> hooked;
  const auto games = ReadAll("e4 e5 Nf3 Nc6 Bc4 Bc5 *\nd4 *\n", false, 3, &hooked);
  ASSERT_EQ(games.size(), 2u);
  EXPECT_EQ(games[0].moves, (Lines{"e2e4", "e7e5", "g1f3"}));
  EXPECT_EQ(games[0].plies, 6);
  EXPECT_EQ(games[1].plies, 1);
  EXPECT_EQ(hooked, (std::vector<i32>{0, 1, 2, 3, 4, 5, 0}));
}

// Many games, so that tokens and lines straddle the read buffer's refills.
TEST(CollectionTest, LargeCollectionsReadAcrossBufferRefills) {
  const std::string game = "[Event \"long\"]\n[Round \"" + std::string(300, '7') +
                           "\"]\n\n1. e4 c5 2. Nf3 d6 3. d4 cxd4\n4. Nxd4 Nf6 5. Nc3 a6 1-0\n\n";
  std::string text;
  while (text.size() < 3 * COLLECTION_BUFFER_SIZE) text += game;
  const auto games = ReadAll(text, true, 30);
  ASSERT_EQ(games.size(), text.size() / game.size());
  for (const ReadGame& g : games) {
    ASSERT_EQ(g.moves.size(), 10u);
    EXPECT_EQ(g.moves[9], "a7a6");
    EXPECT_EQ(g.result, "1-0");
  }
}

TEST(CollectionDeathTest, IllegalMovesAndMissingFilesAreFatal) {
  EXPECT_EXIT(ReadAll("e4 e5 Ke3 *\n", false, 30), testing::ExitedWithCode(1), "Error \\(illegal move\\): Ke3");
  InitializeEngineForTests();
  static Collection collection;
  EXPECT_EXIT(OpenCollection(&collection, "/nonexistent/games.pgn", true), testing::ExitedWithCode(1),
              "Error \\(file does not exist\\): /nonexistent/games.pgn");
}

}  // namespace
