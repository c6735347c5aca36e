// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// Incremental make and unmake of moves and null moves on the one position: board, sets in all
// layouts, counts, running sums, hash key with its en-passant part and the key history.
#pragma once
#include "board/move.h"
#include "board/position.h"
#include "board/zobrist.h"

void MakeMove(Position& pos, const Move* m);
void UnMakeMove(Position& pos, const Move* m);
void MakeNullMove(Position& pos);
void UnMakeNullMove(Position& pos);

// The key MakeMove will give, except for lost castling and a new en-passant chance: near
// enough to start loading the child's table slots before the move is made.
inline u64 KeyAfterMove(const Position& pos, const Move* m) {
  const i32 side = 8 * pos.side_to_move, opp = 8 - side;
  u64 key = pos.zobrist_key ^ pos.zobrist_xor ^ ZOBRIST_KEY_SIDE_SWITCH ^ ZOBRIST_KEY_GLOBAL[TypeOf(m->piece) + side][m->from] ^
            ZOBRIST_KEY_GLOBAL[TypeOf(m->new_piece) + side][m->to];
  if (m->captured != EMPTY) key ^= ZOBRIST_KEY_GLOBAL[TypeOf(m->captured) + opp][m->to];
  return key;
}
