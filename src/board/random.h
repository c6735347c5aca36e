// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// The engine's own seedable 15-bit random generator and the 32/64-bit draws built from it.
// Owns the generator's state.
#pragma once
#include "board/types.h"

inline constexpr u32 RANDOM_MAX = 32767;

void SeedRandom(u32 seed);  // the srand of the engine
u32 Random15();             // the rand of the engine: 0..32767
u32 RandomU32();
u64 RandomU64();
// The seed of every start-up.
void InitializeRandom();
