// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers

#include <gtest/gtest.h>

#include <string>

#include "board/generate.h"
#include "board/makemove.h"
#include "board/position.h"
#include "game/finish.h"
#include "records/notation.h"
#include "search/pool.h"
#include "search/poll.h"
#include "search/rootsearch.h"
#include "search/budget.h"
#include "search/deepening.h"
#include "search/strength.h"
#include "strong/strong.h"
#include "support/engine_setup.h"

namespace {

// Middlegame and opening positions where several moves are about as good.
constexpr const char* OPEN_POSITIONS[] = {
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
    "rnbqkb1r/pp2pppp/3p1n2/8/3NP3/8/PPP2PPP/RNBQKB1R w KQkq - 1 5",
    "rnbqk2r/ppp1bppp/4pn2/3p4/2PP4/2N2N2/PP2PPPP/R1BQKB1R w KQkq - 4 5",
    "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2PP1N2/PP3PPP/RNBQ1RK1 w - - 0 7",
    "rnbqkb1r/ppp1pp1p/5np1/3p4/2PP4/2N5/PP2PPPP/R1BQKBNR w KQkq - 0 4",
    "r2qkbnr/ppp2ppp/2np4/4p3/2B1P1b1/5N2/PPPP1PPP/RNBQK2R w KQkq - 2 5",
    "rnbqkbnr/pp2pppp/2p5/3p4/3PP3/8/PPP2PPP/RNBQKBNR w KQkq - 0 3",
    "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
};

class StrengthTest : public testing::Test {
 protected:
  // Runs once, before the first test of the suite, so the engine's initialization is shared by
  // them.
  static void SetUpTestSuite() {
    ASSERT_TRUE(GiveSearchAnEmptyInput());
    InitializeEngineForTests();
  }

  // The position, a depth limit in plies, and the setting (0: no limit).
  static void SetUp(const char* fen, i32 plies, i32 elo) {
    ASSERT_TRUE(SetUpPosition(fen)) << fen;
    engine_state.use_random = 0;
    engine_state.post_thinking = 0;
    // The depth limit counts quarter plies: 6 plies are stored as 24.
    engine_state.depth_limit = 4 * plies;
    engine_state.limit_strength = elo > 0 ? 1 : 0;
    engine_state.strength_elo = elo > 0 ? elo : STRENGTH_ELO_DEFAULT;
  }

