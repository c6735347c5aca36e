// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers

#include <gtest/gtest.h>

#include <cstring>

#include "board/generate.h"
#include "board/makemove.h"
#include "board/position.h"
#include "search/evaluate.h"
#include "search/pool.h"
#include "search/fullsearch.h"
#include "search/poll.h"
#include "search/hash.h"
#include "search/quiesce.h"
#include "support/engine_setup.h"

namespace {

constexpr i32 WIDE = 100000;

// White's queen can take a rook, a knight and a pawn, generated in that order; the rook is
// guarded by the king, so the knight is the best capture (generation index 1).
constexpr char GUARDED_ROOK[] = "4k3/3r4/8/8/n2Q3p/8/8/6K1 w - - 0 1";
// The same captures with the rook left hanging: the first capture is the best.
constexpr char HANGING_ROOK[] = "k7/3r4/8/8/n2Q3p/8/8/6K1 w - - 0 1";

u32 KeyLow() { return static_cast<u32>(game_position.zobrist_key); }
u32 KeyHigh() { return static_cast<u32>(game_position.zobrist_key >> 32); }
HashEntry* QuiescenceEntry() {
  const QuiescenceTable table = EngineSearch().tables.SharedQuiescence();
  return &table.slots[KeyLow() & table.mask];
}
HashSlot QuiescenceSlot() { return ReadHashSlot(QuiescenceEntry()); }

struct Search {
  i32 score;
  i32 nodes;
};

Search Quiesce(i32 alpha, i32 beta, i32 ply = 0, const Move* last_move = nullptr) {
  // Searched in place: the game's position is the one the search leaves behind.
  SearchThread& t = EngineSearch().main;
  t.pos = game_position;
  t.info.pending_nodes = 0;
  const i32 score = QuiescenceSearch(t, alpha, beta, ply, last_move);
  game_position = t.pos;
  return {score, t.info.pending_nodes};
}

TEST(QuiesceTest, StandPatAtBetaCutsOffAtOnce) {
  ASSERT_TRUE(SetUpPosition(GUARDED_ROOK));
  const i32 static_score = Evaluate(game_position, EngineSearch().main.pawn_cache);
  const Search s = Quiesce(static_score - 50, static_score);
  EXPECT_EQ(s.score, static_score);
  EXPECT_EQ(s.nodes, 1) << "no capture was tried";
  EXPECT_EQ(QuiescenceSlot().type, HASH_LOWER);
  EXPECT_EQ(QuiescenceSlot().eval, static_score);
  EXPECT_EQ(QuiescenceSlot().move, -1);
}

TEST(QuiesceTest, CapturingTheKingScoresAMateAtThisPly) {
  // Black is in check and answers with a knight move that leaves the king en prise.
  ASSERT_TRUE(SetUpPosition("1n2k3/8/8/8/8/8/8/4R1K1 b - - 0 1"));
  Move moves[MAX_MOVES];
  i32 count = 0;
  GenerateNonCaptures(game_position, moves, &count);
  const Move* knight_move = nullptr;
  for (i32 i = 0; i < count; i++)
    if (moves[i].from == 57 && moves[i].to == 42) knight_move = &moves[i];
  ASSERT_NE(knight_move, nullptr);
  MakeMove(game_position, knight_move);
  EngineSearch().tables.Clear();
  EXPECT_EQ(Quiesce(-WIDE * 20, WIDE * 20, 12, knight_move).score, KING_CAPTURE - 12);
  i32 move;
  EXPECT_EQ(ProbeQuiescenceHashTable(EngineSearch().tables.SharedQuiescence(), KeyLow(), KeyHigh(), -WIDE, WIDE, &move), NO_SCORE) << "nothing stored";
  // A window that the static score already fails high answers first.
  EXPECT_EQ(Quiesce(-WIDE, -WIDE + 1, 12, knight_move).score, Evaluate(game_position, EngineSearch().main.pawn_cache));
}

TEST(QuiesceTest, QuietPositionIsExactWhenItRaisesAlphaElseAnUpperBound) {
  ASSERT_TRUE(SetUpPosition("k7/8/2K5/8/8/8/8/8 w - - 0 1"));
  EXPECT_EQ(Quiesce(0, 100).score, 36);
  EXPECT_EQ(QuiescenceSlot().type, HASH_EXACT);
  EXPECT_EQ(QuiescenceSlot().eval, 36);
  EXPECT_EQ(QuiescenceSlot().move, -1);
  EngineSearch().tables.Clear();
  EXPECT_EQ(Quiesce(50, 100).score, 36) << "fail-soft: the static score below alpha";
  EXPECT_EQ(QuiescenceSlot().type, HASH_UPPER);
  EXPECT_EQ(QuiescenceSlot().eval, 36);
}

TEST(QuiesceTest, SecondVisitIsAnsweredFromTheTableAndTheBoardIsRestored) {
  ASSERT_TRUE(SetUpPosition(GUARDED_ROOK));
  u8 board[64];
  std::memcpy(board, game_position.board, sizeof board);
  const u64 key = game_position.zobrist_key;
  const i32 static_score = Evaluate(game_position, EngineSearch().main.pawn_cache);

  const Search first = Quiesce(-WIDE, WIDE);
  EXPECT_GT(first.nodes, 4);
  EXPECT_GT(first.score, static_score + 200) << "the knight comes off";
  EXPECT_EQ(std::memcmp(board, game_position.board, sizeof board), 0);
  EXPECT_EQ(game_position.zobrist_key, key);
  EXPECT_EQ(Evaluate(game_position, EngineSearch().main.pawn_cache), static_score);
  ASSERT_EQ(QuiescenceSlot().type, HASH_EXACT);
  EXPECT_EQ(QuiescenceSlot().move, 1);

  HashSlot poked = QuiescenceSlot();
  poked.eval = first.score + 777;  // only the table can know this score
  WriteHashSlot(QuiescenceEntry(), poked);
  const Search second = Quiesce(-WIDE, WIDE);
  EXPECT_EQ(second.score, first.score + 777);
  EXPECT_EQ(second.nodes, 1);
}

TEST(QuiesceTest, TableMoveGoesFirstAndIsStoredInGenerationOrder) {
  struct {
    const char* fen;
    i32 table_move, stored_move;
  } cases[] = {
      {GUARDED_ROOK, -1, 1}, {GUARDED_ROOK, 0, 1}, {GUARDED_ROOK, 1, 1}, {GUARDED_ROOK, 2, 1},
      {GUARDED_ROOK, 7, 1},  // no such capture: ignored
      {HANGING_ROOK, -1, 0}, {HANGING_ROOK, 1, 0}, {HANGING_ROOK, 2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fen << " table move " << c.table_move);
    ASSERT_TRUE(SetUpPosition(c.fen));
    const i32 plain = Quiesce(-WIDE, WIDE).score;
    EngineSearch().tables.Clear();
    // A lower bound far below beta gives no score but hands out its move.
    StoreQuiescenceHashTable(EngineSearch().tables.SharedQuiescence(), KeyLow(), KeyHigh(), -WIDE / 2, HASH_LOWER, c.table_move);
    EXPECT_EQ(Quiesce(-WIDE, WIDE).score, plain);
    EXPECT_EQ(QuiescenceSlot().type, HASH_EXACT);
    EXPECT_EQ(QuiescenceSlot().move, c.stored_move);
  }
}

}  // namespace
