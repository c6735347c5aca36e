// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
// The seam for another root search: the registry and the Search option that chooses from it,
// what the chosen search is handed, and the tables' packed moves that a search with its own
// move order stores.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "board/generate.h"
#include "board/makemove.h"
#include "engine/options.h"
#include "records/notation.h"
#include "search/hash.h"
#include "search/rootsearch.h"
#include "search/tableline.h"
#include "support/board_moves.h"
#include "support/engine_setup.h"

namespace {

// Plays the first legal move and remembers what it was handed.
class FirstMoveSearch final : public RootSearch {
 public:
  const char* Name() const override { return "first"; }
  i32 FindBestMove(SearchContext& context, Move* best_move, Move* expected_reply) override {
    calls++;
    depth_limit = context.depth_limit;
    key = context.position->zobrist_key;
    Position pos = *context.position;
    Move list[MAX_MOVES];
    i32 n = 0;
    GenerateAllLegalMoves(pos, list, &n, context.last_move);
    if (best_move != nullptr) *best_move = list[0];
    if (expected_reply != nullptr) expected_reply->from = -1;
    return 7;
  }
  u64 Nodes(const SearchPool&) const override { return 42; }
  void StopHelpers(SearchPool&) override {}

  i32 calls = 0;
  i32 depth_limit = 0;
  u64 key = 0;
};

FirstMoveSearch& First() {
  static FirstMoveSearch first;
  static const bool registered = RegisterRootSearch(&first);
  EXPECT_TRUE(registered);
  return first;
}

const OptionDef& SearchOption() { return *FindProtocolOption("Search", IN_UCI); }

TEST(RootSearchTest, TheSearchOptionChoosesTheRegisteredSearchAndEmptiesTheTablesOnAChange) {
  ASSERT_TRUE(SetUpPosition());
  ASSERT_TRUE(GiveSearchAnEmptyInput());
  FirstMoveSearch& first = First();
  EXPECT_FALSE(RegisterRootSearch(&first)) << "a name is registered once";
  ASSERT_EQ(RootSearchCount(), 2);
  EXPECT_STREQ(RootSearchAt(0).Name(), "classic");
  engine_state.depth_limit = 12;

  const u32 generation = EngineSearch().tables.Generation();
  EXPECT_EQ(SetOptionFromUci(SearchOption(), "FIRST"), OptionResult::DONE);
  EXPECT_NE(EngineSearch().tables.Generation(), generation);
  const u32 switched = EngineSearch().tables.Generation();
  EXPECT_EQ(SetOptionFromXboard(SearchOption(), "first"), OptionResult::DONE);
  EXPECT_EQ(EngineSearch().tables.Generation(), switched) << "the same choice again keeps the tables";
  EXPECT_EQ(SetOptionFromXboard(SearchOption(), "FIRST"), OptionResult::REFUSED) << "xboard's choices are as announced";

  Move best;
  Move reply;
  EXPECT_EQ(FindBestMove(&best, &reply, nullptr), 7);
  EXPECT_EQ(first.calls, 1);
  EXPECT_EQ(first.depth_limit, 12);
  EXPECT_EQ(first.key, game_position.zobrist_key);
  EXPECT_EQ(SearchNodes(), 42u) << "the protocols count the nodes of the search that ran";
  char line[256];
  WriteXboardOption(SearchOption(), line, sizeof line);
  EXPECT_STREQ(line, "feature option=\"Search -combo classic /// *first\"");
  WriteUciOption(SearchOption(), line, sizeof line);
  EXPECT_STREQ(line, "option name Search type combo default first var classic var first");

  EXPECT_EQ(SetOptionFromUci(SearchOption(), "classic"), OptionResult::DONE);
  FindBestMove(&best, &reply, nullptr);
  EXPECT_EQ(first.calls, 1) << "the classic search runs again";
}

// Every move of a position with castlings both ways, promotions and captures packs to its own
// field, and the field names that move alone.
TEST(RootSearchTest, PackedTableMovesTellEveryMoveOfAPositionApart) {
  ASSERT_TRUE(SetUpPosition("r3k2r/1P4P1/8/8/8/8/1p4p1/R3K2R w KQkq - 0 1"));
  Move list[MAX_MOVES];
  i32 n = 0;
  GenerateAllMoves(game_position, list, &n, nullptr);
  std::set<i32> fields;
  for (i32 i = 0; i < n; i++) {
    const i32 field = PackTableMove(list[i]);
    EXPECT_TRUE(IsPackedTableMove(field)) << WrittenMove(&list[i]);
    fields.insert(field);
    for (i32 j = 0; j < n; j++) EXPECT_EQ(IsPackedMoveOf(field, list[j]), i == j) << WrittenMove(&list[i]);
  }
  EXPECT_EQ(fields.size(), static_cast<size_t>(n));
  EXPECT_FALSE(IsPackedTableMove(NO_TABLE_MOVE));
  EXPECT_FALSE(IsPackedTableMove(0));
}

// A line carried on from the tables follows a packed move as it follows a generation index.
TEST(RootSearchTest, TheLineFromTheTablesFollowsPackedMoves) {
  ASSERT_TRUE(SetUpPosition("4k3/1P6/8/8/8/8/8/4K3 w - - 0 1"));
  TranspositionTables& tables = EngineSearch().tables;
  tables.Clear();
  const Move promotion = FindMove("b7b8n");
  tables.Store(game_position.zobrist_key, 0, 4, HASH_EXACT, PackTableMove(promotion));
  Line line{};
  ExtendLineFromTables(tables, game_position, &line, 2, nullptr);
  ASSERT_EQ(line.count, 1);
  EXPECT_STREQ(WrittenMove(&line.moves[0]), "b7b8n");
}

}  // namespace
