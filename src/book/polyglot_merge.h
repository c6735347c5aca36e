// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// Merging Polyglot books (.bin) into one, as the format's own merge-book does: the files are
// read and the result written in one pass each, a position's moves at a time, so a book built
// in parts on several machines is put together in little memory. Keeps no state between calls.
#pragma once
#include "board/types.h"

// The books merged one after another (the first two, then the result with the third, and so
// on), written to out_path. Where both hold a position, the first book's moves come first in
// its order, each with the second book's weight of the same move added (modulo 65536) and its
// own learn field, then the second book's other moves in its order; the positions go out in
// the order of a merge of two files sorted by key. Returns the entries written. A file that
// cannot be read or written ends the program with a message naming it.
i64 MergePolyglotBooks(const char* const* in_paths, i32 in_count, const char* out_path);
