// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// Standard output as the line channel needs it: whole answer lines in one write, and a
// failed write (the interface went away) reported instead of ending the process by a signal.
#pragma once

// Called once at start-up, before anything is written.
void PrepareStandardOutput();
// Writes text and the line end; false when the output is gone.
bool WriteOutputLine(const char* text);
