// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// Standard input as the line channel needs it: a readiness test that never takes anything, and
// reads of one byte. Owns what the platform knows about the input (its kind, and on systems
// where the readiness test needs it, a reader that queues the input).
#pragma once
#include "board/types.h"

// Is there unread input? Never reports nothing while a whole line is waiting, and never takes
// input itself. Input that cannot be tested (a file) counts as waiting, so the read tells.
bool IsInputWaiting();
// One byte of standard input, blocking; false at end of input or on a read error.
bool ReadInputByte(char* byte);
// Replaces standard input by an open pipe that never delivers anything, so a program that
// searches without an interface never finds a command, whatever it was started with.
bool DetachStandardInput();
