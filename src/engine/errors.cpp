// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
// The error answer: to the interface and to the error log alike.
#include "engine/errors.h"

#include <cstdio>

#include "io/channel.h"
#include "records/logs.h"

void ReportError(const char* kind, const char* text) {
  static char line[MAIN_LINE_SIZE + 64];
  std::snprintf(line, sizeof line, "Error (%s): %s", kind, text);
  SendCommand(line);
  BlogError(line);
}
