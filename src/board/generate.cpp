// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// Move generation into the caller's list, in the order the search relies on, and the legal
// move count that perft and the end-of-game tests use without writing most moves out.
#include "board/generate.h"

#include "board/bits.h"
#include "board/castling.h"
#include "board/makemove.h"

namespace {

constexpr u64 FILE_A = 0x0101010101010101ULL;
constexpr u64 FILE_H = FILE_A << 7;

constexpr bool IsLastRank(i32 square) { return static_cast<u32>(square - 8) >= 48u; }

inline Move* Add(Move* out, i32 from, i32 to, u8 piece, u8 captured, u8 new_piece) {
  *out = Move{from, to, piece, captured, new_piece, 0, 0, {0, 0, 0}, 0, 0, 0, 0};
  return out + 1;
}

// A pawn arriving on the last rank becomes, in this order, a queen, a rook, a bishop or a knight.
inline Move* AddPawnMove(Move* out, i32 from, i32 to, u8 piece, u8 captured) {
  if (!IsLastRank(to)) return Add(out, from, to, piece, captured, piece | MOVED_FLAG);
  const u8 colour = piece & COLOR_MASK;
  out = Add(out, from, to, piece, captured, colour | MOVED_FLAG | QUEEN);
  out = Add(out, from, to, piece, captured, colour | MOVED_FLAG | ROOK);
  out = Add(out, from, to, piece, captured, colour | MOVED_FLAG | BISHOP);
  return Add(out, from, to, piece, captured, colour | MOVED_FLAG | KNIGHT);
}

inline Move* AddCapturesFrom(Position& pos, Move* out, u64 attackers, i32 to, u8 victim) {
  for (; attackers; attackers &= attackers - 1) {
    const i32 from = FirstBitNumber(attackers);
    out = Add(out, from, to, pos.board[from], victim, pos.board[from] | MOVED_FLAG);
  }
  return out;
}

// Cheapest attacker first: pawns, knights, bishops, rooks, queens, the king.
inline Move* AddCapturesOn(Position& pos, Move* out, i32 to, const u64* own, i32 opp) {
  const u8 victim = pos.board[to];
  for (u64 pawns = own[PAWN] & ATTACKS_PAWN[opp][to]; pawns; pawns &= pawns - 1) {
    const i32 from = FirstBitNumber(pawns);
    out = AddPawnMove(out, from, to, pos.board[from], victim);
  }
  out = AddCapturesFrom(pos, out, own[KNIGHT] & ATTACKS_KNIGHT[to], to, victim);
  // The lookups only when a slider stands on one of the victim's lines of the empty board.
  const u64 diagonal = ((own[BISHOP] | own[QUEEN]) & LINES_DIAGONAL[to]) ? BishopAttacks(pos, to) : 0;
  const u64 straight = ((own[ROOK] | own[QUEEN]) & LINES_STRAIGHT[to]) ? RookAttacks(pos, to) : 0;
  out = AddCapturesFrom(pos, out, own[BISHOP] & diagonal, to, victim);
  out = AddCapturesFrom(pos, out, own[ROOK] & straight, to, victim);
  out = AddCapturesFrom(pos, out, own[QUEEN] & (diagonal | straight), to, victim);
  const u64 king = own[KING] & ATTACKS_KING[to];
  if (king) out = AddCapturesFrom(pos, out, king & -king, to, victim);
  return out;
}

inline Move* AddEnPassant(Position& pos, Move* out, const Move* last_move, i32 side, const u64* own) {
  const i32 rank_change = RankOf(last_move->from) - RankOf(last_move->to);
  if (TypeOf(last_move->new_piece) != PAWN || (rank_change != 2 && rank_change != -2)) return out;
  const i32 victim_square = last_move->to;
  const i32 to = victim_square + (side == WHITE ? 8 : -8);
  for (u64 pawns = own[PAWN] & ATTACKS_ENPASSANT[victim_square]; pawns; pawns &= pawns - 1) {
    const i32 from = FirstBitNumber(pawns);
    *out++ = Move{from, to, pos.board[from], 0, pos.board[from], 1, 0, {0, 0, 0}, victim_square, pos.board[victim_square], 0, 0};
  }
  return out;
}

// Destinations most advanced first: downwards for white, upwards for black.
template <i32 side>
inline i32 NextDestination(u64 targets) {
  if constexpr (side == WHITE)
    return LastBitNumber(targets);
  else
    return FirstBitNumber(targets);
}

template <i32 side>
inline Move* AddQuietMoves(Position& pos, Move* out, i32 from, u64 targets) {
  const u8 piece = pos.board[from];
  while (targets) {
    const i32 to = NextDestination<side>(targets);
    targets ^= 1ULL << to;
    out = Add(out, from, to, piece, EMPTY, piece | MOVED_FLAG);
  }
  return out;
}

inline Move* AddCastle(Position& pos, Move* out, i32 king, i32 to, i32 rook_from, i32 rook_to) {
  *out = Move{king, to, pos.board[king], 0, static_cast<u8>(pos.board[king] | MOVED_FLAG), 0, 1, {0, 0, 0}, 0, 0, rook_from, rook_to};
  return out + 1;
}

constexpr bool IsUnmoved(u8 piece, u8 type) { return (piece & (TYPE_MASK | MOVED_FLAG)) == type; }

// The king's squares are tested with the rook still at home; a rook of a Chess960 start that
// shields the king's destination is caught by the legality test of the move made.
inline bool IsCastlingPathSafe(Position& pos, u64 squares) {
  for (; squares; squares &= squares - 1)
    if (PreventedCastle(pos, FirstBitNumber(squares))) return false;
  return true;
}

template <i32 side>
inline Move* AddChess960Castles(Position& pos, Move* out) {
  const i32 k = castling.king[side];
  if (!IsUnmoved(pos.board[k], KING)) return out;
  const u64 occupied = pos.pieces_all_rank[WHITE] | pos.pieces_all_rank[BLACK];
  for (i32 wing = KING_SIDE; wing <= QUEEN_SIDE; ++wing) {
    const i32 rook = castling.rook[side][wing];
    if (IsUnmoved(pos.board[rook], ROOK) && !(occupied & castling.clear[side][wing]) &&
        IsCastlingPathSafe(pos, castling.safe[side][wing]))
      out = AddCastle(pos, out, k, castling.king_to[side][wing], rook, castling.rook_to[side][wing]);
  }
  return out;
}

// The standard game's castling table is the corners and the e-file: its squares are spelt
// out, which keeps the most frequent case as fast as it can be.
template <i32 side>
inline Move* AddCastles(Position& pos, Move* out) {
  if (chess960) return AddChess960Castles<side>(pos, out);
  constexpr i32 k = side == WHITE ? 4 : 60;
  if (!IsUnmoved(pos.board[k], KING)) return out;
  if (pos.board[k + 1] == EMPTY && pos.board[k + 2] == EMPTY && IsUnmoved(pos.board[k + 3], ROOK) &&
      !PreventedCastle(pos, k) && !PreventedCastle(pos, k + 1) && !PreventedCastle(pos, k + 2))
    out = AddCastle(pos, out, k, k + 2, k + 3, k + 1);
  // b1 (b8) only has to be empty: the king never crosses it.
  if (pos.board[k - 1] == EMPTY && pos.board[k - 2] == EMPTY && pos.board[k - 3] == EMPTY && IsUnmoved(pos.board[k - 4], ROOK) &&
      !PreventedCastle(pos, k) && !PreventedCastle(pos, k - 1) && !PreventedCastle(pos, k - 2))
    out = AddCastle(pos, out, k, k - 2, k - 4, k - 1);
  return out;
}

template <i32 side>
Move* AddNonCaptures(Position& pos, Move* out) {
  const u64* own = pos.pieces_by_type[side];
  const u64 empty = ~(pos.pieces_all_rank[WHITE] | pos.pieces_all_rank[BLACK]);
  out = AddCastles<side>(pos, out);
  for (u64 set = own[KNIGHT]; set; set &= set - 1) {
    const i32 from = FirstBitNumber(set);
    out = AddQuietMoves<side>(pos, out, from, ATTACKS_KNIGHT[from] & empty);
  }
  for (u64 set = own[BISHOP]; set; set &= set - 1) {
    const i32 from = FirstBitNumber(set);
    out = AddQuietMoves<side>(pos, out, from, BishopAttacks(pos, from) & empty);
  }
  for (u64 set = own[ROOK]; set; set &= set - 1) {
    const i32 from = FirstBitNumber(set);
    out = AddQuietMoves<side>(pos, out, from, RookAttacks(pos, from) & empty);
  }
  for (u64 set = own[QUEEN]; set; set &= set - 1) {
    const i32 from = FirstBitNumber(set);
    out = AddQuietMoves<side>(pos, out, from, (BishopAttacks(pos, from) | RookAttacks(pos, from)) & empty);
  }
  if (own[KING]) {  // only the empty board before the first new game has none
    const i32 king = FirstBitNumber(own[KING]);
    out = AddQuietMoves<side>(pos, out, king, ATTACKS_KING[king] & empty);
  }
  constexpr i32 step = side == WHITE ? 8 : -8;
  for (u64 set = own[PAWN]; set; set &= set - 1) {
    const i32 from = FirstBitNumber(set);
    const u8 piece = pos.board[from];
    const i32 to = from + step;
    if (pos.board[to] != EMPTY) continue;  // a blocked single step forbids the double step too
    out = AddPawnMove(out, from, to, piece, EMPTY);
    if (!(piece & MOVED_FLAG) && pos.board[to + step] == EMPTY) out = Add(out, from, to + step, piece, EMPTY, piece | MOVED_FLAG);
  }
  return out;
}

// Squares of the side's pieces that could be pinned against its king on square king: those on
// a line from the king that an enemy slider of the matching kind stands on.
u64 PinLines(Position& pos, i32 king, i32 opp) {
  const u64 straight = pos.pieces_by_type[opp][ROOK] | pos.pieces_by_type[opp][QUEEN];
  const u64 diagonal = pos.pieces_by_type[opp][BISHOP] | pos.pieces_by_type[opp][QUEEN];
  const u64* const straight_rays[4] = {PLUS_1, MINUS_1, PLUS_8, MINUS_8};
  const u64* const diagonal_rays[4] = {PLUS_7, MINUS_7, PLUS_9, MINUS_9};
  u64 lines = 0;
  for (const u64* ray : straight_rays)
    if (ray[king] & straight) lines |= ray[king];
  for (const u64* ray : diagonal_rays)
    if (ray[king] & diagonal) lines |= ray[king];
  return lines;
}

template <i32 side>
constexpr u64 StepForward(u64 b) {
  return side == WHITE ? b << 8 : b >> 8;
}
constexpr u64 LAST_RANKS = 0xFF000000000000FFULL;

// Moves of a pawn counted by destination sets: a step or a capture onto the last rank is four.
inline i32 PawnMoveCount(u64 destinations) {
  return PopCount(destinations & ~LAST_RANKS) + 4 * PopCount(destinations & LAST_RANKS);
}

template <i32 side>
i32 CountPawnMoves(Position& pos, u64 pawns, u64 empty, u64 victims) {
  constexpr i32 step = side == WHITE ? 8 : -8;
  const u64 ahead = StepForward<side>(pawns);
  const u64 single = ahead & empty;
  i32 count = PawnMoveCount(single) + PawnMoveCount(((ahead & ~FILE_H) << 1) & victims) +
              PawnMoveCount(((ahead & ~FILE_A) >> 1) & victims);
  // The double step goes with the moved flag, as in the generator, not with the rank.
  for (u64 set = StepForward<side>(single) & empty; set; set &= set - 1)
    count += !(pos.board[FirstBitNumber(set) - 2 * step] & MOVED_FLAG);
  return count;
}

template <i32 side>
Move* AddPawnMovesFrom(Position& pos, Move* out, i32 from, u64 empty, u64 victims) {
  constexpr i32 step = side == WHITE ? 8 : -8;
  const u8 piece = pos.board[from];
  for (u64 set = ATTACKS_PAWN[side][from] & victims; set; set &= set - 1) {
    const i32 to = FirstBitNumber(set);
    out = AddPawnMove(out, from, to, piece, pos.board[to]);
  }
  if (!(empty & BIT_RANK[from + step])) return out;
  out = AddPawnMove(out, from, from + step, piece, EMPTY);
  if (!(piece & MOVED_FLAG) && pos.board[from + 2 * step] == EMPTY)
    out = Add(out, from, from + 2 * step, piece, EMPTY, piece | MOVED_FLAG);
  return out;
}

template <i32 type>
u64 PieceAttacks(Position& pos, i32 from) {
  if constexpr (type == KNIGHT) return ATTACKS_KNIGHT[from];
  if constexpr (type == BISHOP) return BishopAttacks(pos, from);
  if constexpr (type == ROOK) return RookAttacks(pos, from);
  return BishopAttacks(pos, from) | RookAttacks(pos, from);
}

// Moves of the pieces of one type: counted by destinations for pieces off the king's lines,
// written to *out for the legality test otherwise.
template <i32 type>
i32 CountPieceMoves(Position& pos, u64 pieces, u64 suspects, u64 destinations, Move** out) {
  i32 count = 0;
  for (u64 set = pieces; set; set &= set - 1) {
    const i32 from = FirstBitNumber(set);
    const u64 to = PieceAttacks<type>(pos, from) & destinations;
    if (!(suspects & BIT_RANK[from])) {
      count += PopCount(to);
    } else {
      for (u64 t = to; t; t &= t - 1) {
        const i32 square = FirstBitNumber(t);
        *out = Add(*out, from, square, pos.board[from], pos.board[square], pos.board[from] | MOVED_FLAG);
      }
    }
  }
  return count;
}

// The count of GenerateAllLegalMoves for a side that is not in check and cannot take the king:
// the moves no pin can touch are counted from destination sets without being written, and
// only the moves GenerateAllLegalMoves would test are built and tested.
template <i32 side>
i32 CountLegalMovesOutOfCheck(Position& pos, i32 king, const Move* last_move) {
  constexpr i32 opp = side ^ 1;
  const u64* own = pos.pieces_by_type[side];
  const u64 suspects = PinLines(pos, king, opp) | BIT_RANK[king];
  const u64 empty = ~(pos.pieces_all_rank[WHITE] | pos.pieces_all_rank[BLACK]);
  const u64 victims = pos.pieces_all_rank[opp];
  const u64 destinations = empty | victims;
  Move tested[MAX_MOVES];
  Move* out = tested;
  i32 count = CountPawnMoves<side>(pos, own[PAWN] & ~suspects, empty, victims);
  for (u64 set = own[PAWN] & suspects; set; set &= set - 1)
    out = AddPawnMovesFrom<side>(pos, out, FirstBitNumber(set), empty, victims);
  count += CountPieceMoves<KNIGHT>(pos, own[KNIGHT], suspects, destinations, &out);
  count += CountPieceMoves<BISHOP>(pos, own[BISHOP], suspects, destinations, &out);
  count += CountPieceMoves<ROOK>(pos, own[ROOK], suspects, destinations, &out);
  count += CountPieceMoves<QUEEN>(pos, own[QUEEN], suspects, destinations, &out);
  for (u64 set = ATTACKS_KING[king] & destinations; set; set &= set - 1) {
    const i32 to = FirstBitNumber(set);
    out = Add(out, king, to, pos.board[king], pos.board[to], pos.board[king] | MOVED_FLAG);
  }
  out = AddCastles<side>(pos, out);
  if (last_move) out = AddEnPassant(pos, out, last_move, side, own);
  for (const Move* m = tested; m < out; ++m) count += IsLegalMove(pos, m);
  return count;
}

// Every square a piece of the side attacks: most enemy pieces lie outside it, and for those the
// capture generator looks for no attacker at all.
template <i32 side>
u64 AttackedSquares(Position& pos, const u64* own) {
  const u64 pawns = own[PAWN];
  u64 attacked = side == WHITE ? ((pawns << 7) & ~FILE_H) | ((pawns << 9) & ~FILE_A)
                               : ((pawns >> 9) & ~FILE_H) | ((pawns >> 7) & ~FILE_A);
  for (u64 set = own[KNIGHT]; set; set &= set - 1) attacked |= ATTACKS_KNIGHT[FirstBitNumber(set)];
  for (u64 set = own[BISHOP] | own[QUEEN]; set; set &= set - 1) attacked |= BishopAttacks(pos, FirstBitNumber(set));
  for (u64 set = own[ROOK] | own[QUEEN]; set; set &= set - 1) attacked |= RookAttacks(pos, FirstBitNumber(set));
  for (u64 set = own[KING]; set; set &= set - 1) attacked |= ATTACKS_KING[FirstBitNumber(set)];
  return attacked;
}

}  // namespace

