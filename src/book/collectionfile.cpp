// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// The bytes of a collection file, read in large blocks through the decompressor its first
// bytes (or its name) call for.
#include "book/collectionfile.h"

#include <algorithm>
#include <cstring>

#ifdef OLVENIR_HAVE_ZLIB
#include <zlib.h>
#endif
#ifdef OLVENIR_HAVE_BZIP2
#include <bzlib.h>
#endif
#ifdef OLVENIR_HAVE_ZSTD
#include <zstd.h>
#endif

namespace {

// Settled once when the file is opened or attached; StartDecoder, Decompress and EndDecoder then
// all branch on it, so a new kind needs a case in each, and in DecoderName.
enum class Compression : u8 { NONE, GZIP, BZIP2, ZSTD };

constexpr i32 MAGIC_SIZE = 4;
constexpr size_t INPUT_BLOCK = size_t{1} << 18;  // compressed bytes read at a time

}  // namespace

struct CollectionFile {
  std::FILE* file;
  const char* name;
  // False for an attached stream, which CloseCollectionFile then leaves open for its caller.
  bool owns_file;
  Compression compression;
  // Compressed bytes read but not yet decompressed: in[in_at, in_end).
  u8* in;
  size_t in_at, in_end;
  // Set once fread gives nothing without an error; no further read of the file is tried for
  // compressed input after that.
  bool in_ended;
  bool stream_ended;  // the last stream ended exactly at the input's end
#ifdef OLVENIR_HAVE_ZLIB
  z_stream gzip;
#endif
#ifdef OLVENIR_HAVE_BZIP2
  bz_stream bzip2;
#endif
#ifdef OLVENIR_HAVE_ZSTD
  ZSTD_DStream* zstd;
#endif
};

