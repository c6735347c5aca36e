// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// Standard output on POSIX systems: a broken pipe ends the engine quietly.
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/output.h"

void PrepareStandardOutput() {
  // An interface that closed its end is noticed by the failing write, which quits cleanly.
  std::signal(SIGPIPE, SIG_IGN);
}

bool WriteOutputLine(const char* text) {
  // Text and line feed leave in one call, so no other output can come between them.
  char line_feed = '\n';
  iovec parts[2] = {{const_cast<char*>(text), std::strlen(text)}, {&line_feed, 1}};
  iovec* part = parts;
  int left = 2;
  while (left > 0) {
    ssize_t written = writev(1, part, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    while (left > 0 && static_cast<size_t>(written) >= part->iov_len) {
      written -= static_cast<ssize_t>(part->iov_len);
      ++part;
      --left;
    }
    if (left > 0) {
      part->iov_base = static_cast<char*>(part->iov_base) + written;
      part->iov_len -= static_cast<size_t>(written);
    }
  }
  return true;
}