void GenerateCaptures(Position& pos, Move* list, i32* count, const Move* last_move) {
  const i32 side = pos.side_to_move, opp = side ^ 1;
  const u64* own = pos.pieces_by_type[side];
  const u64 attacked = side == WHITE ? AttackedSquares<WHITE>(pos, own) : AttackedSquares<BLACK>(pos, own);
  Move* out = list;
  for (i32 v = 0; v < 6; ++v) {
    for (u64 targets = pos.pieces_by_type[opp][PIECES_TO_CAPTURE[v]] & attacked; targets; targets &= targets - 1)
      out = AddCapturesOn(pos, out, FirstBitNumber(targets), own, opp);
    if (v == 0 && out != list) break;  // the king can be taken: nothing else matters
  }
  if (last_move) out = AddEnPassant(pos, out, last_move, side, own);
  *count = static_cast<i32>(out - list);
}

void GenerateNonCaptures(Position& pos, Move* list, i32* count) {
  Move* out = pos.side_to_move == WHITE ? AddNonCaptures<WHITE>(pos, list) : AddNonCaptures<BLACK>(pos, list);
  *count = static_cast<i32>(out - list);
}

void GenerateAllMoves(Position& pos, Move* list, i32* count, const Move* last_move) {
  i32 captures = 0, quiet = 0;
  GenerateCaptures(pos, list, &captures, last_move);
  GenerateNonCaptures(pos, list + captures, &quiet);
  *count = captures + quiet;
}

