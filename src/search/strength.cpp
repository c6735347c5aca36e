// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// The strength limit: the calibrated scale, the node budget, the pick among the better moves and
// the thinking time.
#include "search/strength.h"

#include <cmath>
#include <cstdint>
#include <iterator>
#include <span>

#include "board/random.h"
#include "game/finish.h"
#include "game/game.h"

namespace {

// What a setting means, at the settings the calibration measured: each knot stands at the
// rating its node budget and spread were measured at; between two of them the node budget
// grows geometrically and the spread shrinks linearly.
struct StrengthKnot {
  i32 elo;
  double log2_nodes;  // the node budget of one move
  i32 spread;         // hundredths of a pawn
};

constexpr StrengthKnot CLASSIC_KNOTS[] = {
    {STRENGTH_ELO_MIN, 9.0, 250}, {869, 13.3, 22}, {1284, 14.5, 3},
    {1483, 15.31, 0},             {1799, 17.5, 0}, {STRENGTH_ELO_CLASSIC, 21.0, 0},
};
// The strong search plays its best move of a node budget; the first knot is where its budget
// plays as well as the classic search at full strength.
constexpr StrengthKnot STRONG_KNOTS[] = {
    {STRENGTH_ELO_CLASSIC, 14.15, 0},
    {2300, 15.65, 0},
    {2500, 17.0, 0},
    {STRENGTH_ELO_MAX, 21.0, 0},
};
static_assert(CLASSIC_KNOTS[0].elo == STRENGTH_ELO_MIN);
static_assert(CLASSIC_KNOTS[std::size(CLASSIC_KNOTS) - 1].elo == STRENGTH_ELO_CLASSIC);
static_assert(STRONG_KNOTS[0].elo == STRENGTH_ELO_CLASSIC);
static_assert(STRONG_KNOTS[std::size(STRONG_KNOTS) - 1].elo == STRENGTH_ELO_MAX);
static_assert(STRENGTH_ELO_MIN < STRENGTH_ELO_CLASSIC && STRENGTH_ELO_CLASSIC < STRENGTH_ELO_MAX);
static_assert(STRENGTH_ELO_DEFAULT >= STRENGTH_ELO_MIN && STRENGTH_ELO_DEFAULT <= STRENGTH_ELO_CLASSIC);

// Two plies and the captures below them: the least a player looks at, and enough to see a
// mate in one.
constexpr i32 LIMITED_FIRST_DEPTH = 2 * ONE_PLY;
constexpr i32 FULL_FIRST_DEPTH = 3 * ONE_PLY;
// The next iteration is taken to cost this many times the last; a search that overdraws its
// budget this many times over is stopped inside an iteration.
constexpr u64 ITERATION_GROWTH = 3;
constexpr u64 OVERDRAFT = 3;
// A player takes about half of what the full search would spend on the move.
constexpr u64 THINKING_SHARE = 2;

// Between the knot at or below the setting and its successor.
StrengthSearch Interpolate(std::span<const StrengthKnot> knots, i32 elo) {
  size_t k = 0;
  while (k + 2 < knots.size() && knots[k + 1].elo <= elo) ++k;
  const StrengthKnot& a = knots[k];
  const StrengthKnot& b = knots[k + 1];
  const double t = static_cast<double>(elo - a.elo) / static_cast<double>(b.elo - a.elo);
  StrengthSearch s{};
  s.limited = true;
  s.nodes = static_cast<u64>(std::exp2(a.log2_nodes + t * (b.log2_nodes - a.log2_nodes)));
  s.spread = static_cast<i32>(std::lround(a.spread + t * (b.spread - a.spread)));
  return s;
}

}  // namespace

bool IsValidStrengthElo(i64 elo) { return elo >= STRENGTH_ELO_MIN && elo <= STRENGTH_ELO_MAX; }

StrengthScale StrengthScaleInForce() {
  return engine_state.limit_strength && engine_state.strength_elo > STRENGTH_ELO_CLASSIC ? StrengthScale::STRONG
                                                                                         : StrengthScale::CLASSIC;
}

void StartStrengthSearch(StrengthSearch& current, StrengthScale scale) {
  current = StrengthSearch{};
  if (!engine_state.limit_strength || engine_state.analyze_mode) return;
  const i32 elo = engine_state.strength_elo;
  if (!IsValidStrengthElo(elo)) return;
  if (scale == StrengthScale::CLASSIC && elo < STRENGTH_ELO_CLASSIC) current = Interpolate(CLASSIC_KNOTS, elo);
  if (scale == StrengthScale::STRONG && elo > STRENGTH_ELO_CLASSIC && elo < STRENGTH_ELO_MAX)
    current = Interpolate(STRONG_KNOTS, elo);
}

bool IsStrengthLimited(const StrengthSearch& current) { return current.limited; }

i32 StrengthFirstDepth(const StrengthSearch& current) { return current.limited ? LIMITED_FIRST_DEPTH : FULL_FIRST_DEPTH; }

i32 StrengthSpread(const StrengthSearch& current) { return current.limited ? current.spread : 0; }

bool IsStrengthNodeLimitReached(const StrengthSearch& current, u64 nodes) {
  return current.limited && current.iterated && nodes >= OVERDRAFT * current.nodes;
}

bool StrengthNextIterationFits(StrengthSearch& current, u64 nodes, u64 iteration_nodes) {
  // Unlimited searches leave the record alone: helper threads read it meanwhile.
  if (!current.limited) return true;
  current.iterated = true;
  return nodes + ITERATION_GROWTH * iteration_nodes <= current.nodes;
}

i32 PickStrengthMove(const StrengthSearch& current, const i32* scores, const u8* exact, i32 count) {
  i32 k = 0;
  while (k < count && !exact[k]) ++k;
  if (k == count) return 0;
  if (IsMateEval(scores[k]) && scores[k] > 0) return k;
  const i32 spread = StrengthSpread(current);
  i32 chosen = k;
  i64 chosen_value = INT64_MIN;
  for (i32 i = k; i < count && scores[i] >= scores[k] - spread; ++i) {
    if (!exact[i]) continue;
    const i64 push = spread > 0 ? static_cast<i64>(RandomU32() % static_cast<u32>(spread + 1)) : 0;
    if (scores[i] + push > chosen_value) {
      chosen_value = scores[i] + push;
      chosen = i;
    }
  }
  return chosen;
}

u64 StrengthThinkingTarget(const StrengthSearch& current, u64 budget, bool commanded) {
  if (!current.limited || engine_state.pondering || engine_state.analyze_mode) return 0;
  if (game_state.time_left >= UNLIMITED_TIME && game_state.move_time == 0) return 0;
  if (commanded) return 0;
  return budget / THINKING_SHARE;
}
