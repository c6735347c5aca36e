// The new game of the whole engine, shared by both protocols: the game records, the book's
// place, the board, the tables and the evaluation sums reset together. Keeps no state.
#pragma once
#include "game/game.h"

void NewGame();