// Outside check, a move of a piece that stands on no line from its king to an enemy slider
// cannot expose the king; only king moves, en passant and such possible pins need the test.
void GenerateAllLegalMoves(Position& pos, Move* list, i32* count, const Move* last_move) {
  i32 n = 0;
  GenerateAllMoves(pos, list, &n, last_move);
  const i32 side = pos.side_to_move, opp = side ^ 1;
  if (!pos.pieces_by_type[side][KING]) {
    *count = n;
    return;
  }
  const i32 king = FirstBitNumber(pos.pieces_by_type[side][KING]);
  const u64 suspects = IsSquareAttackedBy(pos, king, opp) ? ~0ULL : PinLines(pos, king, opp) | BIT_RANK[king];
  i32 kept = 0;
  for (i32 i = 0; i < n; ++i) {
    const Move* m = &list[i];
    if ((!(suspects & BIT_RANK[m->from]) && !m->en_passant) || IsLegalMove(pos, m)) list[kept++] = *m;
  }
  *count = kept;
}

i32 CountLegalMoves(Position& pos, const Move* last_move) {
  const i32 side = pos.side_to_move, opp = side ^ 1;
  const u64 kings = pos.pieces_by_type[side][KING];
  // In check every move is tested anyway, and a side that can take the king gets only those
  // captures: both go the generator's way, as does a board without exactly one king.
  if (kings == 0 || (kings & (kings - 1)) || IsSquareAttackedBy(pos, FirstBitNumber(kings), opp) || HaveKingCaptures(pos)) {
    Move list[MAX_MOVES];
    i32 n = 0;
    GenerateAllLegalMoves(pos, list, &n, last_move);
    return n;
  }
  const i32 king = FirstBitNumber(kings);
  return side == WHITE ? CountLegalMovesOutOfCheck<WHITE>(pos, king, last_move)
                       : CountLegalMovesOutOfCheck<BLACK>(pos, king, last_move);
}

u64 Perft(Position& pos, i32 depth, const Move* last_move) {
  if (depth <= 0) return 1;
  if (depth == 1) return static_cast<u64>(CountLegalMoves(pos, last_move));
  Move list[MAX_MOVES];
  i32 n = 0;
  GenerateAllLegalMoves(pos, list, &n, last_move);
  u64 total = 0;
  for (i32 i = 0; i < n; ++i) {
    MakeMove(pos, &list[i]);
    total += Perft(pos, depth - 1, &list[i]);
    UnMakeMove(pos, &list[i]);
  }
  return total;
}
