// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
// The layout of the strong evaluation's weights: every term is a block of (middlegame, endgame)
// pairs in one flat array, so that the evaluation reads them as constants and the tuner can
// treat them as one vector. Owns no state; the values live in weights.h.
#pragma once
#include "board/types.h"

namespace strong {

struct Weight {
  i16 mg;
  i16 eg;
};

struct TermBlock {
  const char* name;
  i32 offset;
  i32 size;
};

// Piece kinds as the tables count them (the board's piece types are not contiguous).
inline constexpr i32 PIECE_KINDS = 6;  // pawn, knight, bishop, rook, queen, king
inline constexpr i32 KIND_OF_TYPE[8] = {-1, 0, 1, 5, -1, 2, 3, 4};

inline constexpr i32 MOBILITY_KNIGHT_SIZE = 9;
inline constexpr i32 MOBILITY_BISHOP_SIZE = 14;
inline constexpr i32 MOBILITY_ROOK_SIZE = 15;
inline constexpr i32 MOBILITY_QUEEN_SIZE = 28;
inline constexpr i32 RANKS = 8;
inline constexpr i32 DISTANCES = 8;
inline constexpr i32 ATTACKER_KINDS = 4;  // knight, bishop, rook, queen
inline constexpr i32 KING_ATTACKER_COUNTS = 8;  // 0 to 7 or more pieces

// Offsets of the blocks, each after the one before.
inline constexpr i32 W_MATERIAL = 0;                                   // pawn .. queen
inline constexpr i32 W_PSQT = W_MATERIAL + 5;                          // kind * 64 + square, White's view
inline constexpr i32 W_MOBILITY_KNIGHT = W_PSQT + PIECE_KINDS * 64;    // by squares reached
inline constexpr i32 W_MOBILITY_BISHOP = W_MOBILITY_KNIGHT + MOBILITY_KNIGHT_SIZE;
inline constexpr i32 W_MOBILITY_ROOK = W_MOBILITY_BISHOP + MOBILITY_BISHOP_SIZE;
inline constexpr i32 W_MOBILITY_QUEEN = W_MOBILITY_ROOK + MOBILITY_ROOK_SIZE;
inline constexpr i32 W_PAWN_DOUBLED = W_MOBILITY_QUEEN + MOBILITY_QUEEN_SIZE;
inline constexpr i32 W_PAWN_ISOLATED = W_PAWN_DOUBLED + 1;
inline constexpr i32 W_PAWN_BACKWARD = W_PAWN_ISOLATED + 1;
inline constexpr i32 W_PAWN_SUPPORTED = W_PAWN_BACKWARD + 1;           // by rank
inline constexpr i32 W_PAWN_PHALANX = W_PAWN_SUPPORTED + RANKS;        // by rank
inline constexpr i32 W_PASSED = W_PAWN_PHALANX + RANKS;                // by rank
inline constexpr i32 W_PASSED_OWN_KING = W_PASSED + RANKS;             // by distance to the stop square
inline constexpr i32 W_PASSED_ENEMY_KING = W_PASSED_OWN_KING + DISTANCES;
inline constexpr i32 W_PASSED_BLOCKED = W_PASSED_ENEMY_KING + DISTANCES;  // by rank
inline constexpr i32 W_PASSED_FREE = W_PASSED_BLOCKED + RANKS;            // by rank
inline constexpr i32 W_KING_ZONE_ATTACKS = W_PASSED_FREE + RANKS;         // by attacker kind
inline constexpr i32 W_KING_ATTACKERS = W_KING_ZONE_ATTACKS + ATTACKER_KINDS;  // by how many pieces attack the zone
inline constexpr i32 W_SAFE_CHECKS = W_KING_ATTACKERS + KING_ATTACKER_COUNTS;  // by checker kind
inline constexpr i32 W_KING_SHELTER = W_SAFE_CHECKS + ATTACKER_KINDS;       // by the pawn's rank, 0: none
inline constexpr i32 W_KING_STORM = W_KING_SHELTER + RANKS;                 // by the enemy pawn's rank, 0: none
inline constexpr i32 W_THREAT_BY_PAWN = W_KING_STORM + RANKS;               // by the target's kind
inline constexpr i32 W_THREAT_BY_MINOR = W_THREAT_BY_PAWN + ATTACKER_KINDS;
inline constexpr i32 W_THREAT_ROOK_ON_QUEEN = W_THREAT_BY_MINOR + ATTACKER_KINDS;
inline constexpr i32 W_HANGING = W_THREAT_ROOK_ON_QUEEN + 1;
inline constexpr i32 W_ROOK_OPEN_FILE = W_HANGING + 1;
inline constexpr i32 W_ROOK_HALF_OPEN_FILE = W_ROOK_OPEN_FILE + 1;
inline constexpr i32 W_ROOK_ON_SEVENTH = W_ROOK_HALF_OPEN_FILE + 1;
inline constexpr i32 W_BISHOP_PAIR = W_ROOK_ON_SEVENTH + 1;
inline constexpr i32 W_OUTPOST = W_BISHOP_PAIR + 1;  // knight, bishop
inline constexpr i32 W_TEMPO = W_OUTPOST + 2;
inline constexpr i32 WEIGHT_COUNT = W_TEMPO + 1;

inline constexpr TermBlock TERM_BLOCKS[] = {
    {"material", W_MATERIAL, 5},
    {"piece-square: pawn", W_PSQT + 0 * 64, 64},
    {"piece-square: knight", W_PSQT + 1 * 64, 64},
    {"piece-square: bishop", W_PSQT + 2 * 64, 64},
    {"piece-square: rook", W_PSQT + 3 * 64, 64},
    {"piece-square: queen", W_PSQT + 4 * 64, 64},
    {"piece-square: king", W_PSQT + 5 * 64, 64},
    {"mobility: knight", W_MOBILITY_KNIGHT, MOBILITY_KNIGHT_SIZE},
    {"mobility: bishop", W_MOBILITY_BISHOP, MOBILITY_BISHOP_SIZE},
    {"mobility: rook", W_MOBILITY_ROOK, MOBILITY_ROOK_SIZE},
    {"mobility: queen", W_MOBILITY_QUEEN, MOBILITY_QUEEN_SIZE},
    {"pawn: doubled", W_PAWN_DOUBLED, 1},
    {"pawn: isolated", W_PAWN_ISOLATED, 1},
    {"pawn: backward", W_PAWN_BACKWARD, 1},
    {"pawn: supported, by rank", W_PAWN_SUPPORTED, RANKS},
    {"pawn: phalanx, by rank", W_PAWN_PHALANX, RANKS},
    {"passed pawn: by rank", W_PASSED, RANKS},
    {"passed pawn: own king's distance", W_PASSED_OWN_KING, DISTANCES},
    {"passed pawn: enemy king's distance", W_PASSED_ENEMY_KING, DISTANCES},
    {"passed pawn: blocked, by rank", W_PASSED_BLOCKED, RANKS},
    {"passed pawn: free path, by rank", W_PASSED_FREE, RANKS},
    {"king safety: zone attacks by kind", W_KING_ZONE_ATTACKS, ATTACKER_KINDS},
    {"king safety: attackers by count", W_KING_ATTACKERS, KING_ATTACKER_COUNTS},
    {"king safety: safe checks by kind", W_SAFE_CHECKS, ATTACKER_KINDS},
    {"king safety: shelter by rank", W_KING_SHELTER, RANKS},
    {"king safety: storm by rank", W_KING_STORM, RANKS},
    {"threat: by pawn", W_THREAT_BY_PAWN, ATTACKER_KINDS},
    {"threat: by minor", W_THREAT_BY_MINOR, ATTACKER_KINDS},
    {"threat: rook on queen", W_THREAT_ROOK_ON_QUEEN, 1},
    {"threat: hanging piece", W_HANGING, 1},
    {"rook: open file", W_ROOK_OPEN_FILE, 1},
    {"rook: half-open file", W_ROOK_HALF_OPEN_FILE, 1},
    {"rook: seventh rank", W_ROOK_ON_SEVENTH, 1},
    {"bishop pair", W_BISHOP_PAIR, 1},
    {"outpost: knight, bishop", W_OUTPOST, 2},
    {"tempo", W_TEMPO, 1},
};

constexpr bool BlocksTile() {
  i32 next = 0;
  for (const TermBlock& b : TERM_BLOCKS) {
    if (b.offset != next) return false;
    next += b.size;
  }
  return next == WEIGHT_COUNT;
}
static_assert(BlocksTile(), "the blocks cover the weights in order, without gaps");

}  // namespace strong
