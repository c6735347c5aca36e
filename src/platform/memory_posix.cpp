// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// Large blocks on POSIX systems, aligned and asked for as huge pages where the system has them.
#include "platform/memory.h"

#include <sys/mman.h>
#include <sys/resource.h>

#include <cstdint>

namespace {

constexpr size_t HUGE_PAGE = size_t{2} << 20;

size_t RoundedSize(size_t bytes) { return (bytes + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1); }

}  // namespace

// Mapped with a huge page of slack and trimmed to a huge-page boundary: only whole aligned
// huge pages can back the block, and the advice asks for them where the kernel leaves it to
// the program. Fresh anonymous pages are zero.
void* AllocateLargeBlock(size_t bytes) {
  const size_t size = RoundedSize(bytes);
  void* mapped = mmap(nullptr, size + HUGE_PAGE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  const uintptr_t start = reinterpret_cast<uintptr_t>(mapped);
  const uintptr_t aligned = (start + HUGE_PAGE - 1) & ~uintptr_t{HUGE_PAGE - 1};
  if (aligned > start) munmap(mapped, aligned - start);
  if (aligned < start + HUGE_PAGE) munmap(reinterpret_cast<void*>(aligned + size), start + HUGE_PAGE - aligned);
  void* block = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
  madvise(block, size, MADV_HUGEPAGE);  // only advice: small pages still work
#endif
  return block;
}

void FreeLargeBlock(void* block, size_t bytes) {
  if (block != nullptr) munmap(block, RoundedSize(bytes));
}

int64_t PeakResidentBytes() {
  rusage usage;
  if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
  return static_cast<int64_t>(usage.ru_maxrss) * 1024;  // kilobytes on Linux
}
