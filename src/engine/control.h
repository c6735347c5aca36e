// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// The moves the xboard protocol asks for: the engine's own (book first, search otherwise),
// the opponent's, and the searches that make no move: pondering and analysis. Owns the key of
// the position the last analysis was of.
#pragma once
#include "game/game.h"

void MakeEngineMove();
bool MakeUserMove(const char* line);
void PonderMove();
void AnalyzePosition();
// The last analysis ended on the position now on the board; its figures stay in the analysis record of the engine's search.
bool IsBoardAnalysed();
// A move to suggest before the engine expects any reply: the book's, or a short search's.
bool FindHintMove(Move* move);
