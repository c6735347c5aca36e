// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// Setting the position from FEN (refusing any text that would corrupt the position) and
// writing the position as FEN, with the final-position log "GameLog.fen".
#pragma once
#include "board/move.h"
#include "board/position.h"

inline constexpr char STANDARD_START_FEN[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

bool SetBoardFen(const char* text);
// The letters of the castling field of the last FEN read that gave no right (no such right,
// or its king or rook not on its start square); empty when every letter counted.
const char* DroppedCastlingRights();
// A FEN of standard chess (castling rights named by K, Q, k and q, or by the standard rooks'
// files) on a position of the caller's own: nothing else is written, so the reading threads
// of a collection may each set up games of their own. has_last_move tells whether last_move holds the double step that
// the en passant field names. False for a FEN that SetBoardFen refuses or one of Chess960.
bool SetStandardPositionFen(Position& pos, const char* text, Move* last_move, bool* has_last_move);
// The board with no piece at all (an interface clearing its board): a position with no moves,
// as before the first new game. False for any other text.
bool SetEmptyBoardFen(const char* text);
// X-FEN in Chess960 games (which is plain FEN for the standard game).
const char* GetBoardFen();
// Shredder-FEN in Chess960 games: the castling rooks always named by their files.
const char* GetBoardShredderFen();
void WriteFenBoard();
