// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
// The PGN tags of the game in progress and the record of how it began (set up or not, its
// first ply), which the game file, the logs and the set-up of positions share. Owns
// pgn_game_info, which the protocols and the set-up of a position write.
#pragma once
#include "board/types.h"

struct PgnTag {
  char name[512];
  char value[512];
};

struct PgnGameInfo {
  i32 tag_count;
  PgnTag tags[32];
  i32 engine_color;
  char level_command[64];
  char result_comment[512];
  u8 is_set_up;
  char set_up_fen[259];
  i32 first_ply;
};

inline constexpr i32 MAX_PGN_TAGS = 32;
inline constexpr char TAG_ORDER[13][32] = {"Event",    "Site",     "Date",      "Round",     "White", "Black", "Result",
                                           "WhiteElo", "BlackElo", "WhiteType", "BlackType", "Time",  ""};

extern PgnGameInfo pgn_game_info;

const char* PgnDate();
const char* PgnTime();
const char* SetPgnTagValueByName(PgnGameInfo* info, const char* name, const char* value);
const char* GetPgnTagValueByName(const PgnGameInfo* info, const char* name);
void DefaultPgnTagValues(PgnGameInfo* info);
// The record of a new game: default tags, no set-up position, the first ply 1.
void NewPgnGameInfo();
void SwapPgnTagValuesByNames(PgnGameInfo* info, const char* a, const char* b);
void CorrectPgnTagValues(PgnGameInfo* info);
