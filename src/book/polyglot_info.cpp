// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
// The facts of a Polyglot book and its lines for one side.
#include "book/polyglot_info.h"

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "board/generate.h"
#include "board/makemove.h"
#include "board/position.h"
#include "board/startposition.h"
#include "book/polyglot.h"
#include "game/game.h"
#include "records/notation.h"

namespace {

// Where a position of the walking side was first met: its line and the plies before it.
struct FirstMet {
  i64 line;
  i32 ply;
};

struct Walk {
  const PolyglotBook* book;
  i32 side;
  std::FILE* listing;
  std::unordered_map<u64, FirstMet> met;
  std::unordered_set<u64> on_line;  // the positions of the line being walked
  std::vector<std::string> words;  // the line so far, a word (with its number) a ply
  std::vector<Move> played;
  i64 lines;
  std::unordered_set<u64>* own;  // the positions where the walking side played book moves
};

const Move* LastPlayed(const Walk* w) { return w->played.empty() ? nullptr : &w->played.back(); }

// The position's book moves that can be played here, in the book's order, with their weights.
std::vector<PolyglotMove> BookMovesHere(const Walk* w) {
  std::vector<PolyglotMove> found;
  const i64 first = FindPolyglotKey(w->book, PolyglotKey(LastPlayed(w)));
  if (first < 0) return found;
  Move legal[MAX_MOVES];
  i32 n = 0;
  GenerateAllLegalMoves(game_position, legal, &n, LastPlayed(w));
  for (i64 at = first; at < w->book->count; ++at) {
    const PolyglotEntry e = PolyglotEntryAt(w->book, at);
    if (e.key != PolyglotKey(LastPlayed(w))) break;
    const Move* m = e.weight == 0 ? nullptr : FindPolyglotCodedMove(legal, n, e.move);
    if (m != nullptr) found.push_back(PolyglotMove{*m, e.weight});
  }
  return found;
}

// A line ends at a position without book moves, or one met before: earlier on the same line
// (a cycle, on_line), or on an earlier line.
void EndLine(Walk* w, const FirstMet* before, bool on_line = false) {
  if (w->words.empty()) return;
  ++w->lines;
  if (w->listing == nullptr) return;
  std::fprintf(w->listing, "%lld:", static_cast<long long>(w->lines));
  for (const std::string& word : w->words) std::fprintf(w->listing, " %s", word.c_str());
  if (on_line) {
    std::fprintf(w->listing, " (back to the position after %d plies)", before->ply);
  } else if (before != nullptr) {
    std::fprintf(w->listing, " (as line %lld after %d plies)", static_cast<long long>(before->line), before->ply);
  }
  std::fputc('\n', w->listing);
}

// The move's word as the line shows it: its number before a move of White (and before the
// first move of a line), its share of the weight after a book move.
void Push(Walk* w, const Move* m, const char* share) {
  const i32 ply = static_cast<i32>(w->played.size());
  std::string word;
  if (ply % 2 == 0) word = std::to_string(ply / 2 + 1) + ". ";
  word += WrittenMove(m);
  if (share != nullptr) word += share;
  w->words.push_back(word);
  w->played.push_back(*m);
  MakeMove(game_position, m);
}

void Pop(Walk* w) {
  UnMakeMove(game_position, &w->played.back());
  w->played.pop_back();
  w->words.pop_back();
}

void WalkPosition(Walk* w);

// The walking side plays each of its book moves.
void WalkOwnMoves(Walk* w) {
  const std::vector<PolyglotMove> moves = BookMovesHere(w);
  if (moves.empty()) {
    EndLine(w, nullptr);
    return;
  }
  w->own->insert(PolyglotKey(LastPlayed(w)));
  u32 total = 0;
  for (const PolyglotMove& m : moves) total += m.weight;
  for (const PolyglotMove& m : moves) {
    char share[16];
    // The share as a fraction first, then in percent, rounded half to even: the format's own
    // tool shows the same figures so (23 of 40 is 57%, 1 of 8 is 12%).
    const double fraction = static_cast<double>(m.weight) / total;
    std::snprintf(share, sizeof share, " (%.0f%%)", fraction * 100.0);
    Push(w, &m.move, share);
    WalkPosition(w);
    Pop(w);
  }
}

// The other side plays every legal move that leads back into the book.
void WalkOtherMoves(Walk* w) {
  Move legal[MAX_MOVES];
  i32 n = 0;
  GenerateAllLegalMoves(game_position, legal, &n, LastPlayed(w));
  const std::vector<Move> moves(legal, legal + n);
  bool any = false;
  for (const Move& m : moves) {
    Push(w, &m, nullptr);
    if (FindPolyglotKey(w->book, PolyglotKey(LastPlayed(w))) >= 0) {
      any = true;
      WalkPosition(w);
    }
    Pop(w);
  }
  if (!any) EndLine(w, nullptr);
}

// A position met before, by either side to move, is not walked again: the line ends there.
void WalkPosition(Walk* w) {
  const u64 key = PolyglotKey(LastPlayed(w));
  if (const auto found = w->met.find(key); found != w->met.end()) {
    EndLine(w, &found->second, w->on_line.count(key) > 0);
    return;
  }
  w->met[key] = FirstMet{w->lines + 1, static_cast<i32>(w->played.size())};
  w->on_line.insert(key);
  if (game_position.side_to_move == w->side) {
    WalkOwnMoves(w);
  } else {
    WalkOtherMoves(w);
  }
  w->on_line.erase(key);
}

// The lines of side through the book, and the positions where that side played book moves.
i64 WalkSide(const PolyglotBook* book, i32 side, std::FILE* listing, std::unordered_set<u64>* own) {
  NewGameState();
  NewRepresentation(game_position);
  const u8 use_san = engine_state.use_san;
  engine_state.use_san = 1;
  Walk w{book, side, listing, {}, {}, {}, {}, 0, own};
  WalkPosition(&w);
  engine_state.use_san = use_san;
  return w.lines;
}

}  // namespace

i64 WritePolyglotBookLines(const char* book_path, i32 side, std::FILE* listing) {
  PolyglotBook book;
  ReadPolyglotBook(&book, book_path);
  std::unordered_set<u64> own;
  const i64 lines = WalkSide(&book, side, listing, &own);
  FreePolyglotBook(&book);
  return lines;
}

PolyglotBookFacts PolyglotBookFactsOf(const char* book_path) {
  PolyglotBook book;
  ReadPolyglotBook(&book, book_path);
  PolyglotBookFacts facts{};
  std::unordered_set<u64> own[2];
  for (const i32 side : {WHITE, BLACK}) {
    const i32 s = side == WHITE ? 0 : 1;
    facts.lines[s] = WalkSide(&book, side, nullptr, &own[s]);
    facts.positions[s] = static_cast<i64>(own[s].size());
  }
  u64 last = 0;
  for (i64 i = 0; i < book.count; ++i) {
    const u64 key = PolyglotEntryAt(&book, i).key;
    if (key == last || key == 0) continue;
    last = key;
    if (own[0].count(key) == 0 && own[1].count(key) == 0) ++facts.isolated;
  }
  FreePolyglotBook(&book);
  return facts;
}
