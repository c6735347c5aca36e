// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
// The 16-bit population count table, filled at start-up.
#include "board/bits.h"

u32 POP_COUNT[65536];

void InitializeBits() {
  // Assigned, not added: a second start-up in the same process must not double the counts.
  for (u32 i = 0; i < 65536; ++i) POP_COUNT[i] = static_cast<u32>(std::popcount(i));
}
