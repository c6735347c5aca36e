// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// Following the play-mode book during a game, and the building and listing of book files.
#include "book/book.h"

#include "board/castling.h"
#include "book/replacement.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <chrono>
#include <cstdint>

#include "board/castling.h"
#include "board/generate.h"
#include "board/makemove.h"
#include "board/position.h"
#include "board/startposition.h"
#include "board/random.h"
#include "book/bookbuild.h"
#include "book/collection.h"
#include "book/polyglot.h"
#include "book/polyglot_make.h"
#include "game/game.h"
#include "records/filecheck.h"
#include "records/notation.h"
#include "records/pgn.h"

MoveTrieNode book;

namespace {

// The path from the root to the node being listed; entry 0 holds the root's move.
Move move_list[MAX_MOVES];
i32 move_count = 0;

char book_help_text[sizeof(BookState::book_help)];
char book_file_path[512] = "olvenir.bk";

// A play-mode book in the Polyglot format, looked up by position rather than followed move by
// move; empty while the own format (or no book) is in use.
PolyglotBook polyglot_book = {};

bool IsPolyglotBookLoaded() { return polyglot_book.count > 0; }

// ---- legality of stored moves ----

// Same move of the same position: every field that making the move reads agrees.
bool IsSameBoardMove(const Move* a, const Move* b) {
  if (!IsEqualMove(a, b) || a->piece != b->piece || a->captured != b->captured || a->new_piece != b->new_piece ||
      a->en_passant != b->en_passant || a->castle != b->castle) {
    return false;
  }
  if (a->en_passant && (a->en_passant_square != b->en_passant_square || a->en_passant_piece != b->en_passant_piece)) {
    return false;
  }
  return !a->castle || (a->rook_from == b->rook_from && a->rook_to == b->rook_to);
}

// A stored move is trusted only when the generator makes exactly that move here and it
// does not leave the mover's king en prise; a damaged or foreign book never reaches the board.
// Never inlined, so that its move list stays out of the frames of the recursive book walk.
[[gnu::noinline]] bool FindLegalBookMove(const Move* stored, const Move* last_move, Move* legal) {
  Move list[MAX_MOVES];
  i32 n = 0;
  GenerateAllMoves(game_position, list, &n, last_move);
  for (i32 i = 0; i < n; ++i) {
    if (!IsSameBoardMove(&list[i], stored)) continue;
    if (!IsLegalMove(game_position, &list[i])) return false;
    *legal = list[i];
    return true;
  }
  return false;
}

const Move* GameLastMove() { return game_state.no_last_move ? nullptr : &game_state.last_move; }

// Walks the whole book on the board so that a listing never writes or plays a move that is
// not legal where it stands.
bool IsPlayableTrie(const MoveTrieNode* node, const Move* last_move) {
  for (const MoveTrieNode* c = node->first_child; c != nullptr; c = c->next_sibling) {
    Move legal;
    if (!FindLegalBookMove(&c->move, last_move, &legal)) return false;
    MakeMove(game_position, &legal);
    const bool playable = IsPlayableTrie(c, &legal);
    UnMakeMove(game_position, &legal);
    if (!playable) return false;
  }
  return true;
}

// ---- listing ----

void ListBookNode(std::FILE* listing, const MoveTrieNode* node) {
  move_list[move_count++] = node->move;
  if (node->child_count < 1) {
    WritePgnMoveList(listing, move_list + 1, move_count - 1, true, 1, 1024, "*");
    std::fputc('\n', listing);
  } else {
    for (const MoveTrieNode* c = node->first_child; c != nullptr; c = c->next_sibling) ListBookNode(listing, c);
  }
  --move_count;
}

// Appends text when it fits whole: the help stays a list of complete lines.
void AppendLine(char* text, size_t size, const char* line) {
  const size_t used = std::strlen(text);
  const size_t n = std::strlen(line);
  if (used + n < size) std::memcpy(text + used, line, n + 1);
}

// A 64-bit mix in which every input bit moves about half the output bits.
u64 MixBits(u64 x) {
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

// What sets this process apart from engines started in the same second (the concurrent games
// of a tournament, interfaces that start the engine for each game): the clock in nanoseconds,
// the process number and where the system placed the stack.
u32 StartEntropy() {
  const u64 nanoseconds = static_cast<u64>(std::chrono::system_clock::now().time_since_epoch().count());
  const u64 steady = static_cast<u64>(std::chrono::steady_clock::now().time_since_epoch().count());
  int on_stack = 0;
  const u64 place = static_cast<u64>(reinterpret_cast<std::uintptr_t>(&on_stack));
  return static_cast<u32>(MixBits(nanoseconds ^ MixBits(steady ^ MixBits(static_cast<u64>(getpid()) ^ place))) >> 32);
}

// Each game's book moves differ from the last game's, and from another engine's: the
// generator that Random15 draws from is reseeded from the fine clock and the process. Without
// random play (--no-random) it is left as it is, so that the same games get the same book moves.
void ReseedBookRandom() {
  if (!engine_state.use_random) return;
  const u32 r1 = Random15();
  const u32 r2 = Random15();
  const u32 r3 = Random15();
  SeedRandom(StartEntropy() + r1 + r2 * r3);
}

// A move of the position's book moves, each as likely as its share of their weights.
bool GetPolyglotBookMove(Move* move) {
  PolyglotMove moves[MAX_MOVES];
  const i32 n = FindPolyglotMoves(&polyglot_book, GameLastMove(), moves);
  // Set while the engine plays from the book, so that it does not ponder, as with the own book.
  book_state.in_book = n > 0 ? 1 : 0;
  if (n == 0) return false;
  u32 total = 0;
  for (i32 i = 0; i < n; ++i) total += moves[i].weight;
  ReseedBookRandom();
  u32 r = RandomU32() % total;
  i32 k = 0;
  while (r >= moves[k].weight) r -= moves[k++].weight;
  *move = moves[k].move;
  return true;
}

void WritePolyglotBookHelp(char* text, size_t size) {
  PolyglotMove moves[MAX_MOVES];
  const i32 n = FindPolyglotMoves(&polyglot_book, GameLastMove(), moves);
  if (n == 0) AppendLine(text, size, " Out of book!\n");
  char number[16];
  std::snprintf(number, sizeof number, "%s", WrittenMoveNumber(game_state.ply_count + pgn_game_info.first_ply));
  for (i32 i = 0; i < n; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, " %s %s %u\n", number, WrittenMove(&moves[i].move), moves[i].weight);
    AppendLine(text, size, line);
  }
}

}  // namespace

