// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
// The output file written beside its name and put in its place once it is complete.
#include "book/replacement.h"

#include <cstring>
#include <string>

#include "platform/signals.h"

namespace {

// The file being written beside its name and that name; both empty when none is, or when the
// file is written directly.
std::string part_path;
std::string final_path;

}  // namespace

std::FILE* OpenReplacement(const char* path, const char* mode) {
  if (!IsReplaceablePath(path)) return std::fopen(path, mode);
  const std::string part = std::string(path) + ".part";
  std::FILE* file = std::fopen(part.c_str(), mode);
  if (file == nullptr) return nullptr;
  // Named for a stop only once the file exists: a stop before removes nothing of anyone's.
  part_path = part;
  final_path = path;
  SetFileToRemoveOnStop(part_path.c_str());
  return file;
}

bool FinishReplacement(std::FILE* file, bool failed) {
  const bool closed = std::fclose(file) == 0;
  if (part_path.empty()) return closed && !failed;
  const bool placed = closed && !failed && PutFileInPlace(part_path.c_str(), final_path.c_str());
  SetFileToRemoveOnStop(nullptr);
  if (!placed) std::remove(part_path.c_str());
  part_path.clear();
  final_path.clear();
  return placed;
}
