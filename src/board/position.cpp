// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// Copies of a position: whole, for the game's history, and for a search thread.
#include "board/position.h"

#include <cstddef>
#include <cstring>


// Saves the fields one by one; the key history entries and null_move_made stay out of the copy.
void CopyPosition(const Position& pos, PositionCopy* copy) {
  *copy = PositionCopy{};  // padding too, so that copies compare bytewise
  // Each size is that of the copy's array, so both structs must keep the same element types and
  // lengths.
  std::memcpy(copy->board, pos.board, sizeof copy->board);
  copy->side = pos.side_to_move;
  std::memcpy(copy->by_type, pos.pieces_by_type, sizeof copy->by_type);
  std::memcpy(copy->rank, pos.pieces_all_rank, sizeof copy->rank);
  std::memcpy(copy->file, pos.pieces_all_file, sizeof copy->file);
  std::memcpy(copy->a1h8, pos.pieces_all_a1h8, sizeof copy->a1h8);
  std::memcpy(copy->a8h1, pos.pieces_all_a8h1, sizeof copy->a8h1);
  std::memcpy(copy->on_board, pos.pieces_on_board, sizeof copy->on_board);
  std::memcpy(copy->weight, pos.piece_weight_eval, sizeof copy->weight);
  std::memcpy(copy->square_sum, pos.piece_square_eval, sizeof copy->square_sum);
  copy->key = pos.zobrist_key;
  copy->xor_key = pos.zobrist_xor;
  copy->ply = pos.zobrist_ply_number;
}

// Leaves the history buffers and null_move_made as they stand in pos, so the entries up to the
// restored ply must still be those from when the copy was taken.
void RestorePosition(Position& pos, const PositionCopy* copy) {
  std::memcpy(pos.board, copy->board, sizeof copy->board);
  pos.side_to_move = copy->side;
  std::memcpy(pos.pieces_by_type, copy->by_type, sizeof copy->by_type);
  std::memcpy(pos.pieces_all_rank, copy->rank, sizeof copy->rank);
  std::memcpy(pos.pieces_all_file, copy->file, sizeof copy->file);
  std::memcpy(pos.pieces_all_a1h8, copy->a1h8, sizeof copy->a1h8);
  std::memcpy(pos.pieces_all_a8h1, copy->a8h1, sizeof copy->a8h1);
  std::memcpy(pos.pieces_on_board, copy->on_board, sizeof copy->on_board);
  std::memcpy(pos.piece_weight_eval, copy->weight, sizeof copy->weight);
  std::memcpy(pos.piece_square_eval, copy->square_sum, sizeof copy->square_sum);
  pos.zobrist_key = copy->key;
  pos.zobrist_xor = copy->xor_key;
  pos.zobrist_ply_number = copy->ply;
}

// The first memcpy takes everything declared before zobrist_key_buffer, so a new field placed
// there is carried along, while one placed after the buffers is not.
void CopySearchPosition(const Position& from, Position& to) {
  std::memcpy(&to, &from, offsetof(Position, zobrist_key_buffer));
  // Must follow the memcpy, which has just brought over the source's flag.
  to.null_move_made = 0;
  // At ply 10 this gives 32 + 10 + 1 = 43 entries, the last being zobrist_keys()[10]; ply 4063
  // fills all 4096.
  const size_t entries = static_cast<size_t>(KEY_HISTORY_BEFORE + from.zobrist_ply_number + 1);
  std::memcpy(to.zobrist_key_buffer, from.zobrist_key_buffer, entries * sizeof(u64));
  std::memcpy(to.zobrist_xor_buffer, from.zobrist_xor_buffer, entries * sizeof(u64));
}
