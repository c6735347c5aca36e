// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
// Merging Polyglot books in one streamed pass over files already in key order.
#include "book/polyglot_merge.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "book/movetrie.h"
#include "book/polyglot.h"
#include "records/filecheck.h"

namespace {

constexpr size_t ENTRY_BYTES = 16;
constexpr size_t FILE_BUFFER = size_t{1} << 20;

// The entries of one position that lie one after another in a book: a file in any order is
// merged run by run, as the format's own tool reads it.
struct Run {
  u64 key;
  std::vector<PolyglotEntry> entries;
};

// A book read run by run, or the merge of an earlier stage with a book.
struct Stage {
  std::FILE* file;
  const char* path;
  bool has_next;  // next: the entry read ahead, the first of the next run
  PolyglotEntry next;
  Stage* first;
  Stage* second;
  Run a, b;  // the runs of first and second waiting to be merged
  bool has_a, has_b;
};

bool ReadEntry(Stage* s, PolyglotEntry* e) {
  u8 bytes[ENTRY_BYTES];
  // A trailing part shorter than an entry is no entry.
  if (std::fread(bytes, 1, ENTRY_BYTES, s->file) == ENTRY_BYTES) {
    *e = DecodePolyglotEntry(bytes);
    return true;
  }
  if (std::ferror(s->file)) FatalFileError("cannot read file", s->path);
  return false;
}

bool NextRun(Stage* s, Run* run);

bool NextFileRun(Stage* s, Run* run) {
  if (!s->has_next) return false;
  run->key = s->next.key;
  run->entries.clear();
  do {
    run->entries.push_back(s->next);
    s->has_next = ReadEntry(s, &s->next);
  } while (s->has_next && s->next.key == run->key);
  return true;
}

// The second book's moves of a position both hold: each adds its weight to the first book's
// entry of the same move (the earliest, of those the first book brought), or else follows
// them.
void CombineRuns(Run* a, const Run* b) {
  const size_t own = a->entries.size();
  for (const PolyglotEntry& e : b->entries) {
    size_t i = 0;
    while (i < own && a->entries[i].move != e.move) ++i;
    if (i < own) {
      a->entries[i].weight = static_cast<u16>(a->entries[i].weight + e.weight);
    } else {
      a->entries.push_back(e);
    }
  }
}

bool NextMergedRun(Stage* s, Run* run) {
  if (!s->has_a && !s->has_b) return false;
  const bool take_a = s->has_a && (!s->has_b || s->a.key < s->b.key);
  const bool take_b = s->has_b && (!s->has_a || s->b.key < s->a.key);
  if (take_a) {
    std::swap(*run, s->a);
    s->has_a = NextRun(s->first, &s->a);
  } else if (take_b) {
    std::swap(*run, s->b);
    s->has_b = NextRun(s->second, &s->b);
  } else {
    CombineRuns(&s->a, &s->b);
    std::swap(*run, s->a);
    s->has_a = NextRun(s->first, &s->a);
    s->has_b = NextRun(s->second, &s->b);
  }
  return true;
}

bool NextRun(Stage* s, Run* run) { return s->file != nullptr ? NextFileRun(s, run) : NextMergedRun(s, run); }

void OpenBook(Stage* s, const char* path) {
  RequireRegularFile(path);
  s->path = path;
  s->file = std::fopen(path, "rb");
  if (s->file == nullptr) FatalFileError("cannot read file", path);
  std::setvbuf(s->file, nullptr, _IOFBF, FILE_BUFFER);
  s->has_next = ReadEntry(s, &s->next);
}

void WriteRun(BookFileWriter* w, const Run* run) {
  for (const PolyglotEntry& e : run->entries) {
    u8 bytes[ENTRY_BYTES];
    EncodePolyglotEntry(&e, bytes);
    WriteBookBytes(w, bytes, ENTRY_BYTES);
  }
}

}  // namespace

i64 MergePolyglotBooks(const char* const* in_paths, i32 in_count, const char* out_path) {
  std::vector<Stage> books(static_cast<size_t>(in_count));
  std::vector<Stage> merges(static_cast<size_t>(in_count > 1 ? in_count - 1 : 0));
  for (i32 i = 0; i < in_count; ++i) OpenBook(&books[static_cast<size_t>(i)], in_paths[i]);
  Stage* top = &books[0];
  for (size_t i = 0; i < merges.size(); ++i) {
    Stage* m = &merges[i];
    m->first = top;
    m->second = &books[i + 1];
    m->has_a = NextRun(m->first, &m->a);
    m->has_b = NextRun(m->second, &m->b);
    top = m;
  }
  BookFileWriter out;
  CreateBookFile(&out, out_path);
  std::setvbuf(out.file, nullptr, _IOFBF, FILE_BUFFER);
  i64 written = 0;
  Run run;
  while (!out.failed && NextRun(top, &run)) {
    WriteRun(&out, &run);
    written += static_cast<i64>(run.entries.size());
  }
  for (Stage& b : books) std::fclose(b.file);
  FinishBookFile(&out);
  return written;
}