namespace {

// The caller's error buffer must hold COLLECTION_ERROR_SIZE bytes; a longer line is cut to fit.
void FileError(char* error, const char* what, const char* name) {
  std::snprintf(error, COLLECTION_ERROR_SIZE, "Error (%s): %s", what, name);
}

bool EndsWith(const char* text, const char* end) {
  const size_t n = std::strlen(text), m = std::strlen(end);
  // The length test comes first because n - m is unsigned and would wrap for a text shorter than
  // the ending.
  return n >= m && std::strcmp(text + n - m, end) == 0;
}

// The bytes win over the name: gzip data in "games.pgn" is decompressed all the same. n may be
// below MAGIC_SIZE for a tiny file, so each test checks it before looking at the bytes.
Compression CompressionOf(const u8* magic, size_t n, const char* name) {
  if (n >= 2 && magic[0] == 0x1F && magic[1] == 0x8B) return Compression::GZIP;
  if (n >= 3 && std::memcmp(magic, "BZh", 3) == 0) return Compression::BZIP2;
  if (n >= 4 && magic[0] == 0x28 && magic[1] == 0xB5 && magic[2] == 0x2F && magic[3] == 0xFD) return Compression::ZSTD;
  // A name that promises compression gets the decompressor, which then says the bytes are not.
  if (EndsWith(name, ".gz")) return Compression::GZIP;
  if (EndsWith(name, ".bz2")) return Compression::BZIP2;
  if (EndsWith(name, ".zst")) return Compression::ZSTD;
  return Compression::NONE;
}

// The compressed bytes left over, topped up from the file when they run out.
bool FillInput(CollectionFile* f, char* error) {
  // Leftover bytes are used up before the block is overwritten. True with nothing left means the
  // end of the file, which the caller has to check for.
  if (f->in_at < f->in_end || f->in_ended) return true;
  f->in_at = 0;
  f->in_end = std::fread(f->in, 1, INPUT_BLOCK, f->file);
  if (f->in_end == 0) {
    // A read that fails after giving some bytes passes those on first; the stream's error flag
    // stays set and is reported here when a later read gives none.
    if (std::ferror(f->file)) {
      FileError(error, "cannot read file", f->name);
      return false;
    }
    f->in_ended = true;
  }
  return true;
}

// NONE would come out as "zstd", so callers ask only once they know the file is compressed.
const char* DecoderName(Compression c) {
  return c == Compression::GZIP ? "gzip" : c == Compression::BZIP2 ? "bzip2" : "zstd";
}

bool StartDecoder(CollectionFile* f, char* error) {
  // Stays false when the matching case is compiled out, which is how a build without that library
  // ends up at the refusal below.
  bool started = false;
  switch (f->compression) {
    case Compression::NONE:
      return true;
    case Compression::GZIP:
#ifdef OLVENIR_HAVE_ZLIB
      // The zeroed allocator fields make zlib use its default allocation functions.
      std::memset(&f->gzip, 0, sizeof f->gzip);
      started = inflateInit2(&f->gzip, 15 + 32) == Z_OK;  // 32: a gzip header is expected
#endif
      break;
    case Compression::BZIP2:
#ifdef OLVENIR_HAVE_BZIP2
      std::memset(&f->bzip2, 0, sizeof f->bzip2);
      started = BZ2_bzDecompressInit(&f->bzip2, 0, 0) == BZ_OK;
#endif
      break;
    case Compression::ZSTD:
#ifdef OLVENIR_HAVE_ZSTD
      f->zstd = ZSTD_createDStream();
      started = f->zstd != nullptr && !ZSTD_isError(ZSTD_initDStream(f->zstd));
#endif
      break;
  }
  if (!started) {
    char what[64];
    std::snprintf(what, sizeof what, "this build reads no %s files", DecoderName(f->compression));
    FileError(error, what, f->name);
  }
  return started;
}

void EndDecoder(CollectionFile* f) {
  switch (f->compression) {
    case Compression::NONE:
      break;
    case Compression::GZIP:
#ifdef OLVENIR_HAVE_ZLIB
      inflateEnd(&f->gzip);
#endif
      break;
    case Compression::BZIP2:
#ifdef OLVENIR_HAVE_BZIP2
      BZ2_bzDecompressEnd(&f->bzip2);
#endif
      break;
    case Compression::ZSTD:
#ifdef OLVENIR_HAVE_ZSTD
      ZSTD_freeDStream(f->zstd);
#endif
      break;
  }
}

// One decompression step into out: bytes written, -1 on damaged data. A stream that ends
// with more input after it is followed by another (concatenated files, parallel compressors).
i64 Decompress(CollectionFile* f, u8* out, i64 size) {
  u8* in = f->in + f->in_at;
  const size_t available = f->in_end - f->in_at;
  size_t used = 0, made = 0;
  bool ended = false, failed = false;
  (void)in;  // unused where no decompressor is built in
  (void)available;
  (void)size;
  switch (f->compression) {
    case Compression::NONE:
      break;
    case Compression::GZIP: {
#ifdef OLVENIR_HAVE_ZLIB
      z_stream* z = &f->gzip;
      z->next_in = in;
      z->avail_in = static_cast<uInt>(available);
      z->next_out = out;
      z->avail_out = static_cast<uInt>(size);
      const int status = inflate(z, Z_NO_FLUSH);
      used = available - z->avail_in;
      made = static_cast<size_t>(size) - z->avail_out;
      ended = status == Z_STREAM_END;
      // Z_BUF_ERROR says only that no progress was possible with the input and room given, so it
      // is not damage.
      failed = status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR;
      // Readies the same state for a further gzip member, without a new allocation.
      if (ended) inflateReset(z);
#endif
      break;
    }
    case Compression::BZIP2: {
#ifdef OLVENIR_HAVE_BZIP2
      bz_stream* b = &f->bzip2;
      b->next_in = reinterpret_cast<char*>(in);
      b->avail_in = static_cast<unsigned>(available);
      b->next_out = reinterpret_cast<char*>(out);
      b->avail_out = static_cast<unsigned>(size);
      const int status = BZ2_bzDecompress(b);
      used = available - b->avail_in;
      made = static_cast<size_t>(size) - b->avail_out;
      ended = status == BZ_STREAM_END;
      failed = status != BZ_OK && status != BZ_STREAM_END;
      // bzip2 has no reset call, so the state is torn down and built anew. used and made must be
      // taken before this, since the memset wipes the counters they come from.
      if (ended) {
        BZ2_bzDecompressEnd(b);
        std::memset(b, 0, sizeof *b);
        failed = BZ2_bzDecompressInit(b, 0, 0) != BZ_OK;
      }
#endif
      break;
    }
    case Compression::ZSTD: {
#ifdef OLVENIR_HAVE_ZSTD
      ZSTD_inBuffer input{in, available, 0};
      ZSTD_outBuffer output{out, static_cast<size_t>(size), 0};
      const size_t status = ZSTD_decompressStream(f->zstd, &output, &input);
      used = input.pos;
      made = output.pos;
      failed = ZSTD_isError(status);
      // A return of 0 means a frame is fully decoded and flushed; the next call starts a new frame
      // by itself, so no reset is needed.
      ended = !failed && status == 0;
#endif
      break;
    }
  }
  f->in_at += used;
  // A step that moved no bytes says nothing new about where the stream stands, so the earlier
  // answer is kept.
  if (used > 0 || made > 0) f->stream_ended = ended;
  return failed ? -1 : static_cast<i64>(made);
}

// The braces zero every other field, so the input starts out empty. name is kept as a pointer, so
// the caller's string must outlive the object.
CollectionFile* NewCollectionFile(std::FILE* file, const char* name, bool owns_file) {
  CollectionFile* f = new CollectionFile{};
  f->file = file;
  f->name = name;
  f->owns_file = owns_file;
  f->in = new u8[INPUT_BLOCK];
  // With no stream begun, an empty file named "x.gz" reads as a plain end of file rather than as
  // truncated.
  f->stream_ended = true;
  return f;
}

}  // namespace

