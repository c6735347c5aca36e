// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// The game records: the settings' start values and the history that moves and take-backs keep.
#include "game/game.h"

#include <cstring>

#include "board/makemove.h"
#include "board/position.h"

Position game_position;
EngineState engine_state;
GameState game_state;
BookState book_state;
StateHistory state_history;

void InitializeEngineState() {
  engine_state = EngineState{};
  engine_state.analyze_mode = 0;
  engine_state.use_san = 0;
  engine_state.use_book = 1;
  engine_state.post_thinking = 1;
  engine_state.ponder = 1;
  engine_state.use_random = 1;
  engine_state.may_resign = 1;
  engine_state.verbose = 0;
  engine_state.hash_size = 128;
  engine_state.threads = 1;
  engine_state.root_search = 0;
}

void NewEngineState() {
  engine_state.depth_limit = 50 * ONE_PLY;
  engine_state.pondering = 0;
  engine_state.engine_moved = 0;
}

// last_move, the rest of expected_reply and expected_reply_text keep stale contents: nothing
// reads them while no_last_move is set and the expected reply is fake.
void NewGameState() {
  game_state.no_last_move = 1;
  game_state.game_over = 0;
  game_state.ply_count = 0;
  game_state.score = 0;
  game_state.expected_reply.from = -1;
  game_state.halfmove_clock = 0;
  game_state.time_left = UNLIMITED_TIME;
  game_state.opponent_time_left = UNLIMITED_TIME;
  game_state.moves_per_control = 0;
  game_state.base_time = UNLIMITED_TIME;
  game_state.increment = 0;
  game_state.hopeless = 0;
  game_state.move_time = 0;
}

void NewStateHistory() {
  state_history.top = 0;
  std::memcpy(state_history.positions[0], game_position.board, sizeof game_position.board);
  std::memset(&state_history.moves[0], 0, sizeof(Move));
  state_history.moves[0].from = -1;
  std::memcpy(&state_history.game_states[0], &game_state, sizeof(GameState));
  std::memcpy(&state_history.book_states[0], &book_state, sizeof(BookState));
}

bool IsGameHistoryFull() { return state_history.top >= MAX_GAME_PLIES; }

// Snapshots are copied as raw bytes so that an undo gives back the records exactly,
// padding included.
bool SaveIntoStateHistory(StateHistory* history, const Move* move, const GameState* game, const BookState* book) {
  if (history->top >= MAX_GAME_PLIES) return false;
  const i32 top = ++history->top;
  std::memcpy(history->positions[top], game_position.board, sizeof game_position.board);
  std::memcpy(&history->moves[top], move, sizeof(Move));
  std::memcpy(&history->game_states[top], game, sizeof(GameState));
  std::memcpy(&history->book_states[top], book, sizeof(BookState));
  return true;
}

void LoadFromStateHistory(StateHistory* history, GameState* game, BookState* book) {
  if (history->top <= 0) return;  // the starting entry is never popped
  const i32 top = --history->top;
  std::memcpy(game, &history->game_states[top], sizeof(GameState));
  std::memcpy(book, &history->book_states[top], sizeof(BookState));
}

void MakeForceMove(const Move* move) {
  MakeMove(game_position, move);
  game_state.ply_count++;
  game_state.no_last_move = 0;
  game_state.last_move = *move;
  if (IsPawnPushMove(move) || IsCaptureMove(move)) {
    game_state.halfmove_clock = 0;
  } else {
    game_state.halfmove_clock++;
  }
  game_state.hopeless = 0;
}

// Both counts are checked: a position set up after played moves may leave ply_count ahead of
// the history, and the board must never be unmade past the history's starting entry.
void UndoMove() {
  if (game_state.ply_count <= 0 || state_history.top <= 0) return;
  UnMakeMove(game_position, &game_state.last_move);
  LoadFromStateHistory(&state_history, &game_state, &book_state);
}
