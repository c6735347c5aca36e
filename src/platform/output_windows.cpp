// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// Standard output on Windows: in text mode, so that every line leaves with CR LF.
#include <io.h>

#include <cstring>

#include "platform/output.h"

namespace {
// Standard output is in the runtime's text mode, as for the formatted output of the rest of
// the engine: every line feed leaves as CR LF, the line end of Windows interfaces.
bool WriteAll(const char* bytes, size_t length) {
  while (length > 0) {
    const unsigned chunk = length > 65536 ? 65536u : static_cast<unsigned>(length);
    const int written = _write(1, bytes, chunk);
    if (written <= 0) return false;
    bytes += written;
    length -= static_cast<size_t>(written);
  }
  return true;
}
}  // namespace

// Windows has no broken-pipe signal: a write to an interface that went away just fails.
void PrepareStandardOutput() {}

bool WriteOutputLine(const char* text) {
  // Text and line feed leave in one call when the line fits the buffer (all protocol lines do).
  char line[4096];
  const size_t length = std::strlen(text);
  if (length + 1 > sizeof line) return WriteAll(text, length) && WriteAll("\n", 1);
  std::memcpy(line, text, length);
  line[length] = '\n';
  return WriteAll(line, length + 1);
}
