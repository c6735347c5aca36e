// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
// The strong search's terms beside the engine's evaluation, blended between the middlegame and
// the endgame by the pieces left.
#include "strong/evaluation.h"

#include <initializer_list>

#include "board/bitboard.h"
#include "board/bits.h"
#include "board/generate.h"

namespace strong {

namespace {

// The phase: 24 with every piece on the board, 0 with pawns and kings alone.
constexpr i32 PHASE_WEIGHT[8] = {0, 0, 1, 0, 0, 1, 2, 4};
constexpr i32 FULL_PHASE = 24;

struct Pair {
  i32 mg;
  i32 eg;
};

// Per square a piece reaches (not held by its own pieces nor an enemy pawn), above the usual
// count for the piece.
constexpr Pair MOBILITY[8] = {{0, 0}, {0, 0}, {4, 4}, {0, 0}, {0, 0}, {4, 5}, {2, 4}, {1, 2}};
constexpr i32 MOBILITY_BASE[8] = {0, 0, 4, 0, 0, 6, 6, 12};
// A passed pawn by its rank seen from its own side (0: first rank), beside the flat bonus the
// engine's evaluation gives every passed pawn.
constexpr Pair PASSED_BY_RANK[8] = {{0, 0}, {0, 0}, {0, 4}, {4, 10}, {12, 24}, {24, 48}, {40, 80}, {0, 0}};
constexpr Pair ROOK_OPEN_FILE = {20, 8};
constexpr Pair ROOK_HALF_OPEN_FILE = {10, 4};
constexpr i32 TEMPO = 10;

constexpr u64 FILE_A = 0x0101010101010101ULL;
constexpr u64 FILE_H = FILE_A << 7;

u64 PawnAttacks(u64 pawns, i32 colour) {
  if (colour == WHITE) return ((pawns << 7) & ~FILE_H) | ((pawns << 9) & ~FILE_A);
  return ((pawns >> 9) & ~FILE_H) | ((pawns >> 7) & ~FILE_A);
}

u64 Attacks(const Position& pos, i32 type, i32 square) {
  switch (type) {
    case KNIGHT: return ATTACKS_KNIGHT[square];
    case BISHOP: return BishopAttacks(pos, square);
    case ROOK: return RookAttacks(pos, square);
    default: return BishopAttacks(pos, square) | RookAttacks(pos, square);
  }
}

Pair SideTerms(const Position& pos, i32 colour) {
  const i32 enemy = colour ^ 1;
  const u64* own = pos.pieces_by_type[colour];
  const u64 mine = pos.pieces_all_rank[colour];
  const u64 unsafe = PawnAttacks(pos.pieces_by_type[enemy][PAWN], enemy);
  Pair sum{0, 0};
  for (const i32 type : {KNIGHT, BISHOP, ROOK, QUEEN}) {
    for (u64 pieces = own[type]; pieces; pieces &= pieces - 1) {
      const i32 square = FirstBitNumber(pieces);
      const i32 count = PopCount(Attacks(pos, type, square) & ~mine & ~unsafe) - MOBILITY_BASE[type];
      sum.mg += MOBILITY[type].mg * count;
      sum.eg += MOBILITY[type].eg * count;
      if (type == ROOK) {
        const u64 file = FILE_A << FileOf(square);
        if (!(file & own[PAWN])) {
          const Pair bonus = (file & pos.pieces_by_type[enemy][PAWN]) ? ROOK_HALF_OPEN_FILE : ROOK_OPEN_FILE;
          sum.mg += bonus.mg;
          sum.eg += bonus.eg;
        }
      }
    }
  }
  for (u64 pawns = own[PAWN]; pawns; pawns &= pawns - 1) {
    const i32 square = FirstBitNumber(pawns);
    if (PAWN_PASSED[colour][square] & pos.pieces_by_type[enemy][PAWN]) continue;
    const i32 rank = colour == WHITE ? RankOf(square) : 7 - RankOf(square);
    sum.mg += PASSED_BY_RANK[rank].mg;
    sum.eg += PASSED_BY_RANK[rank].eg;
  }
  return sum;
}

i32 Phase(const Position& pos) {
  i32 phase = 0;
  for (const i32 colour : {WHITE, BLACK})
    for (const i32 type : {KNIGHT, BISHOP, ROOK, QUEEN}) phase += PHASE_WEIGHT[type] * PopCount(pos.pieces_by_type[colour][type]);
  return phase < FULL_PHASE ? phase : FULL_PHASE;
}

}  // namespace

i32 EvaluateStrong(const Position& pos, PawnCache& cache) {
  const Pair white = SideTerms(pos, WHITE), black = SideTerms(pos, BLACK);
  const i32 phase = Phase(pos);
  const i32 terms = ((white.mg - black.mg) * phase + (white.eg - black.eg) * (FULL_PHASE - phase)) / FULL_PHASE;
  return Evaluate(pos, cache) + (pos.side_to_move == WHITE ? terms : -terms) + TEMPO;
}

}  // namespace strong
