// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/castling.h"
#include "board/position.h"
#include "board/zobrist.h"
#include "book/book.h"
#include "engine/engine.h"
#include "records/pgn.h"
#include "records/setboard.h"
#include "search/evaluate.h"
#include "support/board_moves.h"
#include "support/engine_setup.h"
#include "support/records_files.h"

namespace {

constexpr const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Everything a set-up writes, to show that a refused text wrote nothing.
struct Records {
  PositionGlobals position_globals;
  GameState game;
  PgnGameInfo pgn;
  BookState book;
  u8 history_board[64];
  GameState history_game;
  BookState history_book;

  static Records Now() {
    Records r;
    r.position_globals = PositionGlobals::Now();
    std::memcpy(&r.game, &game_state, sizeof r.game);
    std::memcpy(&r.pgn, &pgn_game_info, sizeof r.pgn);
    std::memcpy(&r.book, &book_state, sizeof r.book);
    std::memcpy(r.history_board, state_history.positions[0], 64);
    std::memcpy(&r.history_game, &state_history.game_states[0], sizeof r.history_game);
    std::memcpy(&r.history_book, &state_history.book_states[0], sizeof r.history_book);
    return r;
  }
  bool operator==(const Records& o) const {
    return position_globals == o.position_globals && std::memcmp(&game, &o.game, sizeof game) == 0 &&
           std::memcmp(&pgn, &o.pgn, sizeof pgn) == 0 && std::memcmp(&book, &o.book, sizeof book) == 0 &&
           std::memcmp(history_board, o.history_board, 64) == 0 &&
           std::memcmp(&history_game, &o.history_game, sizeof history_game) == 0 &&
           std::memcmp(&history_book, &o.history_book, sizeof history_book) == 0;
  }
};

class SetBoardTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitializeEngineForTests(); }
};

TEST_F(SetBoardTest, StartFenGivesTheNewGamePosition) {
  ASSERT_TRUE(SetUpPosition());
  const PositionGlobals fresh = PositionGlobals::Now();
  EXPECT_STREQ(GetBoardFen(), START);
  ASSERT_TRUE(SetBoardFen(START));
  const PositionGlobals set_up = PositionGlobals::Now();
  for (i32 s = 0; s < 64; ++s) EXPECT_EQ(set_up.globals.board[s] & 0xC7, fresh.globals.board[s]) << s;
  EXPECT_EQ(set_up.globals.key, fresh.globals.key);
  EXPECT_EQ(std::memcmp(set_up.globals.by_type, fresh.globals.by_type, sizeof fresh.globals.by_type), 0);
  EXPECT_EQ(std::memcmp(set_up.globals.weight, fresh.globals.weight, sizeof fresh.globals.weight), 0);
  EXPECT_EQ(std::memcmp(set_up.globals.square_sum, fresh.globals.square_sum, sizeof fresh.globals.square_sum), 0);
  EXPECT_EQ(set_up.globals.on_board[WHITE], 8);
  EXPECT_EQ(game_position.board[0], WHITE_BIT | ROOK);                // castling rook: unmoved
  EXPECT_EQ(game_position.board[1], WHITE_BIT | MOVED_FLAG | KNIGHT); // set-up pieces count as moved
  EXPECT_EQ(game_position.board[52], BLACK_BIT | PAWN);               // may still advance two squares
  EXPECT_STREQ(GetBoardFen(), START);
  EXPECT_EQ(pgn_game_info.is_set_up, 1);
  EXPECT_STREQ(pgn_game_info.set_up_fen, START);
  EXPECT_EQ(pgn_game_info.first_ply, 1);
  EXPECT_EQ(book_state.in_book, 0);
  EXPECT_EQ(std::memcmp(state_history.positions[0], game_position.board, 64), 0);
  EXPECT_EQ(game_position.zobrist_keys()[0], game_position.zobrist_key);
}

