// Two-phase pseudo-legal move generation (captures most valuable victim first, then
// non-captures most advanced destination first), the king-capture and castling attack tests,
// and the perft count. The generation order is the engine's move ordering and is binding.
#pragma once
#include "board/bitboard.h"
#include "board/move.h"
#include "board/position.h"

inline constexpr i32 PIECES_TO_CAPTURE[8] = {KING, QUEEN, ROOK, BISHOP, KNIGHT, PAWN, 0, 0};

inline u64 RookAttacks(const Position& pos, i32 square) {
  const u64 r = pos.pieces_all_rank[0] | pos.pieces_all_rank[1];
  const u64 f = pos.pieces_all_file[0] | pos.pieces_all_file[1];
  return MOVES_RANK[square][(r >> (square & ~7)) & 255] | MOVES_FILE[square][(f >> (8 * (square & 7))) & 255];
}

inline u64 BishopAttacks(const Position& pos, i32 square) {
  const u64 a = pos.pieces_all_a1h8[0] | pos.pieces_all_a1h8[1];
  const u64 b = pos.pieces_all_a8h1[0] | pos.pieces_all_a8h1[1];
  return MOVES_A1H8[square][(a >> DIAG_SHIFT_A1H8[square]) & DIAG_MASK_A1H8[square]] |
         MOVES_A8H1[square][(b >> DIAG_SHIFT_A8H1[square]) & DIAG_MASK_A8H1[square]];
}

// Is the square attacked by a piece of the colour, with the occupancy the sets show now? The
// rotated lookups only for a slider that stands on one of the square's lines.
inline bool IsSquareAttackedBy(const Position& pos, i32 square, i32 colour) {
  const u64* by = pos.pieces_by_type[colour];
  const u64 diagonal = (by[BISHOP] | by[QUEEN]) & LINES_DIAGONAL[square];
  const u64 straight = (by[ROOK] | by[QUEEN]) & LINES_STRAIGHT[square];
  return (ATTACKS_KNIGHT[square] & by[KNIGHT]) || (ATTACKS_PAWN[colour ^ 1][square] & by[PAWN]) ||
         (ATTACKS_KING[square] & by[KING]) || (diagonal && (BishopAttacks(pos, square) & diagonal)) ||
         (straight && (RookAttacks(pos, square) & straight));
}

void GenerateCaptures(Position& pos, Move* list, i32* count, const Move* last_move);
void GenerateNonCaptures(Position& pos, Move* list, i32* count);
void GenerateAllMoves(Position& pos, Move* list, i32* count, const Move* last_move);
void GenerateAllLegalMoves(Position& pos, Move* list, i32* count, const Move* last_move);
// The number of moves GenerateAllLegalMoves gives, most of them counted without being written.
i32 CountLegalMoves(Position& pos, const Move* last_move);
bool HaveKingCaptures(Position& pos);
bool PreventedCastle(Position& pos, i32 square);

// Number of legal move sequences of the given depth from the current position (perft), the
// last ply counted without being made; last_move as for GenerateCaptures.
u64 Perft(Position& pos, i32 depth, const Move* last_move);
