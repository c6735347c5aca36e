// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
// The start position put on a position object: the board, its piece sets, its key and its
// castling rights. Keeps no state.
#pragma once
#include "board/position.h"

// The starting position, with the standard castling squares set for the game (a global).
void NewRepresentation(Position& pos);
// The same without the castling squares: writes nothing but pos, so threads may each set up
// a position of their own while the squares stay as the game has them.
void NewStartPosition(Position& pos);
