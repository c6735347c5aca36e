// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// The random keys the position's hash key is composed of, drawn once at start-up right after
// the generator is seeded with 5, so they are the same in every run.
#pragma once
#include "board/types.h"

extern u64 ZOBRIST_KEY_GLOBAL[16][64];
extern u64 ZOBRIST_KEY_CASTLE[4];
extern u64 ZOBRIST_KEY_ENPASSANT[64];
extern u64 ZOBRIST_KEY_SIDE_SWITCH;

void InitializeZobristKeys();
