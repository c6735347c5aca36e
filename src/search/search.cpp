#include "search/search.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "board/generate.h"
#include "board/makemove.h"
#include "board/position.h"
#include "board/utility.h"
#include "platform/clock.h"
#include "game/finish.h"
#include "game/game.h"
#include "records/notation.h"
#include "search/fsearch.h"
#include "search/hash.h"

// Quiescence may add about 32 capture plies below max_ply; what is left of the key history's
// room for a search bounds how deep the full search may go.
inline constexpr i32 DEEPEST_FULL_PLY = 4 * (MAX_SEARCH_PLIES - 32);
static_assert(DEEPEST_FULL_PLY >= 12);
inline constexpr i32 UNSCORED = -2000000;
inline constexpr i32 ASPIRATION = 33;
inline constexpr i32 INEXACT_PENALTY = 50;

// The interface's clocks are signed: a clock below zero leaves no time at all.
static u64 NonNegative(u64 centiseconds) { return static_cast<i64>(centiseconds) < 0 ? 0 : centiseconds; }

u64 TimeBudget(u64 time_left) {
  const u64 t = NonNegative(time_left);
  return t >= 6000 ? t / 10 : t / 15;
}

// A time per move decides unless the clock leaves less: interfaces in that mode send the time
// per move as the clock, and a clock that leaves less is a game clock running low.
static bool IsMoveTimeLimited(u64 time_left, u64 move_time) {
  return move_time > 0 && NonNegative(time_left) >= move_time;
}

// A time per move is the whole budget of the move, less a margin for the nodes between two
// looks at the clock and the sending of the move: a tenth, from 5 to 50 centiseconds.
u64 SearchBudget(u64 time_left, u64 move_time) {
  if (!IsMoveTimeLimited(time_left, move_time)) return TimeBudget(time_left);
  const u64 margin = std::clamp<u64>(move_time / 10, 5, 50);
  return move_time > margin ? move_time - margin : move_time / 2;
}

bool NextIterationFits(u64 iteration_time, u64 elapsed, u64 time_left, u64 increment) {
  const u64 left = NonNegative(time_left);
  const u64 inc = NonNegative(increment);
  const u64 expected = 6 * iteration_time;
  if (inc > 0 && left >= 6000 && left / inc >= 20 && 2 * (left / 60) + 3 * inc >= expected) return true;
  const u64 factor = inc == 0 ? 20 : 15;
  const u64 remaining = left > elapsed ? left - elapsed : 0;
  return factor * expected <= remaining;
}

static bool IsScoredMate(i32 score) { return score != UNSCORED && IsMateEval(score); }

namespace {

struct RootMove {
  Move move;
  i32 score;
  u8 exact;
};

struct Root {
  RootMove moves[MAX_MOVES];
  i32 count;
  Line best_line;
  Line child_line;
};

}  // namespace

static void ReportBestLine(i32 plies, i32 score, const Line* line) {
  const SearchFrontEnd* front_end = ActiveSearchFrontEnd();
  if (front_end != nullptr && front_end->report_best_line != nullptr) front_end->report_best_line(plies, score, line);
}

static bool IsAllowedRootMove(const Move* m) {
  for (i32 i = 0; i < search_limits.root_count; i++) {
    const Move* allowed = &search_limits.root_moves[i];
    if (IsEqualMove(m, allowed) && m->new_piece == allowed->new_piece) return true;
  }
  return false;
}

// A protocol may name the root moves to search; without such a list every legal move counts.
static void KeepAllowedRootMoves(Move* list, i32* n) {
  if (search_limits.root_count == 0) return;
  i32 kept = 0;
  for (i32 i = 0; i < *n; i++)
    if (IsAllowedRootMove(&list[i])) list[kept++] = list[i];
  *n = kept;
}

