// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/position.h"
#include "book/book.h"
#include "engine/protocol.h"
#include "records/notation.h"
#include "records/pgn.h"
#include "support/engine_setup.h"

namespace {

// A move as the interface plays it, without the book and the end-of-game test.
void Play(const char* text) {
  // A failed ASSERT returns from Play alone, so the calling test carries on with the move
  // unplayed.
  Move move;
  ASSERT_TRUE(ParseMove(text, &move)) << text;
  // The move comes first because the snapshot copies game_state, which must already describe the
  // position after it.
  MakeForceMove(&move);
  ASSERT_TRUE(SaveIntoStateHistory(&state_history, &move, &game_state, &book_state));
}

TEST(StateTest, NewGameResetsTheGameAndKeepsTheSettings) {
  ASSERT_TRUE(SetUpPosition());
  Play("e4");
  // These four are the settings that must survive; each gets the opposite of the value put back at
  // the end, so an unwanted reset would show.
  engine_state.post_thinking = 0;
  engine_state.ponder = 0;
  engine_state.use_san = 1;
  engine_state.analyze_mode = 1;
  // depth_limit and pondering sit in engine_state beside the settings, yet they belong to one game
  // and must be reset.
  engine_state.depth_limit = 12;
  engine_state.pondering = 1;
  game_state.game_over = 1;
  game_state.hopeless = 1;
  game_state.score = 77;
  game_state.expected_reply.from = 12;
  game_state.time_left = 5;
  game_state.opponent_time_left = 7;
  game_state.moves_per_control = 40;
  game_state.base_time = 30;
  game_state.increment = 2;
  game_state.move_time = 500;

  NewGame();
  EXPECT_EQ(state_history.top, 0);
  EXPECT_EQ(game_state.ply_count, 0);
  EXPECT_EQ(game_state.no_last_move, 1);
  EXPECT_EQ(game_state.game_over, 0);
  EXPECT_EQ(game_state.hopeless, 0);
  EXPECT_EQ(game_state.score, 0);
  EXPECT_TRUE(IsFakeMove(&game_state.expected_reply));
  EXPECT_EQ(game_state.halfmove_clock, 0);
  EXPECT_EQ(game_state.time_left, UNLIMITED_TIME);
  EXPECT_EQ(game_state.opponent_time_left, UNLIMITED_TIME);
  EXPECT_EQ(game_state.base_time, UNLIMITED_TIME);
  EXPECT_EQ(game_state.moves_per_control, 0);
  EXPECT_EQ(game_state.increment, 0u);
  EXPECT_EQ(game_state.move_time, 0u);
  EXPECT_EQ(engine_state.depth_limit, 200);
  EXPECT_EQ(engine_state.pondering, 0);
  EXPECT_EQ(engine_state.post_thinking, 0);
  EXPECT_EQ(engine_state.ponder, 0);
  EXPECT_EQ(engine_state.use_san, 1);
  EXPECT_EQ(engine_state.analyze_mode, 1);
  EXPECT_EQ(book_state.in_book, 1);
  EXPECT_EQ(book_state.book_node, &book);
  EXPECT_STREQ(book_state.book_help, " Book not available!\n");
  EXPECT_EQ(pgn_game_info.is_set_up, 0);
  EXPECT_EQ(pgn_game_info.first_ply, 1);
  EXPECT_EQ(game_position.side_to_move, WHITE);
  EXPECT_EQ(std::memcmp(game_position.board, NEW_POSITION, 64), 0);
  EXPECT_EQ(std::memcmp(state_history.positions[0], NEW_POSITION, 64), 0);
  // Slot 0 is the state that taking back the first move returns to, so it has to be saved after
  // every reset above; a field changed later would make the two records differ.
  EXPECT_EQ(std::memcmp(&state_history.game_states[0], &game_state, sizeof(GameState)), 0);

  // engine_state is global and outlives this test. A failed EXPECT does not leave the function, so
  // the values are put back even then.
  engine_state.post_thinking = 1;
  engine_state.ponder = 1;
  engine_state.use_san = 0;
  engine_state.analyze_mode = 0;
}

struct UndoCase {
  const char* fen;
  const char* move;
};

// Beyond a plain move: castling shifts two pieces, the en passant capture on d6 empties d5, and
// the last case captures, promotes to a knight and starts from a halfmove clock of 12 that the
// undo must bring back.
constexpr UndoCase UNDO_CASES[] = {
    {"", "e4"},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "O-O-O"},
    {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 7 30", "exd6"},
    {"3r3k/4P3/8/8/8/8/8/K7 w - - 12 40", "exd8=N"},
};

TEST(StateTest, OneMoveAndOneUndoRestoreTheRecordsByteForByte) {
  for (const UndoCase& c : UNDO_CASES) {
    SCOPED_TRACE(std::string(c.fen) + " | " + c.move);
    ASSERT_TRUE(SetUpPosition(c.fen));
    GameState game;
    BookState book_before;
    u8 board[64];
    // Copied with memcpy because memcmp also compares padding bytes, which a plain struct
    // assignment need not preserve.
    std::memcpy(&game, &game_state, sizeof game);
    std::memcpy(&book_before, &book_state, sizeof book_before);
    std::memcpy(board, game_position.board, sizeof board);
    const u64 key = game_position.zobrist_key;
    Play(c.move);
    EXPECT_EQ(game_state.ply_count, 1);
    EXPECT_EQ(state_history.top, 1);
    UndoMove();
    EXPECT_EQ(state_history.top, 0);
    EXPECT_EQ(std::memcmp(&game, &game_state, sizeof game), 0);
    EXPECT_EQ(std::memcmp(&book_before, &book_state, sizeof book_before), 0);
    EXPECT_EQ(std::memcmp(board, game_position.board, sizeof board), 0);
    EXPECT_EQ(game_position.zobrist_key, key);
    // With top at 0 a further undo must change nothing, neither the index nor the game state.
    UndoMove();  // nothing left to take back
    EXPECT_EQ(state_history.top, 0);
    EXPECT_EQ(std::memcmp(&game, &game_state, sizeof game), 0);
  }
}

// Each snapshot holds the clocks as they stood when its move was saved: 1000 with e4, 900 and 800
// with Nf6. Undoing Nf6 goes back to the e4 snapshot, so 700 and 900 are both dropped; undoing e4
// goes back to slot 0, saved before any clock was set.
TEST(StateTest, UndoRestoresTheClocksSavedWithThePlyBelow) {
  ASSERT_TRUE(SetUpPosition());
  game_state.time_left = 1000;
  Play("e4");
  EXPECT_EQ(game_state.halfmove_clock, 0);
  game_state.time_left = 900;
  game_state.opponent_time_left = 800;
  Play("Nf6");
  EXPECT_EQ(game_state.halfmove_clock, 1);
  game_state.time_left = 700;  // received after the last move
  UndoMove();
  EXPECT_EQ(game_state.time_left, 1000u);
  EXPECT_EQ(game_state.opponent_time_left, UNLIMITED_TIME);
  EXPECT_EQ(game_state.ply_count, 1);
  UndoMove();
  EXPECT_EQ(game_state.time_left, UNLIMITED_TIME);
  EXPECT_EQ(game_state.ply_count, 0);
  EXPECT_EQ(std::memcmp(game_position.board, NEW_POSITION, 64), 0);
}

// -5 widened to 64 bits is 2^64 - 5, the constant below; passing through an unsigned 32-bit value
// would give 0xFFFFFFFB instead. Both clocks are set before d4, so its snapshot carries them and
// the undo of d5 finds them.
TEST(StateTest, NegativeClockIsStoredSignExtendedAndSurvivesUndo) {
  ASSERT_TRUE(SetUpPosition());
  ParseCommand("time -5");
  ParseCommand("otim -5");
  EXPECT_EQ(game_state.time_left, 0xFFFFFFFFFFFFFFFBull);
  EXPECT_EQ(game_state.opponent_time_left, 0xFFFFFFFFFFFFFFFBull);
  Play("d4");
  Play("d5");
  UndoMove();
  EXPECT_EQ(game_state.time_left, 0xFFFFFFFFFFFFFFFBull);
}

// Base time is minutes or minutes:seconds: 5 gives 5 * 60 * 100 = 30000, and 2:30 gives 150 * 100
// = 15000. Digits past the hundredths are cut, so 2.345 becomes 234.
TEST(StateTest, TimeControlsAreReadIntoCentiseconds) {
  struct Case {
    const char* line;
    u64 base_time, increment, move_time;
  };
  // Interfaces send fractional increments (0.1 is a tenth of a second); st is seconds per move.
  const Case cases[] = {
      {"level 40 5 0", 30000, 0, 0},        {"level 0 2:30 12", 15000, 1200, 0}, {"level 0 0:10 0.1", 1000, 10, 0},
      {"level 0 1 1.5", 6000, 150, 0},      {"level 0 1 0.05", 6000, 5, 0},      {"level 0 1 2.345", 6000, 234, 0},
      {"st 30", UNLIMITED_TIME, 0, 3000}, {"st 0", UNLIMITED_TIME, 0, 0},
  };
  for (const Case& c : cases) {
    // A fresh set-up for each line clears the previous time control; the "st" rows rely on it to
    // find base_time unlimited.
    ASSERT_TRUE(SetUpPosition());
    ParseCommand(c.line);
    EXPECT_EQ(game_state.base_time, c.base_time) << c.line;
    EXPECT_EQ(game_state.increment, c.increment) << c.line;
    EXPECT_EQ(game_state.move_time, c.move_time) << c.line;
  }
}

// The game stops at MAX_GAME_PLIES so that the deepest search on top of it stays inside the
// key history; a refused snapshot stores nothing.
TEST(StateTest, FullHistoryRefusesFurtherPlies) {
  ASSERT_TRUE(SetUpPosition());
  Move move;
  ASSERT_TRUE(ParseMove("e4", &move));
  // Moving top by hand reaches the limit without playing a whole game; one free ply is left.
  state_history.top = MAX_GAME_PLIES - 1;
  EXPECT_FALSE(IsGameHistoryFull());
  EXPECT_TRUE(SaveIntoStateHistory(&state_history, &move, &game_state, &book_state));
  EXPECT_EQ(state_history.top, MAX_GAME_PLIES);
  EXPECT_TRUE(IsGameHistoryFull());
  // The pattern marks the slot a refused save would fill, so any write there shows up in the check
  // of from below.
  std::memset(&state_history.moves[MAX_GAME_PLIES + 1], 0x5A, sizeof(Move));
  EXPECT_FALSE(SaveIntoStateHistory(&state_history, &move, &game_state, &book_state));
  EXPECT_EQ(state_history.top, MAX_GAME_PLIES);
  EXPECT_EQ(state_history.moves[MAX_GAME_PLIES + 1].from, 0x5A5A5A5A);
  // Checked at compile time, so raising either limit beyond the key history's room breaks the
  // build.
  static_assert(MAX_GAME_PLIES + MAX_SEARCH_PLIES <= KEY_HISTORY_PLIES);
}

}  // namespace
