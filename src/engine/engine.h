// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// The new game of the whole engine, shared by both protocols: the game records, the book's
// place, the board, the tables and the evaluation sums reset together. Keeps no state.
#pragma once
#include "game/game.h"

void NewGame();
// Switches the opening book on (reading the book file again) or off (freeing it) during play.
// The game in progress counts as out of the book from then on, so that no snapshot keeps a
// node of a book that is gone; the next new game uses the book again. False when there is
// no book file to read (nothing changes then).
bool SwitchBook(bool on);
