// The full alpha-beta search below the root, and the node count with its poll of the clock
// and the command input. Owns the main search thread (its position, search_info and pawn
// cache), the helper threads' stop flag, analyze_info, the pondering state the held lines were
// judged under, and the front end that judges waiting lines and hears of new best lines.
#pragma once
#include <atomic>

#include "board/move.h"
#include "board/position.h"
#include "search/evaluate.h"
#include "search/hash.h"

inline constexpr i32 POLL_INTERVAL = 10000;
// A budget below this many centiseconds is watched every SHORT_POLL_INTERVAL nodes: at a
// bullet clock the 10000 nodes between two polls are already longer than the budget.
inline constexpr u64 SHORT_BUDGET = 100;
inline constexpr i32 SHORT_POLL_INTERVAL = 500;

struct SearchInfo {
  u64 nodes;
  i32 pending_nodes;
  u64 start_time;
  u64 start_milliseconds;  // the same start, finer: the budget is tested against this one
  u64 time_limit;
  i32 poll_interval = POLL_INTERVAL;  // full-search nodes between two polls
  u8 stop;
  u8 in_iid;
  i32 max_ply;
  i32 deepest_ply;  // the deepest node of the iteration, quiescence included (quarter plies)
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
void SetSearchFrontEnd(const SearchFrontEnd* front_end);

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
};
extern SearchLimits search_limits;
// The node limit is spent (tested at the polls and after each root move).
bool IsNodeLimitReached();
const SearchFrontEnd* ActiveSearchFrontEnd();

// What a thread's last complete iteration found: its depth (quarter plies, 0 for none), the
// score and move at its root, and the reply its line expects.
struct ThreadResult {
  i32 depth;
  i32 score;
  Move best;
  Move reply;
};

// A node asks for the table slots of this many of its children before it searches the first,
// and for each further child's while the one this many places before it is searched: a child
// loaded only as its move is made waits for memory at its first probe, and loading the whole
// list wastes the loads of the moves a cutoff never reaches.
inline constexpr i32 PREFETCH_AHEAD = 8;

inline constexpr i32 HELPER_POLL_INTERVAL = 1000;  // nodes between a helper's looks at the stop flag

// Everything one search thread writes: the position it searches (a copy of the game's), its
// counters and limits, and its pawn cache. Thread 0 is the main thread, which alone polls the
// input, reads the clock, reports and chooses the move; the others (helpers) only search.
struct SearchThread {
  Position pos;
  SearchInfo info;
  PawnCache pawn_cache;
  i32 id = 0;
  std::atomic<u64> published_nodes{0};  // a helper's count as others may read it
  ThreadResult result{};                // a helper's, read once it has been joined
  QuiescenceTable own_quiescence{};     // a helper's own (none for the main thread)
  u32 own_quiescence_generation = 0;    // the shared tables' clearing it was last cleared for
  i32 iteration_depth = 0;              // a helper's iteration under way
};

// The quiescence table the thread probes and stores into.
inline QuiescenceTable QuiescenceTableOf(const SearchThread& t) {
  return t.own_quiescence.slots != nullptr ? t.own_quiescence : SharedQuiescenceTable();
}

// The thread that polls, reports and chooses the move; search_info is its information.
SearchThread& MainSearchThread();
extern SearchInfo& search_info;
extern AnalyzeInfo analyze_info;
// Set when the main thread's search ends: every helper stops at its next look.
extern std::atomic<bool> helpers_stop;
// The deepest iteration (quarter plies) the main thread has completed in this search: a helper
// still in an iteration no deeper gives it up for a deeper one.
extern std::atomic<i32> main_completed_depth;
// Set for a search with several threads: moves that another thread is searching wait.
extern bool defer_busy_moves;

// Centiseconds since the search began; 0 if the clock has stepped back behind start_time.
u64 SearchElapsed();
// Starts the search's clock now (a new search, or a ponder search that became the engine's).
void StartSearchClock();
// The budget (time_limit) is spent, to the millisecond.
bool IsSearchTimeUp();
// Every node of both searches tells its ply: the deepest one is the iteration's selective depth.
inline void NoteDepthReached(SearchInfo& info, i32 ply) {
  if (ply > info.deepest_ply) [[unlikely]]
    info.deepest_ply = ply;
}
// Looks at the waiting input now, as a poll does; true when a line stops the search.
bool PollCommandsNow();
// Counts one full-search node; true when the search must stop now.
bool CountNodeAndPoll(SearchThread& t);
i32 FullSearch(SearchThread& t, i32 alpha, i32 beta, i32 depth, i32 ply, const Move* last_move, Line* pv, u8 extended);
