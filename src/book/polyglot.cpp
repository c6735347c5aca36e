// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// Polyglot books: the keys of positions and the entries read from and written to .bin files.
#include "book/polyglot.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "board/generate.h"
#include "board/position.h"
#include "game/game.h"
#include "book/movetrie.h"
#include "records/filecheck.h"

namespace {

constexpr i32 RANDOM_CASTLE = 768;      // white short, white long, black short, black long
constexpr i32 RANDOM_EN_PASSANT = 772;  // by file
constexpr i32 RANDOM_TURN = 780;        // white to move
constexpr i32 ENTRY_BYTES = 16;

// The format's piece order (pawn, knight, bishop, rook, queen, king) by the engine's type.
constexpr i32 KIND_BY_TYPE[8] = {-1, 0, 1, 5, -1, 2, 3, 4};
// The promotion codes 1-4 (knight, bishop, rook, queen) as engine types.
constexpr u8 PROMOTION_TYPE[5] = {EMPTY, KNIGHT, BISHOP, ROOK, QUEEN};

i32 PieceKind(u8 piece) { return 2 * KIND_BY_TYPE[TypeOf(piece)] + (ColorOf(piece) == WHITE ? 1 : 0); }

// The right as a position without a history can still have it: king and rook unmoved on
// their squares.
bool HasCastleRight(const Position& pos, i32 colour, i32 rook) {
  const u8 colour_bit = colour == WHITE ? WHITE_BIT : BLACK_BIT;
  const i32 base = colour == WHITE ? 0 : 56;
  return pos.board[base + 4] == (colour_bit | KING) && pos.board[base + rook] == (colour_bit | ROOK);
}

// The file of a double step that a pawn of the side to move stands beside, whether or not the
// capture would be legal; -1 when there is none.
i32 EnPassantFile(const Position& pos, const Move* last_move) {
  if (last_move == nullptr || TypeOf(last_move->new_piece) != PAWN) return -1;
  const i32 step = last_move->to - last_move->from;
  if (step != 16 && step != -16) return -1;
  const i32 to = last_move->to, file = FileOf(to);
  const auto is_capturer = [&pos](i32 square) {
    const u8 piece = pos.board[square];
    return TypeOf(piece) == PAWN && ColorOf(piece) == pos.side_to_move;
  };
  if ((file > 0 && is_capturer(to - 1)) || (file < 7 && is_capturer(to + 1))) return file;
  return -1;
}

u64 ReadBigEndian(const u8* bytes, i32 n) {
  u64 value = 0;
  for (i32 i = 0; i < n; ++i) value = value << 8 | bytes[i];
  return value;
}

// Does the generator's move stand for the code? Castling only as the king taking its rook,
// so a raw king step of two files is never read as castling.
bool IsCodedMove(const Move* m, i32 from, i32 to, i32 promotion) {
  if (m->from != from) return false;
  if (m->castle) return m->rook_from == to && promotion == 0;
  if (m->to != to) return false;
  const bool promotes = TypeOf(m->piece) == PAWN && TypeOf(m->new_piece) != PAWN;
  return promotes ? promotion != 0 && TypeOf(m->new_piece) == PROMOTION_TYPE[promotion] : promotion == 0;
}

const Move* FindCodedMove(const Move* legal, i32 n, u16 code) { return FindPolyglotCodedMove(legal, n, code); }

}  // namespace

const Move* FindPolyglotCodedMove(const Move* legal, i32 n, u16 code) {
  const i32 promotion = (code >> 12) & 7;
  if (code >> 15 != 0 || promotion > 4) return nullptr;
  const i32 from = (code >> 6) & 63, to = code & 63;
  for (i32 i = 0; i < n; ++i) {
    if (IsCodedMove(&legal[i], from, to, promotion)) return &legal[i];
  }
  return nullptr;
}

