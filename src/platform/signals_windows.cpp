// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// Signals on Windows: in play the interrupt is ignored and the termination signal ends the
// engine; the book modes stop at either and remove their unfinished file.
#include <windows.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "platform/signals.h"

namespace {

constexpr int SIGNAL_STATUS_BASE = 128;

// The unfinished file a stop removes, "" for none.
char removed_on_stop[4160] = "";

// Nothing the engine holds needs tearing down: every answer line and every log record leaves in
// one write, so ending between two writes loses nothing half-written.
void EndOnTermination(int) { std::_Exit(0); }

void StopOnSignal(int signal_number) {
  std::fputs(signal_number == SIGINT ? "Error (stopped by SIGINT)" : "Error (stopped by SIGTERM)", stderr);
  std::fputs(removed_on_stop[0] != '\0' ? ": nothing written, the old file is left as it was\n" : "\n", stderr);
  if (removed_on_stop[0] != '\0') DeleteFileA(removed_on_stop);
  std::_Exit(SIGNAL_STATUS_BASE + signal_number);
}

}  // namespace

void PrepareSignals() {
  std::signal(SIGINT, SIG_IGN);
  std::signal(SIGTERM, EndOnTermination);
}

void StopOnSignals() {
  std::signal(SIGINT, StopOnSignal);
  std::signal(SIGTERM, StopOnSignal);
}

void SetFileToRemoveOnStop(const char* path) {
  std::snprintf(removed_on_stop, sizeof removed_on_stop, "%s", path != nullptr ? path : "");
}

// Devices (NUL, CON, \\.\...) and folders are written directly.
bool IsReplaceablePath(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND;
  return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

bool PutFileInPlace(const char* from, const char* to) { return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING) != 0; }
