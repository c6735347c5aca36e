#include "board/generate.h"
#include "records/enforce.h"

void GenerateCaptures(Move* list, i32* count, const Move* last_move) { NotBuilt(__func__); }
void GenerateNonCaptures(Move* list, i32* count) { NotBuilt(__func__); }
void GenerateAllMoves(Move* list, i32* count, const Move* last_move) { NotBuilt(__func__); }
void GenerateAllLegalMoves(Move* list, i32* count, const Move* last_move) { NotBuilt(__func__); }
bool HaveKingCaptures() { NotBuilt(__func__); }
bool PreventedCastle(i32 square) { NotBuilt(__func__); }
