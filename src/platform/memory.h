// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// Large blocks for the transposition tables: zeroed, aligned to a cache line at least, and
// backed by huge pages where the system offers them, so that a table probe neither splits a
// line nor walks the page tables. Owns no state; the caller keeps the size for the release.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr size_t LARGE_BLOCK_ALIGNMENT = 64;

// nullptr when the system refuses; otherwise zeroed and LARGE_BLOCK_ALIGNMENT-aligned.
void* AllocateLargeBlock(size_t bytes);
// Takes the pointer and the size that AllocateLargeBlock was given; nullptr is ignored.
void FreeLargeBlock(void* block, size_t bytes);
// The most memory the process has held in RAM so far, in bytes; 0 where the system cannot tell.
int64_t PeakResidentBytes();
