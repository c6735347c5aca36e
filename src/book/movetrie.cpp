// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// The move trie and its file: records written depth first with absolute child offsets, and
// read back.
#include "book/movetrie.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "records/filecheck.h"
#include "book/replacement.h"

namespace {

constexpr i64 RECORD_HEAD = TRIE_RECORD_HEAD;

// Where the next record goes; each recursive write leaves it at the end of its subtree.
i64 last_offset = 0;

void PutI32(u8* at, i32 value) {
  const u32 v = static_cast<u32>(value);
  at[0] = static_cast<u8>(v);
  at[1] = static_cast<u8>(v >> 8);
  at[2] = static_cast<u8>(v >> 16);
  at[3] = static_cast<u8>(v >> 24);
}

i32 GetI32(const u8* at) {
  return static_cast<i32>(static_cast<u32>(at[0]) | static_cast<u32>(at[1]) << 8 | static_cast<u32>(at[2]) << 16 |
                          static_cast<u32>(at[3]) << 24);
}

// The move's fields at their offsets, little-endian whatever the machine; padding is zero.
void EncodeMove(const Move* m, u8* out) {
  std::memset(out, 0, 32);
  PutI32(out + 0, m->from);
  PutI32(out + 4, m->to);
  out[8] = m->piece;
  out[9] = m->captured;
  out[10] = m->new_piece;
  out[11] = m->en_passant;
  out[12] = m->castle;
  PutI32(out + 16, m->en_passant_square);
  PutI32(out + 20, m->en_passant_piece);
  PutI32(out + 24, m->rook_from);
  PutI32(out + 28, m->rook_to);
}

void DecodeMove(const u8* in, Move* m) {
  m->from = GetI32(in + 0);
  m->to = GetI32(in + 4);
  m->piece = in[8];
  m->captured = in[9];
  m->new_piece = in[10];
  m->en_passant = in[11];
  m->castle = in[12];
  std::memset(m->padding, 0, sizeof m->padding);
  m->en_passant_square = GetI32(in + 16);
  m->en_passant_piece = GetI32(in + 20);
  m->rook_from = GetI32(in + 24);
  m->rook_to = GetI32(in + 28);
}

MoveTrieNode* NewTrieNode() {
  MoveTrieNode* node = new (std::nothrow) MoveTrieNode;
  if (node == nullptr) FatalError("Error (out of memory): opening book");
  return node;
}

// ---- writing ----

bool IsKept(const MoveTrieNode* node, i32 threshold) { return node->count >= threshold; }

i32 KeptChildCount(const MoveTrieNode* node, i32 threshold) {
  i32 k = 0;
  for (const MoveTrieNode* c = node->first_child; c != nullptr; c = c->next_sibling) k += IsKept(c, threshold);
  return k;
}

// Bytes the node's record and the records of its kept subtree take in the file.
i64 SubtreeSize(const MoveTrieNode* node, i32 threshold) {
  i64 size = RECORD_HEAD;
  for (const MoveTrieNode* c = node->first_child; c != nullptr; c = c->next_sibling) {
    if (IsKept(c, threshold)) size += 4 + SubtreeSize(c, threshold);
  }
  return size;
}

struct TrieWriter {
  BookFileWriter out;
  i32 threshold;
};

// The records go out in one sequential pass: each child's offset is known beforehand from
// the sizes of the subtrees written before it, so the file never has to be patched.
void WriteTrieNode(TrieWriter* w, const MoveTrieNode* node) {
  u8 head[RECORD_HEAD];
  const i32 k = KeptChildCount(node, w->threshold);
  EncodeTrieRecordHead(&node->move, k, head);
  WriteBookBytes(&w->out, head, sizeof head);
  last_offset += RECORD_HEAD + 4 * static_cast<i64>(k);
  i64 child_offset = last_offset;
  for (const MoveTrieNode* c = node->first_child; c != nullptr; c = c->next_sibling) {
    if (!IsKept(c, w->threshold)) continue;
    WriteBookOffset(&w->out, child_offset);
    child_offset += SubtreeSize(c, w->threshold);
  }
  for (const MoveTrieNode* c = node->first_child; c != nullptr; c = c->next_sibling) {
    if (IsKept(c, w->threshold)) WriteTrieNode(w, c);
  }
}

// ---- reading ----

struct TrieReader {
  std::FILE* file;
  const char* path;
  i64 size;
  i64 position;  // where the stream stands, so that reads in sequence need no seek
  i64 frontier;  // end of everything read so far: every record must start at or beyond it
};

// The stream is closed first, so that a harness that survives the refusal keeps no descriptor.
[[noreturn]] void FailDamaged(const TrieReader* r) {
  std::fclose(r->file);
  FatalFileError("damaged book file", r->path);
}

void ReadAt(TrieReader* r, i64 offset, u8* bytes, size_t n) {
  if (offset < 0 || offset + static_cast<i64>(n) > r->size) FailDamaged(r);
  if (offset != r->position && std::fseek(r->file, static_cast<long>(offset), SEEK_SET) != 0) FailDamaged(r);
  if (std::fread(bytes, 1, n, r->file) != n) FailDamaged(r);
  r->position = offset + static_cast<i64>(n);
}

// Every record starts beyond all that was read before it, so a damaged file can neither
// loop nor share a subtree; the depth cap keeps the recursion bounded.
void ReadTrieNode(TrieReader* r, MoveTrieNode* node, i64 offset, i32 depth) {
  if (depth > MAX_BOOK_PLIES || offset < r->frontier) FailDamaged(r);
  u8 head[RECORD_HEAD];
  ReadAt(r, offset, head, sizeof head);
  DecodeMove(head, &node->move);
  node->count = UNCOUNTED;
  const i32 n = GetI32(head + 32);
  // Each child costs its 4-byte offset here and at least a record head of its own.
  const i64 room = r->size - offset - RECORD_HEAD;
  if (n < 0 || n > MAX_MOVES || static_cast<i64>(n) * (4 + RECORD_HEAD) > room) FailDamaged(r);
  i64 table = offset + RECORD_HEAD;
  r->frontier = table + 4 * static_cast<i64>(n);
  if (depth > 0 && (node->move.from < 0 || node->move.from > 63 || node->move.to < 0 || node->move.to > 63)) {
    FailDamaged(r);
  }
  for (i32 i = 0; i < n; ++i) {
    u8 entry[4];
    ReadAt(r, table, entry, sizeof entry);
    table += 4;
    // Hung into the trie before it is read, so that a refusal further down leaves every node
    // reachable from the root.
    MoveTrieNode* child = NewTrieNode();
    InitMoveTrie(child);
    child->next_sibling = node->first_child;  // newest at the head: memory order is the file's reversed
    node->first_child = child;
    node->child_count = i + 1;
    ReadTrieNode(r, child, GetI32(entry), depth + 1);
  }
}

}  // namespace

