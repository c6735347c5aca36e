// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// The rules that end a game (mate, stalemate, repetition, fifty moves, insufficient
// material, resignation), the mate-score predicates, and the announcement of a result.
// Keeps no state of its own: the repetition and the announcement look at the game's position,
// the other rules at the position they are given.
#pragma once
#include "board/move.h"
#include "board/position.h"

bool IsCheck(const Position& pos);
bool IsMate(Position& pos, const Move* last_move);
bool IsStalemate(Position& pos, const Move* last_move);
bool IsNfoldRepetition(i32 n);
bool IsThreefoldRepetition();
bool IsFiftyMoveRule();
bool IsInsufficientMaterial(const Position& pos);
inline bool IsMateEval(i32 score) { return score > MATE_BOUND || score < -MATE_BOUND; }
inline bool IsPositiveMateEval(i32 score) { return score > MATE_BOUND; }
inline bool IsNegativeMateEval(i32 score) { return score < -MATE_BOUND; }
bool IsEndOfGame(Position& pos, const Move* last_move);
bool ShouldResign();
void CheckEndOfGame(const Move* move);