// A fixed time per move and a node limit are also tested between root moves: a poll comes
// only when one root move's search grows to 10000 nodes, and many smaller ones could
// otherwise pass any limit unseen.
static bool IsRootLimitReached() {
  if (IsNodeLimitReached()) return true;
  if (game_state.move_time == 0 || engine_state.pondering || engine_state.analyze_mode) return false;
  return IsSearchTimeUp();
}

static void ReportRootMove(i32 plies, const Move* move, i32 number) {
  const SearchFrontEnd* front_end = ActiveSearchFrontEnd();
  if (front_end != nullptr && front_end->report_root_move != nullptr) front_end->report_root_move(plies, move, number);
}

static i32 SearchRootMove(SearchThread& t, Root& root, i32 i, i32 d, i32 best) {
  const Move* m = &root.moves[i].move;
  const i32 s = root.moves[i].score;
  Line* child = &root.child_line;
  i32 v;
  if (i == 0 && s != UNSCORED) {
    v = -FullSearch(t, -(s + ASPIRATION), -(s - ASPIRATION), d - 4, 4, m, child, 0);
    if ((v <= s - ASPIRATION || v >= s + ASPIRATION) && !t.info.stop)
      v = -FullSearch(t, -KING_CAPTURE, KING_CAPTURE, d - 4, 4, m, child, 0);
  } else {
    v = -FullSearch(t, -best - 1, -best, d - 4, 4, m, nullptr, 0);
    if (v > best && !t.info.stop) v = -FullSearch(t, -KING_CAPTURE, -best, d - 4, 4, m, child, 0);
  }
  return v;
}

// A fail-low score is exact only when the table already holds that very score for the move.
static bool IsExactInTable(Position& pos, const Move* m, i32 v, i32 d) {
  MakeMove(pos, m);
  i32 h;
  const i32 probed = ProbeHashTable(static_cast<u32>(pos.zobrist_key), static_cast<u32>(pos.zobrist_key >> 32), -KING_CAPTURE,
                                    KING_CAPTURE, d - 4, &h);
  UnMakeMove(pos, m);
  return probed == -v;
}

