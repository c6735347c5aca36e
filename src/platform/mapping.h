// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// A file's bytes seen in place, read-only, without reading them into memory first: the
// system brings in the pages that are touched. Owns nothing beyond the mappings it hands out.
#pragma once
#include "board/types.h"

struct MappedFile {
  const u8* bytes;
  i64 size;
  void* handle;  // what the system needs to let the mapping go
};

// Maps the whole regular file at path; false (and *map empty) when it cannot be mapped.
bool MapFile(const char* path, MappedFile* map);
void UnmapFile(MappedFile* map);
