// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// The legality tests of one move: only the sets a move changes are toggled, and toggled back.
#include "board/move.h"

#include "board/bitboard.h"
#include "board/bits.h"
#include "board/attacks.h"
#include "board/position.h"

namespace {

// Puts on the sets (or takes back off them: toggling twice restores) what the move changes for
// the question whether the mover's king is attacked afterwards.
inline void ToggleMoveForKingSafety(Position& pos, const Move* m, i32 side, i32 opp) {
  ToggleOccupancy(pos, side, m->from);
  ToggleOccupancy(pos, side, m->to);
  if (m->captured != EMPTY) {
    TogglePieceOnBitBoard(pos, opp, TypeOf(m->captured), m->to);
  } else if (m->en_passant) {
    TogglePieceOnBitBoard(pos, opp, PAWN, m->en_passant_square);
  } else if (m->castle) {
    ToggleOccupancy(pos, side, m->rook_from);
    ToggleOccupancy(pos, side, m->rook_to);
  }
}

}  // namespace

bool IsEnPassantEnablingMove(Position& pos, const Move* m) {
  const i32 rank_change = RankOf(m->from) - RankOf(m->to);
  if (TypeOf(m->piece) != PAWN || (rank_change != 2 && rank_change != -2)) return false;
  const i32 side = pos.side_to_move, opp = side ^ 1;
  const i32 passed = (m->from + m->to) / 2;
  for (u64 takers = ATTACKS_ENPASSANT[m->to] & pos.pieces_by_type[opp][PAWN]; takers; takers &= takers - 1) {
    const i32 taker = FirstBitNumber(takers);
    TogglePieceOnBitBoard(pos, side, PAWN, m->to);
    TogglePieceOnBitBoard(pos, opp, PAWN, taker);
    TogglePieceOnBitBoard(pos, opp, PAWN, passed);
    const bool exposes_king = HaveKingCaptures(pos);
    TogglePieceOnBitBoard(pos, opp, PAWN, passed);
    TogglePieceOnBitBoard(pos, opp, PAWN, taker);
    TogglePieceOnBitBoard(pos, side, PAWN, m->to);
    if (!exposes_king) return true;
  }
  return false;
}

// The same answer as making the move and looking for a king capture among the opponent's
// captures, but only the occupancy and the captured piece are put on the sets.
bool IsLegalMove(Position& pos, const Move* m) {
  const i32 side = pos.side_to_move, opp = side ^ 1;
  if (TypeOf(m->piece) != KING && !pos.pieces_by_type[side][KING]) return true;  // no king to expose
  const i32 king = TypeOf(m->piece) == KING ? m->to : FirstBitNumber(pos.pieces_by_type[side][KING]);
  ToggleMoveForKingSafety(pos, m, side, opp);
  const bool attacked = IsSquareAttackedBy(pos, king, opp);
  ToggleMoveForKingSafety(pos, m, side, opp);
  return !attacked;
}
