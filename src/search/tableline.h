// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// The line of a search continued from the transposition tables: where the search's own line
// stops early (a table hit cuts it short), the tables' moves carry it on, each one checked
// legal on the board. Reads the tables only; keeps no state.
#pragma once
#include "board/position.h"
#include "search/hash.h"
#include "search/searchthread.h"

// Extends the line, whose moves are played from the position (last_move: the move that led
// there, for en passant, or null), with the tables' moves up to length moves. A line that ends
// the game, or holds a move that cannot be played, is left as it is. The position is the same
// afterwards.
void ExtendLineFromTables(const TranspositionTables& tables, Position& pos, Line* line, i32 length, const Move* last_move);
