// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// The bitboard tables, computed once at start-up from the board's geometry rather than
// written out, so that no table can disagree with the squares it describes.
#include "board/bitboard.h"

#include "board/position.h"

// These four masks name the same square in four bit orders: by ranks, by files, by the diagonals
// of constant file + rank, and by those of constant file - rank. A line's squares are neighbours
// in its own layout, so one shift and one mask extract its occupancy.
u64 BIT_RANK[64];
u64 BIT_FILE[64];
u64 BIT_A1H8[64];
u64 BIT_A8H1[64];
u64 DIAG_SHIFT_A1H8[64];
u64 DIAG_MASK_A1H8[64];
u64 DIAG_SHIFT_A8H1[64];
u64 DIAG_MASK_A8H1[64];
// Indexed by square, then by the occupancy of its line with the line's first square in bit 0; the
// entries themselves are sets in the BIT_RANK layout.
u64 MOVES_RANK[64][256];
u64 MOVES_FILE[64][256];
u64 MOVES_A1H8[64][256];
u64 MOVES_A8H1[64][256];
u64 PLUS_1[64];
u64 MINUS_1[64];
u64 PLUS_8[64];
u64 MINUS_8[64];
u64 PLUS_7[64];
u64 MINUS_7[64];
u64 PLUS_9[64];
u64 MINUS_9[64];
u64 LINES_STRAIGHT[64];
u64 LINES_DIAGONAL[64];
u64 ATTACKS_KNIGHT[64];
u64 ATTACKS_KING[64];
u64 ATTACKS_PAWN[2][64];
u64 ATTACKS_ENPASSANT[64];
u64 SQUARES_FRONT[2][64];
u64 SQUARES_BORDER[4][64];
u64 SQUARES_AROUND[4][64];
u64 PAWN_PASSED[2][64];
u64 PAWN_BACKWARD_F[2][64];
u64 PAWN_BACKWARD_B[2][64];
u64 PAWN_ISOLATED[64];
u64 PAWN_DOUBLED[64];
u64 NEW_PIECES_BY_TYPE[2][8];
u64 NEW_PIECES_ALL_RANK[2];
u64 NEW_PIECES_ALL_FILE[2];
u64 NEW_PIECES_ALL_A1H8[2];
u64 NEW_PIECES_ALL_A8H1[2];