namespace {

[[noreturn]] void FailDamaged(std::FILE* file, PolyglotEntry* entries, const char* path) {
  if (file != nullptr) std::fclose(file);
  delete[] entries;
  FatalFileError("damaged book file", path);
}

PolyglotEntry DecodeEntry(const u8* bytes) { return DecodePolyglotEntry(bytes); }

void PutBigEndian(u8* at, u64 value, i32 n) {
  for (i32 i = n - 1; i >= 0; --i, value >>= 8) at[i] = static_cast<u8>(value);
}

// Decodes the file's bytes in place and drops the key-0 header entries; the number kept.
i64 DecodeEntries(PolyglotEntry* entries, i64 count) {
  i64 kept = 0;
  for (i64 i = 0; i < count; ++i) {
    u8 bytes[ENTRY_BYTES];
    std::memcpy(bytes, &entries[i], ENTRY_BYTES);
    const PolyglotEntry e = DecodeEntry(bytes);
    if (e.key != 0) entries[kept++] = e;
  }
  return kept;
}

bool IsKeyBefore(const PolyglotEntry& a, const PolyglotEntry& b) { return a.key < b.key; }

PolyglotEntry EntryAt(const PolyglotBook* book, i64 i) { return PolyglotEntryAt(book, i); }

}  // namespace

PolyglotEntry PolyglotEntryAt(const PolyglotBook* book, i64 i) {
  return book->entries != nullptr ? book->entries[i] : DecodeEntry(book->mapped.bytes + i * ENTRY_BYTES);
}

namespace {

// A large book is looked up where it lies. Its key-0 header entries sort first and are never
// looked for; a book whose last key is 0 holds nothing but them.
bool MapLargeBook(PolyglotBook* book, const char* path) {
  MappedFile map;
  if (!MapFile(path, &map)) return false;
  if (map.size < MAPPED_BOOK_BYTES) {
    UnmapFile(&map);
    return false;
  }
  const i64 count = map.size / ENTRY_BYTES;
  if (DecodeEntry(map.bytes + (count - 1) * ENTRY_BYTES).key == 0) {
    UnmapFile(&map);
    FailDamaged(nullptr, nullptr, path);
  }
  *book = PolyglotBook{nullptr, count, map};
  return true;
}

}  // namespace

PolyglotEntry DecodePolyglotEntry(const u8* bytes) {
  PolyglotEntry e;
  e.key = ReadBigEndian(bytes, 8);
  e.move = static_cast<u16>(ReadBigEndian(bytes + 8, 2));
  e.weight = static_cast<u16>(ReadBigEndian(bytes + 10, 2));
  e.learn = static_cast<u32>(ReadBigEndian(bytes + 12, 4));
  return e;
}

void EncodePolyglotEntry(const PolyglotEntry* entry, u8* bytes) {
  PutBigEndian(bytes, entry->key, 8);
  PutBigEndian(bytes + 8, entry->move, 2);
  PutBigEndian(bytes + 10, entry->weight, 2);
  PutBigEndian(bytes + 12, entry->learn, 4);
}

bool IsPolyglotBookPath(const char* path) {
  const size_t n = std::strlen(path);
  return n >= 4 && std::strcmp(path + n - 4, ".bin") == 0;
}

u64 PolyglotKeyOf(const Position& pos, const Move* last_move) {
  u64 key = 0;
  for (i32 square = 0; square < 64; ++square) {
    const u8 piece = pos.board[square];
    if (piece != EMPTY) key ^= POLYGLOT_RANDOM[64 * PieceKind(piece) + square];
  }
  if (HasCastleRight(pos, WHITE, 7)) key ^= POLYGLOT_RANDOM[RANDOM_CASTLE + 0];
  if (HasCastleRight(pos, WHITE, 0)) key ^= POLYGLOT_RANDOM[RANDOM_CASTLE + 1];
  if (HasCastleRight(pos, BLACK, 7)) key ^= POLYGLOT_RANDOM[RANDOM_CASTLE + 2];
  if (HasCastleRight(pos, BLACK, 0)) key ^= POLYGLOT_RANDOM[RANDOM_CASTLE + 3];
  const i32 file = EnPassantFile(pos, last_move);
  if (file >= 0) key ^= POLYGLOT_RANDOM[RANDOM_EN_PASSANT + file];
  if (pos.side_to_move == WHITE) key ^= POLYGLOT_RANDOM[RANDOM_TURN];
  return key;
}

