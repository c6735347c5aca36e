// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// The game summary log "GameLog" and the protocol error log "ErrorLog"; each line opens with
// the version. Every log record (these lines, a PGN game, a final FEN) is composed in memory and
// appended whole; remembers which logs could not be written, to name each of them once.
#pragma once
#include <cstdio>

#include "records/pgntags.h"

// A record of a log file being composed; null when there is no room for one (the record is
// then lost, and EndLogRecord says so).
std::FILE* BeginLogRecord();
// Appends the record to the log in one piece. A log that cannot be written is named once on
// standard error with the reason; the protocol sees nothing and the game goes on.
void EndLogRecord(std::FILE* record, const char* path);

void BlogGame(const PgnGameInfo* info);
void BlogError(const char* message);
