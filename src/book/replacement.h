// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
// Output files of the book and listing modes, written beside their names (NAME.part) and put
// in place only once complete, so that a stop or a failure half-way leaves the file of the last
// run as it was. Owns the names of the one file being written.
#pragma once
#include <cstdio>

// Opens the file to be written for path; a path that names anything but a regular file or
// nothing (a device) is written directly. Null when it cannot be created.
std::FILE* OpenReplacement(const char* path, const char* mode);
// Closes the file and, unless writing it failed (failed, or the close fails), puts it in place;
// false when it did not reach its name (the unfinished file is removed).
bool FinishReplacement(std::FILE* file, bool failed);
