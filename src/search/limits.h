// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
// How the limits of a search end it, decided once for every root search: when a clock or a
// node count may stop it, how deep its first iteration goes, when one legal move or a
// finished game ends it, and the budget of a control with a number of moves. Owns no state.
#pragma once
#include "board/types.h"

// A clock or a node limit ends a search only once it has completed an iteration: a move
// from a search stopped half-way is a guess, however little time is left.
inline bool MayLimitsStop(i32 completed_depth) { return completed_depth > 0; }

// Quarter plies of the first iteration: the usual first depth, or a shallower depth limit
// when the protocol asks for exactly that depth (a limit of zero or less is one ply).
i32 FirstIterationDepth(i32 usual_first, i32 depth_limit, bool depth_is_exact);

// One legal move is played at once on the clock; a search for the position's score (analysis,
// or a limit of depth, nodes, time per move or mate without a clock) goes on to its limit.
inline bool IsForcedMoveSettled(bool analysis) { return !analysis; }

// A control of moves_to_go moves on what is left of the clock (centiseconds; 0: the rest of
// the game): the budget of the next move, never less than sudden death gives.
u64 ControlBudget(u64 sudden_death_budget, u64 time_left, i64 moves_to_go);
// The share of the remaining time the next iteration may be expected to take, as a divisor:
// the sudden-death divisor, or a smaller one when few moves are left in the control.
u64 ControlDivisor(u64 sudden_death_divisor, i64 moves_to_go);

// Both clocks at zero without an increment, beside a limit of another kind, name no clock:
// interfaces send that for a game without one ("3 plies, no clock").
bool IsClocklessZero(i64 time_white, i64 time_black, i64 increment_white, i64 increment_black, bool other_limit);

// The nodes between two polls of the main thread: the usual interval, or the closer watch of
// the node limit that a protocol asked for (0: none).
inline i32 NodePollInterval(i32 usual, i32 node_check_interval) {
  return node_check_interval > 0 && node_check_interval < usual ? node_check_interval : usual;
}
