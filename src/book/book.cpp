#include "book/book.h"
#include "records/enforce.h"

MoveTrieNode book;
BookState book_state;
void MakeBook(const char* book_path, const char* input_path, bool is_pgn, i32 max_plies, i32 min_count) { NotBuilt(__func__); }
void ShowBook(const char* book_path, const char* listing_path) { NotBuilt(__func__); }
void InitializeBook(const char* path) { NotBuilt(__func__); }
void FinalizeBook() { NotBuilt(__func__); }
bool GetNextBookMove(Move* move) { NotBuilt(__func__); }
void SetNextBookMove(const Move* move) { NotBuilt(__func__); }
const char* WrittenBookHelp() { NotBuilt(__func__); }
