// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// The new game and the switch of the book, shared by both protocols.
#include "engine/engine.h"

#include <cstdio>

#include "board/material.h"
#include "board/position.h"
#include "board/startposition.h"
#include "book/book.h"
#include "records/filecheck.h"
#include "records/pgn.h"
#include "search/evaluate.h"
#include "search/hash.h"
#include "search/pool.h"

// Each step may rely on the ones before it: the book help is written while the board is
// still the old one, and the history's entry 0 is taken from the freshly reset records.
void NewGame() {
  NewPgnGameInfo();
  NewEngineState();
  NewGameState();
  // The book help text is written against the board, so the starting position must stand
  // before it is made: on the empty board of the first game, SAN would look for kings that
  // are not there, and later it would describe the last game's final position.
  NewRepresentation(game_position);
  NewBookState();
  NewStateHistory();
  EngineSearch().tables.Clear();
  NewEvaluation(game_position);
}

bool SwitchBook(bool on) {
  if (on == (engine_state.use_book != 0)) return true;
  if (on && !IsRegularFile(BookFilePath())) return false;
  if (on) {
    InitializeBook(BookFilePath());
  } else {
    FinalizeBook();
  }
  engine_state.use_book = on ? 1 : 0;
  book_state.book_node = &book;
  book_state.in_book = 0;
  std::snprintf(book_state.book_help, sizeof book_state.book_help, "%s", WrittenBookHelp());
  for (i32 k = 0; k <= state_history.top; ++k) state_history.book_states[k] = book_state;
  return true;
}