u64 PolyglotKey(const Move* last_move) { return PolyglotKeyOf(game_position, last_move); }

u16 PolyglotMoveCode(const Move* move) {
  const i32 to = move->castle ? move->rook_from : move->to;
  i32 promotion = 0;
  if (TypeOf(move->piece) == PAWN && TypeOf(move->new_piece) != PAWN) {
    while (promotion < 4 && PROMOTION_TYPE[promotion] != TypeOf(move->new_piece)) ++promotion;
  }
  return static_cast<u16>(promotion << 12 | move->from << 6 | to);
}

void ReadPolyglotBook(PolyglotBook* book, const char* path) {
  RequireRegularFile(path);
  *book = PolyglotBook{};
  if (MapLargeBook(book, path)) return;
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) FailDamaged(file, nullptr, path);
  long size = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
  // An empty file (what a collection without a frequent enough move makes) plays like no
  // book at all: it is refused rather than loaded without a word.
  if (size == 0) {
    std::fclose(file);
    FatalFileError("empty book file", path);
  }
  if (size < ENTRY_BYTES || std::fseek(file, 0, SEEK_SET) != 0) FailDamaged(file, nullptr, path);
  // A stray tail shorter than an entry is no entry: the file is read up to its last whole one.
  const i64 count = size / ENTRY_BYTES;
  PolyglotEntry* entries = new (std::nothrow) PolyglotEntry[static_cast<size_t>(count)];
  if (entries == nullptr) {
    std::fclose(file);
    FatalError("Error (out of memory): opening book");
  }
  if (std::fread(entries, ENTRY_BYTES, static_cast<size_t>(count), file) != static_cast<size_t>(count)) {
    FailDamaged(file, entries, path);
  }
  std::fclose(file);
  const i64 kept = DecodeEntries(entries, count);
  if (kept == 0) FailDamaged(nullptr, entries, path);
  // Merged books need not be in order; sorting in place keeps every entry of a key findable.
  if (!std::is_sorted(entries, entries + kept, IsKeyBefore)) std::stable_sort(entries, entries + kept, IsKeyBefore);
  book->entries = entries;
  book->count = kept;
}

void FreePolyglotBook(PolyglotBook* book) {
  delete[] book->entries;
  UnmapFile(&book->mapped);
  *book = PolyglotBook{};
}

i64 FindPolyglotKey(const PolyglotBook* book, u64 key) {
  if (key == 0) return -1;  // the header's key, never a position's in the book
  i64 low = 0;
  i64 high = book->count;
  while (low < high) {
    const i64 middle = low + (high - low) / 2;
    if (EntryAt(book, middle).key < key) low = middle + 1;
    else high = middle;
  }
  return low == book->count || EntryAt(book, low).key != key ? -1 : low;
}

i32 FindPolyglotMoves(const PolyglotBook* book, const Move* last_move, PolyglotMove* moves) {
  const u64 key = PolyglotKey(last_move);
  const i64 first = FindPolyglotKey(book, key);
  if (first < 0) return 0;
  Move legal[MAX_MOVES];
  i32 n = 0;
  GenerateAllLegalMoves(game_position, legal, &n, last_move);
  i32 found = 0;
  for (i64 at = first; at < book->count; ++at) {
    const PolyglotEntry entry = EntryAt(book, at);
    const PolyglotEntry* e = &entry;
    if (e->key != key) break;
    const Move* m = e->weight == 0 ? nullptr : FindCodedMove(legal, n, e->move);
    if (m == nullptr) continue;
    // The same move twice (a damaged or carelessly merged book) is listed once, at its best.
    i32 i = 0;
    while (i < found && !IsEqualMove(&moves[i].move, m)) ++i;
    if (i == found) moves[found++] = PolyglotMove{*m, e->weight};
    else moves[i].weight = std::max<u32>(moves[i].weight, e->weight);
  }
  std::stable_sort(moves, moves + found, [](const PolyglotMove& a, const PolyglotMove& b) { return a.weight > b.weight; });
  return found;
}
