// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// Verbose messages ("--verbose") and diagnostic dumps of pieces, positions, sets and moves to
// standard error. No operation of the engine calls the dumps; they serve the developers.
#pragma once
#include "board/move.h"

inline constexpr char PIECE_NAMES[8][8] = {"", "PAWN", "KNIGHT", "KING", "", "BISHOP", "ROOK", "QUEEN"};
inline constexpr char PIECE_COLORS[2][6] = {"WHITE", "BLACK"};

void PrintVerbose(const char* message);
void DumpMessage(const char* text);
void DumpPiece(i32 square, u8 piece);
void DumpPosition();
void DumpU64(u64 value);
void DumpZobristKey(u64 key);
void DumpBitBoard(u64 set);
void DumpMove(const Move* move);
void DumpMoveList(const Move* moves, i32 n);
