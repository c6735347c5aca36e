// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// A chess position as one object: the board, the piece sets in four bit layouts, counts,
// running evaluation sums, the hash key with its per-ply history and the null-move flag.
// Every board function takes the position it works on; the game keeps its own, and every
// search thread searches a copy of it. Owns no global state.
#pragma once
#include "board/types.h"

inline constexpr u8 NEW_POSITION[64] = {
    0x46, 0x42, 0x45, 0x47, 0x43, 0x45, 0x42, 0x46,
    0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81,
    0x86, 0x82, 0x85, 0x87, 0x83, 0x85, 0x82, 0x86,
};

struct Position {
  u8 board[64];
  i32 side_to_move;
  u64 pieces_by_type[2][8];
  u64 pieces_all_rank[2];
  u64 pieces_all_file[2];
  u64 pieces_all_a1h8[2];
  u64 pieces_all_a8h1[2];
  i32 pieces_on_board[2];
  i32 piece_weight_eval[2];
  i32 piece_square_eval[2];
  u64 zobrist_key;
  u64 zobrist_xor;
  i32 zobrist_ply_number;
  u8 null_move_made;  // a null move lies on the line being searched
  u64 zobrist_key_buffer[HISTORY_SIZE];
  u64 zobrist_xor_buffer[HISTORY_SIZE];

  // The key history by ply; KEY_HISTORY_BEFORE entries lie before ply 0.
  u64* zobrist_keys() { return &zobrist_key_buffer[KEY_HISTORY_BEFORE]; }
  const u64* zobrist_keys() const { return &zobrist_key_buffer[KEY_HISTORY_BEFORE]; }
  u64* zobrist_xors() { return &zobrist_xor_buffer[KEY_HISTORY_BEFORE]; }
  const u64* zobrist_xors() const { return &zobrist_xor_buffer[KEY_HISTORY_BEFORE]; }
};

// Every field of a position except the key history entries, to put a position back exactly.
struct PositionCopy {
  u8 board[64];
  i32 side;
  u64 by_type[2][8];
  u64 rank[2], file[2], a1h8[2], a8h1[2];
  i32 on_board[2], weight[2], square_sum[2];
  u64 key, xor_key;
  i32 ply;
};

void CopyPosition(const Position& pos, PositionCopy* copy);
void RestorePosition(Position& pos, const PositionCopy* copy);
// The search's starting point: the position with the key history up to its ply, and no
// null move on the line. Entries above the ply are not copied: the search writes them.
void CopySearchPosition(const Position& from, Position& to);
