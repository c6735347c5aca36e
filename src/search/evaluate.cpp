// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// The static evaluation: the sums the position keeps, the pawn structure through its cache, and
// the pieces' terms.
#include "search/evaluate.h"

#include "board/bitboard.h"
#include "board/bits.h"
#include "board/material.h"
#include "board/position.h"

i32 KING_PIECE_SQUARE_EVAL[6][64] = {
    {
        // phase 0: stay home behind the pawns
        0,   0,   -10, -20, -20, -12, 0,   0,    // 1
        -8,  -8,  -20, -32, -32, -20, -8,  -8,   // 2
        -24, -32, -40, -40, -40, -40, -32, -24,  // 3
        -32, -40, -48, -48, -48, -48, -40, -32,  // 4
        -32, -40, -48, -48, -48, -48, -40, -32,  // 5
        -24, -32, -40, -40, -40, -40, -32, -24,  // 6
        -8,  -8,  -20, -32, -32, -20, -8,  -8,   // 7
        0,   0,   -8,  -20, -20, -8,  0,   0,    // 8
    },
    {
        // phase 1: centralise
        0,  6,  12, 18, 18, 12, 6,  0,   // 1
        6,  12, 18, 24, 24, 18, 12, 6,   // 2
        12, 18, 24, 30, 30, 24, 18, 12,  // 3
        18, 24, 30, 36, 36, 30, 24, 18,  // 4
        18, 24, 30, 36, 36, 30, 24, 18,  // 5
        12, 18, 24, 30, 30, 24, 18, 12,  // 6
        6,  12, 18, 24, 24, 18, 12, 6,   // 7
        0,  6,  12, 18, 18, 12, 6,  0,   // 8
    },
    {
        // phase 2: march on the seventh rank
        0,  6,  12, 18, 18, 12, 6,  0,   // 1
        6,  12, 18, 24, 24, 18, 12, 6,   // 2
        12, 18, 24, 30, 30, 24, 18, 12,  // 3
        18, 24, 30, 36, 36, 30, 24, 18,  // 4
        18, 24, 30, 36, 36, 30, 24, 18,  // 5
        24, 30, 36, 42, 42, 36, 30, 24,  // 6
        30, 36, 42, 48, 48, 42, 36, 30,  // 7
        24, 30, 36, 42, 42, 36, 30, 24,  // 8
    },
};

