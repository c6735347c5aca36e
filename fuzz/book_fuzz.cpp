// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// The own-format opening book read from arbitrary files, then listed and followed in play; a
// refusal must leave nothing allocated that the trie root does not still reach.
#include "book_target.h"

namespace {
char book_path[] = "/tmp/olvenir-book-fuzz-XXXXXX";
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartBookTarget(book_path, 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RunBookTarget(data, size);
  return 0;
}
