// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
// The tags of the game in progress: set, read, defaulted and turned for a game played as Black.
#include "records/pgntags.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/clock.h"
#include "records/pgnscan.h"

PgnGameInfo pgn_game_info;

namespace {

constexpr i32 TAG_TEXT_SIZE = PGN_TAG_TEXT_SIZE;
// CopyText is given this one constant for both halves of a tag, so resizing either array alone
// must stop the build instead of letting a copy run past its end.
static_assert(sizeof(PgnTag::name) == TAG_TEXT_SIZE && sizeof(PgnTag::value) == TAG_TEXT_SIZE);

// Static storage keeps the returned texts alive after the call; the next call of the same function
// overwrites them.
char date_text[16];
char time_text[16];
char tag_value_text[TAG_TEXT_SIZE];

// Copies at most size - 1 characters and always terminates.
void CopyText(char* to, const char* from, i32 size) {
  i32 i = 0;
  for (; i < size - 1 && from[i] != '\0'; ++i) to[i] = from[i];
  to[i] = '\0';
}

const char* LocalTimeText(char* buffer, i32 size, const char* pattern) {
  std::tm local{};
  // When strftime runs out of room it returns 0 and leaves the buffer unspecified, so that case
  // and a failed clock read both yield an empty string.
  if (!LocalCalendarTime(&local) || std::strftime(buffer, static_cast<size_t>(size), pattern, &local) == 0) buffer[0] = '\0';
  return buffer;
}

}  // namespace

const char* PgnDate() { return LocalTimeText(date_text, sizeof date_text, "%Y.%m.%d"); }

const char* PgnTime() { return LocalTimeText(time_text, sizeof time_text, "%H:%M:%S"); }

const char* SetPgnTagValueByName(PgnGameInfo* info, const char* name, const char* value) {
  char key[TAG_TEXT_SIZE];
  // The name is cut to 511 characters before the search, so an overlong name finds the entry it
  // was stored under instead of adding another.
  CopyText(key, name, TAG_TEXT_SIZE);
  for (i32 i = 0; i < info->tag_count; ++i) {
    if (std::strcmp(info->tags[i].name, key) == 0) {
      CopyText(info->tags[i].value, value, TAG_TEXT_SIZE);
      return info->tags[i].value;
    }
  }
  // With the table full the caller gets its own pointer back, not a stored copy.
  if (info->tag_count >= MAX_PGN_TAGS) return value;  // a 33rd name is not kept
  PgnTag* tag = &info->tags[info->tag_count++];
  CopyText(tag->name, key, TAG_TEXT_SIZE);
  CopyText(tag->value, value, TAG_TEXT_SIZE);
  return tag->value;
}

const char* GetPgnTagValueByName(const PgnGameInfo* info, const char* name) {
  for (i32 i = 0; i < info->tag_count; ++i) {
    if (std::strcmp(info->tags[i].name, name) == 0) {
      CopyText(tag_value_text, info->tags[i].value, TAG_TEXT_SIZE);
      return tag_value_text;
    }
  }
  // An absent tag reads as "?", never null, and cannot be told from a stored "?".
  CopyText(tag_value_text, "?", TAG_TEXT_SIZE);
  return tag_value_text;
}

void DefaultPgnTagValues(PgnGameInfo* info) {
  char engine[64];
  std::snprintf(engine, sizeof engine, "%s %s", ENGINE_NAME, ENGINE_VERSION);
  SetPgnTagValueByName(info, "Date", PgnDate());
  SetPgnTagValueByName(info, "Time", PgnTime());
  SetPgnTagValueByName(info, "White", engine);
  SetPgnTagValueByName(info, "WhiteType", "program");
  SetPgnTagValueByName(info, "BlackType", "human");
}

void NewPgnGameInfo() {
  // Clearing comes first: it resets tag_count, so the defaults fill an empty table.
  std::memset(&pgn_game_info, 0, sizeof pgn_game_info);
  DefaultPgnTagValues(&pgn_game_info);
  pgn_game_info.is_set_up = 0;
  pgn_game_info.first_ply = 1;
}

void SwapPgnTagValuesByNames(PgnGameInfo* info, const char* a, const char* b) {
  char value_a[TAG_TEXT_SIZE];
  char value_b[TAG_TEXT_SIZE];
  // Both reads return the same static buffer, so each value is copied out before the next read
  // replaces it.
  CopyText(value_a, GetPgnTagValueByName(info, a), TAG_TEXT_SIZE);
  CopyText(value_b, GetPgnTagValueByName(info, b), TAG_TEXT_SIZE);
  SetPgnTagValueByName(info, a, value_b);
  SetPgnTagValueByName(info, b, value_a);
}

// The defaults have the engine as White; a game it played as Black gets the sides turned.
void CorrectPgnTagValues(PgnGameInfo* info) {
  // A second call would turn the sides back. After the five defaults, one turn leaves eight tags:
  // Black takes the engine's name, White becomes "?", and both Elo tags are added as "?".
  if (info->engine_color != BLACK) return;
  SwapPgnTagValuesByNames(info, "White", "Black");
  SwapPgnTagValuesByNames(info, "WhiteElo", "BlackElo");
  SwapPgnTagValuesByNames(info, "WhiteType", "BlackType");
}

