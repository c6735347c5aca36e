// Move texts in and out: coordinate notation and SAN, with check and mate marks. Keeps only
// the buffers of the texts it returns.
#pragma once
#include "board/move.h"

i32 PieceByChar(char c);
char CharByPiece(i32 type);
i32 FileByChar(char c);
i32 RankByChar(char c);
char CharByFile(i32 file);
char CharByRank(i32 rank);
// How a Chess960 game writes castling: the king taking its own rook (UCI) or O-O (xboard).
void SetKingTakesRookCastling(bool on);
bool IsInCan(const char* text);
bool ParseMove(const char* text, Move* move);
const char* WrittenMove(const Move* move);
