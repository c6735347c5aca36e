// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// Files on POSIX systems: tests that never block on what a path names.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/files.h"

namespace {
// The memory behind the record being composed; one record at a time is enough, since the
// engine writes its logs one after the other.
bool record_open = false;
char* record_bytes = nullptr;
size_t record_size = 0;

// O_APPEND makes the seek to the end and the write one step, and a single write to a regular
// file is not interleaved with the writes of other processes.
bool WriteAppending(const char* path, const char* bytes, size_t size, int* error) {
  // Without O_NONBLOCK a FIFO would hold the open until somebody reads it, and then every
  // write until somebody does. A device (a log linked to /dev/null) never blocks and stays.
  const int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
  struct stat info {};
  if (fd < 0 || fstat(fd, &info) != 0 || S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)) {
    *error = fd < 0 && errno != ENXIO ? errno : NOT_REGULAR_FILE;  // ENXIO: a FIFO nobody reads
    if (fd >= 0) close(fd);
    return false;
  }
  ssize_t written;
  do {
    written = write(fd, bytes, size);
  } while (written < 0 && errno == EINTR);
  bool whole = written == static_cast<ssize_t>(size);
  // A short write (a disk that filled up under it) has no errno of its own.
  if (!whole) *error = written < 0 ? errno : ENOSPC;
  if (close(fd) != 0 && whole) {
    *error = errno;
    whole = false;
  }
  return whole;
}
}  // namespace

std::FILE* OpenRecord() {
  if (record_open) return nullptr;
  std::FILE* record = open_memstream(&record_bytes, &record_size);
  record_open = record != nullptr;
  return record;
}

bool AppendRecord(std::FILE* record, const char* path, int* error) {
  *error = 0;
  const bool composed = std::fclose(record) == 0;
  bool appended = false;
  if (!composed) {
    *error = ENOMEM;
  } else {
    appended = record_size == 0 || WriteAppending(path, record_bytes, record_size, error);
  }
  std::free(record_bytes);
  record_bytes = nullptr;
  record_size = 0;
  record_open = false;
  return appended;
}
