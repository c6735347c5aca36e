/*
 * Appends one line per game to GameLog and one per error to ErrorLog, both relative to the working
 * directory. BlogGame first copies the tags, date and time into local buffers, picking tag names
 * by the engine's colour, then turns the result into the engine's own outcome and writes one
 * underscore-separated record. BlogError writes its fields separated by tabs. No state is kept
 * between calls.
 */
#include "records/blog.h"

#include <cstdio>
#include <cstring>

namespace {

// Tag values come back in one shared buffer, so each field keeps a copy of its own.
struct TagCopy {
  char text[512];
};

TagCopy CopyTag(const PgnGameInfo* info, const char* name) {
  TagCopy copy;
  // Values longer than 511 characters are cut.
  std::snprintf(copy.text, sizeof copy.text, "%s", GetPgnTagValueByName(info, name));
  return copy;
}

const char* OutcomeForEngine(const char* result, bool engine_black) {
  if (std::strcmp(result, "1/2-1/2") == 0) return "draw";
  const bool white_won = std::strcmp(result, "1-0") == 0;
  // For a decisive game the flags differ when the engine won: 1-0 with the engine black compares
  // true with true, a loss; 0-1 compares false with true, a win.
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

  std::FILE* file = std::fopen("GameLog", "a");
  if (file == nullptr) return;  // a log that cannot be opened is skipped
  std::fprintf(file, "%s_%s_%s_%s_%s_%s_%s_%s_%s_%s_%s_%s\n", ENGINE_VERSION, date, time, site.text,
               info->level_command, engine_black ? "black" : "white", opponent.text, opponent_type.text,
               engine_elo.text, opponent_elo.text, OutcomeForEngine(result.text, engine_black),
               info->result_comment);
  std::fflush(file);
  std::fclose(file);
}

void BlogError(const char* message) {
  std::FILE* file = std::fopen("ErrorLog", "a");
  if (file == nullptr) return;  // a log that cannot be opened is skipped
  std::fprintf(file, "%s\t%s\t%s\t\"%s\"\n", ENGINE_VERSION, PgnDate(), PgnTime(), message);
  std::fflush(file);
  std::fclose(file);
}
