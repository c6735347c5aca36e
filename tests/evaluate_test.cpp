// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board/generate.h"
#include "board/makemove.h"
#include "board/position.h"
#include "board/material.h"
#include "search/evaluate.h"
#include "search/pool.h"
#include "search/poll.h"
#include "support/engine_setup.h"

namespace {

i32 EvaluateFen(const std::string& fen) {
  EXPECT_TRUE(SetUpPosition(fen.c_str())) << fen;
  return Evaluate(game_position, EngineSearch().main.pawn_cache);
}

std::string WithSideToMove(std::string fen, char side) {
  fen[fen.find(' ') + 1] = side;
  return fen;
}

// The board seen from the other side: ranks reversed, colours swapped, the other side to move.
// Castling rights and the en-passant square do not enter the evaluation.
std::string MirroredFen() {
  static constexpr char LETTERS[] = " pnk brq";
  std::string fen;
  for (i32 rank = 7; rank >= 0; rank--) {
    i32 empty = 0;
    for (i32 file = 0; file < 8; file++) {
      const u8 piece = game_position.board[8 * (7 - rank) + file];
      if (TypeOf(piece) == EMPTY) {
        empty++;
        continue;
      }
      if (empty > 0) fen += static_cast<char>('0' + empty);
      empty = 0;
      const char letter = LETTERS[TypeOf(piece)];
      fen += ColorOf(piece) == WHITE ? letter : static_cast<char>(letter - 'a' + 'A');
    }
    if (empty > 0) fen += static_cast<char>('0' + empty);
    if (rank > 0) fen += '/';
  }
  fen += game_position.side_to_move == WHITE ? " b - - 0 1" : " w - - 0 1";
  return fen;
}

std::vector<std::string> PerftSuiteFens() {
  std::vector<std::string> fens;
  std::FILE* file = std::fopen(OLVENIR_SOURCE_DIR "/tests/data/perft-public.epd", "r");
  if (file == nullptr) return fens;
  char line[512];
  while (std::fgets(line, sizeof line, file) != nullptr) {
    std::string text = line;
    text = text.substr(0, text.find(';'));
    if (!text.empty() && text.back() != '\n') fens.push_back(text);
  }
  std::fclose(file);
  return fens;
}

TEST(EvaluateTest, BlackTablesAreRankMirrorsOfWhite) {
  InitializeEngineForTests();
  EXPECT_EQ(PIECE_SQUARE_EVAL[PAWN][19], 10);  // d3
  EXPECT_EQ(PIECE_SQUARE_EVAL[PAWN][18], 2);   // c3
  EXPECT_EQ(PIECE_SQUARE_EVAL[ROOK][0], -3);
  EXPECT_EQ(PIECE_SQUARE_EVAL[ROOK][48], 6);           // a7
  EXPECT_EQ(PIECE_SQUARE_EVAL[PAWN + 8][52], 0);       // black e7 = white e2
  EXPECT_EQ(PIECE_SQUARE_EVAL[PAWN + 8][42], 2);       // black c6 = white c3
  EXPECT_EQ(PIECE_SQUARE_EVAL[ROOK + 8][8], 6);        // black a2 = white a7
  EXPECT_EQ(KING_PIECE_SQUARE_EVAL[0][5], -12);        // f1
  EXPECT_EQ(KING_PIECE_SQUARE_EVAL[0][61], -8);        // f8
  EXPECT_EQ(KING_PIECE_SQUARE_EVAL[3][61], -12);       // black f8 = white f1
  EXPECT_EQ(KING_PIECE_SQUARE_EVAL[2 + 3][12], 48);    // black e2 = white e7, phase 2
  for (i32 square = 0; square < 64; square++) {
    EXPECT_EQ(PIECE_SQUARE_EVAL[KNIGHT + 8][square], PIECE_SQUARE_EVAL[KNIGHT][square ^ 56]);
    EXPECT_EQ(KING_PIECE_SQUARE_EVAL[4][square], KING_PIECE_SQUARE_EVAL[1][square ^ 56]);
  }
}

TEST(EvaluateTest, StartPositionIsLevelForEitherSide) {
  ASSERT_TRUE(SetUpPosition());
  EXPECT_EQ(game_position.piece_weight_eval[WHITE], 3900);
  EXPECT_EQ(game_position.piece_weight_eval[BLACK], 3900);
  EXPECT_EQ(game_position.piece_square_eval[WHITE], game_position.piece_square_eval[BLACK]);
  EXPECT_EQ(Evaluate(game_position, EngineSearch().main.pawn_cache), 0);
  EXPECT_EQ(EvaluateFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1"), 0);
}

struct HandCase {
  const char* what;
  const char* fen;  // White to move; the same position with Black to move scores the negation
  i32 score;
};

// Each score is worked out term by term in the comment beside it:
// material + piece squares + king squares + shelter + bishop pair + pawns(W) - pawns(B).
const HandCase HAND_CASES[] = {
    // 300 + (16 + 10 + 2) + 0 + 0 + 0 + (32 + 24 + 24): d4 is guarded by e3, f3 stands level with e3.
    {"protected and unprotected passers", "4k3/8/8/8/3P4/4PP2/8/4K3 w - - 0 1", 408},
    // 100 + 12 + passer 24 - isolated 15 (no Black rook): the bonus does not grow with the rank.
    {"passer on the seventh", "4k3/P7/8/8/8/8/8/4K3 w - - 0 1", 121},
    // 100 + 16 + W: 2 x (doubled 12 + isolated 15) - B: d7 isolated 15.
    {"doubled isolated, no rook", "4k3/3p4/8/8/2P5/8/2P5/4K3 w - - 0 1", 77},
    // -400 + 16 + W: 2 x (doubled 12 + isolated 33 on the open file against a rook) - B: 15.
    {"doubled isolated, enemy rook", "3rk3/3p4/8/8/2P5/8/2P5/4K3 w - - 0 1", -459},
    // -400 + (16 - 4) + W: 2 x (12 + 15), c7 closes the file - B: c7 isolated 15.
    {"doubled isolated, file closed", "3rk3/2p5/8/8/2P5/8/2P5/4K3 w - - 0 1", -427},
    // 200 + (4 + 8) + a2: passer 24 - backward 5; b3: passer guarded by a2, 32.
    {"backward on the a-file", "4k3/8/8/8/8/1P6/P7/4K3 w - - 0 1", 263},
    // 200 + (4 + 2) + b2: passer 24 - backward 12; c3: guarded passer 32.
    {"backward on the b-file", "4k3/8/8/8/8/2P5/1P6/4K3 w - - 0 1", 250},
    // -300 + 6 + b2: 24 - 12 - 15 (open file, Black rook) + c3: 32.
    {"backward on an open file", "3rk3/8/8/8/8/2P5/1P6/4K3 w - - 0 1", -265},
    // 600 + 28 + king squares cancel (phase 1) + pair 8.
    {"bishop pair", "4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1", 636},
    {"Black bishop pair", "2b1kb2/8/8/8/8/8/8/4K3 w - - 0 1", -636},
    // 900 + 42, three bishops are no pair.
    {"three bishops", "4k3/8/8/8/8/8/8/2B1KBB1 w - - 0 1", 942},
    // Kings c6 and a8 (Black's a8 is worth 0 in every phase): c6 is 36, 36, 24 and -40 from
    // phase 2 to phase 0.
    {"kings alone, n = 2", "k7/8/2K5/8/8/8/8/8 w - - 0 1", 36},
    {"king and rook, n = 3", "k7/8/2K5/8/8/8/8/7R w - - 0 1", 500 - 3 + 36},
    {"two rooks, n = 4", "k7/8/2K5/8/8/8/7R/1R6 w - - 0 1", 1000 + 24},
    // 2200 + (-3 + 8 + 28) + pair 8 + 24.
    {"n = 8", "k7/8/2K5/8/8/8/8/1NB1RBNR w - - 0 1", 2265},
    // 3100 + 33 + 8 - 40; the kings are two squares apart, so each threatens the other: -12 + 12.
    {"n = 9", "k7/8/2K5/8/8/8/8/1NBQRBNR w - - 0 1", 3101},
    // 900 + (27 + 6) + (0 + 20) + shelter f2 g2 h2 36 + three free passers 72.
    {"king shelter", "r2qk2r/8/8/8/8/8/5PPP/RNBQ1RK1 w - - 0 1", 1061},
    // As above, with the Black queen on h3, two squares from g1: -12.
    {"king danger", "r3k2r/8/8/8/8/7q/5PPP/RNBQ1RK1 w - - 0 1", 1049},
    // h3 instead of h2: +2 on the pawn table, a second-ring pawn 5 instead of 12, and g2 now
    // guards the passer: +8.
    {"second ring shelter", "r2qk2r/8/8/8/8/7P/5PP1/RNBQ1RK1 w - - 0 1", 1064},
};

TEST(EvaluateTest, HandCheckedTerms) {
  for (const HandCase& c : HAND_CASES) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(EvaluateFen(c.fen), c.score);
    EXPECT_EQ(EvaluateFen(WithSideToMove(c.fen, 'b')), -c.score);
  }
}

TEST(EvaluateTest, KinglessBoardHasNoKingTerms) {
  // Setting up refuses such boards; the evaluation must still not index past the king tables.
  ASSERT_TRUE(SetUpPosition("k7/8/2K5/8/8/8/8/7R w - - 0 1"));
  game_position.board[42] = EMPTY;
  TogglePieceOnBitBoard(game_position, WHITE, KING, 42);
  EXPECT_EQ(Evaluate(game_position, EngineSearch().main.pawn_cache), 500 - 3);
}

TEST(EvaluateTest, MirroredPositionsScoreAlike) {
  const std::vector<std::string> fens = PerftSuiteFens();
  ASSERT_GE(fens.size(), 20u) << "perft suite missing";
  i32 compared = 0;
  for (const std::string& fen : fens) {
    ASSERT_TRUE(SetUpPosition(fen.c_str())) << fen;
    Move moves[MAX_MOVES];
    i32 count = 0;
    GenerateAllLegalMoves(game_position, moves, &count, game_state.no_last_move ? nullptr : &game_state.last_move);
    for (i32 i = -1; i < count; i++) {
      ASSERT_TRUE(SetUpPosition(fen.c_str()));
      if (i >= 0) MakeMove(game_position, &moves[i]);
      const i32 score = Evaluate(game_position, EngineSearch().main.pawn_cache);
      const std::string mirror = MirroredFen();
      SCOPED_TRACE(fen + " -> " + mirror);
      EXPECT_EQ(EvaluateFen(mirror), score);
      compared++;
    }
  }
  EXPECT_GT(compared, 300);
}

}  // namespace
