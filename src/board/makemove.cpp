#include "board/makemove.h"
#include "records/enforce.h"

void MakeMove(const Move* m) { NotBuilt(__func__); }
void UnMakeMove(const Move* m) { NotBuilt(__func__); }
void MakeNullMove() { NotBuilt(__func__); }
void UnMakeNullMove() { NotBuilt(__func__); }