CollectionFile* OpenCollectionFile(const char* path, char* error) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) {
    FileError(error, "cannot open file", path);
    return nullptr;
  }
  CollectionFile* f = NewCollectionFile(file, path, true);
  // The first bytes tell the compression, and then stay in the input to be read as data.
  f->in_end = std::fread(f->in, 1, MAGIC_SIZE, file);
  f->compression = CompressionOf(f->in, f->in_end, path);
  // A read error is told before any decoder is started; both failures then share the cleanup
  // below.
  if (std::ferror(file)) {
    FileError(error, "cannot read file", path);
  } else if (StartDecoder(f, error)) {
    return f;
  }
  std::fclose(file);
  delete[] f->in;
  delete f;
  return nullptr;
}

CollectionFile* AttachCollectionFile(std::FILE* file, const char* name) {
  CollectionFile* f = NewCollectionFile(file, name, false);
  // The bytes are not examined, so compressed data in an attached stream would be handed out as it
  // is.
  f->compression = Compression::NONE;
  return f;
}

i64 ReadCollectionFile(CollectionFile* f, u8* buffer, i64 size, char* error) {
  if (f->compression == Compression::NONE) {
    // The magic bytes read at the start come first.
    if (f->in_at < f->in_end) {
      // The first read of a plain file thus returns at most 4 bytes, even into a buffer of a
      // megabyte: a short count does not mean the end, only 0 does.
      const size_t n = std::min(f->in_end - f->in_at, static_cast<size_t>(size));
      std::memcpy(buffer, f->in + f->in_at, n);
      f->in_at += n;
      return static_cast<i64>(n);
    }
    const size_t n = std::fread(buffer, 1, static_cast<size_t>(size), f->file);
    if (n == 0 && std::ferror(f->file)) {
      FileError(error, "cannot read file", f->name);
      return -1;
    }
    return static_cast<i64>(n);
  }
  // Each round tops up the input and runs one step, until there is output, an error or the end.
  for (;;) {
    if (!FillInput(f, error)) return -1;
    if (f->in_at == f->in_end && f->in_ended) {
      // Running out of input is a proper end only between streams; in the middle of one the file
      // was cut short.
      if (f->stream_ended) return 0;
      FileError(error, "truncated compressed file", f->name);
      return -1;
    }
    const i64 made = Decompress(f, buffer, size);
    if (made < 0) {
      char what[64];
      std::snprintf(what, sizeof what, "damaged %s file", DecoderName(f->compression));
      FileError(error, what, f->name);
      return -1;
    }
    // Nothing made yet, as when only the header or the 4 magic bytes have been taken in: go round
    // again, since returning 0 would tell the caller the file is over.
    if (made > 0) return made;
  }
}

// Null is accepted. The decoder is ended before the object that holds its state is deleted.
void CloseCollectionFile(CollectionFile* f) {
  if (f == nullptr) return;
  EndDecoder(f);
  if (f->owns_file) std::fclose(f->file);
  delete[] f->in;
  delete f;
}

#ifdef OLVENIR_HAVE_ZLIB
// These answers hang on the same macros as the decoder cases above, so they are fixed when the
// program is built.
bool IsGzipBuilt() { return true; }
#else
bool IsGzipBuilt() { return false; }
#endif
#ifdef OLVENIR_HAVE_BZIP2
bool IsBzip2Built() { return true; }
#else
bool IsBzip2Built() { return false; }
#endif
#ifdef OLVENIR_HAVE_ZSTD
bool IsZstdBuilt() { return true; }
#else
bool IsZstdBuilt() { return false; }
#endif
