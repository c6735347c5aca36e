// The move trie of the opening book (root = starting position, children = book moves) and
// its binary file: little-endian records in depth-first pre-order with absolute child offsets.
#pragma once
#include "board/move.h"

struct MoveTrieNode {
  Move move;
  i32 count;  // games that played the move here; 1000000 when not counted
  MoveTrieNode* first_child;
  MoveTrieNode* next_sibling;
  i32 child_count;
};

inline constexpr i32 UNCOUNTED = 1000000;

void InitMoveTrie(MoveTrieNode* node);
void InsertIntoMoveTrie(MoveTrieNode* root, const Move* moves, i32 n, bool counted);
void ReadMoveTrie(MoveTrieNode* root, const char* path);
void WriteMoveTrie(MoveTrieNode* root, const char* path, i32 threshold);
void FreeMoveTrie(MoveTrieNode* node);
