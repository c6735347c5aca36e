// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
// The classic root search: the root moves with their scores and lines, the iterations, the
// choice of the move, and the helper threads that search the same root beside the main one.
#include "search/deepening.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>

#include "board/generate.h"
#include "board/makemove.h"
#include "board/position.h"
#include "board/random.h"
#include "game/finish.h"
#include "game/game.h"
#include "platform/clock.h"
#include "platform/thread.h"
#include "records/notation.h"
#include "search/budget.h"
#include "search/fullsearch.h"
#include "search/hash.h"
#include "search/limits.h"
#include "search/poll.h"
#include "search/pool.h"
#include "search/rootsearch.h"
#include "search/strength.h"
#include "search/tableline.h"

// 262,144 slots, 6 MB: a helper thread's own quiescence table at most.
inline constexpr u32 HELPER_QUIESCENCE_SLOTS = u32{1} << 18;
inline constexpr i32 UNSCORED = -2000000;
inline constexpr i32 ASPIRATION = 33;
inline constexpr i32 INEXACT_PENALTY = 50;

static bool IsScoredMate(i32 score) { return score != UNSCORED && IsMateEval(score); }

namespace {

struct RootMove {
  Move move;
  i32 score;
  u8 exact;
  u16 slot;  // the move's own line, when several lines are reported
  u8 fresh;  // scored exactly by the iteration under way
};

struct Root {
  RootMove moves[MAX_MOVES];
  i32 count;
  i32 lines;  // lines reported, 1 to count
  bool forced;  // the position has one legal move (a protocol's choice of one move is still searched)
  Line best_line;
  Line child_line;
};

// The best exact scores of an iteration, as many as lines are reported, highest first. A move
// has to beat the lowest of them (the bar) to be one of the lines; with one line the bar is
// the best score so far.
struct LineScores {
  i32 wanted;
  i32 count;
  i32 scores[MAX_MOVES];

  i32 Bar() const { return count < wanted ? -KING_CAPTURE : scores[wanted - 1]; }
  void Add(i32 v) {
    i32 j = count < wanted ? count++ : wanted - 1;
    for (; j > 0 && scores[j - 1] < v; j--) scores[j] = scores[j - 1];
    scores[j] = v;
  }
};

}  // namespace

static void ReportBestLine(SearchPool& pool, i32 plies, i32 score, const Line* line) {
  const SearchFrontEnd* front_end = pool.front_end;
  pool.analysis.deepest_ply = pool.main.info.deepest_ply;
  if (front_end != nullptr && front_end->report_best_line != nullptr) front_end->report_best_line(plies, score, line);
}

static bool IsMoveIn(const Move* m, const Move* list, i32 count) {
  for (i32 i = 0; i < count; i++)
    // In Chess960 a castling and a king's step may share both squares.
    if (IsEqualMove(m, &list[i]) && m->new_piece == list[i].new_piece && m->castle == list[i].castle) return true;
  return false;
}

static bool IsAllowedRootMove(const SearchLimits& limits, const Move* m) {
  if (limits.root_count > 0 && !IsMoveIn(m, limits.root_moves, limits.root_count)) return false;
  return !IsMoveIn(m, limits.excluded_moves, limits.excluded_count);
}

// A protocol may name the root moves to search, and the moves to leave out; without such lists
// every legal move counts.
static void KeepAllowedRootMoves(const SearchLimits& limits, Move* list, i32* n) {
  if (limits.root_count == 0 && limits.excluded_count == 0) return;
  i32 kept = 0;
  for (i32 i = 0; i < *n; i++)
    if (IsAllowedRootMove(limits, &list[i])) list[kept++] = list[i];
  *n = kept;
}

// A fixed time per move and a node limit are also tested between root moves: a poll comes
// only when one root move's search grows to 10000 nodes, and many smaller ones could
// otherwise pass any limit unseen.
static bool IsRootLimitReached(const SearchThread& t) {
  if (IsNodeLimitReached(*t.pool)) return true;
  if (game_state.move_time == 0 || engine_state.pondering || engine_state.analyze_mode) return false;
  return IsTimeLimitReached(*t.pool);
}

static void ReportRootMove(const SearchPool& pool, i32 plies, const Move* move, i32 number) {
  const SearchFrontEnd* front_end = pool.front_end;
  if (front_end != nullptr && front_end->report_root_move != nullptr) front_end->report_root_move(plies, move, number);
}

