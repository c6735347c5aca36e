// Incremental make and unmake of moves and null moves on the one position: board, sets in all
// layouts, counts, running sums, hash key with its en-passant part and the key history.
#pragma once
#include "board/move.h"

void MakeMove(const Move* m);
void UnMakeMove(const Move* m);
void MakeNullMove();
void UnMakeNullMove();
