// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
// The strong search's root: the legal root moves the protocol allows, iterative deepening with
// aspiration windows and several lines, the clock's two limits and the helper threads.
#include "strong/strong.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>

#include "board/generate.h"
#include "board/makemove.h"
#include "game/finish.h"
#include "game/game.h"
#include "platform/clock.h"
#include "platform/thread.h"
#include "records/notation.h"
#include "search/rootsearch.h"
#include "search/budget.h"
#include "search/limits.h"
#include "search/poll.h"
#include "search/pool.h"
#include "search/strength.h"
#include "strong/evaluation.h"
#include "strong/table.h"

namespace strong {

namespace {

constexpr i32 ASPIRATION_DEPTH = 5;
constexpr i32 ASPIRATION_WINDOW = 14;
constexpr i32 MOVES_TO_GO_SUDDEN_DEATH = 26;
constexpr u64 CLOCK_SAFETY_MS = 30;  // the interface's and the system's delay in passing the move on
constexpr i32 ITERATION_DEPTH_NEVER_PASSED = 1 << 30;
constexpr u64 SHORT_BUDGET_MS = 10 * SHORT_BUDGET;  // a hard limit this short is watched more often

bool SameRootMove(const Move& a, const Move& b) {
  return IsEqualMove(&a, &b) && a.new_piece == b.new_piece && a.castle == b.castle;
}

bool IsMoveIn(const Move& m, const Move* list, i32 count) {
  for (i32 i = 0; i < count; i++)
    if (SameRootMove(m, list[i])) return true;
  return false;
}

// The legal moves, those the protocol names (all without a list) less those it leaves out.
i32 PrepareRoot(Position& pos, Root& root, const Move* last_move, const SearchLimits& limits) {
  Move list[MAX_MOVES];
  i32 n = 0;
  GenerateAllLegalMoves(pos, list, &n, last_move);
  root.count = 0;
  for (i32 i = 0; i < n && root.count < ROOT_MOVES; i++) {
    if (limits.root_count > 0 && !IsMoveIn(list[i], limits.root_moves, limits.root_count)) continue;
    if (IsMoveIn(list[i], limits.excluded_moves, limits.excluded_count)) continue;
    RootMove& r = root.moves[root.count++];
    r.move = list[i];
    r.score = r.previous = -INFINITE_SCORE;
    r.pv_length = 1;
    r.pv[0] = list[i];
  }
  root.lines = std::clamp(limits.lines, 1, std::max(root.count, 1));
  return root.count;
}

void ResetFrames(StrongThread& t) {
  for (Frame& f : t.frames) {
    f.static_eval = -INFINITE_SCORE;
    f.killers[0] = f.killers[1] = 0;
    f.excluded = 0;
    f.piece_to = -1;
    f.continuation = nullptr;
    f.null_floor = 0;
  }
  t.nmp_min_ply = 0;
}

// Stable: a move passes another only with a strictly higher score.
void SortRootMoves(Root& root, i32 from, i32 to) {
  for (i32 i = from + 1; i < to; i++) {
    RootMove r;
    std::memcpy(&r, &root.moves[i], sizeof r);
    i32 j = i;
    for (; j > from && root.moves[j - 1].score < r.score; j--) std::memcpy(&root.moves[j], &root.moves[j - 1], sizeof r);
    std::memcpy(&root.moves[j], &r, sizeof r);
  }
}

// One pass over the root moves from line `line` on, in a window. A move that raises alpha is put
// first among them at once, so that a stopped pass still has its best move in front.
i32 SearchRootMoves(StrongThread& t, Root& root, i32 line, i32 alpha, i32 beta, i32 depth, const SearchContext* main) {
  Position& pos = t.base->pos;
  i32 best = -INFINITE_SCORE;
  i32 searched = 0;
  for (i32 i = line; i < root.count; i++) {
    RootMove& r = root.moves[i];
    const Move m = r.move;
    if (main) {
      main->analysis->moves_left = root.count - i - 1;
      std::snprintf(main->analysis->current_move, sizeof main->analysis->current_move, "%s", WrittenMove(&m));
      main->ReportRootMove(depth, &m, i + 1);
    }
    MakeLineMove(t, m, 0);
    const bool gives_check = IsCheck(pos);
    const i32 new_depth = depth - 1 + (gives_check ? 1 : 0);
    i32 v;
    if (searched == 0) {
      v = -Search(t, -beta, -alpha, new_depth, 1, &m, false);
    } else {
      const bool late_quiet = depth >= 3 && searched >= 3 && !IsCaptureMove(&m) && !gives_check;
      const i32 reduced = late_quiet ? new_depth - 1 : new_depth;
      v = -Search(t, -alpha - 1, -alpha, reduced, 1, &m, true);
      if (v > alpha && reduced < new_depth) v = -Search(t, -alpha - 1, -alpha, new_depth, 1, &m, true);
      if (v > alpha && v < beta) v = -Search(t, -beta, -alpha, new_depth, 1, &m, false);
    }
    UnmakeLineMove(t, m);
    searched++;
    if (t.base->info.stop) return best;
    if (v > best) best = v;
    if (v > alpha || searched == 1) {
      r.score = v;
      r.pv[0] = m;
      const i32 below = std::min(t.pv_length[1], ROOT_LINE - 1);
      std::memcpy(&r.pv[1], t.pv[1], sizeof(Move) * static_cast<size_t>(below));
      r.pv_length = below + 1;
    } else {
      r.score = -INFINITE_SCORE;
    }
    if (v > alpha) {
      alpha = v;
      // The new best leads the others (shifted down one, in their order).
      RootMove raised;
      std::memcpy(&raised, &r, sizeof raised);
      std::memmove(&root.moves[line + 1], &root.moves[line], sizeof(RootMove) * static_cast<size_t>(i - line));
      std::memcpy(&root.moves[line], &raised, sizeof raised);
      if (v >= beta) return v;
    }
    if (main && IsNodeLimitReached(*main->pool)) {
      t.base->info.stop = 1;
      return best;
    }
  }
  return best;
}

void ToLine(const RootMove& r, Line* line) {
  line->count = r.pv_length;
  std::memcpy(line->moves, r.pv, sizeof(Move) * static_cast<size_t>(r.pv_length));
}

void ReportLines(const SearchContext& context, const Root& root, i32 depth, i32 lines_done) {
  static Line line;  // the main thread's alone
  context.analysis->deepest_ply = context.main_thread->info.deepest_ply;
  if (root.lines == 1) {
    ToLine(root.moves[0], &line);
    context.ReportBestLine(depth, root.moves[0].score, &line);
    return;
  }
  const bool worst_first = context.front_end != nullptr && context.front_end->worst_line_first;
  for (i32 i = 0; i < lines_done; i++) {
    const i32 k = worst_first ? lines_done - 1 - i : i;
    ToLine(root.moves[k], &line);
    context.ReportNumberedLine(depth, root.moves[k].score, &line, k + 1);
  }
}

// One line's search at one depth in a window around its last score, widened until it holds.
i32 AspirationSearch(StrongThread& t, Root& root, i32 line, i32 depth, const SearchContext* main) {
  const i32 previous = root.moves[line].score;
  i32 delta = ASPIRATION_WINDOW;
  i32 alpha = -INFINITE_SCORE, beta = INFINITE_SCORE;
  if (depth >= ASPIRATION_DEPTH && previous > -INFINITE_SCORE && !IsMateEval(previous)) {
    alpha = std::max(previous - delta, -INFINITE_SCORE);
    beta = std::min(previous + delta, INFINITE_SCORE);
  }
  for (;;) {
    t.root_depth = depth;
    const i32 v = SearchRootMoves(t, root, line, alpha, beta, depth, main);
    if (t.base->info.stop) return v;
    if (v <= alpha && alpha > -INFINITE_SCORE) {
      beta = (alpha + beta) / 2;
      alpha = std::max(v - delta, -INFINITE_SCORE);
    } else if (v >= beta && beta < INFINITE_SCORE) {
      beta = std::min(v + delta, INFINITE_SCORE);
    } else {
      return v;
    }
    delta += delta / 2;
    if (delta > 1000) alpha = -INFINITE_SCORE, beta = INFINITE_SCORE;
  }
}

bool IsAskedMateFound(const SearchLimits& limits, i32 score) {
  return limits.mate > 0 && score > MATE_BOUND && (KING_CAPTURE - score) / 8 <= limits.mate;
}

struct IterationOutcome {
  i32 completed;   // deepest iteration completed (plies)
  Move best;
  i32 score;
  Move reply;
  bool has_reply;
};

// The clock's word after a completed iteration: stop when the soft limit, scaled by how settled
// the best move is, has passed.
// Pondering can turn into the engine's own search (ponderhit) while the search runs, so the
// protocol's flags are read as they are now, not as the search began.
bool IsOnClockNow() { return !engine_state.pondering && !engine_state.analyze_mode; }

bool IsSoftLimitPassed(const ClockBudget& budget, u64 elapsed_ms, i32 stable_iterations, i32 score_drop) {
  if (!budget.timed || budget.fixed || !IsOnClockNow()) return false;
  i32 percent = 100;
  if (stable_iterations >= 6) percent = 60;
  else if (stable_iterations >= 3) percent = 80;
  else if (stable_iterations == 0) percent = 140;
  if (score_drop > 30) percent += 40;
  return elapsed_ms * 1000 >= budget.soft * static_cast<u64>(percent) * 6;
}

// main: the context of the main thread's search, which reports and watches the clock; null for
// a helper.
IterationOutcome IterativeDeepening(StrongThread& t, Root& root, i32 max_depth, const SearchContext* main,
                                    const ClockBudget& budget, i32 start_depth) {
  IterationOutcome out{};
  out.best = root.moves[0].move;
  out.score = 0;
  i32 stable = 0;
  Move last_best = root.moves[0].move;
  i32 last_score = 0;
  const u64 start_ms = MonotonicMilliseconds();
  if (!IsCheck(t.base->pos)) t.FrameAt(0)->static_eval = EvaluateStrong(t.base->pos, t.pawns);
  for (i32 depth = start_depth; depth <= max_depth; depth++) {
    const u64 nodes_before = t.base->info.nodes + static_cast<u64>(t.base->info.pending_nodes);
    for (i32 i = 0; i < root.count; i++) root.moves[i].previous = root.moves[i].score;
    t.base->info.deepest_ply = 0;  // the selective depth is the iteration's own
    if (main) {
      main->analysis->depth = depth;
      main->analysis->moves_total = root.count;
    }
    i32 lines_done = 0;
    for (i32 line = 0; line < root.lines; line++) {
      AspirationSearch(t, root, line, depth, main);
      if (t.base->info.stop) break;
      SortRootMoves(root, line, root.count);
      lines_done++;
    }
    // A later line's move, searched first with a full window, may come out above an earlier
    // line's that it only failed low against: the lines are shown best first.
    SortRootMoves(root, 0, lines_done);
    if (t.base->info.stop && lines_done == 0) {
      // The stopped iteration counts only where its first line's best move was scored in it.
      if (root.moves[0].score == -INFINITE_SCORE) break;
    }
    if (t.base->info.stop) {
      // On the clock a move that beat the last best in the stopped iteration is played; analysis
      // plays the first move of the line it showed last.
      if (main && !main->limits->analysis && root.moves[0].score > -INFINITE_SCORE &&
          !SameRootMove(root.moves[0].move, out.best)) {
        out.best = root.moves[0].move;
        out.score = root.moves[0].score;
        out.has_reply = root.moves[0].pv_length > 1;
        if (out.has_reply) out.reply = root.moves[0].pv[1];
      }
      break;
    }
    out.completed = depth;
    out.best = root.moves[0].move;
    out.score = root.moves[0].score;
    out.has_reply = root.moves[0].pv_length > 1;
    if (out.has_reply) out.reply = root.moves[0].pv[1];
    if (!main) continue;
    // The clock and a node limit may stop the search from now on.
    main->pool->main_completed_depth.store(depth * ONE_PLY, std::memory_order_relaxed);
    ReportLines(*main, root, depth, lines_done);
    stable = SameRootMove(out.best, last_best) ? stable + 1 : 0;
    const i32 drop = last_score - out.score;
    last_best = out.best;
    last_score = out.score;
    if (IsAskedMateFound(*main->limits, out.score) || main->limits->least_search) break;
    if (root.count == 1 && IsForcedMoveSettled(main->limits->analysis) && IsOnClockNow()) break;
    // The limit of the first iteration held off until here: every search gets a move.
    if (depth == 1 && budget.timed) t.base->info.time_limit = budget.hard / 10;
    if (IsSoftLimitPassed(budget, MonotonicMilliseconds() - start_ms, stable, depth > 4 ? drop : 0)) break;
    if (IsMateEval(out.score) && depth > 2 * (KING_CAPTURE - std::abs(out.score)) / 8 + 4 && IsOnClockNow()) break;
    const u64 nodes = t.base->info.nodes + static_cast<u64>(t.base->info.pending_nodes);
    if (!StrengthNextIterationFits(main->pool->strength, nodes, nodes - nodes_before)) break;
  }
  return out;
}

// ---- helpers ----


void RunHelper(void* argument) {
  HelperTask& h = *static_cast<HelperTask*>(argument);
  StrongThread& t = *h.thread;
  const ClockBudget none{false, false, 0, 0};
  IterativeDeepening(t, *h.root, h.max_depth, nullptr, none, 1 + (h.index & 1));
  t.base->published_nodes.store(t.base->info.nodes + static_cast<u64>(t.base->info.pending_nodes),
                                std::memory_order_relaxed);
}

}  // namespace

ClockBudget MakeClockBudget(u64 time_left, u64 increment, i32 moves_to_go, u64 move_time) {
  if (move_time > 0) {
    const u64 b = SearchBudget(time_left, move_time) * 10;
    return {true, true, b, b};
  }
  if (time_left >= UNLIMITED_TIME) return {false, false, 0, 0};
  const i64 signed_left = static_cast<i64>(time_left);
  const u64 left_ms = signed_left > 0 ? time_left * 10 : 0;
  const u64 safety = std::min<u64>(CLOCK_SAFETY_MS, left_ms / 10);
  const u64 usable = left_ms > safety ? left_ms - safety : 0;
  const u64 inc_ms = increment * 10;
  const u64 to_go = moves_to_go > 0 ? static_cast<u64>(std::min(moves_to_go, MOVES_TO_GO_SUDDEN_DEATH))
                                    : static_cast<u64>(MOVES_TO_GO_SUDDEN_DEATH);
  u64 soft = usable / to_go + inc_ms * 3 / 4;
  soft = std::min(soft, usable * 2 / 5);
  u64 hard = std::min(soft * 4, usable * 3 / 5);
  if (to_go == 1) hard = std::min(usable * 4 / 5, std::max(hard, soft));
  hard = std::max(hard, soft);
  return {true, false, soft, std::max<u64>(hard, 1)};
}

StrongSearch::StrongSearch() { InitializeReductions(&reductions_); }

StrongSearch::~StrongSearch() {
  for (i32 k = 0; k < MAX_SEARCH_THREADS; k++) {
    if (threads_[k] == nullptr) continue;
    if (k > 0) delete threads_[k]->base;
    delete threads_[k];
    delete roots_[k];
  }
}

StrongThread* StrongSearch::ThreadRecord(i32 k, SearchThread* main_thread) {
  if (threads_[k] != nullptr) return threads_[k];
  StrongThread* t = new (std::nothrow) StrongThread;
  if (t == nullptr) return nullptr;
  t->base = k == 0 ? main_thread : new (std::nothrow) SearchThread;
  if (t->base == nullptr) {
    delete t;
    return nullptr;
  }
  roots_[k] = new (std::nothrow) Root;
  if (roots_[k] == nullptr) {
    if (k > 0) delete t->base;
    delete t;
    return nullptr;
  }
  t->base->id = k;
  t->reductions = &reductions_;
  ClearHistories(*t);
  threads_[k] = t;
  return t;
}

void StrongSearch::Clear() {
  for (StrongThread* t : threads_)
    if (t != nullptr) ClearHistories(*t);
}

u64 StrongSearch::Nodes(const SearchPool& pool) const {
  u64 nodes = threads_[0] != nullptr ? threads_[0]->base->info.nodes + static_cast<u64>(threads_[0]->base->info.pending_nodes) : 0;
  for (i32 k = 1; k <= started_; k++) nodes += threads_[k]->base->published_nodes.load(std::memory_order_relaxed);
  return nodes;
}

void StrongSearch::StopHelpers(SearchPool& pool) {
  if (helpers_ == nullptr) return;
  helpers_stop_->store(true, std::memory_order_relaxed);
  helpers_->JoinAll();
  started_ = 0;
}

// Each helper gets its own copy of the root and of the position; the tables are shared.
void StrongSearch::StartHelpers(SearchContext& context, const Root& root, i32 max_depth) {
  started_ = 0;
  helpers_ = context.helpers;
  helpers_stop_ = context.helpers_stop;
  helpers_stop_->store(false, std::memory_order_relaxed);
  const i32 threads = std::clamp(context.threads, 1, MAX_SEARCH_THREADS);
  for (i32 k = 1; k < threads; k++) {
    StrongThread* t = ThreadRecord(k, context.main_thread);
    if (t == nullptr) break;
    Root* r = roots_[k];
    r->count = root.count;
    r->lines = 1;
    std::memcpy(r->moves, root.moves, sizeof(RootMove) * static_cast<size_t>(root.count));
    t->base->pool = context.pool;
    t->base->tables = context.tables;
    CopySearchPosition(*context.position, t->base->pos);
    ResetFrames(*t);
    t->age = context.game_ply;
    t->base->info = SearchInfo{};
    t->base->info.poll_interval = HELPER_POLL_INTERVAL;
    t->base->iteration_depth = ITERATION_DEPTH_NEVER_PASSED;
    t->base->published_nodes.store(0, std::memory_order_relaxed);
    HelperTask& h = tasks_[k];
    h.thread = t;
    h.root = r;
    h.max_depth = max_depth;
    h.index = k;
    if (!context.helpers->Start(RunHelper, &h)) break;
    started_ = k;
  }
}

i32 StrongSearch::FindBestMove(SearchContext& context, Move* best_move, Move* expected_reply) {
  Move none{};
  none.from = -1;
  if (best_move) *best_move = none;
  if (expected_reply) *expected_reply = none;
  StrongThread* main = ThreadRecord(0, context.main_thread);
  if (main == nullptr) return 0;
  // What the histories learned belongs to the game the tables were filled in.
  if (tables_generation_ != context.tables->Generation()) {
    Clear();
    tables_generation_ = context.tables->Generation();
  }
  SearchThread& base = *context.main_thread;
  CopySearchPosition(*context.position, base.pos);
  context.tables->SetAge(context.game_ply);
  main->age = context.game_ply;
  ResetFrames(*main);
  started_ = 0;

  Root& root = *roots_[0];
  const i32 n = PrepareRoot(base.pos, root, context.last_move, *context.limits);
  StartSearchClock(base.info);
  const SearchClock& clock = context.clock;
  const ClockBudget budget = MakeClockBudget(clock.time_left, clock.increment, clock.moves_to_go, clock.move_time);
  // The first iteration runs whatever the clock says; its end sets the real limit.
  base.info.time_limit = UNLIMITED_TIME;
  base.info.poll_interval = NodePollInterval(
      budget.timed && budget.hard < SHORT_BUDGET_MS ? SHORT_POLL_INTERVAL : POLL_INTERVAL, context.limits->node_check_interval);
  base.info.pending_nodes = 0;
  base.info.nodes = 1;
  base.info.stop = 0;
  base.info.in_iid = 0;
  base.info.deepest_ply = 0;
  base.pos.null_move_made = 0;
  base.published_nodes.store(0, std::memory_order_relaxed);
  context.pool->main_completed_depth.store(0, std::memory_order_relaxed);
  context.analysis->moves_total = n;
  if (n == 0) return IsCheck(base.pos) ? MatedAt(0) : 0;

  const i32 max_depth = std::clamp(context.depth_limit / QUARTERS_PER_PLY, 1, MAX_PLY - 8);
  // Set before any helper starts (a limited strength has none).
  StartStrengthSearch(context.pool->strength, StrengthScale::STRONG);
  StartHelpers(context, root, max_depth);
  const IterationOutcome out = IterativeDeepening(*main, root, max_depth, &context, budget, 1);
  // A player at a limited strength takes about half of what the full search would spend.
  WaitLikeAPlayer(base, budget.soft / 10);
  const u64 nodes = Nodes(*context.pool);
  StopHelpers(*context.pool);
  // Every thread's nodes stay counted in the main thread's once the helpers are gone.
  base.info.nodes = nodes;
  base.info.pending_nodes = 0;

  if (best_move) *best_move = out.best;
  if (expected_reply && out.has_reply) *expected_reply = out.reply;
  return out.score;
}

}  // namespace strong
