#include "book/movetrie.h"
#include "records/enforce.h"

void InitMoveTrie(MoveTrieNode* node) { NotBuilt(__func__); }
void InsertIntoMoveTrie(MoveTrieNode* root, const Move* moves, i32 n, bool counted) { NotBuilt(__func__); }
void ReadMoveTrie(MoveTrieNode* root, const char* path) { NotBuilt(__func__); }
void WriteMoveTrie(MoveTrieNode* root, const char* path, i32 threshold) { NotBuilt(__func__); }
void FreeMoveTrie(MoveTrieNode* node) { NotBuilt(__func__); }
