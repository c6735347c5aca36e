// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board/bits.h"
#include "board/castling.h"
#include "board/generate.h"
#include "board/makemove.h"
#include "board/zobrist.h"
#include "board/material.h"
#include "search/evaluate.h"
#include "search/pool.h"
#include "search/fullsearch.h"
#include "search/poll.h"
#include "support/board_moves.h"
#include "support/engine_setup.h"

namespace {

bool IsUnmoved(i32 square) { return game_position.board[square] != EMPTY && !(game_position.board[square] & MOVED_FLAG); }

// Castling rights 0..3 (white king side, white queen side, black ...) by the squares of the
// game's castling table: the right stands while its king and rook stand there unmoved.
i32 RightKing(i32 r) { return castling.king[r / 2]; }
i32 RightRook(i32 r) { return castling.rook[r / 2][r % 2]; }
bool RightStands(i32 r) { return RightRook(r) != RightKing(r) && IsUnmoved(RightKing(r)) && IsUnmoved(RightRook(r)); }

// The key from scratch, with the castle keys of the rights that are still held.
u64 RecomputedKey(u8 held) {
  u64 key = game_position.zobrist_xor;
  for (i32 s = 0; s < 64; ++s)
    if (game_position.board[s] != EMPTY) key ^= ZOBRIST_KEY_GLOBAL[TypeOf(game_position.board[s]) + 8 * ColorOf(game_position.board[s])][s];
  for (i32 r = 0; r < 4; ++r)
    if (held & (1 << r)) key ^= ZOBRIST_KEY_CASTLE[r];
  return game_position.side_to_move == BLACK ? key ^ ZOBRIST_KEY_SIDE_SWITCH : key;
}

// A right's key goes with the first move of its king or rook while both still stand unmoved.
u8 HeldAfter(u8 held, const Move& m) {
  for (i32 r = 0; r < 4; ++r)
    if (RightStands(r) && (m.from == RightKing(r) || m.from == RightRook(r))) held &= static_cast<u8>(~(1 << r));
  return held;
}

// Legality as the search decides it: make the move and look for a king capture.
bool TakesNoKing(const Move& m) {
  MakeMove(game_position, &m);
  Move replies[MAX_MOVES];
  i32 n = 0;
  GenerateCaptures(game_position, replies, &n, &m);
  UnMakeMove(game_position, &m);
  return n == 0 || TypeOf(replies[0].captured) != KING;
}

void ExpectSetsMatchBoard() {
  for (i32 c = 0; c < 2; ++c) {
    u64 all = 0, file = 0, a1h8 = 0, a8h1 = 0;
    i32 pieces = 0;
    for (i32 s = 0; s < 64; ++s) {
      const u8 p = game_position.board[s];
      if (p == EMPTY || ColorOf(p) != c) continue;
      ASSERT_TRUE(game_position.pieces_by_type[c][TypeOf(p)] & BIT_RANK[s]) << s;
      all |= BIT_RANK[s], file |= BIT_FILE[s], a1h8 |= BIT_A1H8[s], a8h1 |= BIT_A8H1[s];
      pieces += TypeOf(p) != PAWN;
    }
    u64 union_of_types = 0;
    for (i32 t = 0; t < 8; ++t) union_of_types |= game_position.pieces_by_type[c][t];
    ASSERT_EQ(union_of_types, all);
    ASSERT_EQ(game_position.pieces_all_rank[c], all);
    ASSERT_EQ(game_position.pieces_all_file[c], file);
    ASSERT_EQ(game_position.pieces_all_a1h8[c], a1h8);
    ASSERT_EQ(game_position.pieces_all_a8h1[c], a8h1);
    ASSERT_EQ(game_position.pieces_on_board[c], pieces);
  }
}

void ExpectSumsAsRebuilt() {
  const i32 weight[2] = {game_position.piece_weight_eval[0], game_position.piece_weight_eval[1]};
  const i32 square_sum[2] = {game_position.piece_square_eval[0], game_position.piece_square_eval[1]};
  NewEvaluation(game_position);
  EXPECT_EQ(game_position.piece_weight_eval[0], weight[0]);
  EXPECT_EQ(game_position.piece_weight_eval[1], weight[1]);
  EXPECT_EQ(game_position.piece_square_eval[0], square_sum[0]);
  EXPECT_EQ(game_position.piece_square_eval[1], square_sum[1]);
}

// The en-passant key is in exactly when the side to move has a legal en-passant capture.
void ExpectEnPassantKey(const Move& last) {
  Move list[MAX_MOVES];
  i32 n = 0;
  GenerateAllLegalMoves(game_position, list, &n, &last);
  u64 expected = 0;
  for (i32 i = 0; i < n; ++i)
    if (list[i].en_passant) expected = ZOBRIST_KEY_ENPASSANT[(last.from + last.to) / 2];
  EXPECT_EQ(game_position.zobrist_xor, expected);
}

void Walk(i32 depth, const Move* last, u8 held, std::string* line) {
  Move list[MAX_MOVES], legal[MAX_MOVES];
  i32 n = 0, kept = 0, legal_n = 0;
  GenerateAllMoves(game_position, list, &n, last);
  GenerateAllLegalMoves(game_position, legal, &legal_n, last);
  for (i32 i = 0; i < n; ++i) {
    const Move& m = list[i];
    const bool legal_by_capture = TakesNoKing(m);
    ASSERT_EQ(IsLegalMove(game_position, &m), legal_by_capture) << *line << WrittenMove(&m);
    if (!legal_by_capture) continue;
    ASSERT_LT(kept, legal_n);
    ASSERT_TRUE(std::memcmp(&legal[kept++], &m, sizeof m) == 0) << *line << WrittenMove(&m);
    const PositionGlobals before = PositionGlobals::Now();
    const u8 held_after = HeldAfter(held, m);
    const std::size_t length = line->size();
    *line += WrittenMove(&m);
    *line += ' ';
    MakeMove(game_position, &m);
    ASSERT_EQ(game_position.zobrist_key, RecomputedKey(held_after)) << *line;
    ASSERT_EQ(game_position.zobrist_keys()[game_position.zobrist_ply_number], game_position.zobrist_key);
    ASSERT_EQ(game_position.zobrist_xors()[game_position.zobrist_ply_number], game_position.zobrist_xor);
    ExpectSetsMatchBoard();
    ExpectSumsAsRebuilt();
    ExpectEnPassantKey(m);
    if (depth > 1) Walk(depth - 1, &m, held_after, line);
    UnMakeMove(game_position, &m);
    ASSERT_TRUE(PositionGlobals::Now() == before) << *line;
    line->resize(length);
    if (::testing::Test::HasFatalFailure()) return;
  }
  ASSERT_EQ(kept, legal_n);
}

u8 HeldAtSetUp() {
  u8 held = 0;
  for (i32 r = 0; r < 4; ++r)
    if (RightStands(r)) held |= static_cast<u8>(1 << r);
  return held;
}

class MakeMoveTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitializeEngineForTests(); }
};

