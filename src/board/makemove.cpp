#include "board/makemove.h"

#include <cassert>

#include "board/bitboard.h"
#include "board/position.h"
#include "board/zobrist.h"
#include "search/evaluate.h"
#include "search/fsearch.h"

namespace {

inline void ToggleSets(i32 colour, i32 a, i32 b) {
  ToggleOccupancy(colour, a);
  ToggleOccupancy(colour, b);
}

inline i32 Pse(i32 type, i32 colour, i32 square) { return PIECE_SQUARE_EVAL[type + 8 * colour][square]; }
inline u64 PieceKey(i32 type, i32 colour, i32 square) { return ZOBRIST_KEY_GLOBAL[type + 8 * colour][square]; }
inline bool IsUnmovedPiece(u8 piece) { return piece != EMPTY && !(piece & MOVED_FLAG); }

// The first move of an unmoved king or rook gives up the castling it still had; the pieces on
// the corners and the e-file can only be unmoved if they stood there from the start.
inline u64 LostCastleKeys(i32 side, i32 type, i32 from) {
  u64 lost = 0;
  if (type == KING) {
    if (IsUnmovedPiece(position[from + 3])) lost ^= ZOBRIST_KEY_CASTLE[2 * side];
    if (IsUnmovedPiece(position[from - 4])) lost ^= ZOBRIST_KEY_CASTLE[2 * side + 1];
  } else if (type == ROOK) {
    if (IsUnmovedPiece(position[(from & 56) + 4])) lost ^= ZOBRIST_KEY_CASTLE[2 * side + ((from & 1) ? 0 : 1)];
  }
  return lost;
}

inline void PushKey(u64 key) {
  assert(zobrist_ply_number + 1 < KEY_HISTORY_PLIES);
  zobrist_key = key;
  ++zobrist_ply_number;
  zobrist_keys[zobrist_ply_number] = key;
  zobrist_xors[zobrist_ply_number] = zobrist_xor;
}

}  // namespace

void MakeMove(const Move* m) {
  const i32 side = side_to_move, opp = side ^ 1;
  const i32 from = m->from, to = m->to;
  const i32 type = TypeOf(m->piece), new_type = TypeOf(m->new_piece);
  ToggleSets(side, from, to);
  pieces_by_type[side][type] ^= BIT_RANK[from];
  pieces_by_type[side][new_type] ^= BIT_RANK[to];
  u64 key = zobrist_key;
  if (!(m->piece & MOVED_FLAG)) key ^= LostCastleKeys(side, type, from);
  position[from] = EMPTY;
  position[to] = m->new_piece;
  key ^= zobrist_xor ^ PieceKey(type, side, from) ^ PieceKey(new_type, side, to);
  zobrist_xor = 0;
  piece_square_eval[side] += Pse(new_type, side, to) - Pse(type, side, from);
  if (type != new_type) {
    pieces_on_board[side] += 1;
    piece_weight_eval[side] += PIECE_WEIGHT[new_type] - PIECE_WEIGHT[PAWN];
  }
  if (m->captured != EMPTY) {
    const i32 victim = TypeOf(m->captured);
    pieces_on_board[opp] -= victim != PAWN;
    ToggleOccupancy(opp, to);
    pieces_by_type[opp][victim] ^= BIT_RANK[to];
    key ^= PieceKey(victim, opp, to);
    piece_weight_eval[opp] -= PIECE_WEIGHT[victim];
    piece_square_eval[opp] -= Pse(victim, opp, to);
  } else if (m->castle) {
    const i32 rook_from = m->rook_from, rook_to = m->rook_to;
    ToggleSets(side, rook_from, rook_to);
    pieces_by_type[side][ROOK] ^= BIT_RANK[rook_from] | BIT_RANK[rook_to];
    position[rook_to] = position[rook_from] | MOVED_FLAG;
    position[rook_from] = EMPTY;
    key ^= PieceKey(ROOK, side, rook_from) ^ PieceKey(ROOK, side, rook_to);
    piece_square_eval[side] += Pse(ROOK, side, rook_to) - Pse(ROOK, side, rook_from);
  } else if (m->en_passant) {
    const i32 square = m->en_passant_square;
    ToggleOccupancy(opp, square);
    pieces_by_type[opp][PAWN] ^= BIT_RANK[square];
    position[square] = EMPTY;
    key ^= PieceKey(PAWN, opp, square);
    piece_weight_eval[opp] -= PIECE_WEIGHT[PAWN];
    piece_square_eval[opp] -= Pse(PAWN, opp, square);
  } else if (type == PAWN && (ATTACKS_ENPASSANT[to] & pieces_by_type[opp][PAWN]) && IsEnPassantEnablingMove(m)) {
    zobrist_xor = ZOBRIST_KEY_ENPASSANT[(from + to) / 2];
    key ^= zobrist_xor;
  }
  side_to_move = opp;
  PushKey(key ^ ZOBRIST_KEY_SIDE_SWITCH);
}

