// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
// The xboard protocol's answer to a line it cannot carry out, shared by its commands below the
// interpreter. Keeps no state.
#pragma once

// Answers "Error (kind): text" and appends the same line to the error log.
void ReportError(const char* kind, const char* text);
