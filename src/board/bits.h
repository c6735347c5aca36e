// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// Bit scans and population counts over 64-bit square sets. The processor instructions give
// exactly what the 16-bit count table gives; the table itself is kept for its users and tests.
#pragma once
#include <bit>
#include "board/types.h"

extern u32 POP_COUNT[65536];  // filled by InitializeBits
void InitializeBits();

// Both scans need b != 0.
inline i32 FirstBitNumber(u64 b) { return std::countr_zero(b); }
inline i32 LastBitNumber(u64 b) { return 63 - std::countl_zero(b); }
inline i32 PopCount(u64 b) { return std::popcount(b); }
