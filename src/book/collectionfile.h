// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// The bytes of one game collection file, plain or compressed with gzip, bzip2 or zstd (told
// by the file's first bytes, or else by its name), read in large blocks. Owns the open file
// and the decompressor's state; a build may leave a decompressor out, and then refuses such
// files with a message that says so.
#pragma once
#include <cstddef>
#include <cstdio>

#include "board/types.h"

struct CollectionFile;

inline constexpr size_t COLLECTION_ERROR_SIZE = 1024;

// Null when the file cannot be read, with the error line in error.
CollectionFile* OpenCollectionFile(const char* path, char* error);
// The plain bytes of a stream the caller opened and closes itself.
CollectionFile* AttachCollectionFile(std::FILE* file, const char* name);
// Bytes read into buffer; 0 at the end of the file, -1 on a read or decompression error
// (with the error line in error).
i64 ReadCollectionFile(CollectionFile* file, u8* buffer, i64 size, char* error);
void CloseCollectionFile(CollectionFile* file);
// Whether this build reads collections compressed with gzip, bzip2 and zstd.
bool IsGzipBuilt();
bool IsBzip2Built();
bool IsZstdBuilt();
