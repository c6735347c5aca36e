// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// A line carried on from the tables, each move checked on the board before it is played.
#include "search/tableline.h"

#include "board/generate.h"
#include "board/makemove.h"
#include "board/position.h"
#include "game/finish.h"
#include "search/hash.h"

namespace {

// The generated move that equals the given one, when it is legal here.
bool IsLegalHere(Position& pos, const Move* m, const Move* last_move) {
  Move list[MAX_MOVES];
  i32 n = 0;
  GenerateAllMoves(pos, list, &n, last_move);
  for (i32 i = 0; i < n; i++) {
    if (IsEqualMove(&list[i], m) && list[i].new_piece == m->new_piece) return IsLegalMove(pos, &list[i]);
  }
  return false;
}

// The tables name a move by its place in the generation order, or by the move itself when the
// search that stored it orders its moves another way.
bool TableMove(const TranspositionTables& tables, Position& pos, const Move* last_move, Move* move) {
  i32 field = NO_TABLE_MOVE;
  tables.Probe(pos.zobrist_key, -KING_CAPTURE, KING_CAPTURE, 0, &field);
  if (field == NO_TABLE_MOVE) return false;
  Move list[MAX_MOVES];
  i32 n = 0;
  GenerateAllMoves(pos, list, &n, last_move);
  i32 index = field;
  if (IsPackedTableMove(field)) {
    index = 0;
    while (index < n && !IsPackedMoveOf(field, list[index])) index++;
  }
  if (index < 0 || index >= n || !IsLegalMove(pos, &list[index])) return false;
  *move = list[index];
  return true;
}

// Room in the key history for one more move on the board.
bool HasRoomForMove(const Position& pos) { return pos.zobrist_ply_number < KEY_HISTORY_PLIES - 1; }

}  // namespace

void ExtendLineFromTables(const TranspositionTables& tables, Position& pos, Line* line, i32 length, const Move* last_move) {
  if (length > MAX_SEARCH_PLIES) length = MAX_SEARCH_PLIES;
  i32 played = 0;
  bool open = true;  // the line may go on from where it stands
  const Move* last = last_move;
  while (played < line->count) {
    const Move* m = &line->moves[played];
    if (!HasRoomForMove(pos) || !IsLegalHere(pos, m, last)) {
      open = false;
      break;
    }
    MakeMove(pos, m);
    last = m;
    ++played;
    if (IsEndOfGame(pos, m)) {
      open = false;
      break;
    }
  }
  if (open) {
    Move next;
    while (line->count < length && HasRoomForMove(pos) && TableMove(tables, pos, last, &next)) {
      line->moves[line->count] = next;
      last = &line->moves[line->count++];
      MakeMove(pos, last);
      ++played;
      if (IsEndOfGame(pos, last)) break;
    }
  }
  for (i32 i = played - 1; i >= 0; i--) UnMakeMove(pos, &line->moves[i]);
}
