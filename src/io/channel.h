// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// The line channel to the interface, below everything that reads or answers a command. Lines
// that a running search looks at and leaves for the main loop wait in a queue, in their order,
// while the search goes on looking at the lines behind them; each answer leaves as one whole
// line. Owns that queue, and who hears of a line that cannot be taken.
#pragma once
#include "board/types.h"

// The longest line taken, its terminating zero included: room for a position command that
// plays the longest game the history holds. A longer line is refused whole, never cut.
inline constexpr i32 MAIN_LINE_SIZE = 32768;

// Takes the oldest line: the first one a search left waiting, or else the next line of the
// input (blocking). End of input ends the process as "quit" would.
void ReceiveCommand(char* buffer, i32 size);
void SendCommand(const char* text);

// The search's side. The look is at the first line not yet judged: held lines are passed, and
// a line is read from the input when one is waiting. Null when there is nothing to judge.
const char* LookAtNextLine();
// Takes the line at the look (reading the next input line, blocking, if none is queued there).
void TakeLookedLine(char* buffer, i32 size);
// Leaves the line at the look for the main loop; the look moves behind it. A line marked as
// stopping keeps telling every search that looks (IsStoppingLineHeld) until it is taken.
void HoldLookedLine(bool stops);
bool IsStoppingLineHeld();
// The held lines are judged again from the first (what they mean has changed).
void RejudgeHeldLines();
// Forgets every queued line (a harness that starts over with new input).
void ClearChannel();

// A line that cannot be taken (too long, or holding a NUL byte) is dropped whole and told to
// the protocol's reporter: why ("line too long", "NUL byte in line"), and the line's start.
// Without a reporter it is dropped silently.
using LineRefusal = void (*)(const char* why, const char* start);
void SetLineRefusal(LineRefusal report);

// The clean shutdown shared by "quit" and end of input: the finisher given at start-up
// (which frees the tables and the book), then exit status 0.
[[noreturn]] void QuitEngine();
void SetQuitFinisher(void (*finisher)());
// A harness that runs the command loop in-process (a fuzzer) takes over that shutdown: the
// handler runs instead of it and must not return. Null restores the shutdown.
using QuitHandler = void (*)();
void SetQuitHandler(QuitHandler handler);
