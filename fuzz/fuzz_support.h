// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// Shared pieces of the fuzz targets: the engine's tables brought up once per process, a
// snapshot of the whole position for "nothing changed" checks, and a loud failure that
// libFuzzer records as a crash with the input that caused it.
#pragma once
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/position.h"
#include "support/engine_setup.h"

// Start-up as play mode does it, without a book (the targets that want one load their own).
inline void StartEngineOnce() { InitializeEngineForTests(); }

[[noreturn]] inline void FuzzFailure(const char* what, const char* detail = "") {
  std::fprintf(stderr, "fuzz check failed: %s %s\n", what, detail);
  std::fflush(stderr);
  std::abort();
}

// Puts the input into the file that the target reads, replacing what it held.
inline void RewriteFuzzFile(const char* path, const uint8_t* data, size_t size) {
  const int fd = open(path, O_WRONLY | O_TRUNC);
  if (fd < 0) FuzzFailure("cannot rewrite", path);
  for (size_t done = 0; done < size;) {
    const ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) FuzzFailure("cannot write", path);
    done += static_cast<size_t>(n);
  }
  close(fd);
}

#define FUZZ_CHECK(condition, detail)                  \
  do {                                                 \
    if (!(condition)) FuzzFailure(#condition, detail); \
  } while (0)

// Everything a move or a refused text could disturb in the position.
inline PositionCopy PositionNow() {
  PositionCopy copy;
  CopyPosition(game_position, &copy);
  return copy;
}

inline bool operator==(const PositionCopy& a, const PositionCopy& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Every field of two move records, the padding left out.
inline bool IsSameMoveRecord(const Move& a, const Move& b) {
  return a.from == b.from && a.to == b.to && a.piece == b.piece && a.captured == b.captured &&
         a.new_piece == b.new_piece && a.en_passant == b.en_passant && a.castle == b.castle &&
         a.en_passant_square == b.en_passant_square && a.en_passant_piece == b.en_passant_piece &&
         a.rook_from == b.rook_from && a.rook_to == b.rook_to;
}

// The fuzzer's bytes as a C string: everything up to the first NUL.
inline std::string InputText(const unsigned char* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
}
