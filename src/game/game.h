// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// The game records below both protocols: the engine's settings and modes, the state of the
// game in progress and of its place in the book, the per-ply history of snapshots, and the
// playing and taking back of moves on them. Owns game_position, engine_state, game_state, book_state and
// state_history.
#pragma once
#include "board/move.h"
#include "board/position.h"

struct MoveTrieNode;

struct EngineState {
  i32 depth_limit;  // quarter plies
  u8 force_mode;
  u8 analyze_mode;
  u8 use_san;
  u8 use_book;
  u8 post_thinking;
  u8 ponder;
  u8 pondering;
  u8 use_random;
  u8 may_resign;
  u8 verbose;
  i32 hash_size;  // megabytes
  u8 engine_moved;  // the engine has played a move in the game on the board: its result is recorded
  u8 limit_strength;
  i32 strength_elo;  // the rating played at while limit_strength is set
  i32 threads;    // search threads, from the next search on
  i32 root_search;  // the registered root search the next search runs (0: the classic one)
};

inline constexpr i32 MAX_SEARCH_THREADS = 256;

struct GameState {
  u8 no_last_move;
  u8 game_over;
  i32 ply_count;
  i32 score;
  Move last_move;
  Move expected_reply;
  char expected_reply_text[8];
  i32 halfmove_clock;
  u64 time_left;           // centiseconds, sign-extended from the protocol's 32 bits
  u64 opponent_time_left;  // centiseconds, sign-extended
  i32 moves_per_control;
  u64 base_time;
  u64 increment;
  u8 hopeless;
  u64 move_time;  // centiseconds for each move ("st"), 0 when the clock alone decides
};

// Where the game stands in the play-mode book (the book module follows and resets it).
struct BookState {
  u8 in_book;
  MoveTrieNode* book_node;
  char book_help[512];
};

struct StateHistory {
  i32 top;
  u8 positions[HISTORY_SIZE][64];
  Move moves[HISTORY_SIZE];
  GameState game_states[HISTORY_SIZE];
  BookState book_states[HISTORY_SIZE];
};

inline constexpr u64 UNLIMITED_TIME = 1000000000000ULL;
// Plies a game may reach: the state history's last entry, with room left in the key history
// for the deepest search on top of it.
inline constexpr i32 MAX_GAME_PLIES = KEY_HISTORY_PLIES - MAX_SEARCH_PLIES;  // 3936
static_assert(MAX_GAME_PLIES < HISTORY_SIZE);

// The game's own position: the protocols, the records and the book work on it; a search
// starts from a copy.
extern Position game_position;
extern EngineState engine_state;
extern GameState game_state;
extern BookState book_state;
extern StateHistory state_history;

void InitializeEngineState();
void NewEngineState();
void NewGameState();
void NewStateHistory();
// The game has reached MAX_GAME_PLIES: no further move may be played on it.
bool IsGameHistoryFull();
// False (nothing stored) when the history is full.
bool SaveIntoStateHistory(StateHistory* history, const Move* move, const GameState* game, const BookState* book);
void LoadFromStateHistory(StateHistory* history, GameState* game, BookState* book);
void MakeForceMove(const Move* move);
void UndoMove();