// Walks every position of a perft file; the number of positions walked.
i32 WalkSuite(const char* path, i32 depth) {
  std::FILE* suite = std::fopen(path, "r");
  EXPECT_NE(suite, nullptr) << path;
  if (suite == nullptr) return 0;
  char text[1024];
  i32 positions = 0;
  while (std::fgets(text, sizeof text, suite) != nullptr) {
    char* end = std::strchr(text, ';');
    if (end == nullptr) continue;
    *end = '\0';
    EXPECT_TRUE(SetUpPosition(text)) << text;
    EXPECT_EQ(game_position.zobrist_key, RecomputedKey(HeldAtSetUp())) << text;
    std::string line = std::string(text) + ": ";
    Walk(depth, GameLastMove(), HeldAtSetUp(), &line);
    if (::testing::Test::HasFailure()) break;
    ++positions;
  }
  std::fclose(suite);
  return positions;
}

// Every legal move to depth 3 of every suite position: the key as recomputed, the sets as the
// board, the sums as rebuilt, the legality test as the king-capture test, and after the undo
// every global exactly as before.
TEST_F(MakeMoveTest, EveryMoveOfTheSuiteKeepsTheInvariants) {
  EXPECT_EQ(WalkSuite(OLVENIR_SOURCE_DIR "/tests/data/perft-public.epd", 3), 35);
}

