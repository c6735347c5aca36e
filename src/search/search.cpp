#include "search/search.h"
#include "records/enforce.h"

u64 TimeBudget(u64 time_left) { NotBuilt(__func__); }
bool NextIterationFits(u64 iteration_time, u64 elapsed, u64 time_left, u64 increment) { NotBuilt(__func__); }
i32 FindBestMove(Move* best_move, Move* expected_reply, const Move* last_move) { NotBuilt(__func__); }
