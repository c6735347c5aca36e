// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// Reading game collections (PGN, or one game per line; plain or compressed; one file or
// several) game by game. Worker threads take the text chunk by chunk: they scan it (tags,
// comments, variations, annotations) and play every move token, in any notation the engine
// reads, from the starting position on a position of their own; the caller gets the games in
// the order of the files, so a game comes out as the moves the generator made whatever the
// thread count. Owns the threads, their positions, the open file and the chunks in flight,
// all held by the Collection; the game's own position is left alone.
#pragma once
#include <cstdio>

#include "board/move.h"

inline constexpr i32 SCANNED_TOKEN_SIZE = 512;  // a token's first 511 characters are kept
// The longest line a collection may hold (so no word is longer either); a longer one stops
// the reading with the file and line, rather than filling the memory with a line that never
// ends.
inline constexpr i64 MAX_COLLECTION_LINE = i64{1} << 20;
// The most text of one game (its tags, moves, comments and variations) that the reading holds:
// a comment or variation still open after it is told as unclosed, as at the end of the file.
inline constexpr i64 MAX_GAME_TEXT = i64{16} << 20;

// A value for each stored move, from the position before it and the move before that (null
// at the start). Called on the reading threads: it must depend on its arguments alone.
using CollectionKeyFunction = u64 (*)(const Position& pos, const Move* last_move, const Move* move);

struct CollectionSettings {
  bool is_pgn;
  bool skip_bad_games;  // a bad game is left out (from its bad move on) instead of ending the program
  bool setup_games;     // a game from a FEN tag of standard chess is played from there, not left out
  i32 min_elo;          // 0: any; else both players rated at least this in WhiteElo and BlackElo
  i32 min_plies;        // games with fewer moves are left out
  i32 threads;          // reading threads; 1: all in the caller's thread
  i32 stored_plies;     // of each game, the first moves handed out (the room of the caller's array)
  CollectionKeyFunction key_of;  // null: none; else each stored move's value is handed out too
  i64 chunk_bytes;      // 0: the default; small ones only for tests
  bool progress;        // a progress line on standard error while reading
  std::FILE* report;    // where the lines about left-out bad games go; null: standard error
};

struct CollectionGame {
  i32 plies;         // moves played
  i32 stored;        // of those, the first ones written to the caller's array
  char result[8];    // the token that ended it: "1-0", "0-1", "1/2-1/2" or "*"; empty when none did
  i32 white_result;  // from the Result tag: 1 white won, -1 black won, 0 anything else
  bool bad;          // left out from its bad move on (only with skip_bad_games)
};

struct CollectionCounts {
  i64 games;     // games read, whether kept, left out or filtered
  i64 bad;       // left out for a bad move or a set-up position
  i64 filtered;  // left out by min_elo or min_plies
};

struct Collection;

// Every file must exist (else the program ends with a message naming it); a file is read
// plain or decompressed as its first bytes or its name say.
Collection* OpenCollection(const char* const* paths, i32 path_count, const CollectionSettings* settings);
// The plain text of a stream the caller opened for reading; name stands for it in messages.
Collection* AttachCollection(std::FILE* file, const char* name, const CollectionSettings* settings);
// False at the end of the collection. Fills moves (and keys, where key_of is set) with the
// game's first moves, at most stored_plies. A game with a move that does not play, one from
// a set-up position (without setup_games; with it, one whose FEN is no position of standard
// chess), one too long for the key history or one cut off by an unclosed comment or variation
// ends the program with an error line and a line naming the file, line and game, unless
// skip_bad_games is set: then the game is told bad and ends before that move (the others are
// left out whole), with the same two lines on standard error.
bool ReadCollectionGame(Collection* collection, Move* moves, u64* keys, CollectionGame* game);
CollectionCounts CollectionGameCounts(const Collection* collection);
void CloseCollection(Collection* collection);