void InitMoveTrie(MoveTrieNode* node) {
  node->first_child = nullptr;
  node->next_sibling = nullptr;
  node->child_count = 0;
}

void InsertIntoMoveTrie(MoveTrieNode* root, const Move* moves, i32 n, bool counted) {
  MoveTrieNode* node = root;
  for (i32 i = 0; i < n; ++i) {
    MoveTrieNode* child = node->first_child;
    while (child != nullptr && !IsEqualMove(&child->move, &moves[i])) child = child->next_sibling;
    if (child != nullptr) {
      if (counted) ++child->count;
    } else {
      child = NewTrieNode();
      InitMoveTrie(child);
      child->move = moves[i];
      child->count = counted ? 1 : UNCOUNTED;
      child->next_sibling = node->first_child;
      node->first_child = child;
      ++node->child_count;
    }
    node = child;
  }
}

void ReadMoveTrie(MoveTrieNode* root, const char* path) {
  RequireRegularFile(path);
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) FatalFileError("cannot open file", path);
  TrieReader r{file, path, 0, 0, 0};
  InitMoveTrie(root);
  if (std::fseek(file, 0, SEEK_END) != 0 || (r.size = std::ftell(file)) < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
    FailDamaged(&r);
  }
  if (r.size > MAX_BOOK_FILE) FailDamaged(&r);
  ReadTrieNode(&r, root, 0, 0);
  std::fclose(file);
}

void EncodeTrieRecordHead(const Move* move, i32 child_count, u8* head) {
  EncodeMove(move, head);
  PutI32(head + 32, child_count);
}

void CreateBookFile(BookFileWriter* w, const char* path) {
  w->file = OpenReplacement(path, "wb");
  if (w->file == nullptr) FatalFileError("cannot create file", path);
  w->path = path;
  w->failed = false;
}

void WriteBookBytes(BookFileWriter* w, const u8* bytes, size_t n) {
  if (!w->failed && std::fwrite(bytes, 1, n, w->file) != n) w->failed = true;
}

void WriteBookOffset(BookFileWriter* w, i64 offset) {
  u8 entry[4];
  PutI32(entry, static_cast<i32>(offset));
  WriteBookBytes(w, entry, sizeof entry);
}

void FinishBookFile(BookFileWriter* w) {
  // No half-written book is left behind to be loaded later: the old one stays.
  if (!FinishReplacement(w->file, w->failed)) FatalFileError("cannot write file", w->path);
}

void WriteMoveTrie(MoveTrieNode* root, const char* path, i32 threshold) {
  // The root is always written, whatever its own count.
  const i64 size = SubtreeSize(root, threshold);
  if (size > MAX_BOOK_FILE) FatalFileError("book too large", path);
  TrieWriter w{{}, threshold};
  CreateBookFile(&w.out, path);
  last_offset = 0;
  WriteTrieNode(&w, root);
  FinishBookFile(&w.out);
}

void FatalFileError(const char* what, const char* subject) {
  char message[1200];
  std::snprintf(message, sizeof message, "Error (%s): %s", what, subject);
  FatalError(message);
}

void FreeMoveTrie(MoveTrieNode* node) {
  MoveTrieNode* child = node->first_child;
  while (child != nullptr) {
    MoveTrieNode* next = child->next_sibling;
    FreeMoveTrie(child);
    delete child;
    child = next;
  }
}
