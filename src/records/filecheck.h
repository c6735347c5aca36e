// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// File existence tests and the fatal-error exit (one line on standard error, status 1), and
// the loud failure of a piece of the engine that has not been built yet.
#pragma once

bool FileExists(const char* path);
// A regular file (not a folder, a FIFO or a device): what a book or a log must be. Never
// blocks, whatever the path names.
bool IsRegularFile(const char* path);
bool IsPresentPath(const char* path);
// Both paths name one existing file (by its identity, not its name).
bool IsSameFile(const char* a, const char* b);
// A book's file: ends the program with an error line when it is missing or not a regular file.
void RequireRegularFile(const char* path);
void RequireFile(const char* path);
[[noreturn]] void FatalError(const char* message);
// A harness that must outlive a refusal (a fuzzer) takes over the fatal exit: the handler gets
// the message instead of standard error and must not return (it jumps back to its caller).
// Null restores the exit.
using FatalErrorHandler = void (*)(const char* message);
void SetFatalErrorHandler(FatalErrorHandler handler);
[[noreturn]] void NotBuilt(const char* what);
