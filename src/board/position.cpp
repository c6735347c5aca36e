#include "board/position.h"
#include "records/enforce.h"

u8 position[64];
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
u64 zobrist_key_buffer[HISTORY_SIZE];
u64 zobrist_xor_buffer[HISTORY_SIZE];
u64* const zobrist_keys = &zobrist_key_buffer[KEY_HISTORY_BEFORE];
u64* const zobrist_xors = &zobrist_xor_buffer[KEY_HISTORY_BEFORE];
void NewRepresentation() { NotBuilt(__func__); }