static void KeepRootLine(SearchPool& pool, const RootMove& r, const Line* child, i32 plies) {
  RootLine& line = pool.root_lines[r.slot];
  line.plies = plies;
  line.moves[0] = r.move;
  const i32 below = std::min(child->count, MAX_SEARCH_PLIES - 1);
  std::memcpy(&line.moves[1], child->moves, sizeof(Move) * static_cast<size_t>(below));
  line.count = below + 1;
}

// Until a move is one of the lines, its line is the move alone.
static void StartRootLines(SearchPool& pool, const Root& root) {
  for (i32 i = 0; i < root.count; i++) {
    pool.root_lines[i].plies = 1;
    pool.root_lines[i].count = 1;
    pool.root_lines[i].moves[0] = root.moves[i].move;
  }
}

// The first lines of the sorted root moves, best first (or worst first, as the front end asks).
static void ReportRootLines(SearchPool& pool, const Root& root) {
  const SearchFrontEnd* front_end = pool.front_end;
  pool.analysis.deepest_ply = pool.main.info.deepest_ply;
  if (front_end == nullptr || front_end->report_numbered_line == nullptr) return;
  Line line;
  for (i32 i = 0; i < root.lines; i++) {
    const i32 k = front_end->worst_line_first ? root.lines - 1 - i : i;
    const RootMove& r = root.moves[k];
    const RootLine& kept = pool.root_lines[r.slot];
    line.count = kept.count;
    std::memcpy(line.moves, kept.moves, sizeof(Move) * static_cast<size_t>(kept.count));
    front_end->report_numbered_line(kept.plies, r.score, &line, k + 1);
  }
}

// A helper passes over a depth that a quarter of the threads are already at (at most one thread
// a depth up to four threads, two at eight). Half of them let two of four share the main
// thread's depth, and four threads then took a quarter longer to reach a given depth, eight 40%
// longer.
constexpr i32 THREADS_PER_CROWDED_DEPTH = 4;  // a depth is crowded at threads / this

static void EnterIteration(SearchPool& pool, i32 d) {
  pool.threads_at_depth[d / ONE_PLY].fetch_add(1, std::memory_order_relaxed);
}
static void LeaveIteration(SearchPool& pool, i32 d) {
  pool.threads_at_depth[d / ONE_PLY].fetch_sub(1, std::memory_order_relaxed);
}

i32 NextHelperDepth(i32 d, i32 threads, i32 limit, const std::atomic<i32>* at_depth) {
  d += ONE_PLY;
  while (d + ONE_PLY <= limit && THREADS_PER_CROWDED_DEPTH * at_depth[d / ONE_PLY].load(std::memory_order_relaxed) >= threads)
    d += ONE_PLY;
  return d;
}

// Moves are searched for an exact score down to the floor: the bar of the lines so far, or below
// it by the spread of a limited strength, among which the pick is made.
static i32 SearchRootMove(SearchThread& t, Root& root, i32 i, i32 d, i32 floor) {
  const Move* m = &root.moves[i].move;
  const i32 s = root.moves[i].score;
  Line* child = &root.child_line;
  i32 v;
  if (i == 0 && s != UNSCORED) {
    v = -FullSearch(t, -(s + ASPIRATION), -(s - ASPIRATION), d - ONE_PLY, ONE_PLY, m, child, 0);
    if ((v <= s - ASPIRATION || v >= s + ASPIRATION) && !t.info.stop)
      v = -FullSearch(t, -KING_CAPTURE, KING_CAPTURE, d - ONE_PLY, ONE_PLY, m, child, 0);
  } else {
    v = -FullSearch(t, -floor - 1, -floor, d - ONE_PLY, ONE_PLY, m, nullptr, 0);
    if (v > floor && !t.info.stop) v = -FullSearch(t, -KING_CAPTURE, -floor, d - ONE_PLY, ONE_PLY, m, child, 0);
  }
  return v;
}

// A fail-low score is exact only when the table already holds that very score for the move.
static bool IsExactInTable(const TranspositionTables& tables, Position& pos, const Move* m, i32 v, i32 d) {
  MakeMove(pos, m);
  i32 h;
  const i32 probed = tables.Probe(pos.zobrist_key, -KING_CAPTURE, KING_CAPTURE, d - ONE_PLY, &h);
  UnMakeMove(pos, m);
  return probed == -v;
}

