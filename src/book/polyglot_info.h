// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// The facts of a Polyglot book and its lines for one side, as the format's own info-book and
// dump-book give them: that side plays its book moves, the other side any legal move that
// leads back into the book. Plays on the game's position and leaves it at the start; keeps
// no state between calls.
#pragma once
#include <cstdio>

#include "board/types.h"

struct PolyglotBookFacts {
  i64 lines[2];      // by side (WHITE, BLACK): the lines of that side's walk
  i64 positions[2];  // the positions of that side to move on those lines, each once
  i64 isolated;      // positions of the book on no line of either side
};

// The book's lines for side, one per line of listing, numbered from 1: its moves with their
// share of the position's weight; a line that reaches a position met before ends with where
// that was. Returns the number of lines. A book that cannot be read ends the program.
i64 WritePolyglotBookLines(const char* book_path, i32 side, std::FILE* listing);
PolyglotBookFacts PolyglotBookFactsOf(const char* book_path);
