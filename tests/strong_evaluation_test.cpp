// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
// The strong search's evaluation on hand-set positions: colours swapped score alike, the trace
// the tuner fits gives the very score the search sees, the pawn table changes nothing, and the
// terms that matter point the right way (passed pawns by rank, shelter, drawish endings).
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "strong/evaluation.h"
#include "strong/weights.h"
#include "support/engine_setup.h"

namespace {

using strong::EvalTrace;

i32 Eval(const char* fen) {
  static auto table = std::make_unique<strong::PawnTable>();
  EXPECT_TRUE(SetUpPosition(fen)) << fen;
  return strong::EvaluateStrong(game_position, *table);
}

// The score from the side to move's view rebuilt from the trace, as the tuner computes it.
i32 FromTrace(const char* fen) {
  EXPECT_TRUE(SetUpPosition(fen)) << fen;
  EvalTrace trace;
  strong::TraceEvaluation(game_position, trace);
  i32 mg = 0, eg = 0;
  for (i32 i = 0; i < strong::WEIGHT_COUNT; i++) {
    mg += trace.coefficients[i] * strong::WEIGHTS[i].mg;
    eg += trace.coefficients[i] * strong::WEIGHTS[i].eg;
  }
  const i32 white = (mg * trace.phase + eg * (strong::EVAL_PHASE_FULL - trace.phase) * trace.scale / strong::EVAL_SCALE_FULL) /
                    strong::EVAL_PHASE_FULL;
  return game_position.side_to_move == WHITE ? white : -white;
}

// The position with the board turned over and the colours swapped.
std::string MirrorFen(const std::string& fen) {
  std::istringstream in(fen);
  std::string board, side, castling, en_passant, rest;
  in >> board >> side >> castling >> en_passant;
  std::getline(in, rest);
  std::vector<std::string> ranks;
  std::stringstream rows(board);
  for (std::string row; std::getline(rows, row, '/');) ranks.insert(ranks.begin(), row);
  auto swap_case = [](std::string t) {
    for (char& ch : t) ch = std::isupper(static_cast<unsigned char>(ch)) ? static_cast<char>(std::tolower(ch)) : static_cast<char>(std::toupper(ch));
    return t;
  };
  std::string out;
  for (const std::string& r : ranks) {
    if (!out.empty()) out += '/';
    out += swap_case(r);
  }
  if (castling != "-") castling = swap_case(castling);
  if (en_passant != "-") en_passant[1] = en_passant[1] == '3' ? '6' : '3';
  return out + (side == "w" ? " b " : " w ") + castling + " " + en_passant + rest;
}

TEST(StrongEvaluationTest, MirroredPositionsScoreAlike) {
  const char* fens[] = {
      "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
      "8/5pk1/6p1/3P4/8/5PK1/8/3R4 w - - 0 1",
      "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
      "2kr3r/ppp2ppp/2n5/2b1p3/4P1q1/2NP1N2/PPP2PPP/R2Q1RK1 w - - 0 12",
      "8/8/4k3/3pB3/3P4/4K3/1b6/8 w - - 0 1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
  };
  for (const char* fen : fens) {
    const std::string mirror = MirrorFen(fen);
    EXPECT_EQ(Eval(fen), Eval(mirror.c_str())) << fen << " / " << mirror;
  }
}

TEST(StrongEvaluationTest, TraceGivesTheSearchsScore) {
  const char* fens[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "8/8/4k3/3pB3/3P4/4K3/1b6/8 b - - 0 1",  // opposite bishops: scaled
      "8/5k2/8/8/8/8/1N3K2/8 w - - 0 1",       // a knight and no pawns: scaled
      "6k1/5pp1/7p/8/8/7P/q4PP1/3Q2K1 w - - 0 1",
  };
  for (const char* fen : fens) {
    EXPECT_EQ(FromTrace(fen), Eval(fen)) << fen;
    // Evaluated again through a warm pawn table: the same.
    EXPECT_EQ(Eval(fen), Eval(fen)) << fen;
  }
}

TEST(StrongEvaluationTest, TermsPointTheRightWay) {
  // A passed pawn is worth more the further it has come.
  const i32 third = Eval("7k/8/8/8/8/3P4/8/K7 w - - 0 1");
  const i32 fifth = Eval("7k/8/8/3P4/8/8/8/K7 w - - 0 1");
  const i32 sixth = Eval("7k/8/3P4/8/8/8/8/K7 w - - 0 1");
  EXPECT_GT(fifth, third);
  EXPECT_GT(sixth, fifth + 20);
  // ...and more with the enemy king far from its path.
  EXPECT_GT(Eval("7k/8/3P4/8/8/8/8/K7 w - - 0 1"), Eval("3k4/8/3P4/8/8/8/8/K7 w - - 0 1"));
  // A castled king behind its pawns against the same king with its pawns on the other wing.
  EXPECT_GT(Eval("2r2rk1/5ppp/3q4/8/8/3Q4/5PPP/2R2RK1 w - - 0 1"), Eval("2r2rk1/5ppp/3q4/8/8/3Q4/PPP5/2R2RK1 w - - 0 1"));
  // A lone minor piece wins nothing: most of its material is scaled away.
  EXPECT_LT(Eval("8/5k2/8/8/8/8/1N3K2/8 w - - 0 1"), strong::WEIGHTS[strong::W_MATERIAL + 1].eg / 4);
}

}  // namespace