// Moves already scored as mates are not searched again; with several lines their scores stand
// among the iteration's from the start.
static void AddSettledMates(const Root& root, LineScores& scores) {
  if (root.lines == 1) return;
  for (i32 i = 0; i < root.count; i++)
    if (IsScoredMate(root.moves[i].score) && root.moves[i].exact) scores.Add(root.moves[i].score);
}

// One iteration over the root moves; the moves keep their scores when it is stopped. Returns
// the number of moves it scored.
static i32 SearchIteration(SearchThread& t, Root& root, i32 d) {
  Position& pos = t.pos;
  const i32 plies = d / ONE_PLY;
  // The capture search and extensions may reach two plies below each ply, 14 plies at most.
  const i32 reach = 2 * ONE_PLY * plies < 14 * ONE_PLY ? 2 * ONE_PLY * plies : 14 * ONE_PLY;
  t.info.max_ply = d + reach < DEEPEST_FULL_PLY ? d + reach : DEEPEST_FULL_PLY;
  t.info.deepest_ply = 0;
  const bool main = t.id == 0;
  if (main) {
    t.pool->analysis.depth = plies;
    t.pool->analysis.moves_left = root.count;
    t.pool->analysis.moves_total = root.count;
  }
  i32 best = -KING_CAPTURE;
  LineScores scores;
  scores.wanted = root.lines;
  scores.count = 0;
  AddSettledMates(root, scores);
  // A mate found before stands at any depth; so does nothing else.
  for (i32 i = 0; i < root.count; i++) {
    RootMove& r = root.moves[i];
    r.fresh = r.exact && IsScoredMate(r.score) && r.score > 0;
  }
  i32 scored = 0;
  for (i32 i = 0; i < root.count; i++) {
    RootMove& r = root.moves[i];
    if (IsScoredMate(r.score)) continue;
    if (main) {
      AnalyzeInfo& analysis = t.pool->analysis;
      analysis.moves_left--;
      std::snprintf(analysis.current_move, sizeof analysis.current_move, "%s", WrittenMove(&r.move));
      ReportRootMove(*t.pool, plies, &r.move, i + 1);
    }
    const i32 bar = scores.Bar();
    MakeMove(pos, &r.move);
    // A limited strength searches the moves within its spread below the bar for exact scores too.
    const i32 floor = bar - StrengthSpread(t.pool->strength) > -KING_CAPTURE ? bar - StrengthSpread(t.pool->strength) : -KING_CAPTURE;
    const i32 v = SearchRootMove(t, root, i, d, floor);
    t.info.nodes += static_cast<u64>(t.info.pending_nodes);
    t.info.pending_nodes = 0;
    UnMakeMove(pos, &r.move);
    if (t.info.stop) return scored;
    scored++;
    // With several lines a move that only ties the bar through the table has no line of this
    // iteration to show, so it stays out of the lines.
    const bool exact = v > floor || (root.lines == 1 && IsExactInTable(*t.tables, pos, &r.move, v, d));
    r.score = exact ? v : v - INEXACT_PENALTY;
    r.exact = exact;
    r.fresh = exact;
    if (v > bar) {
      scores.Add(v);
      if (root.lines > 1) KeepRootLine(*t.pool, r, &root.child_line, plies);
    }
    if (v > best) {
      best = v;
      root.best_line.moves[0] = r.move;
      std::memcpy(&root.best_line.moves[1], root.child_line.moves,
                  sizeof(Move) * static_cast<size_t>(root.child_line.count));
      root.best_line.count = root.child_line.count + 1;
      if (main && root.lines == 1) ReportBestLine(*t.pool, plies, v, &root.best_line);
    }
    if (main && IsRootLimitReached(t)) {
      t.info.stop = 1;
      return scored;
    }
  }
  return scored;
}

// Nothing for another iteration to find: the chosen move's score is a mate, or it is the only
// legal move, or the second is a mate; with several lines, every line is a mate.
static bool IsSettled(const SearchLimits& limits, const Root& root, i32 chosen_score) {
  if (root.count == 1) return (root.forced && IsForcedMoveSettled(limits.analysis)) || IsMateEval(chosen_score);
  // A mate that was asked for ends the search whatever the other lines are.
  if (limits.mate > 0 && chosen_score > 0 && IsMateEval(chosen_score) && (KING_CAPTURE - chosen_score) / (2 * ONE_PLY) <= limits.mate)
    return true;
  if (root.lines == 1) return IsMateEval(chosen_score) || IsScoredMate(root.moves[1].score);
  for (i32 k = 0; k < root.lines; k++)
    if (!IsScoredMate(root.moves[k].score)) return false;
  return true;
}

