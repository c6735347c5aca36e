// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// The strength limit: the engine plays at a rating of its calibrated scale through a node
// budget for each move (of the classic search up to its own top, of the strong search above),
// a pick among the better root moves with bounded noise, and the thinking time a player would
// take. Owns the budget of the search in progress; the setting itself lives in engine_state
// (limit_strength, strength_elo).
#pragma once
#include "board/types.h"

// The range of the setting. The settings up to the classic search's own measured rating play
// that search, there at full strength; those above it play the strong search, at full strength
// at the top, its measured rating.
inline constexpr i32 STRENGTH_ELO_MIN = 600;
inline constexpr i32 STRENGTH_ELO_CLASSIC = 2000;
inline constexpr i32 STRENGTH_ELO_MAX = 3000;
inline constexpr i32 STRENGTH_ELO_DEFAULT = 1500;
// The root search (by its name) that plays the settings above the classic search's top.
inline constexpr const char* STRENGTH_STRONG_SEARCH = "strong";

bool IsValidStrengthElo(i64 elo);

// The two scales of the setting, each with its own calibrated node budgets.
enum class StrengthScale : u8 { CLASSIC, STRONG };
// The scale the setting in force plays on: the strong one while the limit is on and the setting
// above the classic search's top, whatever search is chosen.
StrengthScale StrengthScaleInForce();

// The limit as one search plays it, taken from the setting when the search starts; the pool of
// the search owns it.
struct StrengthSearch {
  bool limited;
  u64 nodes;  // the budget of this move
  i32 spread;
  bool iterated;  // the first iteration, which always runs to its end, is over
};

// Whether the search about to start (or running) plays below full strength: the limit is on,
// below the top, and the search is the engine's own move or a ponder search, not analysis.
bool IsStrengthLimited(const StrengthSearch& current);
// Called at the start of every search: takes the setting in force for this one, as the search of
// that scale plays it (beyond its own range, at full strength).
void StartStrengthSearch(StrengthSearch& current, StrengthScale scale);
// The depth of the first iteration, in quarter plies (12, three plies, at full strength).
i32 StrengthFirstDepth(const StrengthSearch& current);
// How far below the best score so far a root move is still searched for an exact score.
i32 StrengthSpread(const StrengthSearch& current);
// The node budget is overdrawn: the search stops as at any other limit. The first iteration
// always runs to its end, so that every root move has a score to pick from.
bool IsStrengthNodeLimitReached(const StrengthSearch& current, u64 nodes);
// After each iteration: whether another fits the node budget, from the nodes of the one just
// finished.
bool StrengthNextIterationFits(StrengthSearch& current, u64 nodes, u64 iteration_nodes);
// Picks among the root moves, sorted best first: the exact ones within the spread of the best
// exact one, each with a random push below the spread. A mate for the engine is always played.
i32 PickStrengthMove(const StrengthSearch& current, const i32* scores, const u8* exact, i32 count);
// The elapsed time (centiseconds) up to which a player would still think on a move of that
// budget, 0 for no wait: a search stopped by a command answers at once.
u64 StrengthThinkingTarget(const StrengthSearch& current, u64 budget, bool commanded);
// Steps of that wait, between looks at the input.
inline constexpr i32 STRENGTH_WAIT_STEP_MS = 10;