  struct Result {
    std::string move;
    u64 nodes;
  };
  static Result Think() {
    Move best{};
    FindBestMove(&best, nullptr, game_state.no_last_move ? nullptr : &game_state.last_move);
    return {IsFakeMove(&best) ? "none" : WrittenMove(&best), SearchNodes()};
  }
  // The search that played the last move.
  static std::string LastSearch() { return EngineSearch().last_search->Name(); }
  // The strong search as the program registers it, chosen by the Search option when asked.
  static void ChooseSearch(const char* name) {
    static strong::StrongSearch strong_search;
    static const bool registered = RegisterRootSearch(&strong_search);
    ASSERT_TRUE(registered);
    engine_state.root_search = FindRootSearch(name);
    ASSERT_GE(engine_state.root_search, 0) << name;
  }
};

TEST_F(StrengthTest, LimitSearchesLessAndPlaysOtherGoodMoves) {
  i32 differing = 0;
  for (const char* fen : OPEN_POSITIONS) {
    SetUp(fen, 6, 0);
    const Result full = Think();
    SetUp(fen, 6, 800);
    const Result limited = Think();
    // A limited search must take less than a tenth of the nodes: against 50000 for the full
    // search, 5000 would already fail.
    EXPECT_LT(limited.nodes * 10, full.nodes) << fen;
    if (limited.move != full.move) ++differing;
  }
  // The moves need not differ in each position, since the limited search may well choose the same
  // one; half of the eight is enough.
  EXPECT_GE(differing, 4) << "of " << std::size(OPEN_POSITIONS);
}

// The settings change the search only while the limit is on and below the classic search's
// top, where the limit is the full classic search itself.
TEST_F(StrengthTest, LimitOffOrAtTheClassicTopIsTheFullSearchNodeForNode) {
  ChooseSearch("classic");
  for (const char* fen : {OPEN_POSITIONS[0], OPEN_POSITIONS[3]}) {
    SetUp(fen, 6, 0);
    const Result full = Think();
    SetUp(fen, 6, STRENGTH_ELO_CLASSIC);
    const Result top = Think();
    EXPECT_EQ(top.nodes, full.nodes) << fen;
    EXPECT_EQ(top.move, full.move) << fen;
    SetUp(fen, 6, 1000);
    engine_state.limit_strength = 0;
    const Result off = Think();
    EXPECT_EQ(off.nodes, full.nodes) << fen;
    EXPECT_EQ(off.move, full.move) << fen;
  }
}

// While the limit is on, the setting chooses the search, whatever the Search option says: the
// classic one up to its own top, the strong one above; with the limit off, the option does.
TEST_F(StrengthTest, TheSettingChoosesTheSearchWhileTheLimitIsOn) {
  struct Case {
    const char* chosen;
    i32 elo;  // 0: the limit off
    const char* plays;
  };
  const Case cases[] = {
      {"strong", STRENGTH_ELO_MIN, "classic"}, {"strong", STRENGTH_ELO_CLASSIC, "classic"},
      {"classic", STRENGTH_ELO_CLASSIC + 1, "strong"}, {"classic", STRENGTH_ELO_MAX, "strong"},
      {"strong", STRENGTH_ELO_MAX, "strong"},  {"classic", 0, "classic"},
      {"strong", 0, "strong"},
  };
  for (const Case& c : cases) {
    ChooseSearch(c.chosen);
    SetUp(OPEN_POSITIONS[1], 3, c.elo);
    if (c.elo == 0) engine_state.strength_elo = STRENGTH_ELO_MAX;  // left over from before
    Think();
    EXPECT_EQ(LastSearch(), c.plays) << c.chosen << " at " << c.elo;
  }
}

// Above the classic search's top the strong search plays within a node budget that grows with
// the setting, up to the top, where it is the full strong search node for node.
TEST_F(StrengthTest, StrongSettingsSearchMoreUpToTheFullStrongSearchAtTheTop) {
  constexpr i32 PLIES = 16;
  for (const char* fen : {OPEN_POSITIONS[2], OPEN_POSITIONS[5]}) {
    ChooseSearch("strong");
    SetUp(fen, PLIES, 0);
    const Result full = Think();
    ChooseSearch("classic");
    u64 before = 0;
    for (const i32 elo : {STRENGTH_ELO_CLASSIC + 1, 2300, 2500, STRENGTH_ELO_MAX - 1}) {
      SetUp(fen, PLIES, elo);
      const Result limited = Think();
      EXPECT_GE(limited.nodes, before) << fen << " at " << elo;
      EXPECT_LE(limited.nodes, full.nodes) << fen << " at " << elo;
      if (elo == STRENGTH_ELO_CLASSIC + 1) {
        EXPECT_LT(limited.nodes * 5, full.nodes) << fen;
      }
      before = limited.nodes;
    }
    SetUp(fen, PLIES, STRENGTH_ELO_MAX);
    const Result top = Think();
    EXPECT_EQ(top.nodes, full.nodes) << fen;
    EXPECT_EQ(top.move, full.move) << fen;
  }
}

// Noise chooses among the good moves only: a mate in one, or a queen left en prise, stands
// out far beyond it at every setting.
TEST_F(StrengthTest, PlaysTheMoveThatStandsOutAtEverySetting) {
  struct Case {
    const char* fen;
    const char* move;
  };
  // Three mates in one, the third by Black, and a queen on d4 that the white queen can take.
  const Case cases[] = {
      {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1", "a1a8"},
      {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", "h5f7"},
      {"r5k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1", "a8a1"},
      {"rnb1kbnr/pppp1ppp/8/8/3qP3/2N5/PPP2PPP/R1BQKBNR w KQkq - 0 1", "d1d4"},
  };
  for (const i32 elo : {STRENGTH_ELO_MIN, 1000, 1400, 1800}) {
    for (const Case& c : cases) {
      SetUp(c.fen, 20, elo);
      EXPECT_EQ(Think().move, c.move) << c.fen << " at " << elo;
    }
  }
}

TEST_F(StrengthTest, WeakestSettingPlaysOnlyLegalMovesToTheEnd) {
  SetUp("", 200, STRENGTH_ELO_MIN);
  // Has to follow SetUp, which clears it.
  engine_state.use_random = 1;
  constexpr i32 PLIES = 160;
  i32 ply = 0;
  for (; ply < PLIES; ++ply) {
    Move list[MAX_MOVES];
    i32 n = 0;
    // The loop records last_move itself but does not touch no_last_move, so the ply number tells
    // whether there is a previous move.
    const Move* last = ply > 0 ? &game_state.last_move : nullptr;
    GenerateAllLegalMoves(game_position, list, &n, last);
    if (n == 0 || IsInsufficientMaterial(game_position)) break;
    Move best{};
    FindBestMove(&best, nullptr, last);
    bool legal = false;
    // The promotion piece is compared as well, so promoting to a piece that the generator did not
    // list does not pass as legal.
    for (i32 i = 0; i < n; ++i) legal = legal || (IsEqualMove(&best, &list[i]) && best.new_piece == list[i].new_piece);
    ASSERT_TRUE(legal) << "ply " << ply << ": " << WrittenMove(&best);
    MakeMove(game_position, &best);
    game_state.last_move = best;
  }
  // Guards against a loop that stops almost at once and so checks hardly any moves.
  EXPECT_GT(ply, 10);
}

}  // namespace
