// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
// What passes between a protocol and a search: the limits a protocol sets beside the clock,
// the figures of the search going on that it shows (the analysis record), and the front end
// through which the search asks what a waiting line means and tells of its lines. Types only.
#pragma once
#include "board/move.h"
#include "search/searchthread.h"

// The figures of the search going on, as a protocol shows them on request.
struct AnalyzeInfo {
  u64 elapsed;
  u64 nodes;
  i32 depth;
  i32 moves_left;
  i32 moves_total;
  char current_move[32];
  i32 deepest_ply;  // of the iteration when its last line was told (quarter plies)
};

// What a line waiting during a search means, as the active protocol judges it.
enum class PollAnswer : u8 {
  TAKEN,       // taken and answered (or dropped): look at the next line
  STOP_TAKEN,  // taken: the search stops now
  STOP_HELD,   // the search stops; the line stays held for the main loop
  HELD,        // the line stays held until the search ends; the search goes on, and so
               // does the look at the lines behind it
};

// The protocol a search runs under. Without one, waiting lines are held and nothing is told.
struct SearchFrontEnd {
  // Judges the line at the channel's look; it may take that line (TakeLookedLine) and the
  // ones after it, and must not use the text once it is taken.
  PollAnswer (*judge_line)(const char* line);
  // A new best line at the root, with its depth in plies and its score.
  void (*report_best_line)(i32 plies, i32 score, const Line* line);
  // With several lines asked for: line number `number` (from 1, best first) of an iteration.
  void (*report_numbered_line)(i32 plies, i32 score, const Line* line, i32 number) = nullptr;
  // The numbered lines of an iteration come worst first (for an interface that puts each new
  // line of a depth above the ones before it).
  bool worst_line_first = false;
  // The root move the search turns to now, number `number` (from 1) of the iteration's list.
  void (*report_root_move)(i32 plies, const Move* move, i32 number) = nullptr;
};

// What a protocol may ask of one search beside the clock and the depth: at most this many
// nodes (0: no limit), only these root moves (count 0: every legal move) and not those, and
// how many lines it reports.
struct SearchLimits {
  u64 nodes;
  i32 root_count;
  Move root_moves[MAX_MOVES];
  i32 lines;  // root moves to report each with its own exact score and line (0 or 1: the best)
  i32 mate;   // moves: a mate in this many or fewer for the side to move ends the search (0: none)
  i32 excluded_count;
  Move excluded_moves[MAX_MOVES];  // left out of the root moves whatever the list above says
  bool depth_is_exact;  // the depth limit holds below the usual first iteration too
  bool analysis;        // searched for the position's score, not for a move on the clock
  bool least_search;    // ends after its first complete iteration (a limit of zero or less)
  i64 moves_to_go;      // moves left in the control of the clock (0: the rest of the game)
  // Nodes between two looks at the node limit (0: the search's usual, a few thousand). A small
  // one holds a small limit closely: self-play at a fixed count a move asks for that.
  i32 node_check_interval;
};
