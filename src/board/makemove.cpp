// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// Making and taking back a move on every representation at once: board, piece sets, keys and
// the evaluation sums, each undone exactly as it was done.
#include "board/makemove.h"

#include <cassert>

#include "board/bitboard.h"
#include "board/castling.h"
#include "board/position.h"
#include "board/zobrist.h"
#include "board/material.h"

namespace {

// Toggling one square twice cancels out, so a Chess960 king that castles without leaving its
// square keeps its bit.
inline void ToggleSets(Position& pos, i32 colour, i32 a, i32 b) {
  ToggleOccupancy(pos, colour, a);
  ToggleOccupancy(pos, colour, b);
}

// Black's rows follow White's by 8, here and in PieceKey: a black knight uses row 2 + 8 = 10.
inline i32 Pse(i32 type, i32 colour, i32 square) { return PIECE_SQUARE_EVAL[type + 8 * colour][square]; }
inline u64 PieceKey(i32 type, i32 colour, i32 square) { return ZOBRIST_KEY_GLOBAL[type + 8 * colour][square]; }
// An empty square carries no moved flag either, so it has to be ruled out first.
inline bool IsUnmovedPiece(u8 piece) { return piece != EMPTY && !(piece & MOVED_FLAG); }

// The first move of an unmoved king or rook gives up the castling it still had; only the
// castling rooks and the king of a side that may castle can be unmoved on the back rank.
inline u64 LostCastleKeys(const Position& pos, i32 side, i32 type, i32 from) {
  // Reads the board as it stood before the move; once the king has landed on its rook's square,
  // that rook could no longer be seen.
  u64 lost = 0;
  const i32* rook = castling.rook[side];
  if (type == KING) {
    // The king's own square is excluded, as the unmoved king standing there would pass for a rook.
    if (IsUnmovedPiece(pos.board[rook[KING_SIDE]]) && rook[KING_SIDE] != from) lost ^= ZOBRIST_KEY_CASTLE[2 * side];
    if (IsUnmovedPiece(pos.board[rook[QUEEN_SIDE]]) && rook[QUEEN_SIDE] != from) lost ^= ZOBRIST_KEY_CASTLE[2 * side + 1];
  } else if (type == ROOK) {
    // Each side has two keys, king side first: Black's queen-side rook gives up key 2 * 1 + 1 = 3.
    if (IsUnmovedPiece(pos.board[castling.king[side]])) lost ^= ZOBRIST_KEY_CASTLE[2 * side + (from == rook[KING_SIDE] ? 0 : 1)];
  }
  return lost;
}

// The caller sets zobrist_xor beforehand, since it is stored beside the key for the unmake.
inline void PushKey(Position& pos, u64 key) {
  // The highest index let through is 4063, which with the 32 entries before ply 0 is element 4095,
  // the last of the buffer.
  assert(pos.zobrist_ply_number + 1 < KEY_HISTORY_PLIES);
  pos.zobrist_key = key;
  ++pos.zobrist_ply_number;
  pos.zobrist_keys()[pos.zobrist_ply_number] = key;
  pos.zobrist_xors()[pos.zobrist_ply_number] = pos.zobrist_xor;
}

}  // namespace

// The position is neither a table nor a move (__restrict says so): without that the compiler
// must take every write to a set as a possible write to the mask tables and the move, reads
// them again after it and writes each set once per square instead of once per move, which
// costs the search about a tenth of its speed.
void MakeMove(Position& __restrict pos, const Move* __restrict m) {
  const i32 side = pos.side_to_move, opp = side ^ 1;
  const i32 from = m->from, to = m->to;
  const i32 type = TypeOf(m->piece), new_type = TypeOf(m->new_piece);
  ToggleSets(pos, side, from, to);
  pos.pieces_by_type[side][type] ^= BIT_RANK[from];
  pos.pieces_by_type[side][new_type] ^= BIT_RANK[to];
  u64 key = pos.zobrist_key;
  if (!(m->piece & MOVED_FLAG)) key ^= LostCastleKeys(pos, side, type, from);
  pos.board[from] = EMPTY;
  pos.board[to] = m->new_piece;  // a castling rook the king lands on is put back below
  key ^= pos.zobrist_xor ^ PieceKey(type, side, from) ^ PieceKey(new_type, side, to);
  pos.zobrist_xor = 0;
  pos.piece_square_eval[side] += Pse(new_type, side, to) - Pse(type, side, from);
  if (type != new_type) {
    pos.pieces_on_board[side] += 1;
    pos.piece_weight_eval[side] += PIECE_WEIGHT[new_type] - PIECE_WEIGHT[PAWN];
  }
  if (m->captured != EMPTY) {
    const i32 victim = TypeOf(m->captured);
    pos.pieces_on_board[opp] -= victim != PAWN;
    ToggleOccupancy(pos, opp, to);
    pos.pieces_by_type[opp][victim] ^= BIT_RANK[to];
    key ^= PieceKey(victim, opp, to);
    pos.piece_weight_eval[opp] -= PIECE_WEIGHT[victim];
    pos.piece_square_eval[opp] -= Pse(victim, opp, to);
  } else if (m->castle) {
    const i32 rook_from = m->rook_from, rook_to = m->rook_to;
    ToggleSets(pos, side, rook_from, rook_to);
    pos.pieces_by_type[side][ROOK] ^= BIT_RANK[rook_from] ^ BIT_RANK[rook_to];
    // In Chess960 the king may land on the rook's square or the rook on the king's.
    if (rook_from != to) pos.board[rook_from] = EMPTY;
    pos.board[rook_to] = static_cast<u8>((m->piece & COLOR_MASK) | ROOK | MOVED_FLAG);
    key ^= PieceKey(ROOK, side, rook_from) ^ PieceKey(ROOK, side, rook_to);
    pos.piece_square_eval[side] += Pse(ROOK, side, rook_to) - Pse(ROOK, side, rook_from);
  } else if (m->en_passant) {
    const i32 square = m->en_passant_square;
    ToggleOccupancy(pos, opp, square);
    pos.pieces_by_type[opp][PAWN] ^= BIT_RANK[square];
    pos.board[square] = EMPTY;
    key ^= PieceKey(PAWN, opp, square);
    pos.piece_weight_eval[opp] -= PIECE_WEIGHT[PAWN];
    pos.piece_square_eval[opp] -= Pse(PAWN, opp, square);
  } else if (type == PAWN && (ATTACKS_ENPASSANT[to] & pos.pieces_by_type[opp][PAWN]) && IsEnPassantEnablingMove(pos, m)) {
    pos.zobrist_xor = ZOBRIST_KEY_ENPASSANT[(from + to) / 2];
    key ^= pos.zobrist_xor;
  }
  pos.side_to_move = opp;
  PushKey(pos, key ^ ZOBRIST_KEY_SIDE_SWITCH);
}

