// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// The logs: each record composed in memory and appended whole, and a log that cannot be
// written named once.
#include "records/logs.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/files.h"

namespace {

// The logs already named as unwritable; a full disk is worth one line per log, not one per game.
constexpr int MAX_REPORTED = 8;
const char* reported[MAX_REPORTED];
int reported_count = 0;

bool IsReported(const char* path) {
  for (int i = 0; i < reported_count; ++i) {
    if (std::strcmp(reported[i], path) == 0) return true;
  }
  return false;
}

void ReportUnwritableLog(const char* path, int error) {
  if (IsReported(path)) return;
  if (reported_count < MAX_REPORTED) reported[reported_count++] = path;
  const char* reason = error == NOT_REGULAR_FILE ? "not a regular file" : std::strerror(error);
  std::fprintf(stderr, "Error (log not written): %s: %s\n", path, reason);
  std::fflush(stderr);
}

// Tag values come back in one shared buffer, so each field keeps a copy of its own.
struct TagCopy {
  char text[512];
};

TagCopy CopyTag(const PgnGameInfo* info, const char* name) {
  TagCopy copy;
  std::snprintf(copy.text, sizeof copy.text, "%s", GetPgnTagValueByName(info, name));
  return copy;
}

const char* OutcomeForEngine(const char* result, bool engine_black) {
  if (std::strcmp(result, "1/2-1/2") == 0) return "draw";
  const bool white_won = std::strcmp(result, "1-0") == 0;
  return white_won != engine_black ? "win" : "loss";
}

}  // namespace

void BlogGame(const PgnGameInfo* info) {
  const bool engine_black = info->engine_color == BLACK;
  const TagCopy site = CopyTag(info, "Site");
  const TagCopy opponent = CopyTag(info, engine_black ? "White" : "Black");
  const TagCopy opponent_type = CopyTag(info, engine_black ? "WhiteType" : "BlackType");
  const TagCopy engine_elo = CopyTag(info, engine_black ? "BlackElo" : "WhiteElo");
  const TagCopy opponent_elo = CopyTag(info, engine_black ? "WhiteElo" : "BlackElo");
  const TagCopy result = CopyTag(info, "Result");
  char date[16];
  char time[16];
  std::snprintf(date, sizeof date, "%s", PgnDate());
  std::snprintf(time, sizeof time, "%s", PgnTime());

  std::FILE* file = BeginLogRecord();
  if (file != nullptr) {
    std::fprintf(file, "%s_%s_%s_%s_%s_%s_%s_%s_%s_%s_%s_%s\n", ENGINE_VERSION, date, time, site.text,
               info->level_command, engine_black ? "black" : "white", opponent.text, opponent_type.text,
               engine_elo.text, opponent_elo.text, OutcomeForEngine(result.text, engine_black),
                 info->result_comment);
  }
  EndLogRecord(file, "GameLog");
}

void BlogError(const char* message) {
  std::FILE* file = BeginLogRecord();
  if (file != nullptr) std::fprintf(file, "%s\t%s\t%s\t\"%s\"\n", ENGINE_VERSION, PgnDate(), PgnTime(), message);
  EndLogRecord(file, "ErrorLog");
}

std::FILE* BeginLogRecord() { return OpenRecord(); }

void EndLogRecord(std::FILE* record, const char* path) {
  int error = ENOMEM;
  if (record != nullptr && AppendRecord(record, path, &error)) return;
  ReportUnwritableLog(path, error);
}
