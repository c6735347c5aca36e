#include "records/notation.h"
#include "records/enforce.h"

i32 PieceByChar(char c) { NotBuilt(__func__); }
char CharByPiece(i32 type) { NotBuilt(__func__); }
i32 FileByChar(char c) { NotBuilt(__func__); }
i32 RankByChar(char c) { NotBuilt(__func__); }
char CharByFile(i32 file) { NotBuilt(__func__); }
char CharByRank(i32 rank) { NotBuilt(__func__); }
bool IsInCan(const char* text) { NotBuilt(__func__); }
bool ParseMove(const char* text, Move* move) { NotBuilt(__func__); }
const char* WrittenMove(const Move* move) { NotBuilt(__func__); }