// Stable: a move passes another only with a strictly higher score.
static void SortRootMoves(Root& root) {
  for (i32 i = 1; i < root.count; i++) {
    const RootMove r = root.moves[i];
    i32 j = i;
    for (; j > 0 && root.moves[j - 1].score < r.score; j--) root.moves[j] = root.moves[j - 1];
    root.moves[j] = r;
  }
}

// A stopped iteration leaves the moves it did not reach with the scores of the one before; with
// several lines those are exact too, but shallower, and the moves scored at the new depth lead.
static void PutFreshLinesFirst(Root& root) {
  RootMove stale[MAX_MOVES];
  i32 kept = 0;
  i32 moved = 0;
  for (i32 i = 0; i < root.count; i++) {
    if (root.moves[i].fresh) root.moves[kept++] = root.moves[i];
    else stale[moved++] = root.moves[i];
  }
  std::memcpy(&root.moves[kept], stale, sizeof(RootMove) * static_cast<size_t>(moved));
}

// A player promotes to less than a queen only when it is the best move.
static i32 PickLimitedRootMove(const StrengthSearch& strength, const Root& root) {
  i32 scores[MAX_MOVES];
  u8 exact[MAX_MOVES];
  for (i32 i = 0; i < root.count; i++) {
    const Move& m = root.moves[i].move;
    const bool under_promotion = TypeOf(m.new_piece) != TypeOf(m.piece) && TypeOf(m.new_piece) != QUEEN;
    scores[i] = root.moves[i].score;
    exact[i] = root.moves[i].exact && (i == 0 || !under_promotion);
  }
  return PickStrengthMove(strength, scores, exact, root.count);
}

// Analysis plays the first move of the line it showed last: a stopped iteration may leave an
// older score above the new one of that move, and a random pick would play what no line showed.
static i32 LastLineMove(const Root& root) {
  if (root.best_line.count == 0) return 0;
  for (i32 i = 0; i < root.count; i++)
    if (IsMoveIn(&root.best_line.moves[0], &root.moves[i].move, 1)) return i;
  return 0;
}

// The best move, or with variation on one of the exact moves within 3 of the best exact one.
static i32 ChooseRootMove(const StrengthSearch& strength, const Root& root) {
  if (IsStrengthLimited(strength)) return PickLimitedRootMove(strength, root);
  if (engine_state.analyze_mode) return LastLineMove(root);
  i32 k = 0;
  while (k < root.count && !root.moves[k].exact) k++;
  if (!engine_state.use_random || k == root.count) return 0;
  i32 candidates[MAX_MOVES];
  i32 n = 0;
  for (i32 i = k; i < root.count && root.moves[i].score >= root.moves[k].score - 3; i++)
    if (root.moves[i].exact) candidates[n++] = i;
  return candidates[RandomU32() % static_cast<u32>(n)];
}

// The reply is the best line's second move. A line cut short after the chosen move by a table
// hit, and a chosen move that is not the best line's (variation), are carried on from the tables.
// The reply belongs to the best line's position: a chosen promotion to another piece on the same
// squares leads to a different one, where that reply would not even be the same move.
static void SetExpectedReply(const TranspositionTables& tables, Position& pos, const Root& root, const Move* chosen, const Move* last_move, Move* expected_reply) {
  if (root.best_line.count == 0) return;  // stopped before any move was scored
  Line line;  // helper threads set their replies too
  line.moves[0] = *chosen;
  line.count = 1;
  if (root.best_line.count > 1 && IsEqualMove(chosen, &root.best_line.moves[0]) &&
      chosen->new_piece == root.best_line.moves[0].new_piece) {
    line.moves[1] = root.best_line.moves[1];
    line.count = 2;
  }
  if (line.count == 1) ExtendLineFromTables(tables, pos, &line, 2, last_move);
  if (line.count <= 1) return;
  MakeMove(pos, chosen);
  if (!IsEndOfGame(pos, chosen)) *expected_reply = line.moves[1];
  UnMakeMove(pos, chosen);
}

