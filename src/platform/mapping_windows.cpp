// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// Read-only mappings of whole regular files on Windows.
#include <windows.h>

#include "platform/mapping.h"

// A mapping still held in the struct is overwritten, not released, so unmap it first.
bool MapFile(const char* path, MappedFile* map) {
  *map = MappedFile{nullptr, 0, nullptr};
  const HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size{};
  HANDLE mapping = nullptr;
  // An empty file cannot be mapped, so it fails here along with pipes and consoles.
  if (GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &size) && size.QuadPart > 0) {
    // Zero sizes here and in the view below mean the whole file.
    mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
  }
  CloseHandle(file);  // the mapping keeps the file
  if (mapping == nullptr) return false;
  const void* bytes = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
  if (bytes == nullptr) {
    CloseHandle(mapping);
    return false;
  }
  *map = MappedFile{static_cast<const u8*>(bytes), static_cast<i64>(size.QuadPart), mapping};
  return true;
}

// The null checks and the final reset make a second call, or one after a failed MapFile, do
// nothing.
void UnmapFile(MappedFile* map) {
  if (map->bytes != nullptr) UnmapViewOfFile(map->bytes);
  if (map->handle != nullptr) CloseHandle(static_cast<HANDLE>(map->handle));
  *map = MappedFile{nullptr, 0, nullptr};
}
