// The moves the xboard protocol asks for: the engine's own (book first, search otherwise),
// the opponent's, and the searches that make no move: pondering and analysis.
#pragma once
#include "game/game.h"

void MakeEngineMove();
bool MakeUserMove(const char* line);
void PonderMove();
void AnalyzePosition();
