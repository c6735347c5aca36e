// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// The file tests over the platform's calls, and the fatal exit with its one line.
#include "records/filecheck.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

bool FileExists(const char* path) {
  std::FILE* file = std::fopen(path, "r");
  if (file == nullptr) return false;
  // A directory opens for reading here, yet nothing can be read from it.
  struct stat info {};
  const bool readable = fstat(fileno(file), &info) == 0 && !S_ISDIR(info.st_mode);
  std::fclose(file);
  return readable;
}

bool IsRegularFile(const char* path) {
  struct stat info {};
  return stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

bool IsPresentPath(const char* path) {
  struct stat info {};
  return stat(path, &info) == 0;
}

// Systems without file numbers (st_ino 0) compare the names.
bool IsSameFile(const char* a, const char* b) {
  struct stat first {};
  struct stat second {};
  if (stat(a, &first) != 0 || stat(b, &second) != 0) return false;
  if (first.st_ino == 0) return std::strcmp(a, b) == 0;
  return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

void RequireRegularFile(const char* path) {
  if (IsPresentPath(path) && !IsRegularFile(path)) {
    char message[1024];
    std::snprintf(message, sizeof message, "Error (not a regular file): %s", path);
    FatalError(message);
  }
  RequireFile(path);
}

void RequireFile(const char* path) {
  if (FileExists(path)) return;
  char message[1024];
  std::snprintf(message, sizeof message, "Error (file does not exist): %s", path);
  FatalError(message);
}

namespace {
FatalErrorHandler fatal_error_handler = nullptr;
}  // namespace

void SetFatalErrorHandler(FatalErrorHandler handler) { fatal_error_handler = handler; }

void FatalError(const char* message) {
  if (fatal_error_handler != nullptr) fatal_error_handler(message);
  // Ends at once: what was written so far leaves, but nothing is torn down, so no
  // destructor or exit handler runs over the half-built state that led here.
  std::fflush(nullptr);
  std::fprintf(stderr, "%s\n", message);
  std::fflush(stderr);
  std::_Exit(1);
}

void NotBuilt(const char* what) {
  std::fprintf(stderr, "Error (not built yet): %s\n", what);
  std::fflush(stderr);
  std::abort();
}