void MakeBook(const char* book_path, const char* input_path, bool is_pgn, i32 max_plies, i32 min_count) {
  CollectionSettings settings{};
  settings.is_pgn = is_pgn;
  settings.threads = 1;
  settings.progress = isatty(2) != 0;
  BookFilter filter;
  filter.max_plies = max_plies;
  filter.min_games = min_count;
  MakeBookFromCollections(book_path, &input_path, 1, &settings, &filter);
}

BookMade MakeBookFromCollections(const char* book_path, const char* const* input_paths, i32 input_count,
                                 const CollectionSettings* settings, const BookFilter* filter) {
  if (IsPolyglotBookPath(book_path)) return MakePolyglotBook(book_path, input_paths, input_count, settings, filter);
  CollectionSettings stored_plies = *settings;
  stored_plies.stored_plies = std::clamp(filter->max_plies, 0, MAX_BOOK_PLIES);
  Collection* collection = OpenCollection(input_paths, input_count, &stored_plies);
  BookBuild build;
  StartBookBuild(&build, settings->is_pgn);
  static Move stored[MAX_BOOK_PLIES];
  CollectionGame game;
  while (ReadCollectionGame(collection, stored, nullptr, &game)) AddBookGame(&build, stored, game.stored);
  const CollectionCounts counts = CollectionGameCounts(collection);
  CloseCollection(collection);
  const i64 moves = WriteBookBuild(&build, book_path, filter->min_games);
  FreeBookBuild(&build);
  return BookMade{counts, moves};
}

