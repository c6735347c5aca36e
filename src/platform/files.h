// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// Files that several engines may append to at once (the game and error logs of a shared
// folder). A record is composed in memory and reaches its file with one append-only write, so
// records of different processes never interleave. Owns no state beyond the open records.
#pragma once
#include <cstddef>
#include <cstdio>

// A stream that collects one record in memory; null when none can be made.
std::FILE* OpenRecord();
// Appends everything written to the record at the end of the file at path (created when
// missing) in one write, and frees the record. False when the file could not be opened or not
// every byte reached it; *error is then the reason as an errno value, or NOT_REGULAR_FILE for
// a FIFO or a socket (which would block the engine for good).
inline constexpr int NOT_REGULAR_FILE = -1;
bool AppendRecord(std::FILE* record, const char* path, int* error);