void UnMakeMove(const Move* m) {
  const i32 opp = side_to_move, side = opp ^ 1;
  const i32 from = m->from, to = m->to;
  const i32 type = TypeOf(m->piece), new_type = TypeOf(m->new_piece);
  side_to_move = side;
  ToggleSets(side, from, to);
  pieces_by_type[side][type] ^= BIT_RANK[from];
  pieces_by_type[side][new_type] ^= BIT_RANK[to];
  position[from] = m->piece;
  position[to] = m->captured;
  piece_square_eval[side] += Pse(type, side, from) - Pse(new_type, side, to);
  if (type != new_type) {
    pieces_on_board[side] -= 1;
    piece_weight_eval[side] += PIECE_WEIGHT[PAWN] - PIECE_WEIGHT[new_type];
  }
  if (m->captured != EMPTY) {
    const i32 victim = TypeOf(m->captured);
    pieces_on_board[opp] += victim != PAWN;
    ToggleOccupancy(opp, to);
    pieces_by_type[opp][victim] ^= BIT_RANK[to];
    piece_weight_eval[opp] += PIECE_WEIGHT[victim];
    piece_square_eval[opp] += Pse(victim, opp, to);
  } else if (m->castle) {
    const i32 rook_from = m->rook_from, rook_to = m->rook_to;
    ToggleSets(side, rook_from, rook_to);
    pieces_by_type[side][ROOK] ^= BIT_RANK[rook_from] | BIT_RANK[rook_to];
    position[rook_from] = position[rook_to] ^ MOVED_FLAG;
    position[rook_to] = EMPTY;
    piece_square_eval[side] += Pse(ROOK, side, rook_from) - Pse(ROOK, side, rook_to);
  } else if (m->en_passant) {
    const i32 square = m->en_passant_square;
    ToggleOccupancy(opp, square);
    pieces_by_type[opp][PAWN] ^= BIT_RANK[square];
    position[square] = static_cast<u8>(m->en_passant_piece);
    piece_weight_eval[opp] += PIECE_WEIGHT[PAWN];
    piece_square_eval[opp] += Pse(PAWN, opp, square);
  }
  --zobrist_ply_number;
  zobrist_key = zobrist_keys[zobrist_ply_number];
  zobrist_xor = zobrist_xors[zobrist_ply_number];
}

// Passing the turn lets any en-passant chance lapse.
void MakeNullMove() {
  side_to_move ^= 1;
  search_info.null_move_made = 1;
  const u64 key = zobrist_key ^ zobrist_xor ^ ZOBRIST_KEY_SIDE_SWITCH;
  zobrist_xor = 0;
  PushKey(key);
}

void UnMakeNullMove() {
  side_to_move ^= 1;
  --zobrist_ply_number;
  zobrist_key = zobrist_keys[zobrist_ply_number];
  search_info.null_move_made = 0;
  zobrist_xor = zobrist_xors[zobrist_ply_number];
}