namespace {

constexpr i32 BISHOP_PAIR = 8;
constexpr i32 SHELTER_NEAR = 12;
constexpr i32 SHELTER_FAR = 5;
constexpr i32 KING_DANGER = 12;
constexpr i32 PASSED_PROTECTED = 32;
constexpr i32 PASSED_FREE = 24;
constexpr i32 DOUBLED = 12;
constexpr i32 ISOLATED = 15;
constexpr i32 ISOLATED_OPEN = 33;  // no enemy pawn in front, and a rook to attack it
constexpr i32 BACKWARD_EDGE = 5;
constexpr i32 BACKWARD = 12;
constexpr i32 BACKWARD_OPEN = 15;

constexpr u64 EDGE_FILES = 0x8181818181818181ULL;

i32 PhaseOf(i32 pieces) {
  if (pieces >= 9) return 0;
  if (pieces >= 4) return 1;
  return 2;
}

// Own pawns on the king's first and second ring shelter it; any enemy officer (its king
// included) within two squares threatens it.
i32 KingShelter(const Position& pos, i32 colour, i32 king) {
  const u64 pawns = pos.pieces_by_type[colour][PAWN];
  const i32 enemy = 1 - colour;
  const u64 officers = pos.pieces_all_rank[enemy] & ~pos.pieces_by_type[enemy][PAWN];
  return SHELTER_NEAR * PopCount(SQUARES_BORDER[1][king] & pawns) +
         SHELTER_FAR * PopCount(SQUARES_BORDER[2][king] & pawns) -
         KING_DANGER * PopCount(SQUARES_AROUND[2][king] & officers);
}

// A position set up without a king of one side gets no king terms for that side, rather
// than a table read at square 64.
i32 KingTerms(const Position& pos, i32 colour, i32 phase) {
  const u64 king = pos.pieces_by_type[colour][KING];
  if (king == 0) return 0;
  const i32 square = FirstBitNumber(king);
  i32 score = KING_PIECE_SQUARE_EVAL[3 * colour + phase][square];
  if (phase == 0) score += KingShelter(pos, colour, square);
  return score;
}

constexpr u64 FILE_A = 0x0101010101010101ULL;
constexpr u64 FILE_H = FILE_A << 7;

constexpr u64 NorthFill(u64 b) {
  b |= b << 8;
  b |= b << 16;
  return b | b << 32;
}
constexpr u64 SouthFill(u64 b) {
  b |= b >> 8;
  b |= b >> 16;
  return b | b >> 32;
}
// The squares beside the set's squares on the same rank, one file to either side.
constexpr u64 Sideways(u64 b) { return ((b << 1) & ~FILE_A) | ((b >> 1) & ~FILE_H); }

template <i32 colour>
constexpr u64 FrontFill(u64 b) {
  return colour == WHITE ? NorthFill(b) : SouthFill(b);
}
template <i32 colour>
constexpr u64 RearFill(u64 b) {
  return colour == WHITE ? SouthFill(b) : NorthFill(b);
}
template <i32 colour>
constexpr u64 StepForward(u64 b) {
  return colour == WHITE ? b << 8 : b >> 8;
}
template <i32 colour>
constexpr u64 StepBack(u64 b) {
  return colour == WHITE ? b >> 8 : b << 8;
}

// The pawn terms of every pawn at once: each per-pawn question of the rules (a pawn in front,
// a neighbour behind or ahead, a second pawn on the file) is a set of squares computed from all
// pawns together, so the count of pawns in each set gives the sum a loop over the pawns would.
// Pawns stand on the second to seventh ranks only, where the fills and the rules' masks agree.
template <i32 colour>
PawnTerms PawnStructure(u64 own, u64 theirs) {
  const u64 behind_enemy = RearFill<colour>(StepBack<colour>(theirs));  // an enemy pawn in front
  const u64 open = own & ~behind_enemy;
  const u64 passed = own & ~(behind_enemy | Sideways(behind_enemy));
  const u64 guarded = passed & Sideways(StepForward<colour>(own));
  const u64 doubled = own & (NorthFill(own << 8) | SouthFill(own >> 8));
  const u64 isolated = own & ~Sideways(NorthFill(SouthFill(own)));
  const u64 support_behind = Sideways(FrontFill<colour>(own));  // a neighbour level or behind
  const u64 support_ahead = Sideways(RearFill<colour>(StepBack<colour>(own)));
  const u64 backward = own & ~isolated & ~support_behind & support_ahead;

  i32 score = PASSED_PROTECTED * PopCount(guarded) + PASSED_FREE * PopCount(passed & ~guarded);
  score -= DOUBLED * PopCount(doubled) + ISOLATED * PopCount(isolated);
  score -= BACKWARD_EDGE * PopCount(backward & EDGE_FILES) + BACKWARD * PopCount(backward & ~EDGE_FILES);
  // An enemy rook turns an open isolated pawn's penalty into ISOLATED_OPEN.
  const i32 rook_terms =
      (ISOLATED_OPEN - ISOLATED) * PopCount(isolated & open) + BACKWARD_OPEN * PopCount(backward & open);
  return {score, score - rook_terms};
}

const PawnCacheEntry& PawnStructures(const Position& pos, PawnCache& cache) {
  const u64 white = pos.pieces_by_type[WHITE][PAWN], black = pos.pieces_by_type[BLACK][PAWN];
  const u64 mixed = white * 0x9E3779B97F4A7C15ULL ^ black * 0xC2B2AE3D27D4EB4FULL;
  PawnCacheEntry& entry = cache.entries[mixed >> (64 - PAWN_CACHE_BITS)];
  if (entry.white != white || entry.black != black)
    entry = {white, black, {PawnStructure<WHITE>(white, black), PawnStructure<BLACK>(black, white)}};
  return entry;
}

i32 PawnTermsOf(const Position& pos, const PawnTerms& terms, i32 enemy) {
  return pos.pieces_by_type[enemy][ROOK] != 0 ? terms.with_enemy_rook : terms.plain;
}

i32 BishopPair(const Position& pos, i32 colour) { return PopCount(pos.pieces_by_type[colour][BISHOP]) == 2 ? BISHOP_PAIR : 0; }

}  // namespace

i32 Evaluate(const Position& pos, PawnCache& cache) {
  i32 score = pos.piece_weight_eval[WHITE] - pos.piece_weight_eval[BLACK];
  score += pos.piece_square_eval[WHITE] - pos.piece_square_eval[BLACK];
  const i32 phase = PhaseOf(pos.pieces_on_board[WHITE] + pos.pieces_on_board[BLACK]);
  score += KingTerms(pos, WHITE, phase) - KingTerms(pos, BLACK, phase);
  score += BishopPair(pos, WHITE) - BishopPair(pos, BLACK);
  const PawnCacheEntry& pawns = PawnStructures(pos, cache);
  score += PawnTermsOf(pos, pawns.terms[WHITE], BLACK) - PawnTermsOf(pos, pawns.terms[BLACK], WHITE);
  return pos.side_to_move == WHITE ? score : -score;
}

void InitializeEvaluate() {
  for (i32 type = 0; type < 8; type++) ReverseBoard(PIECE_SQUARE_EVAL[type], PIECE_SQUARE_EVAL[type + 8]);
  for (i32 phase = 0; phase < 3; phase++)
    ReverseBoard(KING_PIECE_SQUARE_EVAL[phase], KING_PIECE_SQUARE_EVAL[3 + phase]);
}
