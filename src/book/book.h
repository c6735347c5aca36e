// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// Building a book file from a game collection, listing one, and following the play-mode book
// during a game (the own format, or a Polyglot book when its name ends in ".bin"). Owns the
// trie root `book`, the Polyglot entries and the play-mode book's file name; follows the
// game's `book_state`.
#pragma once
#include "book/collection.h"
#include "book/movetrie.h"
#include "book/polyglot_make.h"
#include "game/game.h"

extern MoveTrieNode book;

void MakeBook(const char* book_path, const char* input_path, bool is_pgn, i32 max_plies, i32 min_count);
// The same from the games of several collections, one after another, read as the settings
// say; returns how many games were read, left out and filtered out, and the moves written.
BookMade MakeBookFromCollections(const char* book_path, const char* const* input_paths, i32 input_count,
                                 const CollectionSettings* settings, const BookFilter* filter);
void ShowBook(const char* book_path, const char* listing_path);
// The play-mode book's file, "olvenir.bk" unless the command line names another.
const char* BookFilePath();
void SetBookFilePath(const char* path);
void InitializeBook(const char* path);
void FinalizeBook();
bool GetNextBookMove(Move* move);
void SetNextBookMove(const Move* move);
const char* WrittenBookHelp();
// A new game stands at the book's root, with the help text of the position on the board.
void NewBookState();
