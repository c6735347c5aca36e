// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// Opening books in the Polyglot format (.bin): 16-byte big-endian entries (position key, move
// code, weight, learn), sorted by key. Computes the format's position key, turns its move codes
// into the generator's moves and back, and reads a book file into a sorted entry array.
#pragma once
#include "board/move.h"
#include "platform/mapping.h"

struct PolyglotEntry {
  u64 key;
  u16 move;
  u16 weight;
  u32 learn;
};
static_assert(sizeof(PolyglotEntry) == 16, "one entry in memory costs what it costs in the file");

// A book file read whole (key-0 header entries left out, sorted by key), or a large one
// mapped and searched in place, in the order the format keeps its entries in.
struct PolyglotBook {
  PolyglotEntry* entries;  // null when mapped
  i64 count;               // entries, or records of the mapped file
  MappedFile mapped;
};
// From this size on a book is mapped: memory and start-up stay the same however large it is.
inline constexpr i64 MAPPED_BOOK_BYTES = i64{64} << 20;

// A book move that is legal where it is looked up, with its weight (never 0).
struct PolyglotMove {
  Move move;
  u32 weight;
};

inline constexpr i32 POLYGLOT_RANDOM_COUNT = 781;
extern const u64 POLYGLOT_RANDOM[POLYGLOT_RANDOM_COUNT];

// An entry as the file stores it: 16 bytes, big-endian.
PolyglotEntry DecodePolyglotEntry(const u8* bytes);
void EncodePolyglotEntry(const PolyglotEntry* entry, u8* bytes);

// A book path naming a Polyglot file rather than the own format.
bool IsPolyglotBookPath(const char* path);
// The key of the position on the board; last_move (null: none) tells whether en passant is open.
u64 PolyglotKey(const Move* last_move);
// The same for any position.
u64 PolyglotKeyOf(const Position& pos, const Move* last_move);
// The move code of a generator move: castling is stored as the king taking its own rook.
u16 PolyglotMoveCode(const Move* move);
// Reads the file into book; a missing file, one that cannot be read, an empty one and one
// without a single entry end the program with a message naming it.
void ReadPolyglotBook(PolyglotBook* book, const char* path);
void FreePolyglotBook(PolyglotBook* book);
// The entry at index (0 to count - 1), in the book's order.
PolyglotEntry PolyglotEntryAt(const PolyglotBook* book, i64 index);
// The move of the list that the code stands for; null when none does.
const Move* FindPolyglotCodedMove(const Move* legal, i32 n, u16 code);
// The index of the first entry of the key, or -1 when the book does not hold it.
i64 FindPolyglotKey(const PolyglotBook* book, u64 key);
// The legal moves that the book holds for the position on the board, heaviest first (entries
// of weight 0 and moves the position does not have are left out); their number.
i32 FindPolyglotMoves(const PolyglotBook* book, const Move* last_move, PolyglotMove* moves);
