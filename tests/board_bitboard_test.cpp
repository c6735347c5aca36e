// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "board/bitboard.h"
#include "board/bits.h"
#include "board/generate.h"
#include "board/position.h"
#include "board/startposition.h"
#include "board/random.h"
#include "board/zobrist.h"
#include "support/engine_setup.h"

namespace {

// Checks the board tables and the slider lookups against values found another way: squares written
// out by name, a plain walk along the lines, and a key put together from its parts. Square names
// become numbers 0 to 63, rank by rank from a1, so "d4" is 3 + 8 * 3 = 27, and sets of them are
// compared as 64-bit masks. The fixture initializes the engine once, and the tests share
// game_position, so those that overwrite it end by setting up the position again.
constexpr i32 Sq(const char* name) { return (name[0] - 'a') + 8 * (name[1] - '1'); }

// The bits are joined with OR, so order and repeats do not matter and an empty list gives 0.
u64 Squares(std::initializer_list<const char*> names) {
  u64 set = 0;
  for (const char* name : names) set |= 1ULL << Sq(name);
  return set;
}

// The slow way: walk from the square in each direction until the first occupied square.
u64 WalkedAttacks(i32 square, u64 occupied, const i32 (*steps)[2]) {
  u64 set = 0;
  for (i32 d = 0; d < 4; ++d) {
    // File and rank are bounded separately; stepping the square number alone would run from h4
    // (31) on to a5 (32).
    for (i32 f = FileOf(square) + steps[d][0], r = RankOf(square) + steps[d][1]; f >= 0 && f < 8 && r >= 0 && r < 8;
         f += steps[d][0], r += steps[d][1]) {
      // The bit is set before the test for a blocker, so the first occupied square belongs to the
      // attacks whatever stands there. The starting square does not, as the walk begins one step
      // away.
      set |= 1ULL << (8 * r + f);
      if (occupied & (1ULL << (8 * r + f))) break;
    }
  }
  return set;
}

// Each pair is a file step and a rank step, in the order WalkedAttacks reads them.
constexpr i32 STRAIGHT[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
constexpr i32 DIAGONAL[4][2] = {{1, 1}, {-1, -1}, {1, -1}, {-1, 1}};

// Puts an arbitrary occupancy on the sets (as white pieces) in all four layouts.
void Occupy(u64 occupied) {
  // Only these occupancy sets are replaced. The board array and the sets by type keep their old
  // contents, so the position is inconsistent until it is set up again.
  for (i32 c = 0; c < 2; ++c) game_position.pieces_all_rank[c] = game_position.pieces_all_file[c] = game_position.pieces_all_a1h8[c] = game_position.pieces_all_a8h1[c] = 0;
  // b &= b - 1 drops the lowest set bit, giving one round per occupied square and none for an
  // empty set.
  for (u64 b = occupied; b; b &= b - 1) ToggleOccupancy(game_position, WHITE, FirstBitNumber(b));
}

class BitboardTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitializeEngineForTests(); }
};

