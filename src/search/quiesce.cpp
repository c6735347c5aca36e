#include "search/quiesce.h"
#include "records/enforce.h"

i32 QuiescenceSearch(i32 alpha, i32 beta, i32 ply, const Move* last_move) { NotBuilt(__func__); }
