// Building a Polyglot book from a game collection (the counts and weights of the format's own
// make-book) and listing one as lines from the starting position. Keeps no state between calls.
#pragma once
#include "board/types.h"
#include "book/collection.h"

// PGN games weigh each move by its results (2 for a win, 1 for a draw, from the mover's side)
// and keep it when min_count games played it; text games weigh it by its games and keep all.
// Reads the whole collection (its first max_plies plies of each game) and returns its counts.
// The plies are merged into the table batch_plies at a time (0: the default, 2 million): the
// book is the same for any batch size.
CollectionCounts MakePolyglotBook(const char* book_path, const char* const* input_paths, i32 input_count,
                                  const CollectionSettings* settings, i32 max_plies, i32 min_count, i64 batch_plies = 0);
// The lines from the starting position, heaviest moves first, each position's moves listed
// once: a line ends after 30 plies, or at a position listed before (a transposition or a cycle).
void ShowPolyglotBook(const char* book_path, const char* listing_path);
