// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// Two-phase pseudo-legal move generation (captures most valuable victim first, then
// non-captures most advanced destination first), and the perft count. The generation order is the engine's move ordering and is binding.
#pragma once
#include "board/attacks.h"
#include "board/bitboard.h"
#include "board/move.h"
#include "board/position.h"

inline constexpr i32 PIECES_TO_CAPTURE[8] = {KING, QUEEN, ROOK, BISHOP, KNIGHT, PAWN, 0, 0};

void GenerateCaptures(Position& pos, Move* list, i32* count, const Move* last_move);
void GenerateNonCaptures(Position& pos, Move* list, i32* count);
void GenerateAllMoves(Position& pos, Move* list, i32* count, const Move* last_move);
void GenerateAllLegalMoves(Position& pos, Move* list, i32* count, const Move* last_move);
// The number of moves GenerateAllLegalMoves gives, most of them counted without being written.
i32 CountLegalMoves(Position& pos, const Move* last_move);

// Number of legal move sequences of the given depth from the current position (perft), the
// last ply counted without being made; last_move as for GenerateCaptures.
u64 Perft(Position& pos, i32 depth, const Move* last_move);
