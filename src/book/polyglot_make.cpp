#include "book/polyglot_make.h"

#include <cstdio>

#include "board/makemove.h"
#include "board/position.h"
#include "book/movetrie.h"
#include "book/polyglot.h"
#include "engine/engine.h"
#include "records/enforce.h"
#include "records/portable.h"

namespace {

// Books hold cycles and transpositions, so a listing stops where the own format's book ends.
constexpr i32 LISTING_PLIES = 30;

struct Listing {
  std::FILE* file;
  const PolyglotBook* book;
  i32 depth;
  Move line[LISTING_PLIES];
  u64 keys[LISTING_PLIES + 1];  // the key of every position of the line, the start's first
};

// The candidates of each depth live here rather than on the stack of the recursion.
PolyglotMove listing_moves[LISTING_PLIES + 1][MAX_MOVES];

bool IsOnLine(const Listing* l, u64 key) {
  for (i32 i = 0; i <= l->depth; ++i) {
    if (l->keys[i] == key) return true;
  }
  return false;
}

// The move list writer plays the line from the starting position itself.
void WriteListedLine(Listing* l) {
  for (i32 i = l->depth - 1; i >= 0; --i) UnMakeMove(&l->line[i]);
  WritePgnMoveList(l->file, l->line, l->depth, true, 1, 1024, "*");
  std::fputc('\n', l->file);
  for (i32 i = 0; i < l->depth; ++i) MakeMove(&l->line[i]);
}

void ListPosition(Listing* l) {
  const Move* last_move = l->depth > 0 ? &l->line[l->depth - 1] : nullptr;
  PolyglotMove* moves = listing_moves[l->depth];
  const i32 n = l->depth < LISTING_PLIES ? FindPolyglotMoves(l->book, last_move, moves) : 0;
  i32 followed = 0;
  for (i32 i = 0; i < n; ++i) {
    const Move move = moves[i].move;
    MakeMove(&move);
    const u64 key = PolyglotKey(&move);
    if (!IsOnLine(l, key)) {
      l->line[l->depth] = move;
      l->keys[++l->depth] = key;
      ListPosition(l);
      --l->depth;
      ++followed;
    }
    UnMakeMove(&move);
  }
  if (followed == 0) WriteListedLine(l);
}

}  // namespace

void ShowPolyglotBook(const char* book_path, const char* listing_path) {
  engine_state.use_san = 1;
  PolyglotBook book;
  ReadPolyglotBook(&book, book_path);
  NewGameState();
  NewRepresentation();
  std::FILE* file = std::fopen(listing_path, "w");
  if (file == nullptr) {
    FreePolyglotBook(&book);
    FatalFileError("cannot create file", listing_path);
  }
  static Listing listing;
  listing.file = file;
  listing.book = &book;
  listing.depth = 0;
  listing.keys[0] = PolyglotKey(nullptr);
  ListPosition(&listing);
  const bool failed = std::ferror(file) != 0;
  FreePolyglotBook(&book);
  if (std::fclose(file) != 0 || failed) FatalFileError("cannot write file", listing_path);
  engine_state.use_san = 0;
}

void MakePolyglotBook(const char* book_path, const char* input_path, bool is_pgn, i32 max_plies, i32 min_count) {
  NotBuilt("Polyglot book building");
}
