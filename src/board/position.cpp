#include "board/position.h"

#include <cstring>

#include "board/bitboard.h"
#include "board/zobrist.h"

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

// The evaluation sums are left alone: the caller rebuilds them with NewEvaluation.
void NewRepresentation() {
  zobrist_key = 0;
  zobrist_xor = 0;
  std::memset(zobrist_key_buffer, 0, sizeof zobrist_key_buffer);
  pieces_on_board[WHITE] = pieces_on_board[BLACK] = 8;
  side_to_move = WHITE;
  for (i32 s = 0; s < 64; ++s) {
    const u8 piece = NEW_POSITION[s];
    position[s] = piece;
    if (piece != EMPTY) zobrist_key ^= ZOBRIST_KEY_GLOBAL[TypeOf(piece) + 8 * ColorOf(piece)][s];
  }
  for (i32 c = 0; c < 2; ++c) {
    pieces_all_rank[c] = NEW_PIECES_ALL_RANK[c];
    pieces_all_file[c] = NEW_PIECES_ALL_FILE[c];
    pieces_all_a1h8[c] = NEW_PIECES_ALL_A1H8[c];
    pieces_all_a8h1[c] = NEW_PIECES_ALL_A8H1[c];
    for (i32 t = 0; t < 8; ++t) pieces_by_type[c][t] = NEW_PIECES_BY_TYPE[c][t];
  }
  for (u64 key : ZOBRIST_KEY_CASTLE) zobrist_key ^= key;
  zobrist_keys[0] = zobrist_key;
  zobrist_ply_number = 0;
  zobrist_xors[0] = zobrist_xor;
}
