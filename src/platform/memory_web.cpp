// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// The browser's memory is one linear block that grows up to the limit the build sets; a table
// that does not fit there is refused like any other allocation, and the engine keeps the one
// it had.
#include <cstdlib>
#include <cstring>

#include "platform/memory.h"

namespace {
size_t RoundedSize(size_t bytes) { return (bytes + LARGE_BLOCK_ALIGNMENT - 1) & ~(LARGE_BLOCK_ALIGNMENT - 1); }
}  // namespace

void* AllocateLargeBlock(size_t bytes) {
  void* block = std::aligned_alloc(LARGE_BLOCK_ALIGNMENT, RoundedSize(bytes));
  // Freed memory is handed out again as it was left.
  if (block != nullptr) std::memset(block, 0, RoundedSize(bytes));
  return block;
}

void FreeLargeBlock(void* block, size_t) { std::free(block); }

int64_t PeakResidentBytes() { return 0; }