TEST_F(BitboardTest, LayoutBitsOfTheCornersAndTheirNeighbours) {
  struct Case {
    const u64* table;
    const char* square;
    i32 bit;
  };
  // The diagonal layouts number the squares line by line from a corner. In BIT_A1H8 the lines
  // before h1-a8 hold 1 + 2 + ... + 7 = 28 squares, so h1 is bit 28 and a8, eighth on its line,
  // bit 35. BIT_A8H1 is the same with the ranks flipped. BIT_FILE counts up each file, so b1
  // follows a8.
  const Case cases[] = {
      {BIT_A1H8, "a1", 0},  {BIT_A1H8, "b1", 1},  {BIT_A1H8, "a2", 2},  {BIT_A1H8, "h1", 28}, {BIT_A1H8, "a8", 35},
      {BIT_A1H8, "h2", 36}, {BIT_A1H8, "b8", 42}, {BIT_A1H8, "h8", 63}, {BIT_A8H1, "a8", 0},  {BIT_A8H1, "b8", 1},
      {BIT_A8H1, "a7", 2},  {BIT_A8H1, "h8", 28}, {BIT_A8H1, "a1", 35}, {BIT_A8H1, "h1", 63}, {BIT_FILE, "a8", 7},
      {BIT_FILE, "b1", 8},  {BIT_RANK, "c2", 10},
  };
  for (const Case& c : cases) EXPECT_EQ(c.table[Sq(c.square)], 1ULL << c.bit) << c.square;
  u64 seen[4] = {0, 0, 0, 0};  // every layout is a permutation of the 64 bits
  for (i32 s = 0; s < 64; ++s) {
    seen[0] |= BIT_RANK[s];
    seen[1] |= BIT_FILE[s];
    seen[2] |= BIT_A1H8[s];
    seen[3] |= BIT_A8H1[s];
  }
  // With one bit per entry, two squares sharing a bit would leave another bit unset.
  for (u64 all : seen) EXPECT_EQ(all, ~0ULL);
}

// The rotated lookups against a plain walk, for every square and many occupancies.
TEST_F(BitboardTest, SliderLookupsAgreeWithWalkingTheLines) {
  // The seed is fixed so that a failure repeats, and not zero because the xorshift step below maps
  // zero to itself.
  u64 state = 0x9E3779B97F4A7C15ULL;
  for (i32 trial = 0; trial < 2000; ++trial) {
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    // The sparse sets keep a bit only if the one 11 places higher is set too, about a quarter of
    // them. The shift brings in zeros, so f7 to h8 (53 to 63) stay empty there; the odd trials
    // cover them.
    const u64 occupied = trial < 64 ? 0 : trial % 2 ? state : state & (state >> 11);  // empty, half full, sparse
    Occupy(occupied);
    for (i32 s = 0; s < 64; ++s) {
      ASSERT_EQ(RookAttacks(game_position, s), WalkedAttacks(s, occupied, STRAIGHT)) << s << " " << occupied;
      ASSERT_EQ(BishopAttacks(game_position, s), WalkedAttacks(s, occupied, DIAGONAL)) << s << " " << occupied;
    }
  }
  // The walk up the file ends on the blocker at a4, while the empty first rank is open as far as
  // h1.
  Occupy(Squares({"a4"}));
  EXPECT_EQ(RookAttacks(game_position, Sq("a1")), Squares({"a2", "a3", "a4", "b1", "c1", "d1", "e1", "f1", "g1", "h1"}));
  SetUpPosition();
}

TEST_F(BitboardTest, LineTablesOfTheExamples) {
  const i32 d4 = Sq("d4");
  // The second index is the occupancy of the line, one bit per square: 0x22 is bits 1 and 5, so b4
  // and f4 block. On the diagonals bit 0 is the lower right or upper right end: 0x24 on g1-a7
  // means e3 and b6, and 0x44 on h8-a1 means f6 and b2.
  EXPECT_EQ(MOVES_RANK[d4][0x22], Squares({"b4", "c4", "e4", "f4"}));
  EXPECT_EQ(MOVES_A1H8[d4][0], Squares({"g1", "f2", "e3", "c5", "b6", "a7"}));
  EXPECT_EQ(MOVES_A1H8[d4][0x24], Squares({"e3", "c5", "b6"}));
  EXPECT_EQ(MOVES_A8H1[d4][0x44], Squares({"b2", "c3", "e5", "f6"}));
  // These corners are lines of a single square, so no index, even one with bits beyond the line,
  // may give a move.
  for (u32 o = 0; o < 256; ++o) {
    EXPECT_EQ(MOVES_A1H8[Sq("a1")][o], 0u);
    EXPECT_EQ(MOVES_A8H1[Sq("a8")][o], 0u);
  }
}