TEST_F(SetBoardTest, RoundTrips) {
  struct Case {
    const char* fen;
    const char* written;  // null: the text itself
  };
  const Case cases[] = {
      {START, nullptr},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", nullptr},
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", nullptr},
      {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", nullptr},
      {"4k3/8/8/8/8/8/8/4K3 b - - 12 10", nullptr},
      {"r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1", nullptr},
      {"4k3/8/8/8/8/8/8/4K3 w", "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},              // missing fields
      {"4k3/8/8/8/8/8/8/4K3 w - - 7", "4k3/8/8/8/8/8/8/4K3 w - - 7 1"},
      {"4k3/8/8/8/8/8/8/4K3 w KQkq - 0 1", "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},   // no rooks to castle with
      // The files of the standard rooks are their rights, as other engines write them.
      {"r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w Ha - 0 1", "r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1"},
      {"4k3/8/8/26/8/8/8/4K3 w - - 0 1", "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 0", "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
      {"  4k3/8/8/8/8/8/8/4K3   w  -  -  3  4 \r\n", "4k3/8/8/8/8/8/8/4K3 w - - 3 4"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(SetUpPosition(c.fen)) << c.fen;
    EXPECT_STREQ(GetBoardFen(), c.written ? c.written : c.fen);
    EXPECT_STREQ(pgn_game_info.set_up_fen, c.fen);
  }
}

TEST_F(SetBoardTest, FieldsReachTheRecords) {
  ASSERT_TRUE(SetUpPosition("4k3/8/8/8/8/8/8/4K3 b - - 12 10"));
  EXPECT_EQ(pgn_game_info.first_ply, 20);
  EXPECT_EQ(game_state.halfmove_clock, 12);
  EXPECT_EQ(state_history.game_states[0].halfmove_clock, 12);
  EXPECT_EQ(game_position.side_to_move, BLACK);
  // The double step is recorded, but with no pawn to take it the key has no en-passant part.
  ASSERT_TRUE(SetUpPosition("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"));
  EXPECT_EQ(game_state.no_last_move, 0);
  EXPECT_EQ(game_state.last_move.from, 12);
  EXPECT_EQ(game_state.last_move.to, 28);
  EXPECT_EQ(game_state.last_move.piece, PAWN);
  EXPECT_EQ(game_position.zobrist_xor, 0u);
  ASSERT_TRUE(SetUpPosition("4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1"));
  EXPECT_EQ(game_position.zobrist_xor, ZOBRIST_KEY_ENPASSANT[20]);
  EXPECT_EQ(game_position.zobrist_xors()[0], game_position.zobrist_xor);
  // A set-up without an en-passant field forgets the last move of the position before.
  ASSERT_TRUE(SetBoardFen("4k3/8/8/8/3pP3/8/8/4K3 b - - 0 1"));
  EXPECT_EQ(game_state.no_last_move, 1);
  EXPECT_EQ(game_position.zobrist_xor, 0u);
  // Kq: the moved flags of e1, h1, e8 and a8 only; a king off its square keeps its flag.
  ASSERT_TRUE(SetUpPosition("r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1"));
  EXPECT_EQ(game_position.board[4] & MOVED_FLAG, 0);
  EXPECT_EQ(game_position.board[7] & MOVED_FLAG, 0);
  EXPECT_EQ(game_position.board[60] & MOVED_FLAG, 0);
  EXPECT_EQ(game_position.board[56] & MOVED_FLAG, 0);
  EXPECT_NE(game_position.board[0] & MOVED_FLAG, 0);
  EXPECT_NE(game_position.board[63] & MOVED_FLAG, 0);
  ASSERT_TRUE(SetUpPosition("4k3/8/8/8/8/8/4P3/3K3R w K - 0 1"));
  EXPECT_NE(game_position.board[3] & MOVED_FLAG, 0);
  EXPECT_EQ(game_position.board[12] & MOVED_FLAG, 0);
  EXPECT_STREQ(GetBoardFen(), "4k3/8/8/8/8/8/4P3/3K3R w - - 0 1");
  // A right named twice is held once.
  ASSERT_TRUE(SetUpPosition("r3k2r/8/8/8/8/8/8/R3K2R w Kkq - 0 1"));
  const u64 once = game_position.zobrist_key;
  ASSERT_TRUE(SetUpPosition("r3k2r/8/8/8/8/8/8/R3K2R w KKkq - 0 1"));
  EXPECT_EQ(game_position.zobrist_key, once);
}

TEST_F(SetBoardTest, RefusedTextsChangeNothing) {
  const std::string too_long = std::string("4k3/8/8/8/8/8/8/4K3 w - - 0 1") + std::string(240, ' ');
  const char* refused[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRR w KQkq - 0 1",  // nine squares on a rank
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN w KQkq - 0 1",    // seven
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/8 w - - 0 1",    // nine ranks
      "rnbqkbnr/pppppppp/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",     // seven
      "4k3/8/9/8/8/8/8/4K3 w - - 0 1",
      "4k3/8/08/8/8/8/8/4K3 w - - 0 1",
      "7k/8/8/8/8/8/8/8 w - - 0 1",                                 // no white king
      "8/8/8/8/8/8/8/8 w - - 0 1",
      "4k3/8/8/8/8/8/8/3KK3 w - - 0 1",                             // two white kings
      "P3k3/8/8/8/8/8/8/4K3 w - - 0 1",                             // pawn on the eighth rank
      "4k3/8/8/8/8/8/8/p3K3 b - - 0 1",                             // pawn on the first
      "NNNNNNNN/NNNNNNNN/N7/8/8/8/8/k6K w - - 0 1",                 // more pieces than a game can have
      "4k3/8/8/8/8/8/8/4K2X w - - 0 1",                             // unknown letter
      "4k3/8/8/8/8/8/8/4K3 x - - 0 1",                              // unknown side
      "4k3/8/8/8/8/8/8/4K3 white - - 0 1",
      "4k3/8/8/8/8/8/8/4K3",                                        // no side at all
      "",
      "4k3/8/8/8/8/8/8/4K3 w - e9 0 1",                             // malformed en-passant square
      "4k3/8/8/8/8/8/8/4K3 w - e33 0 1",
      "4k3/8/8/8/4P3/8/8/4K3 w - e3 0 1",                           // White stepped, White to move
      "4k3/8/8/8/8/8/8/4K3 b - e3 0 1",                             // no pawn that stepped
      "4k3/8/8/8/4P3/8/4B3/4K3 b - e3 0 1",                         // its origin is occupied
      "4k3/8/8/8/8/8/8/4K2r b - - 0 1",                             // White, not to move, in check
      "4k3/4Q3/8/8/8/8/8/4K3 w - - 0 1",                            // Black, not to move, in check
      "4k3/8/8/8/8/8/8/4K3 w - - x 1",                              // clock not a number
      "4k3/8/8/8/8/8/8/4K3 w - - 0 -1",
      too_long.c_str(),
  };
  ASSERT_TRUE(SetUpPosition("r3k2r/8/8/8/3pP3/8/8/R3K2R b KQkq e3 5 20"));
  const Records before = Records::Now();
  for (const char* text : refused) {
    EXPECT_FALSE(SetBoardFen(text)) << text;
    EXPECT_TRUE(Records::Now() == before) << text;
  }
}

// Switches the Chess960 rules on for one test.
struct Chess960Game {
  Chess960Game() { chess960 = true; }
  ~Chess960Game() { chess960 = false; }
};

// The FEN with its castling field replaced.
std::string WithRights(const std::string& fen, const char* rights) {
  const std::size_t from = fen.find(' ', fen.find(' ') + 1) + 1;
  return fen.substr(0, from) + rights + fen.substr(fen.find(' ', from));
}

TEST_F(SetBoardTest, Chess960RightsAreReadAndWrittenInBothForms) {
  const Chess960Game game;
  struct Case {
    const char* fen;
    const char* x_fen_rights;
    const char* shredder_rights;
    i32 white_king_side_rook;  // the castling table's rook, the king's square when none
  };
  const Case cases[] = {
      {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", "KQkq", "HFhf", 7},
      {"rk4r1/pppppppp/8/8/8/8/PPPPPPPP/RK4R1 w KQkq - 0 1", "KQkq", "GAga", 6},
      {START, "KQkq", "HAha", 7},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1", "KQkq", "HAha", 7},
      {"4k3/8/8/8/8/8/8/4K1RR w G - 0 1", "G", "G", 6},    // not the outermost rook: its file
      {"4k3/8/8/8/8/8/8/4K1RR w K - 0 1", "K", "H", 7},    // K is the outermost
      {"4k3/8/8/8/8/8/8/R3K3 w KQ - 0 1", "Q", "A", 4},    // K without a rook names nothing
      {"r3k3/8/8/8/8/8/8/4K3 b q - 0 1", "q", "a", 4},
      {"r3k3/8/8/8/8/8/8/4K3 b KQ - 0 1", "-", "-", 4},    // white has no rooks
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(SetUpPosition(c.fen)) << c.fen;
    EXPECT_EQ(GetBoardFen(), WithRights(c.fen, c.x_fen_rights));
    EXPECT_EQ(GetBoardShredderFen(), WithRights(c.fen, c.shredder_rights));
    EXPECT_EQ(castling.rook[WHITE][KING_SIDE], c.white_king_side_rook) << c.fen;
    // What is written reads back as the same position.
    const u64 key = game_position.zobrist_key;
    ASSERT_TRUE(SetBoardFen(GetBoardShredderFen())) << c.fen;
    EXPECT_EQ(game_position.zobrist_key, key) << c.fen;
  }
}

TEST_F(SetBoardTest, Chess960RightsWithoutTheirRookOrKingAreRefused) {
  const Chess960Game game;
  const char* refused[] = {
      "4k3/8/8/8/8/8/8/4K2R w G - 0 1",      // no rook on g1
      "4k3/8/8/8/8/8/8/4K2r w H - 0 1",      // the rook on h1 is black
      "4k3/8/8/8/8/8/8/R3K2R w E - 0 1",     // the king's own file
      "4k3/8/8/8/4K3/8/8/7R w H - 0 1",      // the king is off its first rank
      "4k3/8/8/8/8/8/8/4K1RR w GH - 0 1",    // two rooks on one side of the king
      "4k3/8/8/8/8/8/8/4K1RR w KG - 0 1",
      "4k3/8/8/8/8/8/8/4K2R w X - 0 1",
  };
  ASSERT_TRUE(SetUpPosition("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1"));
  const Records before = Records::Now();
  for (const char* text : refused) {
    EXPECT_FALSE(SetBoardFen(text)) << text;
    EXPECT_TRUE(Records::Now() == before) << text;
  }
}

TEST_F(SetBoardTest, FinalPositionsAreAppendedToTheFenLog) {
  ASSERT_TRUE(SetUpPosition("4k3/8/8/8/8/8/8/4K3 b - - 12 10"));
  InTempDir dir;
  ASSERT_TRUE(dir.ok());
  WriteFenBoard();
  WriteFenBoard();
  EXPECT_EQ(FileText("GameLog.fen"), "4k3/8/8/8/8/8/8/4K3 b - - 12 10\n4k3/8/8/8/8/8/8/4K3 b - - 12 10\n");
}

}  // namespace
