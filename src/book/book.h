// Building a book file from a game collection, listing one, and following the play-mode book
// "olvenir.bk" during a game. Owns the trie root `book` and `book_state`.
#pragma once
#include "book/movetrie.h"

struct BookState {
  u8 in_book;
  MoveTrieNode* book_node;
  char book_help[512];
};

extern MoveTrieNode book;
extern BookState book_state;

void MakeBook(const char* book_path, const char* input_path, bool is_pgn, i32 max_plies, i32 min_count);
void ShowBook(const char* book_path, const char* listing_path);
void InitializeBook(const char* path);
void FinalizeBook();
bool GetNextBookMove(Move* move);
void SetNextBookMove(const Move* move);
const char* WrittenBookHelp();
