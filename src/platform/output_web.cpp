// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// Answer lines go to the worker's script, which posts them to the page. With threads the
// engine's thread hands each line to the worker's own thread and waits until it is taken, so
// that lines leave in the order they were written.
#include <emscripten.h>

#include "platform/output.h"

void PrepareStandardOutput() {}

bool WriteOutputLine(const char* text) {
  MAIN_THREAD_EM_ASM({ Module["olvenirLine"](UTF8ToString($0)); }, text);
  return true;
}
