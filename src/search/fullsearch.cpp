// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
// The full search: the node's steps in order (numbered below), and the busy-move table that
// lets several threads search different moves of a node.
#include "search/fullsearch.h"

#include <cstring>

#include "board/generate.h"
#include "board/makemove.h"
#include "board/material.h"
#include "board/position.h"
#include "game/finish.h"
#include "search/evaluate.h"
#include "search/hash.h"
#include "search/poll.h"
#include "search/pool.h"
#include "search/quiesce.h"

// Third occurrence of the current position (same side to move) within the last 30 plies.
static bool IsSearchRepetition(Position& pos) {
  const i32 p = pos.zobrist_ply_number;
  const i32 lowest = p - 30 > 0 ? p - 30 : 0;
  i32 seen = 0;
  for (i32 i = p - 4; i >= lowest; i -= 2) {
    if (pos.zobrist_keys()[i] == pos.zobrist_key && ++seen >= 2) return true;
  }
  return false;
}

static i32 Material(Position& pos) { return pos.piece_weight_eval[pos.side_to_move] - pos.piece_weight_eval[pos.side_to_move ^ 1]; }

static i32 NullMoveDepth(i32 depth) {
  if (depth < 4 * ONE_PLY) return depth - 2 * ONE_PLY;
  if (depth < 8 * ONE_PLY) return depth - 3 * ONE_PLY;
  return depth - 4 * ONE_PLY;
}

static u32 KeyLow(Position& pos) { return static_cast<u32>(pos.zobrist_key); }
static u32 KeyHigh(Position& pos) { return static_cast<u32>(pos.zobrist_key >> 32); }

// Passing the turn still fails high: the side to move is far enough ahead to skip this node.
static bool IsNullMoveCutoff(SearchThread& t, i32 beta, i32 depth, i32 ply, i32* result) {
  Position& pos = t.pos;
  MakeNullMove(pos);
  i32 v = -KING_CAPTURE;  // the side that passed was in check
  if (!HaveKingCaptures(pos)) v = -FullSearch(t, -beta, -beta + 1, NullMoveDepth(depth), ply + ONE_PLY, nullptr, nullptr, 0);
  UnMakeNullMove(pos);
  if (t.info.stop) {
    *result = NO_SCORE;
    return true;
  }
  if (v >= beta && !IsMateEval(v)) {
    *result = v;
    return true;
  }
  return false;
}

static void StaticMargins(i32 depth, i32* m1, i32* m2) {
  if (depth <= ONE_PLY) {
    *m1 = 200, *m2 = 100;
  } else if (depth <= 2 * ONE_PLY) {
    *m1 = 500, *m2 = 400;
  } else {
    *m1 = 900, *m2 = 700;
  }
}

namespace {

// What one node carries through the passes over its move lists.
struct NodeState {
  i32 alpha;
  i32 beta;
  i32 depth;
  i32 ply;
  const Move* last_move;
  Line* pv;
  Line* child;  // the children's line, given only when the node has one of its own
  bool even_exchange;
  i32 hash_move;  // generation index of the table's move, -1 when none
  bool swapped;   // list[0] and list[hash_move] were exchanged
  i32 best;
  i32 best_index;
  bool raised;
};

}  // namespace

static i32 ChildDepth(Position& pos, const NodeState& node, const Move* m) {
  if (IsCheck(pos)) return node.depth;
  if (node.even_exchange && m->to == node.last_move->to) return node.depth;
  if (IsPawnToSeventhMove(m)) return node.depth;
  return node.depth - ONE_PLY;
}

// The index the tables record: the move's place in generation order, with the swap that put
// the table's move first undone.
static i32 GenerationIndex(const NodeState& node, i32 offset, i32 i) {
  if (offset == 0 && node.swapped) {
    if (i == 0) return node.hash_move;
    if (i == node.hash_move) return 0;
  }
  return offset + i;
}

// With several threads a move whose position another thread is searching right now waits
// until the node's other moves are done: by then that search is usually in the table, and
// meanwhile this thread searches what nobody else does. A small table of the positions under
// search (at depths worth sharing) tells them apart; one thread never looks at it.
namespace {
constexpr i32 BUSY_MIN_DEPTH = 4 * ONE_PLY;  // below this a search is too cheap to share

std::atomic<u64>& BusySlot(SearchPool& pool, u64 key) { return pool.busy_keys[key & (BUSY_SLOTS - 1)]; }
bool IsBusy(SearchPool& pool, u64 key) { return BusySlot(pool, key).load(std::memory_order_relaxed) == key; }
}  // namespace

