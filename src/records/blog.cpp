#include "records/blog.h"

#include <cstdio>

#include "records/enforce.h"

void BlogGame(const PgnGameInfo* info) { (void)info; NotBuilt(__func__); }

void BlogError(const char* message) {
  std::FILE* file = std::fopen("ErrorLog", "a");
  if (file == nullptr) return;  // a log that cannot be opened is skipped
  std::fprintf(file, "%s\t%s\t%s\t\"%s\"\n", ENGINE_VERSION, PgnDate(), PgnTime(), message);
  std::fflush(file);
  std::fclose(file);
}
