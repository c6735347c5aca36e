#include "board/position.h"

#include <cstddef>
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

void CopyPosition(const Position& pos, PositionCopy* copy) {
  *copy = PositionCopy{};  // padding too, so that copies compare bytewise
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

void CopySearchPosition(const Position& from, Position& to) {
  std::memcpy(&to, &from, offsetof(Position, zobrist_key_buffer));
  to.null_move_made = 0;
  const size_t entries = static_cast<size_t>(KEY_HISTORY_BEFORE + from.zobrist_ply_number + 1);
  std::memcpy(to.zobrist_key_buffer, from.zobrist_key_buffer, entries * sizeof(u64));
  std::memcpy(to.zobrist_xor_buffer, from.zobrist_xor_buffer, entries * sizeof(u64));
}
