// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// Drives the command channel on its real standard input, one operation per argument, and
// reports each result on standard output, so tests can watch looks, holds and takes through a
// pipe.
//   look       LookAtNextLine:      "look 1 LENGTH LINE", or "look 0" when there is none
//   await      look until a line is there (then as look)
//   hold       HoldLookedLine:      "hold"
//   take       TakeLookedLine:      "take LENGTH LINE"
//   receive    ReceiveCommand:      "receive LENGTH LINE"
//   size=N     caller buffer size for the operations that follow (default MAIN_LINE_SIZE)
// A refused line is reported as "refused WHY: START". After each take or receive the bytes
// past the buffer size are checked: "overrun" if touched.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "io/channel.h"

namespace {
constexpr int ROOM = MAIN_LINE_SIZE + 64;
constexpr char GUARD = '#';
char buffer[ROOM];
char text[ROOM + 64];

void Report(const char* op, const char* line, int size) {
  for (int i = size; i < ROOM; ++i) {
    if (buffer[i] != GUARD) {
      SendCommand("overrun");
      return;
    }
  }
  std::snprintf(text, sizeof text, "%s %zu %s", op, std::strlen(line), line);
  SendCommand(text);
}

void ReportLook(const char* line) {
  if (line == nullptr) {
    SendCommand("look 0");
    return;
  }
  std::snprintf(text, sizeof text, "look 1 %zu %s", std::strlen(line), line);
  SendCommand(text);
}

void ReportRefusal(const char* why, const char* start) {
  std::snprintf(text, sizeof text, "refused %s: %s", why, start);
  SendCommand(text);
}
}  // namespace

int main(int argc, char** argv) {
  SetLineRefusal(ReportRefusal);
  int size = MAIN_LINE_SIZE;
  for (int i = 1; i < argc; ++i) {
    const char* op = argv[i];
    std::memset(buffer, GUARD, sizeof buffer);
    if (std::strncmp(op, "size=", 5) == 0) {
      size = std::atoi(op + 5);
    } else if (std::strcmp(op, "look") == 0) {
      ReportLook(LookAtNextLine());
    } else if (std::strcmp(op, "await") == 0) {
      const char* line = nullptr;
      while ((line = LookAtNextLine()) == nullptr) usleep(1000);
      ReportLook(line);
    } else if (std::strcmp(op, "hold") == 0) {
      HoldLookedLine(false);
      SendCommand("hold");
    } else if (std::strcmp(op, "take") == 0) {
      TakeLookedLine(buffer, size);
      Report("take", buffer, size);
    } else if (std::strcmp(op, "receive") == 0) {
      ReceiveCommand(buffer, size);
      Report("receive", buffer, size);
    }
  }
  return 0;
}
