// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// Building a book file from many games without a heap node per position: each game's stored
// moves are kept as indices into a table of the distinct move records, and at write time the
// games are grouped ply by ply into exactly the trie that inserting them one by one would
// give, visiting only the positions that are kept. Owns nothing beyond its BookBuild record.
#pragma once
#include "board/move.h"

struct BookBuild {
  bool counted;  // games are counted (PGN) or every move is kept (text)
  u32* plies;    // all games' stored moves, one after another, as indices into distinct
  i64 ply_count, ply_room;
  i64* game_starts;  // where each game begins in plies; one entry more than games
  i64 game_count, game_room;
  Move* distinct;  // the distinct move records, padding zeroed
  i64 distinct_count, distinct_room;
  u32* slots;  // hash of distinct: index + 1, 0 for a free slot
  i64 slot_count;
};

void StartBookBuild(BookBuild* build, bool counted);
// The game's first n moves, as the generator made them (squares 0..63).
void AddBookGame(BookBuild* build, const Move* moves, i32 n);
// The same file as WriteMoveTrie after InsertIntoMoveTrie of every game, in the same order;
// the number of moves it holds below the root.
i64 WriteBookBuild(const BookBuild* build, const char* path, i32 threshold);
void FreeBookBuild(BookBuild* build);
