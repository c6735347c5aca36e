// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// The PGN move-list writer (game file, book listing, thinking lines), the game file
// "GameLog.pgn", and the readers of game collections. Owns the token writer's line count.
#pragma once
#include <cstdio>
#include "board/move.h"
#include "records/pgntags.h"

// buffer holds 1024 bytes: the name in the first 512, the value in the second 512. False at
// the (blank) line that ends the tags and at the end of the input; longer lines are cut.
bool ReadNextPgnTag(std::FILE* file, char* buffer);
// buffer holds size bytes; longer tokens are cut to size - 1 characters. False at a result
// token (the white space after it stays unread) and at the end of the input.
bool ReadNextPgnMove(std::FILE* file, char* buffer, i32 size);
void WriteNextPgnTag(std::FILE* file, const char* name, const char* value);
void WriteNextPgnToken(std::FILE* file, i32 width, const char* token);
const char* WrittenMoveNumber(i32 ply);
// The position offers this very move and it does not leave the mover's king capturable.
bool IsPlayableMove(const Move* m);
void WritePgnMoveList(std::FILE* file, const Move* moves, i32 n, bool numbered, i32 first_ply, i32 width, const char* closing);
void WritePgnGame(PgnGameInfo* info, const Move* moves, i32 n);
