// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// Large blocks on Windows: committed pages of the normal size (large ones need a privilege).
#include "platform/memory.h"

#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

// Committed pages are zero and aligned to the allocation granularity (64 KB). Large pages
// would need a privilege that a chess engine is not given, so the block uses normal pages.
void* AllocateLargeBlock(size_t bytes) {
  return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void FreeLargeBlock(void* block, size_t bytes) {
  if (block != nullptr) VirtualFree(block, 0, MEM_RELEASE);
}

int64_t PeakResidentBytes() {
  PROCESS_MEMORY_COUNTERS counters;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
  return static_cast<int64_t>(counters.PeakWorkingSetSize);
}
