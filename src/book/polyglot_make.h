// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// Building a Polyglot book from a game collection (the counts and weights of the format's own
// make-book) and listing one as lines from the starting position. Keeps no state between calls.
#pragma once
#include "board/types.h"
#include "book/collection.h"
#include "game/game.h"

// The most plies of a game that a Polyglot book can take: as many as a game may have.
inline constexpr i32 MAX_POLYGLOT_PLIES = MAX_GAME_PLIES;

// What a book keeps of the games it is built from. The defaults are the book modes' own; the
// own format (.bk) takes max_plies and min_games alone.
struct BookFilter {
  i32 max_plies = 30;      // of each game, the first plies that count
  i32 min_games = 5;       // games that played a move there (PGN only: text keeps every move)
  double min_score = 0.0;  // the least share of the points the move scored, 0 to 1
  i32 only_side = -1;      // WHITE or BLACK: only the moves of that side; -1: both
  bool uniform = false;    // every kept move weighs 1
};

// The collection's counts and the entries written.
struct BookMade {
  CollectionCounts counts;
  i64 entries;
};

// PGN games weigh each move by its results (2 for a win, 1 for a draw, from the mover's side)
// and keep it when min_games games played it and it scored min_score; text games weigh it by
// its games and keep all. Reads the whole collection (its first max_plies plies of each
// game). The plies are merged into the table batch_plies at a time (0: the default, 2
// million): the book is the same for any batch size.
BookMade MakePolyglotBook(const char* book_path, const char* const* input_paths, i32 input_count,
                          const CollectionSettings* settings, const BookFilter* filter, i64 batch_plies = 0);
// The lines from the starting position, heaviest moves first, each position's moves listed
// once: a line ends after 30 plies, or at a position listed before (a transposition or a cycle).
void ShowPolyglotBook(const char* book_path, const char* listing_path);