// The legal root moves (those the protocol allows), unscored, and empty lines; lines is the
// number of lines to report (the helpers report none and look for the best move alone).
static i32 PrepareRoot(SearchThread& t, Root& root, const Move* last_move, i32 lines) {
  Move list[MAX_MOVES];
  i32 n = 0;
  GenerateAllLegalMoves(t.pos, list, &n, last_move);
  const bool forced = n == 1;
  KeepAllowedRootMoves(t.pool->limits, list, &n);
  root.count = n;
  root.forced = forced;
  root.best_line.count = 0;
  root.child_line.count = 0;
  root.lines = std::clamp(lines, 1, n > 0 ? n : 1);
  for (i32 i = 0; i < n; i++) root.moves[i] = RootMove{list[i], UNSCORED, 0, static_cast<u16>(i), 0};
  if (root.lines > 1) StartRootLines(*t.pool, root);
  return n;
}

static void PrepareCounters(SearchThread& t) {
  t.info.stop = 0;
  t.pos.null_move_made = 0;
  t.info.in_iid = 0;
}

static i32 IterativeDeepening(SearchThread& t, const SearchClock& clock, Move* best_move, Move* expected_reply,
                              const Move* last_move, i32 limit, i32* completed) {
  Position& pos = t.pos;
  SearchPool& pool = *t.pool;
  Root root;
  const i32 n = PrepareRoot(t, root, last_move, pool.limits.lines);
  t.info.poll_interval = clock.on_clock && t.info.time_limit < SHORT_BUDGET ? SHORT_POLL_INTERVAL : POLL_INTERVAL;
  // With helpers the main thread may get a small share of the processor: polled as often as
  // they look at the stop flag, it sees the end of its time within a share of its own.
  if (clock.on_clock && pool.thread_count > 1 && t.info.poll_interval > HELPER_POLL_INTERVAL)
    t.info.poll_interval = HELPER_POLL_INTERVAL;
  t.info.poll_interval = NodePollInterval(t.info.poll_interval, pool.limits.node_check_interval);
  // The first node polls at once; the count it brings starts the total at one, the root.
  t.info.pending_nodes = t.info.poll_interval - 1;
  t.info.nodes = 1 - static_cast<u64>(t.info.pending_nodes);
  PrepareCounters(t);

  Move chosen{};
  chosen.from = -1;
  i32 score = 0;
  *completed = 0;
  // The first iteration always runs, whatever the depth limit, so a legal position gets a move.
  for (i32 d = FirstIterationDepth(StrengthFirstDepth(pool.strength), limit, pool.limits.depth_is_exact); n > 0; d += ONE_PLY) {
    const u64 iteration_start = CurrentTimeU64();
    const u64 nodes_before = t.info.nodes + static_cast<u64>(t.info.pending_nodes);
    EnterIteration(pool, d);
    const i32 scored = SearchIteration(t, root, d);
    LeaveIteration(pool, d);
    if (!t.info.stop) {
      *completed = d;
      pool.main_completed_depth.store(d, std::memory_order_relaxed);
    }
    SortRootMoves(root);
    if (root.lines > 1 && t.info.stop) PutFreshLinesFirst(root);
    // With several lines the move played is the first line's.
    const RootMove& pick = root.moves[root.lines > 1 ? 0 : ChooseRootMove(pool.strength, root)];
    chosen = pick.move;
    score = pick.score;
    if (root.lines > 1 && scored > 0) ReportRootLines(pool, root);
    if (IsSettled(pool.limits, root, score) || t.info.stop || pool.limits.least_search) break;
    // With a time per move the search goes on until the budget stops it: the time is there to
    // be used, and a stopped iteration still counts the moves it finished.
    if (clock.on_clock && !IsMoveTimeLimited(clock.time_left, clock.move_time)) {
      const u64 now = CurrentTimeU64();
      const u64 took = now > iteration_start ? now - iteration_start : 0;
      if (!clock.NextIterationFits(took, SearchElapsed(t.info))) break;
    }
    if (d + ONE_PLY > limit || !StrengthNextIterationFits(pool.strength, t.info.nodes, t.info.nodes - nodes_before)) break;
  }
  WaitLikeAPlayer(t, t.info.time_limit);

  if (best_move) *best_move = chosen;
  if (expected_reply) {
    expected_reply->from = -1;
    if (n > 0) SetExpectedReply(*t.tables, pos, root, &chosen, last_move, expected_reply);
  }
  return score;
}

