// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// The signals an interface sends: the interrupt is ignored while the engine plays (xboard sends
// it to interrupt engines that want it, and this one does not), and the termination signal ends
// the process at once with status 0, also in the middle of a search. The book and listing modes
// stop at either signal instead, removing the unfinished file they write. Owns the name of that
// file.
#pragma once

// Called once at start-up, before anything else.
void PrepareSignals();
// For the book and listing modes: either signal ends the program at once with a message on
// standard error and status 128 + the signal's number, removing the file named below.
void StopOnSignals();
// The unfinished file a stop removes (null or "": none).
void SetFileToRemoveOnStop(const char* path);
// A regular file or nothing at path: a file that may be written beside its name and replaced.
bool IsReplaceablePath(const char* path);
// Puts the file at from in the place of the one at to; false when that fails.
bool PutFileInPlace(const char* from, const char* to);
