// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// Standard input on POSIX systems: a look that never blocks, for the search's polls.
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/input.h"

// A pipe or terminal answers through poll; a regular file or /dev/null always polls readable,
// so it counts as waiting and the read that follows tells. A closed pipe (hang-up) or a broken
// descriptor counts as waiting too, so that the read that follows finds the end of input
// instead of the engine looking forever.
bool IsInputWaiting() {
  pollfd input{0, POLLIN, 0};
  for (;;) {
    const int ready = poll(&input, 1, 0);
    if (ready > 0) return true;
    if (ready == 0) return false;
    if (errno != EINTR) return true;
  }
}

bool ReadInputByte(char* byte) {
  for (;;) {
    const ssize_t n = read(0, byte, 1);
    if (n == 1) return true;
    if (n < 0 && errno == EINTR) continue;
    return false;
  }
}

bool DetachStandardInput() {
  int ends[2];
  // The write end stays open for the whole run: a closed one would read as end of input.
  return pipe(ends) == 0 && dup2(ends[0], 0) >= 0;
}
