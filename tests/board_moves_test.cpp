// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/generate.h"
#include "board/makemove.h"
#include "board/move.h"
#include "support/board_moves.h"
#include "support/engine_setup.h"

namespace {

using Texts = std::vector<std::string>;

// Captures of the side to move, in the order generated. The count starts at -1 to show that the
// generator sets it rather than adds to it. The default argument is evaluated at each call, so it
// follows the position last set up; with nullptr no en-passant capture is listed.
Texts Captures(const Move* last_move = GameLastMove()) {
  Move list[MAX_MOVES];
  i32 n = -1;
  GenerateCaptures(game_position, list, &n, last_move);
  return MoveTexts(list, n);
}

// Quiet moves, among them castling and promotions without a capture. No last move is needed,
// because en passant is generated with the captures.
Texts NonCaptures() {
  Move list[MAX_MOVES];
  i32 n = -1;
  GenerateNonCaptures(game_position, list, &n);
  return MoveTexts(list, n);
}

// Here the last move matters as well, since an en-passant capture may be among the legal moves.
Texts Legal() {
  Move list[MAX_MOVES];
  i32 n = -1;
  GenerateAllLegalMoves(game_position, list, &n, GameLastMove());
  return MoveTexts(list, n);
}

// FindMove also finds moves that expose the king, so it is IsLegalMove that gives the verdict.
bool IsLegal(const char* text) {
  const Move m = FindMove(text);
  return IsLegalMove(game_position, &m);
}

bool Contains(const Texts& texts, const std::string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

class MovesTest : public ::testing::Test {
 protected:
  // Runs once for the suite, not before each test; a position left by one test is still there in
  // the next.
  static void SetUpTestSuite() { InitializeEngineForTests(); }
};

TEST_F(MovesTest, StartPositionOrderKnightsHighestDestinationFirstThenPawns) {
  ASSERT_TRUE(SetUpPosition());
  EXPECT_EQ(Captures(), Texts{});
  // The lists are compared in order, so a change in the order of generation fails here even if the
  // moves are the same.
  EXPECT_EQ(NonCaptures(), (Texts{"b1c3", "b1a3", "g1h3", "g1f3", "a2a3", "a2a4", "b2b3", "b2b4", "c2c3", "c2c4",
                                  "d2d3", "d2d4", "e2e3", "e2e4", "f2f3", "f2f4", "g2g3", "g2g4", "h2h3", "h2h4"}));
  ASSERT_TRUE(SetUpPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1"));
  const Texts black = NonCaptures();
  ASSERT_EQ(black.size(), 20u);
  // For Black the destinations run the other way: a6 (40) comes before c6 (42), where White has c3
  // (18) before a3 (16).
  EXPECT_EQ(Texts(black.begin(), black.begin() + 6), (Texts{"b8a6", "b8c6", "g8f6", "g8h6", "a7a6", "a7a5"}));
}

TEST_F(MovesTest, CapturesComeMostValuableVictimFirstCheapestAttackerFirst) {
  ASSERT_TRUE(SetUpPosition("4k3/8/8/1r1q4/P3PN2/8/8/4K3 w - - 0 1"));
  // The victim decides first: the knight taking the queen comes ahead of the pawn taking the rook.
  // Among takers of the same queen the pawn leads.
  EXPECT_EQ(Captures(), (Texts{"e4d5", "f4d5", "a4b5"}));
  ASSERT_TRUE(SetUpPosition("r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1"));
  EXPECT_EQ(Captures(), (Texts{"b7a8q", "b7a8r", "b7a8b", "b7a8n"}));
  const Texts quiet = NonCaptures();
  // Promotions without a capture belong to the quiet moves and stand at their end, again from
  // queen down to knight.
  EXPECT_EQ(Texts(quiet.end() - 4, quiet.end()), (Texts{"b7b8q", "b7b8r", "b7b8b", "b7b8n"}));
}

// After the pinned d-pawn's double step the bishop can take the king: only that capture and
// the en-passant capture are listed, not the bishop's capture of the queen.
TEST_F(MovesTest, AKingCaptureStopsTheOtherCaptures) {
  ASSERT_TRUE(SetUpPosition("4k3/3p4/8/4P3/B7/1q6/8/4K3 b - - 0 1"));
  const Move step = FindMove("d7d5");
  EXPECT_FALSE(IsLegalMove(game_position, &step));
  // The step is generated although illegal, and making it hands the move to White, whose bishop
  // now sees e8 through the empty d7.
  MakeMove(game_position, &step);
  EXPECT_TRUE(HaveKingCaptures(game_position));
  EXPECT_EQ(Captures(&step), (Texts{"a4e8", "e5d6"}));
  // Without the last move the generator cannot know that d5 was just reached by a double step, so
  // only the king capture is left.
  EXPECT_EQ(Captures(nullptr), (Texts{"a4e8"}));
  UnMakeMove(game_position, &step);
}

TEST_F(MovesTest, EnPassantOnlyRightAfterTheDoubleStep) {
  ASSERT_TRUE(SetUpPosition("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1"));
  // No move has been played here, so GameLastMove() must supply the double step from the
  // en-passant field of the FEN.
  EXPECT_EQ(Captures(), Texts{"e5d6"});
  Move list[MAX_MOVES];
  i32 n = 0;
  GenerateCaptures(game_position, list, &n, GameLastMove());
  EXPECT_TRUE(IsCaptureMove(&list[0]));
  // The destination d6 is empty, so captured stays 0 and the pawn taken is named by its own
  // square, d5 = 3 + 8 * 4 = 35. IsCaptureMove must therefore recognize more than a nonzero
  // captured.
  EXPECT_EQ(list[0].captured, 0);
  EXPECT_EQ(list[0].en_passant_square, 35);
  ASSERT_TRUE(SetUpPosition("4k3/8/3p4/4P3/8/8/8/4K3 b - - 0 1"));
  // A single step also ends on d5 beside the white pawn; it is where the move came from that rules
  // the capture out.
  const Move single = FindMove("d6d5");
  MakeMove(game_position, &single);
  EXPECT_EQ(Captures(&single), Texts{});
  EXPECT_EQ(Captures(nullptr), Texts{});
  UnMakeMove(game_position, &single);
}

TEST_F(MovesTest, CastlingNeedsFreeUnattackedKingSquaresAndUnmovedPieces) {
  struct Case {
    const char* fen;
    bool king_side, queen_side;
  };
  // The quiet moves are examined, not the legal ones: castling out of, through or into an attack
  // must not be generated at all. An attack on b1 does no harm, as only the rook crosses that
  // square, but a piece standing there blocks.
  const Case cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", true, true},
      {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", true, true},
      {"4kr2/8/8/8/8/8/8/R3K2R w KQ - 0 1", false, true},   // f1 attacked
      {"4k1r1/8/8/8/8/8/8/R3K2R w KQ - 0 1", false, true},  // g1 attacked
      {"4r1k1/8/8/8/8/8/8/R3K2R w KQ - 0 1", false, false}, // in check
      {"3rk3/8/8/8/8/8/8/R3K2R w KQ - 0 1", true, false},   // d1 attacked
      {"2r1k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", true, false},  // c1 attacked
      {"1r2k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", true, true},   // only b1 attacked
      {"4k3/8/8/8/8/8/8/RN2K1NR w KQ - 0 1", false, false}, // occupied
      {"4k3/8/8/8/8/8/8/R3K2R w Q - 0 1", false, true},     // h1 rook has moved
      {"4k3/8/8/8/8/8/8/R3K2R w - - 0 1", false, false},
      {"r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", true, true},
      {"r3k2r/8/8/8/8/8/8/4K1R1 b kq - 0 1", false, true},  // g8 attacked
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(SetUpPosition(c.fen)) << c.fen;
    const Texts quiet = NonCaptures();
    const bool white = game_position.side_to_move == WHITE;
    // Castling is written as the king's own move, two files to either side.
    EXPECT_EQ(Contains(quiet, white ? "e1g1" : "e8g8"), c.king_side) << c.fen;
    EXPECT_EQ(Contains(quiet, white ? "e1c1" : "e8c8"), c.queen_side) << c.fen;
  }
}

TEST_F(MovesTest, BlockedPawns) {
  // The knight on e4 stops only the double step.
  ASSERT_TRUE(SetUpPosition("4k3/8/8/8/4n3/8/4P3/4K3 w - - 0 1"));
  EXPECT_TRUE(Contains(NonCaptures(), "e2e3"));
  EXPECT_FALSE(Contains(NonCaptures(), "e2e4"));
  // With the knight on e3 the double step fails too, although e4 is free: both squares must be
  // empty.
  ASSERT_TRUE(SetUpPosition("4k3/8/8/8/8/4n3/4P3/4K3 w - - 0 1"));
  EXPECT_FALSE(Contains(NonCaptures(), "e2e3"));
  EXPECT_FALSE(Contains(NonCaptures(), "e2e4"));
}

TEST_F(MovesTest, LegalityPinsChecksAndCastling) {
  // The knight is pinned on the e-file, and the king may not step onto the d-file.
  ASSERT_TRUE(SetUpPosition("3rr1k1/8/8/8/8/8/4N3/4K3 w - - 0 1"));
  EXPECT_FALSE(IsLegal("e2c3"));
  EXPECT_FALSE(IsLegal("e1d2"));
  EXPECT_TRUE(IsLegal("e1f2"));
  // The rooks cover d1 and d2 and pin the knight, which leaves two king moves, the higher
  // destination first.
  EXPECT_EQ(Legal(), (Texts{"e1f2", "e1f1"}));
  ASSERT_TRUE(SetUpPosition("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1"));
  EXPECT_TRUE(IsLegal("e1g1"));
  EXPECT_TRUE(IsLegal("e1c1"));
  // En passant that would clear the rank between king and rook.
  ASSERT_TRUE(SetUpPosition("8/8/8/K2pP2r/8/8/8/4k3 w - d6 0 1"));
  EXPECT_FALSE(IsLegal("e5d6"));
  EXPECT_FALSE(Contains(Legal(), "e5d6"));
  // ... or the diagonal through the pawn taken, on which the capturing pawn does not stand.
  ASSERT_TRUE(SetUpPosition("4k3/5b2/8/3pP3/8/1K6/8/8 w - d6 0 1"));
  EXPECT_FALSE(IsLegal("e5d6"));
  EXPECT_FALSE(Contains(Legal(), "e5d6"));
  // The push is still legal, because the pawn on d5 stays and keeps the bishop's diagonal closed.
  EXPECT_TRUE(Contains(Legal(), "e5e6"));
}

// The count must be what the generator gives in every position two plies down from boards with
// pins, pinned en-passant takers, castling over attacked squares, promotions and checks.
u64 CountMismatches(i32 depth, const Move* last_move) {
  Move list[MAX_MOVES];
  i32 n = 0;
  GenerateAllLegalMoves(game_position, list, &n, last_move);
  // The comparison adds 1 for a position whose counts differ, so the result is the number of such
  // positions in the tree, this one included.
  u64 wrong = CountLegalMoves(game_position, last_move) != n;
  if (depth == 0) return wrong;
  for (i32 i = 0; i < n; ++i) {
    MakeMove(game_position, &list[i]);
    // The move just made is passed down as the last move; otherwise the replies would miss
    // en-passant captures.
    wrong += CountMismatches(depth - 1, &list[i]);
    UnMakeMove(game_position, &list[i]);
  }
  return wrong;
}

TEST_F(MovesTest, CountedLegalMovesAreTheGeneratedOnes) {
  for (const char* fen : {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                          "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
                          "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
                          "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
                          "8/8/8/K2pP2r/8/8/8/4k3 w - d6 0 1", "4k3/5b2/8/3pP3/8/1K6/8/8 w - d6 0 1",
                          "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1", "3rr1k1/8/8/8/8/8/4N3/4K3 w - - 0 1"}) {
    ASSERT_TRUE(SetUpPosition(fen)) << fen;
    // Depth 2 compares the root, the positions after one move and those after two.
    EXPECT_EQ(CountMismatches(2, GameLastMove()), 0u) << fen;
  }
  // A zeroed copy clears the whole position, which must count as having no moves, even with no
  // king on the board.
  const PositionCopy empty{};
  RestorePosition(game_position, &empty);
  EXPECT_EQ(CountLegalMoves(game_position, nullptr), 0);
  // The position is shared, so the empty board must not be left for a later test.
  ASSERT_TRUE(SetUpPosition());
}

// Before the first new game the board is empty: nothing to move, no king to take or expose.
TEST_F(MovesTest, TheEmptyBoardHasNoMoves) {
  const PositionCopy empty{};
  RestorePosition(game_position, &empty);
  EXPECT_EQ(Captures(nullptr), Texts{});
  EXPECT_EQ(NonCaptures(), Texts{});
  EXPECT_EQ(Legal(), Texts{});
  // With no king on the board there is none to capture, and the question must still have an
  // answer.
  EXPECT_FALSE(HaveKingCaptures(game_position));
  ASSERT_TRUE(SetUpPosition());
}

TEST_F(MovesTest, Predicates) {
  ASSERT_TRUE(SetUpPosition("1n4k1/P3P3/8/8/4P3/8/3P4/4K3 w - - 0 1"));
  const Move queen = FindMove("e7e8q"), knight = FindMove("e7e8n");
  // The promotion piece is not compared: two moves with the same squares are equal even if one
  // makes a queen and the other a knight.
  EXPECT_TRUE(IsEqualMove(&queen, &knight));
  // A pawn reaching the eighth rank counts as well, not just one arriving on the seventh.
  EXPECT_TRUE(IsPawnToSeventhMove(&queen));
  const Move takes = FindMove("a7b8q");
  // A pawn move that captures is no push, even when it promotes.
  EXPECT_FALSE(IsPawnPushMove(&takes));
  EXPECT_TRUE(IsCaptureMove(&takes));
  const Move double_step = FindMove("d2d4");
  EXPECT_FALSE(IsPawnToSeventhMove(&double_step));
  ASSERT_TRUE(SetUpPosition("4k3/8/1P6/8/8/8/8/R3K3 w - - 0 1"));
  const Move to_seventh = FindMove("b6b7"), rook = FindMove("a1a7");
  EXPECT_TRUE(IsPawnToSeventhMove(&to_seventh));
  // The destination is not enough, since the piece that moves must be a pawn.
  EXPECT_FALSE(IsPawnToSeventhMove(&rook));
  ASSERT_TRUE(SetUpPosition());
  const Move e4 = FindMove("e2e4");
  EXPECT_TRUE(IsPawnPushMove(&e4));
  EXPECT_TRUE(IsWhiteMove(&e4));
  EXPECT_FALSE(IsBlackMove(&e4));
  EXPECT_FALSE(IsCaptureMove(&e4));
  Move fake = e4;
  // A negative origin marks a fake move. Zero is the square a1 and so a real origin, which is why
  // both values are tried.
  fake.from = -1;
  EXPECT_TRUE(IsFakeMove(&fake));
  fake.from = 0;
  EXPECT_FALSE(IsFakeMove(&fake));
}

}  // namespace
