/*
 * Tests files by opening them and ends the program on fatal conditions, with RequireFile passing a
 * missing file on to FatalError.
 */
#include "records/enforce.h"

#include <cstdio>
#include <cstdlib>

// Existing means it opens for reading, so a file without read permission counts as missing.
bool FileExists(const char* path) {
  std::FILE* file = std::fopen(path, "r");
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
}

void RequireFile(const char* path) {
  if (FileExists(path)) return;
  char message[1024];
  std::snprintf(message, sizeof message, "Error (file does not exist): %s", path);
  FatalError(message);
}

void FatalError(const char* message) {
  std::fprintf(stderr, "%s\n", message);
  std::fflush(stderr);
  std::exit(1);
}

void NotBuilt(const char* what) {
  std::fprintf(stderr, "Error (not built yet): %s\n", what);
  std::fflush(stderr);
  std::abort();
}
