// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// Read-only mappings of whole regular files on POSIX systems.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/mapping.h"

bool MapFile(const char* path, MappedFile* map) {
  *map = MappedFile{nullptr, 0, nullptr};
  // O_NONBLOCK keeps open from hanging on a FIFO that has no writer, before fstat can reject it.
  const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat info {};
  void* bytes = MAP_FAILED;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    bytes = mmap(nullptr, static_cast<size_t>(info.st_size), PROT_READ, MAP_SHARED, fd, 0);
  }
  close(fd);  // the mapping keeps the file
  if (bytes == MAP_FAILED) return false;
  *map = MappedFile{static_cast<const u8*>(bytes), static_cast<i64>(info.st_size), nullptr};
  return true;
}

void UnmapFile(MappedFile* map) {
  if (map->bytes != nullptr) munmap(const_cast<u8*>(map->bytes), static_cast<size_t>(map->size));
  *map = MappedFile{nullptr, 0, nullptr};
}
