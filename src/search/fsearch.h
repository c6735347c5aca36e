// The full alpha-beta search below the root, and the node count with its poll of the clock
// and the command input. Owns search_info, analyze_info and the poll's memory of the last
// line it examined.
#pragma once
#include "board/move.h"

struct SearchInfo {
  u64 nodes;
  i32 pending_nodes;
  u64 start_time;
  u64 time_limit;
  u8 stop;
  u8 null_move_made;
  u8 in_iid;
  i32 max_ply;
};

struct AnalyzeInfo {
  u64 elapsed;
  u64 nodes;
  i32 depth;
  i32 moves_left;
  i32 moves_total;
  char current_move[32];
};

struct Line {
  i32 count;
  Move moves[MAX_MOVES];
};

inline constexpr i32 POLL_INTERVAL = 10000;
inline constexpr char TO_REPLY[4][12] = {"post", "nopost", "easy", "hard"};
inline constexpr char TO_STOP[12][12] = {"new",   "force",    "time", "otim",    "usermove", "result",
                                         "setboard", "undo", "remove", "analyze", "exit",     "quit"};

extern SearchInfo search_info;
extern AnalyzeInfo analyze_info;

// Centiseconds since the search began; 0 if the clock has stepped back behind start_time.
u64 SearchElapsed();
// Counts one full-search node; true when the search must stop now.
bool CountNodeAndPoll();
i32 FullSearch(i32 alpha, i32 beta, i32 depth, i32 ply, const Move* last_move, Line* pv, u8 extended);