void UnMakeMove(Position& __restrict pos, const Move* __restrict m) {
  const i32 opp = pos.side_to_move, side = opp ^ 1;
  const i32 from = m->from, to = m->to;
  const i32 type = TypeOf(m->piece), new_type = TypeOf(m->new_piece);
  pos.side_to_move = side;
  ToggleSets(pos, side, from, to);
  pos.pieces_by_type[side][type] ^= BIT_RANK[from];
  pos.pieces_by_type[side][new_type] ^= BIT_RANK[to];
  pos.board[to] = m->captured;
  pos.board[from] = m->piece;
  pos.piece_square_eval[side] += Pse(type, side, from) - Pse(new_type, side, to);
  if (type != new_type) {
    pos.pieces_on_board[side] -= 1;
    pos.piece_weight_eval[side] += PIECE_WEIGHT[PAWN] - PIECE_WEIGHT[new_type];
  }
  if (m->captured != EMPTY) {
    const i32 victim = TypeOf(m->captured);
    pos.pieces_on_board[opp] += victim != PAWN;
    ToggleOccupancy(pos, opp, to);
    pos.pieces_by_type[opp][victim] ^= BIT_RANK[to];
    pos.piece_weight_eval[opp] += PIECE_WEIGHT[victim];
    pos.piece_square_eval[opp] += Pse(victim, opp, to);
  } else if (m->castle) {
    const i32 rook_from = m->rook_from, rook_to = m->rook_to;
    ToggleSets(pos, side, rook_from, rook_to);
    pos.pieces_by_type[side][ROOK] ^= BIT_RANK[rook_from] ^ BIT_RANK[rook_to];
    if (rook_to != from) pos.board[rook_to] = EMPTY;
    pos.board[rook_from] = static_cast<u8>((m->piece & COLOR_MASK) | ROOK);
    pos.piece_square_eval[side] += Pse(ROOK, side, rook_from) - Pse(ROOK, side, rook_to);
  } else if (m->en_passant) {
    const i32 square = m->en_passant_square;
    ToggleOccupancy(pos, opp, square);
    pos.pieces_by_type[opp][PAWN] ^= BIT_RANK[square];
    pos.board[square] = static_cast<u8>(m->en_passant_piece);
    pos.piece_weight_eval[opp] += PIECE_WEIGHT[PAWN];
    pos.piece_square_eval[opp] += Pse(PAWN, opp, square);
  }
  --pos.zobrist_ply_number;
  pos.zobrist_key = pos.zobrist_keys()[pos.zobrist_ply_number];
  pos.zobrist_xor = pos.zobrist_xors()[pos.zobrist_ply_number];
}

// Passing the turn lets any en-passant chance lapse.
void MakeNullMove(Position& pos) {
  pos.side_to_move ^= 1;
  // This is a flag and not a counter: undoing one null move clears it for the whole line.
  pos.null_move_made = 1;
  const u64 key = pos.zobrist_key ^ pos.zobrist_xor ^ ZOBRIST_KEY_SIDE_SWITCH;
  pos.zobrist_xor = 0;
  PushKey(pos, key);
}

void UnMakeNullMove(Position& pos) {
  pos.side_to_move ^= 1;
  --pos.zobrist_ply_number;
  pos.zobrist_key = pos.zobrist_keys()[pos.zobrist_ply_number];
  pos.null_move_made = 0;
  pos.zobrist_xor = pos.zobrist_xors()[pos.zobrist_ply_number];
}
