// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// The Universal Chess Interface front end, chosen when "uci" comes before any game of the other
// protocol has begun (the lines of this protocol that came before it are kept and carried out):
// its command loop, its options, the position it is given (with the moves as the game's
// history), and its searches with their info and bestmove lines. Owns whether a position is
// set, the last accepted position command, the option values, the state of the running go and
// the lines kept before "uci".
#pragma once

// Keeps a line of this protocol's own that comes before the protocol is chosen ("isready" is
// answered at once); false (nothing kept) for any other line, or when there is no room left.
bool HoldUciLine(const char* line);
// The protocol chosen is the other one: the kept lines go to its interpreter, in their order.
void ReleaseUciLines(void (*parse)(const char* line));
// Answers the "uci" line already read, carries out the kept lines, then runs the protocol
// until "quit" or end of input.
[[noreturn]] void RunUci();
