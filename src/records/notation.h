// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// Move texts in and out: coordinate notation and SAN, with check and mate marks. Keeps only
// the buffers of the texts it returns; reading a move writes nothing but the position it is
// read on, which it leaves as it found it.
#pragma once
#include "board/move.h"
#include "board/position.h"

i32 PieceByChar(char c);
char CharByPiece(i32 type);
i32 FileByChar(char c);
i32 RankByChar(char c);
char CharByFile(i32 file);
char CharByRank(i32 rank);
// How a Chess960 game writes castling: the king taking its own rook (UCI) or O-O (xboard).
void SetKingTakesRookCastling(bool on);
bool IsInCan(const char* text);
// The move as the generator makes it, read on the game's own position.
bool ParseMove(const char* text, Move* move);
// The same on any position, after last_move (null: none, as at the start of a game); safe on
// threads that each read on their own position.
bool ParseMoveOn(Position& pos, const Move* last_move, const char* text, Move* move);
const char* WrittenMove(const Move* move);