// The same for Chess960 positions whose castlings swap king and rook, leave one of them where
// it stands or land the king on the rook's square.
TEST_F(MakeMoveTest, EveryMoveOfChess960PositionsKeepsTheInvariants) {
  chess960 = true;
  EXPECT_EQ(WalkSuite(OLVENIR_SOURCE_DIR "/tests/data/perft960-middle.epd", 3), 40);
  chess960 = false;
}

// Plays the moves (coordinate texts) on the board; false if one is not among the legal moves.
bool Play(const std::vector<const char*>& moves, std::vector<Move>* played) {
  for (const char* text : moves) {
    const Move* last = played->empty() ? GameLastMove() : &played->back();
    const Move m = FindMove(text, last);
    if (IsFakeMove(&m) || !IsLegalMove(game_position, &m)) return false;
    MakeMove(game_position, &m);
    played->push_back(m);
  }
  return true;
}

TEST_F(MakeMoveTest, CastleAndEnPassantKeys) {
  struct Case {
    const char* fen;
    std::vector<const char*> moves;
    u8 castle_keys;    // bit r: ZOBRIST_KEY_CASTLE[r] is in the key
    i32 passed;        // square whose en-passant key is in, or -1
  };
  const char* corners = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
  const Case cases[] = {
      {corners, {}, 0xF, -1},
      {corners, {"e1g1"}, 0xC, -1},                                    // the king takes both white keys
      {corners, {"h1h2"}, 0xE, -1},                                    // the rook only its own
      {corners, {"h1h2", "a8b8", "h2h1", "b8a8", "h1h2"}, 0x6, -1},    // a moved rook takes nothing
      {corners, {"a1a8"}, 0xD, -1},                                    // the captured rook's key stays
      {corners, {"a1a8", "e8d7"}, 0x9, -1},                            // ... even after the king moves
      {"4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1", {"e2e4"}, 0, 20},          // dxe3 is possible
      {"4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1", {"e2e4", "e8e7"}, 0, -1},  // ... only right after it
      {"4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1", {"e2e3"}, 0, -1},
      {"8/8/8/8/k2p3R/8/4P3/4K3 w - - 0 1", {"e2e4"}, 0, -1},          // dxe3 would clear the rank
      {"8/8/8/8/k2p1p1R/8/4P3/4K3 w - - 0 1", {"e2e4"}, 0, 20},        // f4 still shields the king
      {"8/8/8/k7/3p3R/8/4P3/4K3 w - - 0 1", {"e2e4"}, 0, 20},
      {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", {"e2e4"}, 0, -1},            // no pawn beside e4
      {"4k3/8/8/8/2p5/8/4P3/4K3 w - - 0 1", {"e2e4"}, 0, -1},          // c4 is not beside e4
      {"4k3/4p3/8/5P2/8/8/8/4K3 b - - 0 1", {"e7e5"}, 0, 44},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(SetUpPosition(c.fen)) << c.fen;
    std::vector<Move> played;
    ASSERT_TRUE(Play(c.moves, &played)) << c.fen;
    u64 castle = 0;
    for (i32 r = 0; r < 4; ++r)
      if (c.castle_keys & (1 << r)) castle ^= ZOBRIST_KEY_CASTLE[r];
    const u64 en_passant = c.passed < 0 ? 0 : ZOBRIST_KEY_ENPASSANT[c.passed];
    EXPECT_EQ(game_position.zobrist_xor, en_passant) << c.fen << " after " << c.moves.size();
    EXPECT_EQ(game_position.zobrist_key ^ RecomputedKey(0), castle) << c.fen << " after " << c.moves.size();
  }
  ASSERT_TRUE(SetUpPosition(corners));
  std::vector<Move> played;
  ASSERT_TRUE(Play({"e1g1", "e8c8"}, &played));
  EXPECT_EQ(game_position.board[6], WHITE_BIT | MOVED_FLAG | KING);
  EXPECT_EQ(game_position.board[5], WHITE_BIT | MOVED_FLAG | ROOK);
  EXPECT_EQ(game_position.board[58], BLACK_BIT | MOVED_FLAG | KING);
  EXPECT_EQ(game_position.board[59], BLACK_BIT | MOVED_FLAG | ROOK);
  EXPECT_EQ(game_position.board[7] | game_position.board[4] | game_position.board[56] | game_position.board[60], 0);
}

TEST_F(MakeMoveTest, NullMoveDropsTheEnPassantKeyAndGivesItBack) {
  ASSERT_TRUE(SetUpPosition("4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1"));
  std::vector<Move> played;
  ASSERT_TRUE(Play({"e2e4"}, &played));
  const PositionGlobals before = PositionGlobals::Now();
  ASSERT_NE(game_position.zobrist_xor, 0u);
  MakeNullMove(game_position);
  EXPECT_EQ(game_position.null_move_made, 1);
  EXPECT_EQ(game_position.side_to_move, WHITE);
  EXPECT_EQ(game_position.zobrist_xor, 0u);
  EXPECT_EQ(game_position.zobrist_key, before.globals.key ^ before.globals.xor_key ^ ZOBRIST_KEY_SIDE_SWITCH);
  EXPECT_EQ(game_position.zobrist_keys()[game_position.zobrist_ply_number], game_position.zobrist_key);
  EXPECT_EQ(game_position.zobrist_xors()[game_position.zobrist_ply_number], 0u);
  UnMakeNullMove(game_position);
  EXPECT_EQ(game_position.null_move_made, 0);
  EXPECT_TRUE(PositionGlobals::Now() == before);
}

TEST_F(MakeMoveTest, CapturingPromotionMovesCountsAndWeights) {
  ASSERT_TRUE(SetUpPosition("1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1"));
  const PositionGlobals before = PositionGlobals::Now();
  const Move m = FindMove("a7b8q");
  MakeMove(game_position, &m);
  EXPECT_EQ(game_position.pieces_on_board[WHITE], before.globals.on_board[WHITE] + 1);
  EXPECT_EQ(game_position.piece_weight_eval[WHITE], before.globals.weight[WHITE] + 800);
  EXPECT_EQ(game_position.pieces_on_board[BLACK], before.globals.on_board[BLACK] - 1);
  EXPECT_EQ(game_position.piece_weight_eval[BLACK], before.globals.weight[BLACK] - 500);
  EXPECT_EQ(game_position.pieces_by_type[WHITE][QUEEN], 1ULL << 57);
  EXPECT_EQ(game_position.pieces_by_type[WHITE][PAWN], 0u);
  UnMakeMove(game_position, &m);
  EXPECT_TRUE(PositionGlobals::Now() == before);
}

// The key history ends at KEY_HISTORY_PLIES; debug builds stop a move that would write past it.
// Only builds that keep the assertions have the test (the sanitizer build of CI among them), so
// that a release build's test run skips nothing.
#ifndef NDEBUG
TEST_F(MakeMoveTest, KeyHistoryBoundIsAsserted) {
  ASSERT_TRUE(SetUpPosition());
  game_position.zobrist_ply_number = KEY_HISTORY_PLIES - 2;
  MakeNullMove(game_position);  // the last entry
  EXPECT_EQ(game_position.zobrist_ply_number, KEY_HISTORY_PLIES - 1);
  EXPECT_DEATH(MakeNullMove(game_position), "KEY_HISTORY_PLIES");
  const Move m = FindMove("e7e5", nullptr);
  EXPECT_DEATH(MakeMove(game_position, &m), "KEY_HISTORY_PLIES");
  ASSERT_TRUE(SetUpPosition());
}
#endif

}  // namespace