TEST_F(BitboardTest, LeaperPawnAndEnPassantTables) {
  EXPECT_EQ(ATTACKS_ENPASSANT[Sq("e4")], Squares({"d4", "f4"}));
  EXPECT_EQ(ATTACKS_ENPASSANT[Sq("a5")], Squares({"b5"}));
  // A double step ends on the fourth or fifth rank, so squares elsewhere have no neighbours in
  // this table.
  EXPECT_EQ(ATTACKS_ENPASSANT[Sq("e3")], 0u);
  EXPECT_EQ(ATTACKS_PAWN[WHITE][Sq("a8")], 0u);
  EXPECT_EQ(ATTACKS_PAWN[BLACK][Sq("a1")], 0u);
  EXPECT_EQ(ATTACKS_PAWN[WHITE][Sq("a1")], Squares({"b2"}));
  EXPECT_EQ(ATTACKS_PAWN[BLACK][Sq("e5")], Squares({"d4", "f4"}));
  EXPECT_EQ(ATTACKS_KNIGHT[Sq("a1")], Squares({"b3", "c2"}));
  EXPECT_EQ(PopCount(ATTACKS_KNIGHT[Sq("d4")]), 8);
  EXPECT_EQ(ATTACKS_KING[Sq("h8")], Squares({"g8", "g7", "h7"}));
  // Rays stop at the edge: from e4 (28) steps of 7 reach 35, 42, 49 and 56, and the next, 63,
  // would be h8 on the far side.
  EXPECT_EQ(PLUS_7[Sq("e4")], Squares({"d5", "c6", "b7", "a8"}));
  EXPECT_EQ(MINUS_9[Sq("c3")], Squares({"b2", "a1"}));
  EXPECT_EQ(PLUS_1[Sq("h4")], 0u);
}

TEST_F(BitboardTest, EvaluationMasksOfTheExamples) {
  // The pawn masks stop at the seventh rank, as no pawn stands on the eighth; from b7 nothing is
  // left.
  EXPECT_EQ(PAWN_PASSED[WHITE][Sq("d4")], Squares({"c5", "d5", "e5", "c6", "d6", "e6", "c7", "d7", "e7"}));
  EXPECT_EQ(PAWN_PASSED[WHITE][Sq("b7")], 0u);
  // Behind a black pawn means higher ranks, and its own rank counts as well.
  EXPECT_EQ(PAWN_BACKWARD_B[BLACK][Sq("e5")], Squares({"d5", "d6", "d7", "f5", "f6", "f7"}));
  EXPECT_EQ(PAWN_BACKWARD_B[WHITE][Sq("b2")], Squares({"a2", "c2"}));
  EXPECT_EQ(PAWN_BACKWARD_F[BLACK][Sq("a4")], Squares({"b3", "b2"}));
  EXPECT_EQ(PAWN_ISOLATED[Sq("a1")], 0u);
  EXPECT_EQ(PAWN_DOUBLED[Sq("c3")], Squares({"c2", "c4", "c5", "c6", "c7"}));
  EXPECT_EQ(SQUARES_FRONT[BLACK][Sq("g3")], Squares({"g2", "g1"}));
  // The ring at distance 2 is a 5 by 5 block without its inner 3 by 3: 25 - 9 = 16 squares.
  EXPECT_EQ(PopCount(SQUARES_BORDER[2][Sq("d4")]), 16);
  EXPECT_EQ(SQUARES_BORDER[2][Sq("d4")] & SQUARES_AROUND[1][Sq("d4")], 0u);
  EXPECT_EQ(SQUARES_AROUND[3][Sq("d4")], SQUARES_BORDER[1][Sq("d4")] | SQUARES_BORDER[2][Sq("d4")] | SQUARES_BORDER[3][Sq("d4")]);
  // Distance 0 is the empty set, not the square itself.
  EXPECT_EQ(SQUARES_BORDER[0][Sq("d4")] | SQUARES_AROUND[0][Sq("d4")], 0u);
}

