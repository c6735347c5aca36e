// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// Signals on POSIX systems: in play the interrupt is ignored and the termination signal ends
// the engine; the book modes stop at either and remove their unfinished file.
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>

#include "platform/signals.h"

namespace {

constexpr int SIGNAL_STATUS_BASE = 128;

// The unfinished file a stop removes, "" for none.
char removed_on_stop[4160] = "";

// Nothing the engine holds needs tearing down: every answer line and every log record leaves in
// one write, so ending between two writes loses nothing half-written.
void EndOnTermination(int) { _exit(0); }

void Say(const char* text) {
  const ssize_t ignored = write(2, text, std::strlen(text));
  (void)ignored;
}

// Only calls that are safe in a handler: the message, the removal, the end.
void StopOnSignal(int signal_number) {
  Say(signal_number == SIGINT ? "Error (stopped by SIGINT)" : "Error (stopped by SIGTERM)");
  Say(removed_on_stop[0] != '\0' ? ": nothing written, the old file is left as it was\n" : "\n");
  if (removed_on_stop[0] != '\0') unlink(removed_on_stop);
  _exit(SIGNAL_STATUS_BASE + signal_number);
}

void Handle(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigfillset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
}

}  // namespace

void PrepareSignals() {
  Handle(SIGINT, SIG_IGN);
  Handle(SIGTERM, EndOnTermination);
}

void StopOnSignals() {
  Handle(SIGINT, StopOnSignal);
  Handle(SIGTERM, StopOnSignal);
}

void SetFileToRemoveOnStop(const char* path) {
  std::snprintf(removed_on_stop, sizeof removed_on_stop, "%s", path != nullptr ? path : "");
}

bool IsReplaceablePath(const char* path) {
  struct stat st;
  return stat(path, &st) != 0 || S_ISREG(st.st_mode);
}

bool PutFileInPlace(const char* from, const char* to) { return std::rename(from, to) == 0; }
