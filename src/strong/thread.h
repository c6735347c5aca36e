// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
// One thread's record in the strong search: its histories, killers, stack of frames, line
// table and pawn table, beside the engine's search thread (position, counts, poll) it searches with. The move
// order and the tree search both work on it; it owns nothing shared.
#pragma once
#include "board/move.h"
#include "search/searchthread.h"
#include "strong/evaluation.h"

namespace strong {

inline constexpr i32 MAX_PLY = MAX_SEARCH_PLIES - 8;  // plies from the root, quiescence included
inline constexpr i32 INFINITE_SCORE = KING_CAPTURE;
inline constexpr i32 HISTORY_MAX = 16384;
inline constexpr i32 PIECE_SLOTS = 16;  // colour * 8 + piece type
inline constexpr i32 PIECE_TO_SLOTS = PIECE_SLOTS * 64;

using ContinuationRow = i16[PIECE_TO_SLOTS];

// What the search knows of one ply of the line it is on.
struct Frame {
  i32 static_eval;
  u16 killers[2];
  u16 excluded;              // the move a singular test leaves out, 0 for none
  i32 piece_to;              // the move made at this ply as piece and square, -1 for none or a null move
  ContinuationRow* continuation;  // the continuation history row of that move
  i32 null_floor;            // key-history index of the last null move on the line (repetitions stop there)
  Move move;
};

struct Histories {
  i16 butterfly[2][64][64];
  i16 capture[PIECE_SLOTS][64][8];
  u16 counter[PIECE_TO_SLOTS];
  i16 continuation[PIECE_TO_SLOTS][PIECE_TO_SLOTS];
};

// Late-move reductions by depth and move number, filled once when the search is made.
struct Reductions {
  i8 table[64][64];
};

struct StrongThread {
  SearchThread* base = nullptr;  // position, node counts and poll
  const Reductions* reductions = nullptr;
  i32 age = 0;                    // the game ply, for the tables' ages
  i32 root_depth = 0;
  i32 nmp_min_ply = 0;            // verification: no null move before this ply
  Histories histories{};
  PawnTable pawns{};
  Frame frames[MAX_PLY + 8]{};
  Move pv[MAX_PLY + 1][MAX_PLY + 1]{};
  i32 pv_length[MAX_PLY + 1]{};

  Frame* FrameAt(i32 ply) { return &frames[ply + 4]; }
};

}  // namespace strong
