// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// What the xboard protocol's analysis asks of the root besides the position: the number of
// lines to show, and the root moves the interface has left out. Owns the line count and the
// list of excluded moves with the position it belongs to.
#pragma once
#include "board/types.h"

inline constexpr i32 MAX_ANALYSIS_LINES = 256;

i32 AnalysisLines();
void SetAnalysisLines(i32 lines);
// "exclude MOVE", "exclude all", "include MOVE", "include all"; false when the line is
// neither. changed: the set of moves changed (a running analysis starts again on it).
bool ExcludeCommand(const char* line, bool* changed);
bool IncludeCommand(const char* line, bool* changed);
// A new position (a move, a move taken back, a new game or a set-up) searches every move again.
void ForgetExcludedMoves();
// The line count and the excluded moves handed to the next search, and taken back after it.
void UseAnalysisLimits();
void ClearAnalysisLimits();
