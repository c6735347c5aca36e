// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// The lines and the excluded root moves of an xboard analysis, and the exclude and include
// commands that change them.
#include "engine/analysis.h"

#include <cstring>

#include "board/generate.h"
#include "board/move.h"
#include "board/position.h"
#include "engine/errors.h"
#include "game/game.h"
#include "records/notation.h"
#include "search/pool.h"

namespace {

constexpr i32 MOVE_WORD_SIZE = 32;

i32 analysis_lines = 1;
// The moves left out, and the position they were left out in: a list from another position
// is forgotten whichever way the board got there.
Move excluded[MAX_MOVES];
i32 excluded_count = 0;
u64 excluded_key = 0;

const Move* LastMoveOrNone() { return game_state.no_last_move ? nullptr : &game_state.last_move; }

// Comparing new_piece keeps promotions to different pieces on the same squares apart.
bool IsSameMove(const Move* a, const Move* b) { return IsEqualMove(a, b) && a->new_piece == b->new_piece; }

i32 IndexOfExcluded(const Move* move) {
  for (i32 i = 0; i < excluded_count; i++)
    if (IsSameMove(move, &excluded[i])) return i;
  return -1;
}

// Must run before the list is used. The key is compared only here, so a list survives a trip to
// another position and back if nothing called this in between.
void ForgetListOfOtherPosition() {
  if (excluded_key != game_position.zobrist_key) excluded_count = 0;
  excluded_key = game_position.zobrist_key;
}

void ExcludeAll() {
  i32 n = 0;
  GenerateAllLegalMoves(game_position, excluded, &n, LastMoveOrNone());
  excluded_count = n;
}

// The word after the command: a move in either notation, or "all".
bool ReadMoveWord(const char* line, const char* command, char* word) {
  const char* text = line + std::strlen(command);
  if (*text != ' ') return false;
  while (*text == ' ') ++text;
  const size_t length = std::strcspn(text, " \t");
  // The word must end the line, so even a trailing space is refused; 31 characters is the longest
  // that leaves room for the terminator.
  if (length == 0 || length >= static_cast<size_t>(MOVE_WORD_SIZE) || text[length] != '\0') return false;
  std::memcpy(word, text, length);
  word[length] = '\0';
  return true;
}

// Reads the command's move; an unknown move is answered and changes nothing.
bool ReadListedMove(const char* line, const char* word, Move* move) {
  if (ParseMove(word, move)) return true;
  ReportError("illegal move", line);
  return false;
}

// "exclude" or "include" with a move or "all".
bool ChangeRootMoves(const char* line, const char* command, bool exclude, bool* changed) {
  *changed = false;
  char word[MOVE_WORD_SIZE];
  if (!ReadMoveWord(line, command, word)) return false;
  ForgetListOfOtherPosition();
  Move move;
  if (std::strcmp(word, "all") == 0) {
    if (exclude) ExcludeAll();
    else excluded_count = 0;
  } else if (!ReadListedMove(line, word, &move)) {
    return true;
  } else {
    const i32 i = IndexOfExcluded(&move);
    if (exclude && i < 0) excluded[excluded_count++] = move;
    if (!exclude && i >= 0) excluded[i] = excluded[--excluded_count];
  }
  *changed = true;
  return true;
}

}  // namespace

i32 AnalysisLines() { return analysis_lines; }

void SetAnalysisLines(i32 lines) { analysis_lines = lines; }

bool ExcludeCommand(const char* line, bool* changed) { return ChangeRootMoves(line, "exclude", true, changed); }

bool IncludeCommand(const char* line, bool* changed) { return ChangeRootMoves(line, "include", false, changed); }

void ForgetExcludedMoves() { excluded_count = 0; }

void UseAnalysisLimits() {
  ForgetListOfOtherPosition();
  SearchLimits& limits = EngineSearch().limits;
  limits.lines = analysis_lines;
  limits.excluded_count = excluded_count;
  std::memcpy(limits.excluded_moves, excluded, sizeof(Move) * static_cast<size_t>(excluded_count));
}

void ClearAnalysisLimits() {
  EngineSearch().limits.lines = 1;
  EngineSearch().limits.excluded_count = 0;
}
