// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// A Polyglot book read from arbitrary bytes (a name ending in ".bin"), then followed in play and
// listed; a file without an entry is refused, any other plays and lists only legal moves.
#include "book_target.h"

namespace {
char book_path[] = "/tmp/olvenir-polyglot-fuzz-XXXXXX.bin";
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartBookTarget(book_path, 4);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RunBookTarget(data, size);
  return 0;
}
