// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
// The full alpha-beta search below the root: repetitions, the tables, null move and static
// pruning, internal deepening, the busy-move rule of several threads, and the capture search
// at the horizon. Keeps no state: the thread's record and its pool hold it.
#pragma once
#include "board/move.h"
#include "search/searchthread.h"

// The score of the thread's position from the side to move's view, searched to depth (quarter
// plies) at ply within alpha..beta; pv receives the line when given. extended: the move that
// led here was extended, and the node is not pruned.
i32 FullSearch(SearchThread& t, i32 alpha, i32 beta, i32 depth, i32 ply, const Move* last_move, Line* pv, u8 extended);