namespace {

constexpr bool OnBoard(i32 file, i32 rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }
constexpr i32 SquareOf(i32 file, i32 rank) { return 8 * rank + file; }
constexpr i32 Max(i32 a, i32 b) { return a > b ? a : b; }
constexpr i32 Abs(i32 a) { return a < 0 ? -a : a; }

// Bit number of the first square of the diagonal file + rank = d in the A1H8 layout.
constexpr i32 DiagonalStart(i32 d) { return d <= 7 ? d * (d + 1) / 2 : 64 - (15 - d) * (16 - d) / 2; }
constexpr i32 DiagonalLength(i32 d) { return d <= 7 ? d + 1 : 15 - d; }
// Lowest rank on the diagonal file + rank = d: the first square of the diagonal in A1H8 order.
constexpr i32 DiagonalFirstRank(i32 d) { return Max(0, d - 7); }
// For b8, d = 8: that diagonal starts at bit 36 on h2 (rank index 1), so b8 gets 36 + 7 - 1 = 42.
constexpr i32 A1H8BitOf(i32 square) {
  const i32 d = FileOf(square) + RankOf(square);
  return DiagonalStart(d) + RankOf(square) - DiagonalFirstRank(d);
}
static_assert(A1H8BitOf(0) == 0 && A1H8BitOf(1) == 1 && A1H8BitOf(8) == 2 && A1H8BitOf(7) == 28);
static_assert(A1H8BitOf(56) == 35 && A1H8BitOf(15) == 36 && A1H8BitOf(57) == 42 && A1H8BitOf(63) == 63);
static_assert(A1H8BitOf(63 ^ 56) == 28 && A1H8BitOf(0 ^ 56) == 35);  // h8 and a1 in the A8H1 layout

// Squares attacked along a line of n squares from index i, bit j of pattern marking square j
// occupied: the result is again a pattern of the line.
constexpr u32 LineAttacks(i32 i, i32 n, u32 pattern) {
  u32 result = 0;
  for (i32 j = i + 1; j < n; ++j) {
    // The square is added before the blocker test, so a blocker's own square counts as attacked
    // whatever its colour. Bit i of the pattern is never read.
    result |= 1u << j;
    if (pattern & (1u << j)) break;
  }
  for (i32 j = i - 1; j >= 0; --j) {
    result |= 1u << j;
    if (pattern & (1u << j)) break;
  }
  return result;
}
static_assert(LineAttacks(3, 8, 0x22) == 0x36);  // b4 and f4 block a slider on d4

u64 Ray(i32 square, i32 file_step, i32 rank_step) {
  u64 ray = 0;
  // File and rank advance separately, so the ray ends at the edge instead of wrapping from h to a.
  // The starting square is left out.
  for (i32 f = FileOf(square) + file_step, r = RankOf(square) + rank_step; OnBoard(f, r); f += file_step, r += rank_step)
    ray |= 1ULL << SquareOf(f, r);
  return ray;
}

u64 Leaps(i32 square, const i32* dx, const i32* dy) {
  u64 set = 0;
  for (i32 k = 0; k < 8; ++k) {
    const i32 f = FileOf(square) + dx[k];
    const i32 r = RankOf(square) + dy[k];
    // Targets off the board are dropped: a knight on a1 keeps only c2 and b3.
    if (OnBoard(f, r)) set |= 1ULL << SquareOf(f, r);
  }
  return set;
}

// All squares of the given files (bit f of file_mask) whose rank index lies in [low, high].
u64 Block(u32 file_mask, i32 low, i32 high) {
  u64 set = 0;
  // Ranks outside 0 to 7 are clipped and a range with high below low gives the empty set; the
  // callers rely on this at the edges, as with Block(file, 0, -1).
  for (i32 r = Max(low, 0); r <= high && r < 8; ++r)
    for (i32 f = 0; f < 8; ++f)
      if (file_mask & (1u << f)) set |= 1ULL << SquareOf(f, r);
  return set;
}

// The bits that fall off either side are lost: file 0 gives 0x02 and file 7 gives 0x40.
constexpr u32 Neighbours(i32 file) { return ((1u << file) >> 1 | (1u << file) << 1) & 0xFF; }

void InitializeMasks() {
  for (i32 s = 0; s < 64; ++s) {
    const i32 d = FileOf(s) + RankOf(s);
    // Flipping the rank turns a diagonal of constant file - rank into one of constant file + rank,
    // so the A8H1 layout reuses the A1H8 numbering.
    const i32 m = s ^ 56;
    const i32 dm = FileOf(m) + RankOf(m);
    BIT_RANK[s] = 1ULL << s;
    BIT_FILE[s] = 1ULL << (8 * FileOf(s) + RankOf(s));
    BIT_A1H8[s] = 1ULL << A1H8BitOf(s);
    BIT_A8H1[s] = 1ULL << A1H8BitOf(m);
    DIAG_SHIFT_A1H8[s] = static_cast<u64>(DiagonalStart(d));
    // For b1, d = 1 gives shift 1 and mask 3: the two squares b1 and a2.
    DIAG_MASK_A1H8[s] = (1ULL << DiagonalLength(d)) - 1;
    DIAG_SHIFT_A8H1[s] = static_cast<u64>(DiagonalStart(dm));
    DIAG_MASK_A8H1[s] = (1ULL << DiagonalLength(dm)) - 1;
  }
}

// Needs InitializeMasks first: with DIAG_MASK_A1H8 still zero, only the empty pattern of each
// diagonal would be filled in.
void InitializeLineAttacks() {
  for (i32 s = 0; s < 64; ++s) {
    const i32 f = FileOf(s), r = RankOf(s);
    const i32 d = f + r;
    const i32 n = DiagonalLength(d);
    const i32 low = DiagonalFirstRank(d);
    for (u32 o = 0; o < 256; ++o) {
      u64 rank_set = 0, file_set = 0;
      const u32 along_rank = LineAttacks(f, 8, o), along_file = LineAttacks(r, 8, o);
      for (i32 j = 0; j < 8; ++j) {
        if (along_rank & (1u << j)) rank_set |= 1ULL << SquareOf(j, r);
        if (along_file & (1u << j)) file_set |= 1ULL << SquareOf(f, j);
      }
      MOVES_RANK[s][o] = rank_set;
      MOVES_FILE[s][o] = file_set;
      // Lookups mask the pattern to the diagonal's length, so longer patterns cannot occur and
      // their entries stay zero.
      if (o > DIAG_MASK_A1H8[s]) continue;
      u64 a1h8 = 0, a8h1 = 0;
      const u32 along_diagonal = LineAttacks(r - low, n, o);
      for (i32 j = 0; j < n; ++j) {
        if (!(along_diagonal & (1u << j))) continue;
        // Bit j stands for rank low + j. With d = 8 and low = 1, bit 0 is h2 and bit 6 is b8.
        const i32 square = SquareOf(d - (low + j), low + j);
        a1h8 |= 1ULL << square;
        a8h1 |= 1ULL << (square ^ 56);  // the mirrored line is the other kind of diagonal
      }
      MOVES_A1H8[s][o] = a1h8;
      // The A8H1 mask of s ^ 56 equals the A1H8 mask of s, so the same pattern o indexes both
      // tables.
      MOVES_A8H1[s ^ 56][o] = a8h1;
    }
  }
}

void InitializeRaysAndLeaps() {
  for (i32 s = 0; s < 64; ++s) {
    PLUS_1[s] = Ray(s, 1, 0);
    MINUS_1[s] = Ray(s, -1, 0);
    PLUS_8[s] = Ray(s, 0, 1);
    MINUS_8[s] = Ray(s, 0, -1);
    PLUS_7[s] = Ray(s, -1, 1);
    MINUS_7[s] = Ray(s, 1, -1);
    PLUS_9[s] = Ray(s, 1, 1);
    MINUS_9[s] = Ray(s, -1, -1);
    LINES_STRAIGHT[s] = PLUS_1[s] | MINUS_1[s] | PLUS_8[s] | MINUS_8[s];
    LINES_DIAGONAL[s] = PLUS_7[s] | MINUS_7[s] | PLUS_9[s] | MINUS_9[s];
    ATTACKS_KNIGHT[s] = Leaps(s, KNIGHT_X, KNIGHT_Y);
    ATTACKS_KING[s] = Leaps(s, KING_X, KING_Y);
    const u32 sides = Neighbours(FileOf(s));
    // The squares a pawn on s attacks. Read with the opposite colour, the entry gives the squares
    // from which a pawn attacks s, as IsSquareAttackedBy uses it.
    ATTACKS_PAWN[WHITE][s] = Block(sides, RankOf(s) + 1, RankOf(s) + 1);
    ATTACKS_PAWN[BLACK][s] = RankOf(s) > 0 ? Block(sides, RankOf(s) - 1, RankOf(s) - 1) : 0;
    // A pawn's double step lands on rank index 3 or 4; the set holds the squares beside it, d4 and
    // f4 for e4.
    ATTACKS_ENPASSANT[s] = (RankOf(s) == 3 || RankOf(s) == 4) ? Block(sides, RankOf(s), RankOf(s)) : 0;
  }
}

void InitializeEvaluationMasks() {
  for (i32 s = 0; s < 64; ++s) {
    const i32 f = FileOf(s), r = RankOf(s);
    const u32 file = 1u << f, sides = Neighbours(f), three = file | sides;
    SQUARES_FRONT[WHITE][s] = Block(file, r + 1, 7);
    SQUARES_FRONT[BLACK][s] = Block(file, 0, r - 1);
    for (i32 t = 0; t < 64; ++t) {
      // Distance in king moves. Around d4 the rings at 1, 2 and 3 hold 8, 16 and 24 squares, and
      // SQUARES_AROUND[3] holds all 48; index 0 stays empty in both tables.
      const i32 distance = Max(Abs(FileOf(t) - f), Abs(RankOf(t) - r));
      for (i32 k = 1; k < 4; ++k) {
        if (distance == k) SQUARES_BORDER[k][s] |= 1ULL << t;
        if (distance >= 1 && distance <= k) SQUARES_AROUND[k][s] |= 1ULL << t;
      }
    }
    if (r == 0 || r == 7) continue;  // no pawn ever stands there
    // For a white pawn on e4 this is d5 to f7, nine squares; the far limit is the last rank on
    // which an enemy pawn can stand.
    PAWN_PASSED[WHITE][s] = Block(three, r + 1, 6);
    PAWN_PASSED[BLACK][s] = Block(three, 1, r - 1);
    PAWN_BACKWARD_F[WHITE][s] = Block(sides, r + 1, 6);
    PAWN_BACKWARD_F[BLACK][s] = Block(sides, 1, r - 1);
    // The pawn's own rank belongs to this half and not to PAWN_BACKWARD_F, so the two split
    // PAWN_ISOLATED without overlap.
    PAWN_BACKWARD_B[WHITE][s] = Block(sides, 1, r);
    PAWN_BACKWARD_B[BLACK][s] = Block(sides, r, 6);
    PAWN_ISOLATED[s] = Block(sides, 1, 6);
    PAWN_DOUBLED[s] = Block(file, 1, 6) & ~(1ULL << s);
  }
}

void InitializeStartSets() {
  for (i32 s = 0; s < 64; ++s) {
    const u8 piece = NEW_POSITION[s];
    if (piece == EMPTY) continue;
    const i32 c = ColorOf(piece);
    // Reads the BIT tables, so they must be filled by now. Bits are ORed in, which leaves the sets
    // unchanged if the start-up runs twice.
    NEW_PIECES_BY_TYPE[c][TypeOf(piece)] |= BIT_RANK[s];
    NEW_PIECES_ALL_RANK[c] |= BIT_RANK[s];
    NEW_PIECES_ALL_FILE[c] |= BIT_FILE[s];
    NEW_PIECES_ALL_A1H8[c] |= BIT_A1H8[s];
    NEW_PIECES_ALL_A8H1[c] |= BIT_A8H1[s];
  }
}

}  // namespace

// InitializeMasks must stay first, since the line attacks read its diagonal masks and the start
// sets its square masks.
void InitializeBitBoard() {
  InitializeMasks();
  InitializeLineAttacks();
  InitializeRaysAndLeaps();
  InitializeEvaluationMasks();
  InitializeStartSets();
}