// ---- the helpers ----

namespace {

// A helper searches the same root to ever greater depths, passing over those that are crowded
// already and giving up an iteration that the main thread has completed meanwhile, until the
// main thread stops it; it keeps what each complete iteration found. It never polls, never
// reports and never draws a random number.
bool IsPassedByMain(const SearchPool& pool, i32 d) { return pool.main_completed_depth.load(std::memory_order_relaxed) >= d; }

void RunHelper(void* argument) {
  Helper& h = *static_cast<Helper*>(argument);
  SearchThread& t = *h.thread;
  SearchPool& pool = *t.pool;
  pool.helpers_released.wait(false, std::memory_order_acquire);
  const Move* last_move = h.has_last_move ? &h.last_move : nullptr;
  Root root;
  const i32 n = PrepareRoot(t, root, last_move, 1);
  for (i32 d = NextHelperDepth(2 * ONE_PLY, pool.thread_count, h.limit, pool.threads_at_depth); n > 0 && d <= h.limit;
       d = NextHelperDepth(d, pool.thread_count, h.limit, pool.threads_at_depth)) {
    const i32 passed = pool.main_completed_depth.load(std::memory_order_relaxed);
    if (d <= passed) {
      // The main thread is past this depth already: no use in searching it again.
      if (passed + ONE_PLY > h.limit) break;
      d = passed;
      continue;
    }
    t.iteration_depth = d;
    EnterIteration(pool, d);
    SearchIteration(t, root, d);
    LeaveIteration(pool, d);
    if (t.info.stop) {
      if (pool.helpers_stop.load(std::memory_order_relaxed) || !IsPassedByMain(pool, d)) break;
      t.info.stop = 0;
      continue;
    }
    SortRootMoves(root);
    ThreadResult& r = t.result;
    r.depth = d;
    r.score = root.moves[0].score;
    r.best = root.moves[0].move;
    r.reply.from = -1;
    SetExpectedReply(*t.tables, t.pos, root, &r.best, last_move, &r.reply);
    if (IsSettled(pool.limits, root, r.score)) break;
  }
  t.published_nodes.store(t.info.nodes + static_cast<u64>(t.info.pending_nodes), std::memory_order_relaxed);
}

SearchThread* HelperThread(SearchPool& pool, i32 k) {
  Helper& h = pool.helpers[k];
  if (h.thread == nullptr) {
    h.thread = new (std::nothrow) SearchThread;
    if (h.thread != nullptr) {
      h.thread->id = k + 1;
      h.thread->pool = &pool;
      h.thread->tables = &pool.tables;
    }
  }
  return h.thread;
}

// A helper's own quiescence table: as large as the shared one up to a cap, emptied whenever
// the shared tables are. Without memory for it, the helper shares the main thread's table.
void PrepareOwnQuiescenceTable(SearchThread& t) {
  const u32 shared = t.tables->Slots();
  const u32 slots = shared < HELPER_QUIESCENCE_SLOTS ? shared : HELPER_QUIESCENCE_SLOTS;
  const bool fresh = t.own_quiescence.slots == nullptr || t.own_quiescence.mask + 1 != slots;
  if (!ResizeOwnQuiescenceTable(&t.own_quiescence, slots)) return;
  if (!fresh && t.own_quiescence_generation != t.tables->Generation()) ClearQuiescenceTable(t.own_quiescence);
  t.own_quiescence_generation = t.tables->Generation();
}

// As many helpers as the system gives, up to count.
void StartHelpers(SearchPool& pool, i32 count, const Position& root, const Move* last_move, i32 limit) {
  pool.helpers_stop.store(false, std::memory_order_relaxed);
  pool.helpers_released.store(false, std::memory_order_relaxed);
  for (i32 k = 0; k < count; k++) {
    SearchThread* t = HelperThread(pool, k);
    if (t == nullptr) break;
    CopySearchPosition(root, t->pos);
    PrepareOwnQuiescenceTable(*t);
    t->info.nodes = 0;
    t->info.pending_nodes = 0;
    t->info.poll_interval = HELPER_POLL_INTERVAL;
    PrepareCounters(*t);
    t->published_nodes.store(0, std::memory_order_relaxed);
    t->result = ThreadResult{};
    Helper& h = pool.helpers[k];
    h.has_last_move = last_move != nullptr;
    if (last_move != nullptr) h.last_move = *last_move;
    h.limit = limit;
    pool.running_helpers.store(k + 1, std::memory_order_release);
    if (!StartThread(&h.handle, RunHelper, &h)) {
      pool.running_helpers.store(k, std::memory_order_release);
      break;
    }
  }
  pool.helpers_released.store(true, std::memory_order_release);
  pool.helpers_released.notify_all();
}

void JoinHelpers(SearchPool& pool) {
  pool.helpers_stop.store(true, std::memory_order_relaxed);
  const i32 running = pool.running_helpers.load(std::memory_order_relaxed);
  for (i32 k = 0; k < running; k++) JoinThread(&pool.helpers[k].handle);
}

}  // namespace

