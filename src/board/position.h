// The one position of the engine: the board, the piece sets in four bit layouts, counts,
// running evaluation sums, the hash key and its per-ply history. Every module reads these
// globals; only makemove, setboard and this module (the new game, restoring a copy) write them.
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

extern u8 position[64];
extern i32 side_to_move;
extern u64 pieces_by_type[2][8];
extern u64 pieces_all_rank[2];
extern u64 pieces_all_file[2];
extern u64 pieces_all_a1h8[2];
extern u64 pieces_all_a8h1[2];
extern i32 pieces_on_board[2];
extern i32 piece_weight_eval[2];
extern i32 piece_square_eval[2];
extern u64 zobrist_key;
extern u64 zobrist_xor;
extern i32 zobrist_ply_number;
extern u64 zobrist_key_buffer[HISTORY_SIZE];
extern u64 zobrist_xor_buffer[HISTORY_SIZE];
extern u64* const zobrist_keys;  // &zobrist_key_buffer[32]
extern u64* const zobrist_xors;  // &zobrist_xor_buffer[32]

// Every position global except the key history entries, to put a position back exactly.
struct PositionCopy {
  u8 board[64];
  i32 side;
  u64 by_type[2][8];
  u64 rank[2], file[2], a1h8[2], a8h1[2];
  i32 on_board[2], weight[2], square_sum[2];
  u64 key, xor_key;
  i32 ply;
};

void NewRepresentation();
void CopyPosition(PositionCopy* copy);
void RestorePosition(const PositionCopy* copy);