TEST_F(BitboardTest, StartSetsAndNewRepresentation) {
  EXPECT_EQ(NEW_PIECES_ALL_RANK[WHITE], 0xFFFFULL);
  EXPECT_EQ(NEW_PIECES_ALL_FILE[WHITE], 0x0303030303030303ULL);
  EXPECT_EQ(NEW_PIECES_ALL_A1H8[WHITE], 0x0000001030618CDFULL);
  EXPECT_EQ(NEW_PIECES_ALL_RANK[BLACK], 0xFFFF000000000000ULL);
  EXPECT_EQ(NEW_PIECES_ALL_FILE[BLACK], 0xC0C0C0C0C0C0C0C0ULL);
  EXPECT_EQ(NEW_PIECES_ALL_A1H8[BLACK], 0xFB31860C08000000ULL);
  // Flipping the ranks turns one diagonal layout into the other and White's starting squares into
  // Black's, so the sets change places.
  EXPECT_EQ(NEW_PIECES_ALL_A8H1[WHITE], NEW_PIECES_ALL_A1H8[BLACK]);
  EXPECT_EQ(NEW_PIECES_ALL_A8H1[BLACK], NEW_PIECES_ALL_A1H8[WHITE]);
  EXPECT_EQ(NEW_PIECES_BY_TYPE[BLACK][QUEEN], Squares({"d8"}));
  game_position.zobrist_key_buffer[5] = game_position.zobrist_key_buffer[100] = 1;  // leftovers that the reset must clear
  NewRepresentation(game_position);
  // The expected key has the pieces and all castling rights, but no side key, since White is to
  // move, and no en-passant key.
  u64 key = 0;
  for (i32 s = 0; s < 64; ++s)
    if (NEW_POSITION[s]) key ^= ZOBRIST_KEY_GLOBAL[TypeOf(NEW_POSITION[s]) + 8 * ColorOf(NEW_POSITION[s])][s];
  for (u64 castle : ZOBRIST_KEY_CASTLE) key ^= castle;
  EXPECT_EQ(game_position.zobrist_key, key);
  EXPECT_EQ(game_position.zobrist_keys()[0], key);
  EXPECT_EQ(game_position.zobrist_xor, 0u);
  EXPECT_EQ(game_position.zobrist_ply_number, 0);
  for (i32 i = 0; i < HISTORY_SIZE; ++i) {
    if (i == KEY_HISTORY_BEFORE) continue;
    ASSERT_EQ(game_position.zobrist_key_buffer[i], 0u) << i;
  }
  // Pawns are not counted here, but the king is.
  EXPECT_EQ(game_position.pieces_on_board[WHITE], 8);
  EXPECT_EQ(game_position.pieces_on_board[BLACK], 8);
  for (i32 s = Sq("a3"); s <= Sq("h6"); ++s) EXPECT_EQ(game_position.board[s], 0) << s;
  SetUpPosition();
}

TEST_F(BitboardTest, ZobristKeysAreDistinct) {
  std::vector<u64> keys(&ZOBRIST_KEY_GLOBAL[0][0], &ZOBRIST_KEY_GLOBAL[0][0] + 16 * 64);
  keys.insert(keys.end(), std::begin(ZOBRIST_KEY_CASTLE), std::end(ZOBRIST_KEY_CASTLE));
  keys.insert(keys.end(), std::begin(ZOBRIST_KEY_ENPASSANT), std::end(ZOBRIST_KEY_ENPASSANT));
  keys.push_back(ZOBRIST_KEY_SIDE_SWITCH);
  // Sorting puts equal keys side by side and the smallest first, so one pass finds a repeat and
  // the front alone shows whether a key is zero. XOR with a zero key would change nothing.
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end());
  EXPECT_NE(keys.front(), 0u);
}

}  // namespace