void ShowBook(const char* book_path, const char* listing_path) {
  if (IsPolyglotBookPath(book_path)) {
    ShowPolyglotBook(book_path, listing_path);
    return;
  }
  engine_state.use_san = 1;
  MoveTrieNode root{};
  ReadMoveTrie(&root, book_path);
  NewGameState();
  NewRepresentation(game_position);
  if (!IsPlayableTrie(&root, nullptr)) {
    FreeMoveTrie(&root);  // a refusal leaves nothing behind, even where the process goes on
    FatalFileError("damaged book file", book_path);
  }
  move_count = 0;
  std::FILE* listing = OpenReplacement(listing_path, "w");
  if (listing == nullptr) FatalFileError("cannot create file", listing_path);
  ListBookNode(listing, &root);
  const bool failed = std::ferror(listing) != 0;
  if (!FinishReplacement(listing, failed)) FatalFileError("cannot write file", listing_path);
  FreeMoveTrie(&root);
  engine_state.use_san = 0;
}

void SetBookFilePath(const char* path) { std::snprintf(book_file_path, sizeof book_file_path, "%s", path); }

const char* BookFilePath() { return book_file_path; }

// A book loaded before (a reload during play) is let go first.
void InitializeBook(const char* path) {
  FinalizeBook();
  if (IsPolyglotBookPath(path)) {
    ReadPolyglotBook(&polyglot_book, path);
  } else {
    ReadMoveTrie(&book, path);
  }
}

void FinalizeBook() {
  FreeMoveTrie(&book);
  InitMoveTrie(&book);
  FreePolyglotBook(&polyglot_book);
}

bool GetNextBookMove(Move* move) {
  // The book's lines and keys are those of the standard game.
  if (!engine_state.use_book || chess960) return false;
  // The position is looked up whatever led to it, so a move out of the book closes nothing.
  if (IsPolyglotBookLoaded()) return GetPolyglotBookMove(move);
  if (!book_state.in_book) return false;
  MoveTrieNode* node = book_state.book_node;
  if (node == nullptr || node->child_count < 1) {
    book_state.in_book = 0;
    return false;
  }
  ReseedBookRandom();
  i32 k = static_cast<i32>(Random15() % static_cast<u32>(node->child_count));
  MoveTrieNode* child = node->first_child;
  while (child != nullptr && k-- > 0) child = child->next_sibling;
  Move legal;
  if (child == nullptr || !FindLegalBookMove(&child->move, GameLastMove(), &legal)) {
    book_state.in_book = 0;
    return false;
  }
  // The generator's move, not the file's record: fields that the test above does not compare
  // must not reach the board from the file.
  *move = legal;
  book_state.book_node = child;
  return true;
}

void SetNextBookMove(const Move* move) {
  if (!engine_state.use_book || !book_state.in_book || IsPolyglotBookLoaded()) return;
  MoveTrieNode* child = book_state.book_node == nullptr ? nullptr : book_state.book_node->first_child;
  while (child != nullptr && !IsEqualMove(&child->move, move)) child = child->next_sibling;
  if (child == nullptr) {
    book_state.in_book = 0;
  } else {
    book_state.book_node = child;
  }
}

const char* WrittenBookHelp() {
  char* text = book_help_text;
  text[0] = '\0';
  const MoveTrieNode* node = book_state.book_node;
  if (!engine_state.use_book) {
    AppendLine(text, sizeof book_help_text, " Book not available!\n");
  } else if (IsPolyglotBookLoaded()) {
    WritePolyglotBookHelp(text, sizeof book_help_text);
  } else if (book_state.in_book && node != nullptr && node->first_child != nullptr) {
    for (const MoveTrieNode* c = node->first_child; c != nullptr; c = c->next_sibling) {
      // SAN plays the move to mark check, so only a move this position really has is written;
      // a stored move from a damaged book could otherwise reach the board.
      Move legal;
      if (!FindLegalBookMove(&c->move, GameLastMove(), &legal)) continue;
      char line[64];
      std::snprintf(line, sizeof line, " %s %s\n", WrittenMoveNumber(game_state.ply_count + 1), WrittenMove(&legal));
      AppendLine(text, sizeof book_help_text, line);
    }
  } else {
    AppendLine(text, sizeof book_help_text, " Out of book!\n");
  }
  return text;
}

void NewBookState() {
  book_state.book_node = &book;
  book_state.in_book = 1;
  std::snprintf(book_state.book_help, sizeof book_state.book_help, "%s", WrittenBookHelp());
}
