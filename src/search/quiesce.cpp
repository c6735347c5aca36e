// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// The capture search below the horizon, with its own table.
#include "search/quiesce.h"

#include <utility>

#include "board/generate.h"
#include "board/makemove.h"
#include "board/position.h"
#include "search/evaluate.h"
#include "search/searchthread.h"
#include "search/hash.h"

namespace {

void StoreQuiescence(const QuiescenceTable& table, Position& pos, i32 eval, i32 type, i32 move) {
  StoreQuiescenceHashTable(table, static_cast<u32>(pos.zobrist_key), static_cast<u32>(pos.zobrist_key >> 32), eval, type,
                           move);
}

// The table remembers moves by their place in generation order; after the table's move was
// swapped to the front, positions 0 and hash_index trade back. Stand pat (-1) stays -1.
i32 GenerationIndex(i32 index, i32 hash_index) {
  if (hash_index <= 0) return index;
  if (index == 0) return hash_index;
  if (index == hash_index) return 0;
  return index;
}

}  // namespace

i32 QuiescenceSearch(SearchThread& t, i32 alpha, i32 beta, i32 ply, const Move* last_move) {
  Position& pos = t.pos;
  t.info.pending_nodes++;
  NoteDepthReached(t.info, ply);

  const QuiescenceTable table = QuiescenceTableOf(t);
  i32 hash_index = -1;
  const i32 known = ProbeQuiescenceHashTable(table, static_cast<u32>(pos.zobrist_key), static_cast<u32>(pos.zobrist_key >> 32),
                                             alpha, beta, &hash_index);
  if (known != NO_SCORE) return known;

  i32 best = Evaluate(pos, t.pawn_cache);
  i32 best_index = -1;
  bool raised = false;
  if (best > alpha) {
    alpha = best;
    raised = true;
  }
  if (alpha >= beta) {
    StoreQuiescence(table, pos, alpha, HASH_LOWER, -1);
    return alpha;
  }

  Move moves[MAX_MOVES];
  i32 count = 0;
  GenerateCaptures(pos, moves, &count, last_move);
  // Captures of the king come out first: the move that led here left its own king en prise.
  if (count > 0 && TypeOf(moves[0].captured) == KING) return KING_CAPTURE - ply;

  if (hash_index > 0 && hash_index < count) {
    std::swap(moves[0], moves[hash_index]);
  } else {
    hash_index = -1;
  }

  for (i32 i = 0; i < count && i < PREFETCH_AHEAD; i++) PrefetchQuiescenceHashTable(table, KeyAfterMove(pos, &moves[i]));
  for (i32 i = 0; i < count; i++) {
    if (i + PREFETCH_AHEAD < count) PrefetchQuiescenceHashTable(table, KeyAfterMove(pos, &moves[i + PREFETCH_AHEAD]));
    MakeMove(pos, &moves[i]);
    const i32 value = -QuiescenceSearch(t, -beta, -alpha, ply + ONE_PLY, &moves[i]);
    UnMakeMove(pos, &moves[i]);
    if (value > best) {
      best = value;
      best_index = i;
    }
    if (best > alpha) {
      alpha = best;
      raised = true;
    }
    if (alpha >= beta) {
      StoreQuiescence(table, pos, alpha, HASH_LOWER, GenerationIndex(best_index, hash_index));
      return alpha;
    }
  }
  StoreQuiescence(table, pos, best, raised ? HASH_EXACT : HASH_UPPER, GenerationIndex(best_index, hash_index));
  return best;
}
