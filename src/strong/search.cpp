// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
// The strong search below the root. The steps of a node are numbered in the order they are
// taken; each says what it saves or buys.
#include "strong/search.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "board/generate.h"
#include "board/makemove.h"
#include "game/finish.h"
#include "strong/evaluation.h"
#include "strong/movepick.h"
#include "strong/see.h"
#include "strong/table.h"

namespace strong {

namespace {

constexpr i32 REVERSE_FUTILITY_DEPTH = 8;
constexpr i32 REVERSE_FUTILITY_MARGIN = 70;
constexpr i32 FUTILITY_DEPTH = 8;
constexpr i32 FUTILITY_BASE = 80;
constexpr i32 FUTILITY_PER_PLY = 90;
constexpr i32 NULL_MOVE_DEPTH = 3;
constexpr i32 RAZOR_MARGIN = 250;
constexpr i32 SEE_QUIET_MARGIN = 60;
constexpr i32 SEE_CAPTURE_MARGIN = 100;
constexpr i32 QUIESCENCE_DELTA = 200;
constexpr i32 SINGULAR_DEPTH = 7;
constexpr i32 PROBCUT_DEPTH = 5;
constexpr i32 PROBCUT_MARGIN = 180;
constexpr i32 HISTORY_REDUCTION_DIVISOR = 8192;



void Gravity(i16& entry, i32 bonus) {
  const i32 clamped = std::clamp(bonus, -HISTORY_MAX, HISTORY_MAX);
  entry = static_cast<i16>(entry + clamped - entry * std::abs(clamped) / HISTORY_MAX);
}

i32 HistoryBonus(i32 depth) { return std::min(1700, 320 * depth - 200); }

bool HasPieces(const Position& pos, i32 side) {
  const u64* s = pos.pieces_by_type[side];
  return (s[KNIGHT] | s[BISHOP] | s[ROOK] | s[QUEEN]) != 0;
}

bool InCheck(const Position& pos) { return IsCheck(pos); }

// A repetition of a position of this line or of the game before it, back to the last null move
// (a null move joins positions that no game could). Two occurrences are enough inside the tree.
bool IsRepetition(const Position& pos, i32 null_floor) {
  const i32 p = pos.zobrist_ply_number;
  const i32 lowest = std::max(null_floor, p - 100);
  for (i32 i = p - 4; i >= lowest && i >= -KEY_HISTORY_BEFORE; i -= 2)
    if (pos.zobrist_keys()[i] == pos.zobrist_key) return true;
  return false;
}

// The pieces that could be pinned to the king, or the king itself: only their moves (and en
// passant, and every move in check) need the full legality test.
u64 LegalitySuspects(const Position& pos) {
  const i32 side = pos.side_to_move;
  const u64 king = pos.pieces_by_type[side][KING];
  if (!king) return 0;
  const i32 k = FirstBitNumber(king);
  return LINES_STRAIGHT[k] | LINES_DIAGONAL[k] | king;
}

bool IsLegal(Position& pos, const Move& m, u64 suspects, bool in_check) {
  if (!in_check && !m.en_passant && !(suspects & (u64{1} << m.from))) return true;
  return IsLegalMove(pos, &m);
}

void UpdatePv(StrongThread& t, i32 ply, const Move& m) {
  t.pv[ply][0] = m;
  const i32 below = ply + 1 <= MAX_PLY ? t.pv_length[ply + 1] : 0;
  std::memcpy(&t.pv[ply][1], t.pv[ply + 1], sizeof(Move) * static_cast<size_t>(below));
  t.pv_length[ply] = below + 1;
}

void RewardCapture(StrongThread& t, const Move& best, const Move* tried, i32 tried_count, i32 depth) {
  const i32 bonus = HistoryBonus(depth);
  Gravity(t.histories.capture[PieceSlot(best)][best.to][CapturedType(best)], bonus);
  for (i32 i = 0; i < tried_count; i++)
    Gravity(t.histories.capture[PieceSlot(tried[i])][tried[i].to][CapturedType(tried[i])], -bonus);
}

void UpdateContinuation(StrongThread& t, const Move& m, i32 ply, i32 bonus) {
  const i32 pt = PieceTo(m);
  for (const i32 back : {1, 2, 4}) {
    Frame* f = t.FrameAt(ply - back);
    if (f->continuation != nullptr) Gravity((*f->continuation)[pt], bonus);
  }
}

}  // namespace

void InitializeReductions(Reductions* r) {
  for (i32 d = 0; d < 64; d++)
    for (i32 m = 0; m < 64; m++)
      r->table[d][m] = d == 0 || m == 0 ? 0 : static_cast<i8>(0.8 + std::log(d) * std::log(m) / 2.3);
}

void ClearHistories(StrongThread& t) {
  std::memset(&t.histories, 0, sizeof t.histories);
  std::memset(t.frames, 0, sizeof t.frames);
  for (Frame& f : t.frames) f.piece_to = -1;
}

void MakeLineMove(StrongThread& t, const Move& m, i32 ply) {
  Frame* f = t.FrameAt(ply);
  f->move = m;
  f->piece_to = PieceTo(m);
  f->continuation = &t.histories.continuation[f->piece_to];
  t.FrameAt(ply + 1)->null_floor = f->null_floor;
  MakeMove(t.base->pos, &m);
}

void UnmakeLineMove(StrongThread& t, const Move& m) { UnMakeMove(t.base->pos, &m); }

void RewardQuiet(StrongThread& t, const Move& best, const Move* tried, i32 tried_count, i32 ply, i32 depth) {
  Frame* f = t.FrameAt(ply);
  const u16 code = EncodeMove(best);
  if (f->killers[0] != code) {
    f->killers[1] = f->killers[0];
    f->killers[0] = code;
  }
  const Frame* parent = t.FrameAt(ply - 1);
  if (parent->piece_to >= 0) t.histories.counter[parent->piece_to] = code;
  const i32 bonus = HistoryBonus(depth);
  const i32 side = ColorOf(best.piece);
  Gravity(t.histories.butterfly[side][best.from][best.to], bonus);
  UpdateContinuation(t, best, ply, bonus);
  for (i32 i = 0; i < tried_count; i++) {
    Gravity(t.histories.butterfly[side][tried[i].from][tried[i].to], -bonus);
    UpdateContinuation(t, tried[i], ply, -bonus);
  }
}

i32 Quiescence(StrongThread& t, i32 alpha, i32 beta, i32 ply, const Move* last_move) {
  Position& pos = t.base->pos;
  t.base->info.pending_nodes++;
  NoteDepthReached(t.base->info, QUARTERS_PER_PLY * ply);
  t.pv_length[ply] = 0;
  if (IsInsufficientMaterial(pos)) return 0;
  const bool in_check = InCheck(pos);
  if (ply >= MAX_PLY) return in_check ? 0 : EvaluateStrong(pos, t.pawns);

  const TableHit hit = ProbeQuiescenceTable(*t.base->tables, pos.zobrist_key, ply);
  if (hit.found && (hit.bound == HASH_EXACT || (hit.bound == HASH_LOWER && hit.score >= beta) ||
                    (hit.bound == HASH_UPPER && hit.score <= alpha)))
    return hit.score;

  i32 best = -INFINITE_SCORE;
  i32 stand = -INFINITE_SCORE;
  if (!in_check) {
    stand = best = EvaluateStrong(pos, t.pawns);
    if (best >= beta) return best;
    if (best > alpha) alpha = best;
  }

  MovePicker picker(t, last_move, hit.found ? hit.move : 0, ply, !in_check);
  const u64 suspects = LegalitySuspects(pos);
  const i32 original_alpha = alpha;
  u16 best_code = 0;
  i32 legal = 0;
  Move m;
  i32 order;
  while (picker.Next(&m, &order)) {
    // Losing captures cannot lift the score; nor can a capture worth less than the gap to alpha.
    if (!in_check && order == ORDER_BAD_CAPTURE) break;
    if (!IsLegal(pos, m, suspects, in_check)) continue;
    legal++;
    if (!in_check && !IsQueenPromotion(m) && stand + SEE_VALUE[CapturedType(m)] + QUIESCENCE_DELTA <= alpha) continue;
    PrefetchQuiescenceSlot(*t.base->tables, KeyAfterMove(pos, &m));
    MakeLineMove(t, m, ply);
    const i32 v = -Quiescence(t, -beta, -alpha, ply + 1, &m);
    UnmakeLineMove(t, m);
    if (v > best) {
      best = v;
      if (v > alpha) {
        alpha = v;
        best_code = EncodeMove(m);
        if (v >= beta) break;
      }
    }
  }
  if (in_check && legal == 0) return MatedAt(ply);
  const u16 bound = best >= beta ? HASH_LOWER : (alpha > original_alpha ? HASH_EXACT : HASH_UPPER);
  StoreQuiescenceTable(*t.base->tables, pos.zobrist_key, ply, best, bound, best_code);
  return best;
}

i32 Search(StrongThread& t, i32 alpha, i32 beta, i32 depth, i32 ply, const Move* last_move, bool cut_node) {
  Position& pos = t.base->pos;
  const bool pv_node = beta - alpha > 1;
  Frame* f = t.FrameAt(ply);
  t.pv_length[ply] = 0;

  // 1. Below the horizon the quiescence search takes over.
  if (depth <= 0) return Quiescence(t, alpha, beta, ply, last_move);
  if (CountNodeAndPoll(*t.base)) {
    t.base->info.stop = 1;
    return 0;
  }
  NoteDepthReached(t.base->info, QUARTERS_PER_PLY * ply);

  // 2. Draws by repetition and by material, the deepest ply, and mate-distance pruning: no line
  // here can end sooner than a mate already found.
  if (IsRepetition(pos, f->null_floor) || IsInsufficientMaterial(pos)) return 0;
  const bool in_check = InCheck(pos);
  if (ply >= MAX_PLY) return in_check ? 0 : EvaluateStrong(pos, t.pawns);
  alpha = std::max(alpha, MatedAt(ply));
  beta = std::min(beta, -MatedAt(ply + 1));
  if (alpha >= beta) return alpha;

  // 3. The table: its move leads, and outside the principal line a deep enough bound ends the node.
  const u16 excluded = f->excluded;
  const TableHit hit = excluded ? TableHit{} : ProbeTable(*t.base->tables, pos.zobrist_key, ply);
  const u16 table_move = hit.found ? hit.move : 0;
  if (!pv_node && hit.found && hit.depth >= depth &&
      (hit.bound == HASH_EXACT || (hit.bound == HASH_LOWER && hit.score >= beta) ||
       (hit.bound == HASH_UPPER && hit.score <= alpha)))
    return hit.score;

  // 4. The static evaluation, and whether it improves on the one two plies before.
  i32 eval = in_check ? -INFINITE_SCORE : EvaluateStrong(pos, t.pawns);
  if (!in_check && hit.found && hit.bound != HASH_UPPER && hit.score > eval && !IsMateEval(hit.score)) eval = hit.score;
  if (!in_check && hit.found && hit.bound == HASH_UPPER && hit.score < eval && !IsMateEval(hit.score)) eval = hit.score;
  f->static_eval = in_check ? -INFINITE_SCORE : eval;
  const i32 before = t.FrameAt(ply - 2)->static_eval;
  const bool improving = !in_check && before != -INFINITE_SCORE && f->static_eval > before;
  t.FrameAt(ply + 1)->killers[0] = t.FrameAt(ply + 1)->killers[1] = 0;
  t.FrameAt(ply + 1)->excluded = 0;

  if (!pv_node && !in_check && !excluded) {
    // 5. Reverse futility: far enough above beta that a shallow search would not fall below it.
    if (depth <= REVERSE_FUTILITY_DEPTH && eval - REVERSE_FUTILITY_MARGIN * (depth - improving) >= beta &&
        !IsMateEval(beta))
      return eval;
    // 6. Razoring: far below alpha at the frontier, only captures can help.
    if (depth <= 2 && eval + RAZOR_MARGIN * depth <= alpha) {
      const i32 v = Quiescence(t, alpha, alpha + 1, ply, last_move);
      if (v <= alpha) return v;
    }
    // 7. Null move: passing still fails high, so this node is not worth a full search. The
    // reduction grows with the depth and the margin above beta.
    if (depth >= NULL_MOVE_DEPTH && eval >= beta && f->piece_to >= -1 && last_move != nullptr &&
        HasPieces(pos, pos.side_to_move) && ply >= t.nmp_min_ply && !IsMateEval(beta)) {
      const i32 r = 3 + depth / 3 + std::min((eval - beta) / 200, 3);
      f->piece_to = -2;  // a null move stands at this ply
      f->continuation = nullptr;
      t.FrameAt(ply + 1)->null_floor = pos.zobrist_ply_number + 1;
      MakeNullMove(pos);
      const i32 v = -Search(t, -beta, -beta + 1, depth - r, ply + 1, nullptr, !cut_node);
      UnMakeNullMove(pos);
      if (t.base->info.stop) return 0;
      if (v >= beta) {
        const i32 score = IsMateEval(v) ? beta : v;
        if (depth < 12 || t.nmp_min_ply > 0) return score;
        // Deep null-move cutoffs are verified without null moves near the root of the check.
        t.nmp_min_ply = ply + 3 * (depth - r) / 4;
        const i32 verified = Search(t, beta - 1, beta, depth - r, ply, last_move, false);
        t.nmp_min_ply = 0;
        if (verified >= beta) return score;
      }
    }
    // 8. ProbCut: a capture that beats beta by a margin at a reduced depth very likely beats it.
    if (depth >= PROBCUT_DEPTH && !IsMateEval(beta) &&
        !(hit.found && hit.depth >= depth - 3 && hit.score < beta + PROBCUT_MARGIN)) {
      const i32 raised = beta + PROBCUT_MARGIN;
      Move captures[MAX_MOVES];
      i32 capture_count = 0;
      GenerateCaptures(pos, captures, &capture_count, last_move);
      const u64 suspects = LegalitySuspects(pos);
      for (i32 i = 0; i < capture_count; i++) {
        const Move m = captures[i];
        if (!SeeAtLeast(pos, m, raised - eval) || !IsLegal(pos, m, suspects, false)) continue;
        MakeLineMove(t, m, ply);
        i32 v = -Quiescence(t, -raised, -raised + 1, ply + 1, &m);
        if (v >= raised) v = -Search(t, -raised, -raised + 1, depth - 4, ply + 1, &m, !cut_node);
        UnmakeLineMove(t, m);
        if (t.base->info.stop) return 0;
        if (v >= raised) {
          StoreTable(*t.base->tables, pos.zobrist_key, ply, v, depth - 3, HASH_LOWER, EncodeMove(m), t.age);
          return v;
        }
      }
    }
  }

  // 9. Without a table move a deep node is searched a ply shallower: its ordering is poor anyway,
  // and the table will have a move when the node comes again.
  if (depth >= 4 && !table_move && !excluded) depth--;

  MovePicker picker(t, last_move, table_move, ply, false);
  const u64 suspects = LegalitySuspects(pos);

  Move quiets_tried[64];
  i32 quiets_count = 0;
  Move captures_tried[32];
  i32 captures_count = 0;
  const i32 original_alpha = alpha;
  i32 best = -INFINITE_SCORE;
  Move best_move{};
  best_move.from = -1;
  i32 legal = 0;
  bool skip_quiets = false;
  const i32 late_limit = (3 + depth * depth) / (2 - improving);

  Move m;
  i32 order;
  while (picker.Next(&m, &order)) {
    const u16 code = EncodeMove(m);
    if (code == excluded) continue;
    const bool quiet = IsQuiet(m);
    if (quiet && skip_quiets) continue;
    if (!IsLegal(pos, m, suspects, in_check)) continue;
    legal++;
    const i32 history = quiet ? QuietHistory(t, m, ply) : 0;
    const i32 reduction_base = t.reductions->table[std::min(depth, 63)][std::min(legal, 63)];

    // 10. Pruning of late and hopeless moves, once a move has kept the node from being mated.
    if (!pv_node && best > -MATE_BOUND && HasPieces(pos, pos.side_to_move)) {
      const i32 lmr_depth = std::max(depth - 1 - reduction_base, 0);
      if (quiet) {
        if (legal > late_limit) {  // late-move pruning
          skip_quiets = true;
          picker.SkipQuiets();
          continue;
        }
        if (!in_check && lmr_depth <= FUTILITY_DEPTH && eval + FUTILITY_BASE + FUTILITY_PER_PLY * lmr_depth <= alpha &&
            history < 12000) {  // futility at the parent
          skip_quiets = true;
          picker.SkipQuiets();
          continue;
        }
        if (lmr_depth <= 8 && !SeeAtLeast(pos, m, -SEE_QUIET_MARGIN * lmr_depth)) continue;
      } else if (depth <= 8 && !SeeAtLeast(pos, m, -SEE_CAPTURE_MARGIN * depth)) {
        continue;
      }
    }

    // 11. Extensions: a table move that no other move comes close to (singular) and checks.
    i32 extension = 0;
    if (code == table_move && depth >= SINGULAR_DEPTH && !excluded && ply < 2 * t.root_depth && hit.found &&
        hit.bound != HASH_UPPER && hit.depth >= depth - 3 && !IsMateEval(hit.score)) {
      const i32 singular_beta = hit.score - 2 * depth;
      f->excluded = code;
      const i32 v = Search(t, singular_beta - 1, singular_beta, (depth - 1) / 2, ply, last_move, cut_node);
      f->excluded = 0;
      if (t.base->info.stop) return 0;
      if (v < singular_beta) extension = 1;
      else if (singular_beta >= beta) return singular_beta;  // several moves beat beta: multi-cut
    }

    PrefetchTable(*t.base->tables, KeyAfterMove(pos, &m));
    MakeLineMove(t, m, ply);
    const bool gives_check = InCheck(pos);
    if (gives_check && extension == 0) extension = 1;
    const i32 new_depth = depth - 1 + extension;

    // 12. Late-move reductions, then the principal-variation search.
    i32 v;
    if (depth >= 3 && legal > 1 + pv_node && (quiet || order == ORDER_BAD_CAPTURE)) {
      i32 r = reduction_base;
      r += !improving;
      r -= pv_node;
      r += cut_node;
      r -= gives_check;
      if (quiet) r -= history / HISTORY_REDUCTION_DIVISOR;
      if (order >= ORDER_COUNTER && order < ORDER_GOOD_CAPTURE) r--;  // killers and the countermove
      const i32 reduced = std::clamp(new_depth - r, 1, new_depth);
      v = -Search(t, -alpha - 1, -alpha, reduced, ply + 1, &m, true);
      if (v > alpha && reduced < new_depth) v = -Search(t, -alpha - 1, -alpha, new_depth, ply + 1, &m, !cut_node);
    } else if (!pv_node || legal > 1) {
      v = -Search(t, -alpha - 1, -alpha, new_depth, ply + 1, &m, !cut_node);
    } else {
      v = alpha + 1;  // the first move of a principal node gets the full window below
    }
    if (pv_node && (legal == 1 || (v > alpha && v < beta))) v = -Search(t, -beta, -alpha, new_depth, ply + 1, &m, false);
    UnmakeLineMove(t, m);
    if (t.base->info.stop) return 0;

    if (v > best) {
      best = v;
      if (v > alpha) {
        best_move = m;
        alpha = v;
        if (pv_node) UpdatePv(t, ply, m);
        if (v >= beta) break;
      }
    }
    if (quiet && quiets_count < 64) quiets_tried[quiets_count++] = m;
    else if (!quiet && captures_count < 32) captures_tried[captures_count++] = m;
  }

  // 13. No legal move: mate or stalemate (a singular test with its one move left out fails low).
  if (legal == 0) return excluded ? alpha : (in_check ? MatedAt(ply) : 0);

  // 14. The histories learn from a cutoff: the move that caused it, against those tried before.
  if (best >= beta) {
    if (IsQuiet(best_move)) RewardQuiet(t, best_move, quiets_tried, quiets_count, ply, depth);
    else RewardCapture(t, best_move, captures_tried, captures_count, depth);
  }

  // 15. The table keeps the result, unless a move was left out for a singular test.
  if (!excluded) {
    const u16 bound = best >= beta ? HASH_LOWER : (alpha > original_alpha ? HASH_EXACT : HASH_UPPER);
    StoreTable(*t.base->tables, pos.zobrist_key, ply, best, depth, bound, best_move.from >= 0 ? EncodeMove(best_move) : table_move, t.age);
  }
  return best;
}

}  // namespace strong
