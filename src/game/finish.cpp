// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// How a game ends: mate, stalemate, the draws by rule, and the end of the game's records.
#include "game/finish.h"

#include "board/bits.h"
#include "board/generate.h"
#include "board/position.h"
#include "game/game.h"
#include "io/channel.h"

namespace {

// Colour and type bits of a piece byte; the moved flag plays no part in a repetition.
constexpr u8 BOARD_COMPARE_MASK = 0xC7;
constexpr i32 FIFTY_MOVE_BOUND = 99;
constexpr i32 REPETITION_COUNT = 3;
constexpr i32 RESIGNATION_RUN = 4;

// Squares whose file + rank is even (a1, c1, ..., the dark squares).
constexpr u64 DarkSquares() {
  u64 set = 0;
  for (i32 square = 0; square < 64; square++) {
    if (((FileOf(square) + RankOf(square)) & 1) == 0) set |= u64{1} << square;
  }
  return set;
}
constexpr u64 DARK_SQUARES = DarkSquares();
static_assert(DARK_SQUARES == 0xAA55AA55AA55AA55ULL);

bool HasLegalMove(Position& pos, const Move* last_move) {
  Move list[MAX_MOVES];
  i32 count = 0;
  GenerateAllMoves(pos, list, &count, last_move);
  for (i32 i = 0; i < count; i++) {
    if (IsLegalMove(pos, &list[i])) return true;
  }
  return false;
}

bool IsSameBoard(const Position& pos, const u8* board) {
  for (i32 square = 0; square < 64; square++) {
    if ((board[square] & BOARD_COMPARE_MASK) != (pos.board[square] & BOARD_COMPARE_MASK)) return false;
  }
  return true;
}

}  // namespace

// The side to move's king attacked, asked without touching the position (HaveKingCaptures with
// the sides exchanged).
bool IsCheck(const Position& pos) {
  const u64 king = pos.pieces_by_type[pos.side_to_move][KING];
  return king && IsSquareAttackedBy(pos, FirstBitNumber(king), pos.side_to_move ^ 1);
}

bool IsMate(Position& pos, const Move* last_move) { return IsCheck(pos) && !HasLegalMove(pos, last_move); }

bool IsStalemate(Position& pos, const Move* last_move) { return !IsCheck(pos) && !HasLegalMove(pos, last_move); }

// Only positions with the same side to move can repeat, and a key match is confirmed on the
// board so that a key collision never ends a game.
bool IsNfoldRepetition(i32 n) {
  const Position& pos = game_position;
  i32 count = 1;
  for (i32 i = pos.zobrist_ply_number - 2; i >= 0; i -= 2) {
    if (pos.zobrist_keys()[i] == pos.zobrist_key && IsSameBoard(pos, state_history.positions[i])) count++;
  }
  return count >= n;
}

bool IsThreefoldRepetition() { return IsNfoldRepetition(REPETITION_COUNT); }

bool IsFiftyMoveRule() { return game_state.halfmove_clock > FIFTY_MOVE_BOUND; }

bool IsInsufficientMaterial(const Position& pos) {
  if (pos.pieces_by_type[WHITE][PAWN] | pos.pieces_by_type[BLACK][PAWN]) return false;
  const i32 pieces = pos.pieces_on_board[WHITE] + pos.pieces_on_board[BLACK];
  if (pieces <= 2) return true;
  const u64 bishops = pos.pieces_by_type[WHITE][BISHOP] | pos.pieces_by_type[BLACK][BISHOP];
  if (pieces == 3) return (bishops | pos.pieces_by_type[WHITE][KNIGHT] | pos.pieces_by_type[BLACK][KNIGHT]) != 0;
  for (i32 colour = WHITE; colour <= BLACK; colour++) {
    const u64 king_and_bishops = pos.pieces_by_type[colour][KING] | pos.pieces_by_type[colour][BISHOP];
    if (pos.pieces_all_rank[colour] != king_and_bishops) return false;
  }
  return (bishops & DARK_SQUARES) == 0 || (bishops & ~DARK_SQUARES) == 0;
}

bool IsEndOfGame(Position& pos, const Move* last_move) {
  return IsMate(pos, last_move) || IsStalemate(pos, last_move) || IsInsufficientMaterial(pos);
}

// The current move is not saved yet, so top - 1, top - 3, ... are the states after the
// engine's own earlier moves.
bool ShouldResign() {
  if (!engine_state.may_resign || !game_state.hopeless) return false;
  for (i32 k = 0; k < RESIGNATION_RUN; k++) {
    const i32 index = state_history.top - 1 - 2 * k;
    if (index < 0 || !state_history.game_states[index].hopeless) return false;
  }
  return true;
}

void CheckEndOfGame(const Move* move) {
  Position& pos = game_position;
  // A game that has ended is announced once: moves replayed after it in force mode would
  // otherwise claim the same draw again at every ply.
  if (game_state.game_over) return;
  const char* line = nullptr;
  if (IsMate(pos, move)) {
    line = pos.side_to_move == BLACK ? "1-0 {White mates}" : "0-1 {Black mates}";
  } else if (IsStalemate(pos, move)) {
    line = "1/2-1/2 {Stalemate}";
  } else if (IsThreefoldRepetition()) {
    line = "1/2-1/2 {Threefold repetition}";
  } else if (IsFiftyMoveRule()) {
    line = "1/2-1/2 {Fifty move rule}";
  } else if (IsInsufficientMaterial(pos)) {
    line = "1/2-1/2 {Insufficient material}";
  } else if (ShouldResign()) {
    line = "resign";
  }
  if (line == nullptr) return;
  game_state.game_over = 1;
  SendCommand(line);
}