// One iteration over the root moves; the moves keep their scores when it is stopped.
static void SearchIteration(SearchThread& t, Root& root, i32 d) {
  Position& pos = t.pos;
  const i32 plies = d / 4;
  const i32 reach = 8 * plies < 56 ? 8 * plies : 56;
  t.info.max_ply = d + reach < DEEPEST_FULL_PLY ? d + reach : DEEPEST_FULL_PLY;
  t.info.deepest_ply = 0;
  analyze_info.depth = plies;
  analyze_info.moves_left = root.count;
  analyze_info.moves_total = root.count;
  i32 best = -KING_CAPTURE;
  for (i32 i = 0; i < root.count; i++) {
    RootMove& r = root.moves[i];
    if (IsScoredMate(r.score)) continue;
    analyze_info.moves_left--;
    std::snprintf(analyze_info.current_move, sizeof analyze_info.current_move, "%s", WrittenMove(&r.move));
    ReportRootMove(plies, &r.move, i + 1);
    MakeMove(pos, &r.move);
    const i32 v = SearchRootMove(t, root, i, d, best);
    t.info.nodes += static_cast<u64>(t.info.pending_nodes);
    t.info.pending_nodes = 0;
    UnMakeMove(pos, &r.move);
    if (t.info.stop) return;
    const bool exact = v > best || IsExactInTable(pos, &r.move, v, d);
    r.score = exact ? v : v - INEXACT_PENALTY;
    r.exact = exact;
    if (v > best) {
      best = v;
      root.best_line.moves[0] = r.move;
      std::memcpy(&root.best_line.moves[1], root.child_line.moves,
                  sizeof(Move) * static_cast<size_t>(root.child_line.count));
      root.best_line.count = root.child_line.count + 1;
      ReportBestLine(plies, v, &root.best_line);
    }
    if (IsRootLimitReached()) {
      t.info.stop = 1;
      return;
    }
  }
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

// The best move, or with variation on one of the exact moves within 3 of the best exact one.
static i32 ChooseRootMove(const Root& root) {
  i32 k = 0;
  while (k < root.count && !root.moves[k].exact) k++;
  if (!engine_state.use_random || k == root.count) return 0;
  i32 candidates[MAX_MOVES];
  i32 n = 0;
  for (i32 i = k; i < root.count && root.moves[i].score >= root.moves[k].score - 3; i++)
    if (root.moves[i].exact) candidates[n++] = i;
  return candidates[RandomU32() % static_cast<u32>(n)];
}

static void SetExpectedReply(Position& pos, const Root& root, const Move* chosen, Move* expected_reply) {
  if (root.best_line.count <= 1) return;
  MakeMove(pos, chosen);
  if (IsEqualMove(chosen, &root.best_line.moves[0]) && !IsEndOfGame(pos, chosen)) *expected_reply = root.best_line.moves[1];
  UnMakeMove(pos, chosen);
}

static i32 IterativeDeepening(SearchThread& t, Move* best_move, Move* expected_reply, const Move* last_move) {
  Position& pos = t.pos;
  Move list[MAX_MOVES];
  i32 n = 0;
  GenerateAllLegalMoves(pos, list, &n, last_move);
  KeepAllowedRootMoves(list, &n);
  StartSearchClock();
  t.info.time_limit = SearchBudget(game_state.time_left, game_state.move_time);
  const bool on_clock = !engine_state.pondering && !engine_state.analyze_mode;
  t.info.poll_interval = on_clock && t.info.time_limit < SHORT_BUDGET ? SHORT_POLL_INTERVAL : POLL_INTERVAL;
  // The first node polls at once; the count it brings starts the total at one, the root.
  t.info.pending_nodes = t.info.poll_interval - 1;
  t.info.nodes = 1 - static_cast<u64>(t.info.pending_nodes);
  t.info.stop = 0;
  pos.null_move_made = 0;
  t.info.in_iid = 0;

  Root root;
  Move chosen{};
  chosen.from = -1;
  i32 score = 0;
  root.count = n;
  root.best_line.count = 0;
  root.child_line.count = 0;
  for (i32 i = 0; i < n; i++) root.moves[i] = RootMove{list[i], UNSCORED, 0};

  // The first iteration always runs, whatever the depth limit, so a legal position gets a move.
  const i32 limit = engine_state.depth_limit < DEEPEST_FULL_PLY ? engine_state.depth_limit : DEEPEST_FULL_PLY;
  for (i32 d = 12; n > 0; d += 4) {
    const u64 iteration_start = CurrentTimeU64();
    SearchIteration(t, root, d);
    SortRootMoves(root);
    const RootMove& pick = root.moves[ChooseRootMove(root)];
    chosen = pick.move;
    score = pick.score;
    if (IsMateEval(score) || n == 1 || IsScoredMate(root.moves[1].score) || t.info.stop) break;
    // With a time per move the search goes on until the budget stops it: the time is there to
    // be used, and a stopped iteration still counts the moves it finished.
    if (!engine_state.pondering && !engine_state.analyze_mode &&
        !IsMoveTimeLimited(game_state.time_left, game_state.move_time)) {
      const u64 now = CurrentTimeU64();
      const u64 took = now > iteration_start ? now - iteration_start : 0;
      if (!NextIterationFits(took, SearchElapsed(), game_state.time_left, game_state.increment)) break;
    }
    if (d + 4 > limit) break;
  }

  if (best_move) *best_move = chosen;
  if (expected_reply) {
    expected_reply->from = -1;
    if (n > 0) SetExpectedReply(pos, root, &chosen, expected_reply);
  }
  return score;
}

i32 FindBestMove(Move* best_move, Move* expected_reply, const Move* last_move) {
  SearchThread& t = MainSearchThread();
  CopySearchPosition(game_position, t.pos);
  SetHashTableAge(game_state.ply_count);
  return IterativeDeepening(t, best_move, expected_reply, last_move);
}
