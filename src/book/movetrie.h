// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// The move trie of the opening book (root = starting position, children = book moves) and
// its binary file: little-endian records in depth-first pre-order with absolute child offsets.
#pragma once
#include <cstddef>
#include <cstdio>
#include "board/move.h"

struct MoveTrieNode {
  Move move;
  i32 count;  // games that played the move here; 1000000 when not counted
  MoveTrieNode* first_child;
  MoveTrieNode* next_sibling;
  i32 child_count;
};

inline constexpr i32 UNCOUNTED = 1000000;
// Deepest node a book file may hold below its root: the listing's path of 512 moves keeps
// the root's move in its first entry.
inline constexpr i32 MAX_BOOK_PLIES = MAX_MOVES - 1;

// A node's record: its move (32 bytes) and child count (4), then one 4-byte offset per child.
inline constexpr i64 TRIE_RECORD_HEAD = 36;
inline constexpr i64 MAX_BOOK_FILE = 0x7FFFFFFF;  // offsets are stored as i32

// A book file being written in one sequential pass; the first failure is remembered.
struct BookFileWriter {
  std::FILE* file;
  const char* path;
  bool failed;
};

// The record head of a node: the move as the file lays it out, then the child count.
void EncodeTrieRecordHead(const Move* move, i32 child_count, u8* head);
// A file that cannot be created ends the program.
void CreateBookFile(BookFileWriter* w, const char* path);
void WriteBookBytes(BookFileWriter* w, const u8* bytes, size_t n);
void WriteBookOffset(BookFileWriter* w, i64 offset);
// A failed write ends the program and leaves no partial book behind.
void FinishBookFile(BookFileWriter* w);

void InitMoveTrie(MoveTrieNode* node);
void InsertIntoMoveTrie(MoveTrieNode* root, const Move* moves, i32 n, bool counted);
// A missing, damaged or foreign file ends the program with a message naming it.
void ReadMoveTrie(MoveTrieNode* root, const char* path);
// A file that cannot be created or written ends the program; no partial book is left.
void WriteMoveTrie(MoveTrieNode* root, const char* path, i32 threshold);
void FreeMoveTrie(MoveTrieNode* node);
// Ends the program with "Error (what): subject", subject being the file (or the move text)
// that the book modes refuse.
[[noreturn]] void FatalFileError(const char* what, const char* subject);
