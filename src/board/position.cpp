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

void CopyPosition(PositionCopy* copy) {
  *copy = PositionCopy{};  // padding too, so that copies compare bytewise
  std::memcpy(copy->board, position, sizeof copy->board);
  copy->side = side_to_move;
  std::memcpy(copy->by_type, pieces_by_type, sizeof copy->by_type);
  std::memcpy(copy->rank, pieces_all_rank, sizeof copy->rank);
  std::memcpy(copy->file, pieces_all_file, sizeof copy->file);
  std::memcpy(copy->a1h8, pieces_all_a1h8, sizeof copy->a1h8);
  std::memcpy(copy->a8h1, pieces_all_a8h1, sizeof copy->a8h1);
  std::memcpy(copy->on_board, pieces_on_board, sizeof copy->on_board);
  std::memcpy(copy->weight, piece_weight_eval, sizeof copy->weight);
  std::memcpy(copy->square_sum, piece_square_eval, sizeof copy->square_sum);
  copy->key = zobrist_key;
  copy->xor_key = zobrist_xor;
  copy->ply = zobrist_ply_number;
}

void RestorePosition(const PositionCopy* copy) {
  std::memcpy(position, copy->board, sizeof copy->board);
  side_to_move = copy->side;
  std::memcpy(pieces_by_type, copy->by_type, sizeof copy->by_type);
  std::memcpy(pieces_all_rank, copy->rank, sizeof copy->rank);
  std::memcpy(pieces_all_file, copy->file, sizeof copy->file);
  std::memcpy(pieces_all_a1h8, copy->a1h8, sizeof copy->a1h8);
  std::memcpy(pieces_all_a8h1, copy->a8h1, sizeof copy->a8h1);
  std::memcpy(pieces_on_board, copy->on_board, sizeof copy->on_board);
  std::memcpy(piece_weight_eval, copy->weight, sizeof copy->weight);
  std::memcpy(piece_square_eval, copy->square_sum, sizeof copy->square_sum);
  zobrist_key = copy->key;
  zobrist_xor = copy->xor_key;
  zobrist_ply_number = copy->ply;
}
