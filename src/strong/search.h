// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
// The strong search's tree search: one thread's principal-variation search with its pruning,
// reductions and extensions, and its quiescence search, on the thread's record (thread.h).
#pragma once
#include <atomic>

#include "board/move.h"
#include "search/poll.h"
#include "search/searchthread.h"
#include "strong/thread.h"

namespace strong {
void InitializeReductions(Reductions* r);
void ClearHistories(StrongThread& t);
// Searches the position of t.base below the root (ply 1 and deeper). Scores are from the side to
// move's view, mates as the engine counts them.
i32 Search(StrongThread& t, i32 alpha, i32 beta, i32 depth, i32 ply, const Move* last_move, bool cut_node);
i32 Quiescence(StrongThread& t, i32 alpha, i32 beta, i32 ply, const Move* last_move);
// Makes and unmakes a move on the line: the frame of ply records it for the children's
// continuation histories.
void MakeLineMove(StrongThread& t, const Move& m, i32 ply);
void UnmakeLineMove(StrongThread& t, const Move& m);
// The histories after a quiet move at ply caused a cutoff, the quiet moves tried before it
// punished; the root uses it too.
void RewardQuiet(StrongThread& t, const Move& best, const Move* tried, i32 tried_count, i32 ply, i32 depth);

}  // namespace strong
