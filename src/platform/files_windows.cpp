// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// Files on Windows: the same tests through the Win32 calls, and the temporary streams that
// records are composed in.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/files.h"

namespace {
// Tries at a free temporary name; each taken name makes the next one differ.
constexpr int NAME_TRIES = 100;

// Windows has no memory streams: the record is composed in a temporary file that the system
// deletes when it is closed, and read back whole before it is appended. The name is free when
// chosen but not reserved: engines that start writing at the same moment can be given the
// same one, and all but the first then find it taken and choose again.
std::FILE* OpenTemporaryStream() {
  int fd = -1;
  for (int tries = 0; fd < 0 && tries < NAME_TRIES; ++tries) {
    char* name = _tempnam(nullptr, "olv");
    if (name == nullptr) return nullptr;
    fd = _open(name, _O_CREAT | _O_EXCL | _O_RDWR | _O_BINARY | _O_TEMPORARY | _O_SHORT_LIVED, _S_IREAD | _S_IWRITE);
    std::free(name);
    if (fd < 0 && errno != EEXIST) return nullptr;
  }
  if (fd < 0) return nullptr;
  std::FILE* stream = _fdopen(fd, "w+b");
  if (stream == nullptr) _close(fd);
  return stream;
}

int ErrnoOf(DWORD code) {
  switch (code) {
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      return EACCES;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    default:
      return EIO;
  }
}

// The record in the file's text form: a line feed becomes carriage return and line feed.
char* TextForm(const char* bytes, size_t size, size_t* text_size) {
  size_t feeds = 0;
  for (size_t i = 0; i < size; ++i) feeds += bytes[i] == '\n';
  char* text = static_cast<char*>(std::malloc(size + feeds));
  if (text == nullptr) return nullptr;
  size_t n = 0;
  for (size_t i = 0; i < size; ++i) {
    if (bytes[i] == '\n') text[n++] = '\r';
    text[n++] = bytes[i];
  }
  *text_size = n;
  return text;
}

// A handle with append access only writes at the end of the file in the same step as the
// write itself; the runtime's own append mode seeks first and writes after, which lets two
// processes write over each other.
bool WriteAppending(const char* path, const char* bytes, size_t size, int* error) {
  HANDLE file = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    *error = ErrnoOf(GetLastError());
    return false;
  }
  // The lock makes the append whole where the file system's append-only writes are not
  // atomic between processes (Wine's are not); where locking fails, the write goes on alone.
  OVERLAPPED whole_file{};
  const bool locked = LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole_file) != 0;
  DWORD written = 0;
  const bool wrote = WriteFile(file, bytes, static_cast<DWORD>(size), &written, nullptr) != 0;
  if (locked) UnlockFileEx(file, 0, MAXDWORD, MAXDWORD, &whole_file);
  const bool whole = wrote && written == size;
  if (!wrote) {
    *error = ErrnoOf(GetLastError());
  } else if (!whole) {
    *error = ENOSPC;  // a short write: the disk filled up under it
  }
  CloseHandle(file);
  return whole;
}
}  // namespace

std::FILE* OpenRecord() { return OpenTemporaryStream(); }

bool AppendRecord(std::FILE* record, const char* path, int* error) {
  *error = ENOMEM;
  bool appended = false;
  const long size = std::fflush(record) == 0 ? std::ftell(record) : -1;
  char* bytes = size >= 0 ? static_cast<char*>(std::malloc(static_cast<size_t>(size) + 1)) : nullptr;
  if (bytes != nullptr && std::fseek(record, 0, SEEK_SET) == 0 &&
      std::fread(bytes, 1, static_cast<size_t>(size), record) == static_cast<size_t>(size)) {
    size_t text_size = 0;
    char* text = TextForm(bytes, static_cast<size_t>(size), &text_size);
    if (text != nullptr) {
      appended = text_size == 0 || WriteAppending(path, text, text_size, error);
      std::free(text);
    }
  }
  std::free(bytes);
  std::fclose(record);
  return appended;
}
