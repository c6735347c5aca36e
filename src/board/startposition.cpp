// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
// The start position written into the sets and the key from the start-position tables.
#include "board/startposition.h"

#include <cstring>

#include "board/bitboard.h"
#include "board/castling.h"
#include "board/zobrist.h"

// The evaluation sums are left alone: the caller rebuilds them with NewEvaluation.
void NewStartPosition(Position& pos) {
  pos.zobrist_key = 0;
  pos.zobrist_xor = 0;
  std::memset(pos.zobrist_key_buffer, 0, sizeof pos.zobrist_key_buffer);
  pos.pieces_on_board[WHITE] = pos.pieces_on_board[BLACK] = 8;
  pos.side_to_move = WHITE;
  for (i32 s = 0; s < 64; ++s) {
    const u8 piece = NEW_POSITION[s];
    pos.board[s] = piece;
    if (piece != EMPTY) pos.zobrist_key ^= ZOBRIST_KEY_GLOBAL[TypeOf(piece) + 8 * ColorOf(piece)][s];
  }
  for (i32 c = 0; c < 2; ++c) {
    pos.pieces_all_rank[c] = NEW_PIECES_ALL_RANK[c];
    pos.pieces_all_file[c] = NEW_PIECES_ALL_FILE[c];
    pos.pieces_all_a1h8[c] = NEW_PIECES_ALL_A1H8[c];
    pos.pieces_all_a8h1[c] = NEW_PIECES_ALL_A8H1[c];
    for (i32 t = 0; t < 8; ++t) pos.pieces_by_type[c][t] = NEW_PIECES_BY_TYPE[c][t];
  }
  for (u64 key : ZOBRIST_KEY_CASTLE) pos.zobrist_key ^= key;
  pos.zobrist_keys()[0] = pos.zobrist_key;
  pos.zobrist_ply_number = 0;
  pos.zobrist_xors()[0] = pos.zobrist_xor;
}

void NewRepresentation(Position& pos) {
  NewStartPosition(pos);
  SetCastlingFromBoard(pos.board);
}