// Searches one move of the node, marked busy while it runs when shared (child_key is then the
// key after it). true when the node is done (cutoff or stop) with *result set.
// Inlined into both of its calls: it is the inner loop's body.
[[gnu::always_inline]] static inline bool SearchOneMove(SearchThread& t, NodeState& node, const Move* m, i32 index,
                                                        bool shared, u64 child_key, i32* result) {
  Position& pos = t.pos;
  Line* child_line = node.child;
  if (shared) BusySlot(*t.pool, child_key).store(child_key, std::memory_order_relaxed);
  MakeMove(pos, m);
  const i32 new_depth = ChildDepth(pos, node, m);
  const u8 extended = new_depth == node.depth;
  i32 v;
  if (!node.raised) {
    v = -FullSearch(t, -node.beta, -node.alpha, new_depth, node.ply + ONE_PLY, m, child_line, extended);
  } else {
    v = -FullSearch(t, -node.alpha - 1, -node.alpha, new_depth, node.ply + ONE_PLY, m, nullptr, extended);
    if (v > node.alpha) v = -FullSearch(t, -node.beta, -node.alpha, new_depth, node.ply + ONE_PLY, m, child_line, extended);
  }
  UnMakeMove(pos, m);
  if (shared) {
    u64 expected = child_key;
    BusySlot(*t.pool, child_key).compare_exchange_strong(expected, 0, std::memory_order_relaxed);
  }
  if (t.info.stop) {
    *result = NO_SCORE;
    return true;
  }
  if (v > node.alpha) {
    node.raised = true;
    if (node.pv && v < node.beta) {
      node.pv->moves[0] = *m;
      std::memcpy(&node.pv->moves[1], child_line->moves, sizeof(Move) * static_cast<size_t>(child_line->count));
      node.pv->count = child_line->count + 1;
    }
    node.alpha = v;
  }
  if (v > node.best) {
    node.best = v;
    node.best_index = index;
  }
  if (node.alpha >= node.beta) {
    t.tables->Store(KeyLow(pos), KeyHigh(pos), node.alpha, node.depth, HASH_LOWER, node.best_index);
    *result = node.alpha;
    return true;
  }
  return false;
}

// Searches one list of moves. true when the node is done (cutoff or stop) with *result set.
static bool SearchMoves(SearchThread& t, NodeState& node, Move* list, i32 count, i32 offset, i32* result) {
  Position& pos = t.pos;
  const QuiescenceTable quiescence = QuiescenceTableOf(t);
  const bool may_defer = t.pool->defer_busy_moves && node.depth >= BUSY_MIN_DEPTH;
  i32 deferred[MAX_MOVES];
  i32 waiting = 0;
  for (i32 i = 0; i < count && i < PREFETCH_AHEAD; i++) t.tables->Prefetch(quiescence, KeyAfterMove(pos, &list[i]));
  for (i32 i = 0; i < count; i++) {
    const Move* m = &list[i];
    if (i + PREFETCH_AHEAD < count) t.tables->Prefetch(quiescence, KeyAfterMove(pos, m + PREFETCH_AHEAD));
    const u64 child_key = may_defer ? KeyAfterMove(pos, m) : 0;
    // The node's first move is always searched at once: it sets the bound the others need.
    if (may_defer && (i > 0 || offset > 0) && IsBusy(*t.pool, child_key)) {
      deferred[waiting++] = i;
      continue;
    }
    if (SearchOneMove(t, node, m, GenerationIndex(node, offset, i), may_defer, child_key, result)) return true;
  }
  for (i32 k = 0; k < waiting; k++) {
    const i32 i = deferred[k];
    const u64 child_key = KeyAfterMove(pos, &list[i]);
    if (SearchOneMove(t, node, &list[i], GenerationIndex(node, offset, i), true, child_key, result)) return true;
  }
  return false;
}

// A node below these many plies from the root, searched this deep, may pass its turn or stand
// on its static score; the root's own moves and their replies are always searched.
constexpr i32 PRUNING_MIN_PLY = 3 * ONE_PLY;
constexpr i32 NULL_MOVE_MIN_DEPTH = 3 * ONE_PLY;
constexpr i32 STATIC_PRUNING_MAX_DEPTH = 4 * ONE_PLY;
// Internal deepening: a node this deep without a table move searches shallower first.
constexpr i32 IID_MIN_DEPTH = 5 * ONE_PLY;
constexpr i32 IID_LONG_DEPTH = 8 * ONE_PLY;  // from here two plies shallower, three plies

