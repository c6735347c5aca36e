/*
 * Defines the search's global records; both functions only pass their own name to NotBuilt.
 */
#include "search/fsearch.h"
#include "records/enforce.h"

SearchInfo search_info;
AnalyzeInfo analyze_info;
bool CountNodeAndPoll() { NotBuilt(__func__); }
i32 FullSearch(i32 alpha, i32 beta, i32 depth, i32 ply, const Move* last_move, Line* pv, u8 extended) { NotBuilt(__func__); }