i32 ChooseThreadResult(const ThreadResult* results, i32 count) {
  i32 chosen = 0;
  for (i32 i = 1; i < count; i++)
    if (results[i].depth > results[chosen].depth) chosen = i;
  return chosen;
}

// With helpers, the move is the main thread's unless a helper completed a deeper iteration.
static i32 PlayDeepestResult(const SearchPool& pool, i32 main_depth, i32 score, Move* best_move, Move* expected_reply) {
  ThreadResult results[MAX_SEARCH_THREADS];
  results[0] = ThreadResult{main_depth, score, {}, {}};
  const i32 running = pool.running_helpers.load(std::memory_order_relaxed);
  for (i32 k = 0; k < running; k++) results[k + 1] = pool.helpers[k].thread->result;
  const i32 count = running + 1;
  const i32 chosen = ChooseThreadResult(results, count);
  if (chosen == 0) return score;
  if (best_move) *best_move = results[chosen].best;
  if (expected_reply) *expected_reply = results[chosen].reply;
  return results[chosen].score;
}

static i32 ClassicFindBestMove(SearchContext& context, Move* best_move, Move* expected_reply) {
  SearchThread& t = *context.main_thread;
  SearchPool& pool = *t.pool;
  const Move* last_move = context.last_move;
  CopySearchPosition(*context.position, t.pos);
  context.tables->SetAge(context.game_ply);
  const i32 limit = context.depth_limit < DEEPEST_FULL_PLY ? context.depth_limit : DEEPEST_FULL_PLY;
  // A limited strength plays with one thread: its weakening is measured in one thread's nodes.
  pool.thread_count = engine_state.limit_strength ? 1 : context.threads;
  pool.defer_busy_moves = pool.thread_count > 1;
  t.published_nodes.store(0, std::memory_order_relaxed);
  // Set before any helper starts: helpers read it for the whole search.
  StartStrengthSearch(pool.strength, StrengthScale::CLASSIC);
  pool.main_completed_depth.store(0, std::memory_order_relaxed);
  // The clock runs from before the helpers start: starting many of them takes time of its own.
  StartSearchClock(t.info);
  t.info.time_limit = context.clock.Budget();
  if (pool.thread_count > 1) StartHelpers(pool, pool.thread_count - 1, t.pos, last_move, limit);
  i32 depth = 0;
  i32 score = IterativeDeepening(t, context.clock, best_move, expected_reply, last_move, limit, &depth);
  if (pool.running_helpers.load(std::memory_order_relaxed) == 0) return score;
  JoinHelpers(pool);
  // Every thread's nodes stay counted in the main thread's once the helpers are gone.
  const u64 nodes = PoolNodes(pool);
  score = PlayDeepestResult(pool, depth, score, best_move, expected_reply);
  pool.running_helpers.store(0, std::memory_order_relaxed);
  t.info.nodes = nodes;
  return score;
}

namespace {

// The iterative deepening above with its helpers, the engine's first search.
class ClassicSearch final : public RootSearch {
 public:
  const char* Name() const override { return "classic"; }
  i32 FindBestMove(SearchContext& context, Move* best_move, Move* expected_reply) override {
    return ClassicFindBestMove(context, best_move, expected_reply);
  }
  u64 Nodes(const SearchPool& pool) const override { return PoolNodes(pool); }
  void StopHelpers(SearchPool& pool) override {
    JoinHelpers(pool);
    pool.running_helpers.store(0, std::memory_order_relaxed);
  }
};

}  // namespace

RootSearch& ClassicRootSearch() {
  static ClassicSearch classic;
  return classic;
}