i32 FullSearch(SearchThread& t, i32 alpha, i32 beta, i32 depth, i32 ply, const Move* last_move, Line* pv, u8 extended) {
  Position& pos = t.pos;
  if (pv) pv->count = 0;
  // Step 1: count the node; a poll may stop the search.
  if (CountNodeAndPoll(t)) {
    t.info.stop = 1;
    return NO_SCORE;
  }
  NoteDepthReached(t.info, ply);
  // Step 2: draws by repetition and by material.
  if (!pos.null_move_made && IsSearchRepetition(pos)) return 0;
  // A king left en prise is a lost position whatever material remains: K x Q next to its
  // own king leaves two bare kings, and scoring that as a draw would hide every such mate.
  if (IsInsufficientMaterial(pos) && !HaveKingCaptures(pos)) return 0;

  // Step 3: the tables' score, when it is deep enough and fits the window; their move else.
  i32 h = -1;
  const i32 probed = t.tables->Probe(KeyLow(pos), KeyHigh(pos), alpha, beta, depth, &h);
  if (probed != NO_SCORE) return probed;
  // Step 4: the horizon, where the capture search takes over.
  if (depth < ONE_PLY || ply >= t.info.max_ply) return QuiescenceSearch(t, alpha, beta, ply, last_move);

  if (!pos.null_move_made && !extended) {
    const bool window_is_plain = !IsMateEval(alpha) && !IsMateEval(beta);
    i32 e = NO_SCORE;  // evaluated once, and only when a test needs it
    // Step 5: null move: passing the turn still fails high.
    if (!t.info.in_iid && depth >= NULL_MOVE_MIN_DEPTH && ply >= PRUNING_MIN_PLY && window_is_plain &&
        Material(pos) >= beta - 200 && pos.pieces_on_board[0] + pos.pieces_on_board[1] > 4 && !HaveKingCaptures(pos) &&
        (e = Evaluate(pos, t.pawn_cache)) >= beta) {
      i32 result;
      if (IsNullMoveCutoff(t, beta, depth, ply, &result)) return result;
    }
    // Step 6: static pruning near the horizon: a score far enough above beta stands, one a
    // little above it takes a ply off the search.
    if (depth <= STATIC_PRUNING_MAX_DEPTH && ply >= PRUNING_MIN_PLY && window_is_plain && Material(pos) >= beta &&
        !(last_move && IsCaptureMove(last_move)) && !HaveKingCaptures(pos) && !IsCheck(pos)) {
      i32 m1, m2;
      StaticMargins(depth, &m1, &m2);
      if (e == NO_SCORE) e = Evaluate(pos, t.pawn_cache);
      if (e - m1 >= beta) return e;
      if (e - m2 >= beta) {
        depth -= ONE_PLY;
        if (depth < ONE_PLY) return QuiescenceSearch(t, alpha, beta, ply, last_move);
      }
    }
  }

  // Step 7: the captures; one of the king ends the node.
  Move list[MAX_MOVES];
  i32 captures = 0;
  GenerateCaptures(pos, list, &captures, last_move);
  if (captures > 0 && TypeOf(list[0].captured) == KING) return KING_CAPTURE - ply;

  // Step 8: internal deepening, for a move to search first where the tables have none.
  if (depth >= IID_MIN_DEPTH && h < 0 && !pos.null_move_made && !t.info.in_iid) {
    t.info.in_iid = 1;
    const i32 shallower = depth >= IID_LONG_DEPTH ? depth - 3 * ONE_PLY : depth - 2 * ONE_PLY;
    const i32 v = FullSearch(t, alpha, beta, shallower, ply, last_move, nullptr, extended);
    if (v > alpha && !t.info.stop) t.tables->Probe(KeyLow(pos), KeyHigh(pos), alpha, beta, depth, &h);
    t.info.in_iid = 0;
    if (t.info.stop) return NO_SCORE;
  }

  // Step 9: the moves, the table's first; the quiet moves come in one list with the captures
  // when the table's move is one of them, in a second pass otherwise.
  i32 count = captures;
  const bool single_phase = h >= captures;
  if (single_phase) {
    i32 quiet = 0;
    GenerateNonCaptures(pos, list + captures, &quiet);
    count += quiet;
  }

  Line child;
  NodeState node{alpha, beta, depth, ply, last_move, pv, pv ? &child : nullptr, false, h, false, -KING_CAPTURE, -1, false};
  if (h > 0 && h < count) {
    const Move first = list[0];
    list[0] = list[h];
    list[h] = first;
    node.swapped = true;
  }
  node.even_exchange = last_move && PIECE_WEIGHT[TypeOf(last_move->piece)] == PIECE_WEIGHT[TypeOf(last_move->captured)];

  i32 result;
  if (SearchMoves(t, node, list, count, 0, &result)) return result;
  i32 last_count = count;
  if (!single_phase) {
    GenerateNonCaptures(pos, list, &last_count);
    if (SearchMoves(t, node, list, last_count, captures, &result)) return result;
  }

  // Step 10: mate and stalemate, and the node's result into the tables.
  const i32 mated = -(KING_CAPTURE - (ply + ONE_PLY));
  if (node.best == mated || last_count == 0) {
    if (IsStalemate(pos, last_move)) return 0;
    // No move at all and in check: as mated as a side whose every move loses the king.
    if (node.best == -KING_CAPTURE) node.best = mated;
  }
  t.tables->Store(KeyLow(pos), KeyHigh(pos), node.best, node.depth, node.raised ? HASH_EXACT : HASH_UPPER, node.best_index);
  return node.best;
}
