// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
// The strong search's tapered evaluation. Every term is written once, over a sink: the search's
// sink adds the weights of weights.h, the tuner's counts how often each weight was used, so the
// two can never disagree about what a term is.
#include "strong/evaluation.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "board/attacks.h"
#include "board/bitboard.h"
#include "board/bits.h"
#include "strong/weights.h"

namespace strong {

namespace {

// Indexed by piece type. A full set counts 2 + 2 + 4 + 4 = 12 for each side, so both sides
// together make 24, EVAL_PHASE_FULL.
constexpr i32 PHASE_WEIGHT[8] = {0, 0, 1, 0, 0, 1, 2, 4};
constexpr u64 FILE_A = 0x0101010101010101ULL;
constexpr u64 FILE_H = FILE_A << 7;
constexpr i32 SIGN[2] = {1, -1};
// Drawish endings: the share of the endgame score kept.
constexpr i32 SCALE_OPPOSITE_BISHOPS = 32;
// Out of 64: 8 keeps an eighth of the endgame score, 32 keeps half.
constexpr i32 SCALE_NO_PAWNS_SMALL_EDGE = 8;  // the stronger side has no pawns and at most a minor more
constexpr i32 SCALE_NO_PAWNS = 32;
constexpr i32 MINOR_EDGE = 350;               // hundredths of a pawn of pieces: a minor piece

// Adds the weights themselves (the search).
struct ScoreSink {
  i32 mg = 0;
  i32 eg = 0;
  void Add(i32 index, i32 count) {
    mg += WEIGHTS[index].mg * count;
    eg += WEIGHTS[index].eg * count;
  }
};

// Counts the weights' uses (the tuner).
struct TraceSink {
  EvalTrace* trace;
  // The count is signed by side, so a term that both sides have equally cancels to 0, as it does
  // in the score.
  void Add(i32 index, i32 count) { trace->coefficients[index] = static_cast<i16>(trace->coefficients[index] + count); }
};

constexpr i32 RelativeRank(i32 colour, i32 square) { return colour == WHITE ? RankOf(square) : 7 - RankOf(square); }
// Flipping the rank bits lets both sides share White's tables: Black's g8 (62) becomes g1 (6).
constexpr i32 RelativeSquare(i32 colour, i32 square) { return colour == WHITE ? square : square ^ 56; }
// The number of king moves between two squares on an empty board.
constexpr i32 Distance(i32 a, i32 b) {
  return std::max(std::abs(FileOf(a) - FileOf(b)), std::abs(RankOf(a) - RankOf(b)));
}

// A pawn on the edge file wraps round when shifted: a2 (8) shifted by 7 lands on h2 (15). The file
// masks drop such squares. The result is a union, so a square hit by two pawns is one bit.
u64 PawnAttacks(u64 pawns, i32 colour) {
  if (colour == WHITE) return ((pawns << 7) & ~FILE_H) | ((pawns << 9) & ~FILE_A);
  return ((pawns >> 9) & ~FILE_H) | ((pawns >> 7) & ~FILE_A);
}

u64 PieceAttacks(const Position& pos, i32 type, i32 square) {
  switch (type) {
    case KNIGHT: return ATTACKS_KNIGHT[square];
    case BISHOP: return BishopAttacks(pos, square);
    case ROOK: return RookAttacks(pos, square);
    case QUEEN: return BishopAttacks(pos, square) | RookAttacks(pos, square);
    default: return ATTACKS_KING[square];
  }
}

// What each side attacks, by kind of attacker, gathered before the terms that need the
// other side's attacks (threats, safe checks, free paths).
struct AttackMap {
  u64 by_kind[2][PIECE_KINDS];
  u64 all[2];
  u64 twice[2];  // squares attacked by two pieces or more
  // Only knights, bishops, rooks and queens are counted here, not pawns or the king.
  i32 king_attackers[2];  // pieces of each side that attack the enemy king's zone
  u64 king_zone[2];       // each king's square and those around it
};

u64 KingZone(const Position& pos, i32 colour) {
  const i32 king = FirstBitNumber(pos.pieces_by_type[colour][KING]);
  return ATTACKS_KING[king] | (1ULL << king);
}

// The terms of the pawns alone: structure and which pawns are passed.
template <class Sink>
void PawnStructure(const Position& pos, Sink& sink, u64 passed[2]) {
  // Every term is added with the side's sign, so the sums are from White's view throughout. Only
  // the two pawn sets may be read here, because the result is cached under them alone.
  for (i32 c = WHITE; c <= BLACK; c++) {
    const u64 own = pos.pieces_by_type[c][PAWN];
    const u64 enemy = pos.pieces_by_type[c ^ 1][PAWN];
    passed[c] = 0;
    for (u64 set = own; set; set &= set - 1) {
      const i32 sq = FirstBitNumber(set);
      const i32 rank = RelativeRank(c, sq);
      const u64 bit = 1ULL << sq;
      // The square in front of the pawn. It is on the board because no pawn stands on its last
      // rank.
      const i32 stop = c == WHITE ? sq + 8 : sq - 8;
      // Looks only ahead, so of two pawns on a file the rear one pays, and the front one can still
      // be passed.
      const bool doubled = (SQUARES_FRONT[c][sq] & own) != 0;
      const bool isolated = (PAWN_ISOLATED[sq] & own) == 0;
      if (doubled) sink.Add(W_PAWN_DOUBLED, SIGN[c]);
      // An isolated pawn is never also backward. The backward test looks from the stop square with
      // this side's pawn attacks: an enemy pawn found there could capture a pawn that steps
      // forward.
      if (isolated) sink.Add(W_PAWN_ISOLATED, SIGN[c]);
      else if (!(PAWN_BACKWARD_B[c][sq] & own) && (ATTACKS_PAWN[c][stop] & enemy)) sink.Add(W_PAWN_BACKWARD, SIGN[c]);
      // The enemy's pawn attacks from this square point back at the squares from which an own pawn
      // defends it: for a white pawn on e4, d3 and f3.
      if (ATTACKS_PAWN[c ^ 1][sq] & own) sink.Add(W_PAWN_SUPPORTED + rank, SIGN[c]);
      // An own pawn directly beside this one. The masks stop an h-file pawn from finding a
      // neighbour on the a-file of the next rank.
      if ((((bit << 1) & ~FILE_A) | ((bit >> 1) & ~FILE_H)) & own) sink.Add(W_PAWN_PHALANX + rank, SIGN[c]);
      if (!doubled && !(PAWN_PASSED[c][sq] & enemy)) passed[c] |= bit;
    }
  }
}

// Declared ahead because CachedShelter uses it before its definition.
template <class Sink>
void Shelter(const Position& pos, Sink& sink, i32 c);

// The pawn terms through the thread's table.
PawnEntry& CachedPawnStructure(const Position& pos, ScoreSink& sink, PawnTable& table, u64 passed[2]) {
  const u64 white = pos.pieces_by_type[WHITE][PAWN], black = pos.pieces_by_type[BLACK][PAWN];
  const u64 mix = (white * 0x9E3779B97F4A7C15ULL) ^ (black * 0xC2B2AE3D27D4EB4FULL);
  // The top 14 bits of the mix choose one of 16384 entries. Different structures can share an
  // entry, so both full pawn sets are compared below, and a mismatch overwrites the entry.
  PawnEntry& e = table.entries[mix >> (64 - PAWN_ENTRY_BITS)];
  if (e.pawns[WHITE] != white || e.pawns[BLACK] != black) {
    // A sink of its own keeps the stored sums to the pawn terms alone, whatever the caller's sink
    // already holds.
    ScoreSink local;
    PawnStructure(pos, local, e.passed);
    e.pawns[WHITE] = white;
    e.pawns[BLACK] = black;
    e.mg = local.mg;
    e.eg = local.eg;
    // The shelters kept here belong to the old pawns. Without this reset a king on the same square
    // would be scored against a structure that is gone.
    e.shelter_king[WHITE] = e.shelter_king[BLACK] = 0;
  }
  passed[WHITE] = e.passed[WHITE];
  passed[BLACK] = e.passed[BLACK];
  sink.mg += e.mg;
  sink.eg += e.eg;
  return e;
}

// Needs the entry that CachedPawnStructure returned for this same position, since only the king's
// square is checked here, not the pawns. Each side is kept apart, so a move of one king leaves the
// other's shelter in place.
void CachedShelter(const Position& pos, ScoreSink& sink, PawnEntry& e) {
  for (i32 c = WHITE; c <= BLACK; c++) {
    // Squares 0 to 63 become keys 1 to 64, which leaves 0 to mean not yet worked out.
    const u8 key = static_cast<u8>(FirstBitNumber(pos.pieces_by_type[c][KING]) + 1);
    if (e.shelter_king[c] != key) {
      ScoreSink local;
      Shelter(pos, local, c);
      e.shelter_mg[c] = local.mg;
      e.shelter_eg[c] = local.eg;
      e.shelter_king[c] = key;
    }
    sink.mg += e.shelter_mg[c];
    sink.eg += e.shelter_eg[c];
  }
}

template <class Sink>
void MaterialAndSquares(const Position& pos, Sink& sink) {
  for (i32 c = WHITE; c <= BLACK; c++) {
    for (const i32 type : {PAWN, KNIGHT, BISHOP, ROOK, QUEEN, KING}) {
      const i32 kind = KIND_OF_TYPE[type];
      const u64 set = pos.pieces_by_type[c][type];
      // Kings have no material weight: each side has one, so it would cancel.
      if (type != KING) sink.Add(W_MATERIAL + kind, SIGN[c] * PopCount(set));
      // One weight for each kind and square. A black knight on g8 uses the knight's entry for g1,
      // counted -1.
      for (u64 s = set; s; s &= s - 1) sink.Add(W_PSQT + kind * 64 + RelativeSquare(c, FirstBitNumber(s)), SIGN[c]);
    }
    if (PopCount(pos.pieces_by_type[c][BISHOP]) >= 2) sink.Add(W_BISHOP_PAIR, SIGN[c]);
  }
}

// Indexed by piece type. The zero entries are never used, as Pieces asks only for knights,
// bishops, rooks and queens.
constexpr i32 MOBILITY_OFFSET[8] = {0, 0, W_MOBILITY_KNIGHT, 0, 0, W_MOBILITY_BISHOP, W_MOBILITY_ROOK, W_MOBILITY_QUEEN};

// Mobility, rooks' files and outposts; fills the attack map on the way.
template <class Sink>
void Pieces(const Position& pos, Sink& sink, AttackMap& map) {
  for (i32 c = WHITE; c <= BLACK; c++) {
    const i32 e = c ^ 1;
    const u64* own = pos.pieces_by_type[c];
    const u64 enemy_pawn_attacks = PawnAttacks(pos.pieces_by_type[e][PAWN], e);
    // Squares that count for mobility: not those of the own pawns and king, nor those an enemy
    // pawn attacks. Squares of other own pieces still count.
    const u64 area = ~(own[PAWN] | own[KING] | enemy_pawn_attacks);
    map.by_kind[c][0] = PawnAttacks(own[PAWN], c);
    const i32 own_king = FirstBitNumber(own[KING]);
    map.by_kind[c][5] = ATTACKS_KING[own_king];
    map.twice[c] = map.by_kind[c][0] & map.by_kind[c][5];
    map.all[c] = map.by_kind[c][0] | map.by_kind[c][5];
    map.king_attackers[c] = 0;
    // Each pass stores the other side's zone, so both zones are filled only once both passes are
    // over.
    const u64 enemy_zone = map.king_zone[e] = KingZone(pos, e);
    for (const i32 type : {KNIGHT, BISHOP, ROOK, QUEEN}) {
      const i32 kind = KIND_OF_TYPE[type];
      map.by_kind[c][kind] = 0;
      for (u64 set = own[type]; set; set &= set - 1) {
        const i32 sq = FirstBitNumber(set);
        const u64 attacks = PieceAttacks(pos, type, sq);
        map.twice[c] |= map.all[c] & attacks;
        map.all[c] |= attacks;
        map.by_kind[c][kind] |= attacks;
        // Adds one for each piece that touches the zone, however many of its squares it hits.
        map.king_attackers[c] += (attacks & enemy_zone) != 0;
        // Each square count has a weight of its own rather than a price per square: a knight with
        // five squares uses the entry at offset 5.
        sink.Add(MOBILITY_OFFSET[type] + PopCount(attacks & area), SIGN[c]);
        if (type == ROOK) {
          const u64 file = FILE_A << FileOf(sq);
          // With no own pawn on the file, it is half open if an enemy pawn stands there and open
          // if not.
          if (!(file & own[PAWN])) sink.Add((file & pos.pieces_by_type[e][PAWN]) ? W_ROOK_HALF_OPEN_FILE : W_ROOK_OPEN_FILE, SIGN[c]);
          // The seventh rank pays only when there is something to gain: the enemy king on its back
          // rank, or enemy pawns on the seventh itself (squares 48 to 55 for White, 8 to 15 for
          // Black).
          if (RelativeRank(c, sq) == 6 &&
              (RelativeRank(c, FirstBitNumber(pos.pieces_by_type[e][KING])) == 7 ||
               (pos.pieces_by_type[e][PAWN] & (0xFFULL << (c == WHITE ? 48 : 8)))))
            sink.Add(W_ROOK_ON_SEVENTH, SIGN[c]);
        }
        if (type == KNIGHT || type == BISHOP) {
          const i32 rank = RelativeRank(c, sq);
          // The passed pawn mask without the piece's own file leaves the neighbouring files ahead,
          // from where an enemy pawn could still come to attack the piece.
          const u64 adjacent_front = PAWN_PASSED[c][sq] & ~(FILE_A << FileOf(sq));
          // An outpost lies on the fourth to sixth rank, is defended by an own pawn and can't be
          // driven off by a pawn.
          if (rank >= 3 && rank <= 5 && (ATTACKS_PAWN[e][sq] & own[PAWN]) && !(adjacent_front & pos.pieces_by_type[e][PAWN]))
            sink.Add(W_OUTPOST + (type == BISHOP), SIGN[c]);
        }
      }
    }
  }
}

// The rank of the pawn of colour owner on file nearest the king of colour side, seen from
// side: own pawns in front of the king (shelter) or enemy pawns coming (storm); 0 for none.
i32 NearestPawnRank(const Position& pos, i32 side, i32 owner, i32 file, i32 king_rank) {
  u64 pawns = pos.pieces_by_type[owner][PAWN] & (FILE_A << file);
  // The king's own rank and those ahead of it. A white king on g2 (rank 1) drops only the first
  // rank. The shift is at most 56, within the width of the word.
  const u64 ahead = side == WHITE ? ~0ULL << (8 * king_rank) : ~0ULL >> (8 * (7 - king_rank));
  pawns &= ahead;
  // 0 is free to mean none, since no pawn of either colour stands on a first rank.
  if (!pawns) return 0;
  // On a single file the lowest square is the nearest for White and the highest for Black.
  const i32 sq = side == WHITE ? FirstBitNumber(pawns) : 63 - std::countl_zero(pawns);
  return RelativeRank(side, sq);
}

template <class Sink>
void KingSafety(const Position& pos, Sink& sink, const AttackMap& map) {
  // Reads both sides' attacks, so Pieces must have finished for both. Here c is the attacker and
  // gets the credit.
  for (i32 c = WHITE; c <= BLACK; c++) {
    const i32 e = c ^ 1;
    const i32 king = FirstBitNumber(pos.pieces_by_type[e][KING]);  // the king c attacks
    const u64 zone = map.king_zone[e];
    // The last entry stands for that many attackers or more.
    sink.Add(W_KING_ATTACKERS + std::min(map.king_attackers[c], KING_ATTACKER_COUNTS - 1), SIGN[c]);
    for (i32 k = 0; k < ATTACKER_KINDS; k++) {
      const i32 kind = k + 1;  // knight, bishop, rook, queen
      // Counts squares, not pieces: two rooks on the same zone square count once.
      sink.Add(W_KING_ZONE_ATTACKS + k, SIGN[c] * PopCount(map.by_kind[c][kind] & zone));
    }
    // Squares where a checking piece would not be attacked and no own piece stands in the way. The
    // enemy king's own attacks count, so a square beside it is never safe, even when defended.
    const u64 safe = ~map.all[e] & ~pos.pieces_all_rank[c];
    // Attacks are symmetric: a slider gives check from just the squares that the same slider would
    // reach from the king's square.
    const u64 diagonal = BishopAttacks(pos, king), straight = RookAttacks(pos, king);
    const u64 checks[ATTACKER_KINDS] = {ATTACKS_KNIGHT[king], diagonal, straight, diagonal | straight};
    for (i32 k = 0; k < ATTACKER_KINDS; k++) sink.Add(W_SAFE_CHECKS + k, SIGN[c] * PopCount(checks[k] & map.by_kind[c][k + 1] & safe));
  }
}

// Shelter and storm about the king of colour c.
template <class Sink>
void Shelter(const Position& pos, Sink& sink, i32 c) {
  const i32 e = c ^ 1;
  const i32 own_king = FirstBitNumber(pos.pieces_by_type[c][KING]);
  // Keeps all three files on the board: a king on the h-file is judged by the files f, g and h,
  // like one on the g-file.
  const i32 king_file = std::clamp(FileOf(own_king), 1, 6);
  const i32 king_rank = RankOf(own_king);
  for (i32 f = king_file - 1; f <= king_file + 1; f++) {
    sink.Add(W_KING_SHELTER + NearestPawnRank(pos, c, c, f, king_rank), SIGN[c]);
    sink.Add(W_KING_STORM + NearestPawnRank(pos, c, e, f, king_rank), SIGN[c]);
  }
}

template <class Sink>
void Threats(const Position& pos, Sink& sink, const AttackMap& map) {
  for (i32 c = WHITE; c <= BLACK; c++) {
    const i32 e = c ^ 1;
    const u64* them = pos.pieces_by_type[e];
    const u64 minors = map.by_kind[c][1] | map.by_kind[c][2];
    // In the order of the threat weights, so k picks both the target and its weight.
    const u64 targets[ATTACKER_KINDS] = {them[KNIGHT], them[BISHOP], them[ROOK], them[QUEEN]};
    for (i32 k = 0; k < ATTACKER_KINDS; k++) {
      sink.Add(W_THREAT_BY_PAWN + k, SIGN[c] * PopCount(targets[k] & map.by_kind[c][0]));
      // A defended knight or bishop is no target for a minor piece, as that would be an even
      // trade. Rooks and queens count even when defended.
      const u64 exposed = k >= 2 ? targets[k] : targets[k] & ~map.all[e];
      sink.Add(W_THREAT_BY_MINOR + k, SIGN[c] * PopCount(exposed & minors));
    }
    sink.Add(W_THREAT_ROOK_ON_QUEEN, SIGN[c] * PopCount(them[QUEEN] & map.by_kind[c][3]));
    const u64 pieces = them[KNIGHT] | them[BISHOP] | them[ROOK] | them[QUEEN];
    // Comes on top of the threats above: an undefended knight attacked by a bishop counts in both.
    // Pawns are left out.
    sink.Add(W_HANGING, SIGN[c] * PopCount(pieces & map.all[c] & ~map.all[e]));
  }
}

template <class Sink>
void PassedPawns(const Position& pos, Sink& sink, const AttackMap& map, const u64 passed[2]) {
  const u64 occupied = pos.pieces_all_rank[WHITE] | pos.pieces_all_rank[BLACK];
  for (i32 c = WHITE; c <= BLACK; c++) {
    const i32 e = c ^ 1;
    const i32 own_king = FirstBitNumber(pos.pieces_by_type[c][KING]);
    const i32 enemy_king = FirstBitNumber(pos.pieces_by_type[e][KING]);
    for (u64 set = passed[c]; set; set &= set - 1) {
      const i32 sq = FirstBitNumber(set);
      const i32 rank = RelativeRank(c, sq);
      const i32 stop = c == WHITE ? sq + 8 : sq - 8;
      // The kings matter more the nearer the pawn is to queening.
      const i32 weight = std::max(rank - 2, 0);
      sink.Add(W_PASSED + rank, SIGN[c]);
      // Distances are measured to the stop square. With the weight above, a pawn on relative rank
      // 2 or lower ignores the kings, and one on rank 6 counts the distance weight four times.
      sink.Add(W_PASSED_OWN_KING + Distance(own_king, stop), SIGN[c] * weight);
      sink.Add(W_PASSED_ENEMY_KING + Distance(enemy_king, stop), SIGN[c] * weight);
      // A piece of either colour blocks. A pawn is free only when its whole path is empty and out
      // of the enemy's reach. One that is neither gets no extra term.
      if (occupied & (1ULL << stop)) sink.Add(W_PASSED_BLOCKED + rank, SIGN[c]);
      else if (!((occupied | map.all[e]) & SQUARES_FRONT[c][sq])) sink.Add(W_PASSED_FREE + rank, SIGN[c]);
    }
  }
}

i32 Phase(const Position& pos) {
  i32 phase = 0;
  for (i32 c = WHITE; c <= BLACK; c++)
    for (const i32 type : {KNIGHT, BISHOP, ROOK, QUEEN}) phase += PHASE_WEIGHT[type] * PopCount(pos.pieces_by_type[c][type]);
  // Promotions can take the sum above 24, and an uncapped phase would give the endgame a negative
  // share in Blend.
  return std::min(phase, EVAL_PHASE_FULL);
}

// Uses the endgame weights, without pawns, so the edge tested against MINOR_EDGE moves when those
// weights are tuned.
i32 PieceMaterial(const Position& pos, i32 c) {
  const u64* p = pos.pieces_by_type[c];
  return WEIGHTS[W_MATERIAL + 1].eg * PopCount(p[KNIGHT]) + WEIGHTS[W_MATERIAL + 2].eg * PopCount(p[BISHOP]) +
         WEIGHTS[W_MATERIAL + 3].eg * PopCount(p[ROOK]) + WEIGHTS[W_MATERIAL + 4].eg * PopCount(p[QUEEN]);
}

// The share of the endgame score kept, by the material: a side without pawns needs more
// than a minor piece to win, and bishops of opposite colours hold many an ending a pawn down.
i32 EndgameScale(const Position& pos, i32 eg) {
  // The stronger side is the one the endgame score favours, not the one with more material. A
  // score of 0 goes to White, which changes nothing, as any share of 0 is 0.
  const i32 strong_side = eg >= 0 ? WHITE : BLACK, weak_side = strong_side ^ 1;
  const u64* s = pos.pieces_by_type[strong_side];
  const u64* w = pos.pieces_by_type[weak_side];
  if (!s[PAWN]) {
    // The edge can be negative, when the score favours the side with fewer pieces. That also falls
    // under the small edge.
    const i32 edge = PieceMaterial(pos, strong_side) - PieceMaterial(pos, weak_side);
    return edge <= MINOR_EDGE ? SCALE_NO_PAWNS_SMALL_EDGE : SCALE_NO_PAWNS;
  }
  // The light squares, h1 among them.
  constexpr u64 LIGHT = 0x55AA55AA55AA55AAULL;
  // Pawns may remain, but any other piece beside the two bishops brings back the full scale.
  const bool bishops_only = !(s[KNIGHT] | s[ROOK] | s[QUEEN] | w[KNIGHT] | w[ROOK] | w[QUEEN]);
  if (bishops_only && PopCount(s[BISHOP]) == 1 && PopCount(w[BISHOP]) == 1 &&
      ((s[BISHOP] & LIGHT) != 0) != ((w[BISHOP] & LIGHT) != 0))
    return SCALE_OPPOSITE_BISHOPS;
  return EVAL_SCALE_FULL;
}

template <class Sink>
void PieceTerms(const Position& pos, Sink& sink, const u64 passed[2]) {
  // Starts uninitialised. Pieces fills it, so it must run before the three terms that read it. The
  // pawn and shelter terms stay outside, since the search takes them from its cache and the trace
  // works them out afresh.
  AttackMap map;
  MaterialAndSquares(pos, sink);
  Pieces(pos, sink, map);
  KingSafety(pos, sink, map);
  Threats(pos, sink, map);
  PassedPawns(pos, sink, map, passed);
  sink.Add(W_TEMPO, SIGN[pos.side_to_move]);
}

// The scale touches the endgame part only. With mg 40, eg 80, phase 12 and scale 32: 480 + 960 *
// 32 / 64 = 960, and 960 / 24 = 40.
i32 Blend(i32 mg, i32 eg, i32 phase, i32 scale) {
  return (mg * phase + eg * (EVAL_PHASE_FULL - phase) * scale / EVAL_SCALE_FULL) / EVAL_PHASE_FULL;
}

}  // namespace

i32 EvaluateStrong(const Position& pos, PawnTable& pawns) {
  ScoreSink sink;
  u64 passed[2];
  PawnEntry& entry = CachedPawnStructure(pos, sink, pawns, passed);
  CachedShelter(pos, sink, entry);
  PieceTerms(pos, sink, passed);
  // The scale is chosen from the complete endgame sum, so this must come after all the terms.
  const i32 white = Blend(sink.mg, sink.eg, Phase(pos), EndgameScale(pos, sink.eg));
  return pos.side_to_move == WHITE ? white : -white;
}

void TraceEvaluation(const Position& pos, EvalTrace& trace) {
  // The sink only adds to the counts, so leftovers of an earlier position would mix in.
  std::memset(trace.coefficients, 0, sizeof trace.coefficients);
  TraceSink sink{&trace};
  u64 passed[2];
  // Bypasses the pawn table, which keeps sums and not the uses of each weight.
  PawnStructure(pos, sink, passed);
  Shelter(pos, sink, WHITE);
  Shelter(pos, sink, BLACK);
  PieceTerms(pos, sink, passed);
  ScoreSink score;
  // Turns the counts back into the search's sums, because the scale depends on the endgame score.
  // The stored scale therefore holds for the weights in force now.
  for (i32 i = 0; i < WEIGHT_COUNT; i++) score.Add(i, trace.coefficients[i]);
  trace.phase = Phase(pos);
  trace.scale = EndgameScale(pos, score.eg);
}

}  // namespace strong
