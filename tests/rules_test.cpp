// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>

#include "board/position.h"
#include "game/finish.h"
#include "records/notation.h"
#include "support/engine_process.h"
#include "support/engine_setup.h"

namespace {

// Plays one move the way a move from the interface reaches the board, and returns what the
// end-of-game test sent to the interface.
std::string Play(const char* text, bool hopeless = false) {
  Move move;
  if (!ParseMove(text, &move)) return std::string("refused: ") + text;
  MakeForceMove(&move);
  game_state.hopeless = hopeless;
  testing::internal::CaptureStdout();
  CheckEndOfGame(&move);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(SaveIntoStateHistory(&state_history, &move, &game_state, &book_state));
  return out;
}

// Plays the moves in order; every move but the last must leave the game going.
std::string PlayAll(const char* moves) {
  std::istringstream words(moves);
  std::string word, out;
  while (words >> word) {
    EXPECT_EQ(out, "") << "the game ended before " << word;
    out = Play(word.c_str());
  }
  return out;
}

struct EndCase {
  const char* fen;
  const char* moves;
  const char* line;  // what the last move sends, "" when the game goes on
};

constexpr EndCase END_CASES[] = {
    {"", "e4", ""},
    {"", "Nf3 Nf6 Ng1 Ng8 Nf3 Nf6 Ng1", ""},
    {"", "Nf3 Nf6 Ng1 Ng8 Nf3 Nf6 Ng1 Ng8", "1/2-1/2 {Threefold repetition}\n"},
    {"4k3/8/8/8/8/8/8/R3K3 w - - 98 1", "Ra2", ""},
    {"4k3/8/8/8/8/8/8/R3K3 w - - 98 1", "Ra2 Kd7", "1/2-1/2 {Fifty move rule}\n"},
    // The mating move is also the hundredth quiet ply: the mate is what counts.
    {"6k1/5ppp/8/8/8/8/8/R3K3 w - - 99 1", "Ra8", "1-0 {White mates}\n"},
    {"r3k3/8/8/8/8/8/5PPP/6K1 b - - 0 1", "Ra1", "0-1 {Black mates}\n"},
    {"7k/8/6K1/8/8/8/5Q2/8 w - - 0 1", "Qf7", "1/2-1/2 {Stalemate}\n"},
    {"4k3/8/8/8/8/8/3r4/4KN2 w - - 0 1", "Kxd2", "1/2-1/2 {Insufficient material}\n"},
};

TEST(RulesTest, EndOfGameSendsTheFirstRuleThatHolds) {
  for (const EndCase& c : END_CASES) {
    SCOPED_TRACE(std::string(c.fen) + " | " + c.moves);
    ASSERT_TRUE(SetUpPosition(c.fen));
    EXPECT_EQ(PlayAll(c.moves), c.line);
    EXPECT_EQ(game_state.game_over, c.line[0] != '\0');
  }
}

TEST(RulesTest, RepetitionAndFiftyMovesAreNoEndOfTheBoard) {
  ASSERT_TRUE(SetUpPosition());
  PlayAll("Nf3 Nf6 Ng1 Ng8 Nf3 Nf6 Ng1 Ng8");
  EXPECT_TRUE(IsThreefoldRepetition());
  EXPECT_FALSE(IsEndOfGame(game_position, &game_state.last_move));
  ASSERT_TRUE(SetUpPosition("4k3/8/8/8/8/8/8/R3K3 w - - 100 1"));
  EXPECT_TRUE(IsFiftyMoveRule());
  EXPECT_FALSE(IsEndOfGame(game_position, nullptr));
}

// A key match counts only with the same side to move and only when the boards agree on
// colour and type; the moved flag of the knights that went out and back is ignored.
TEST(RulesTest, RepetitionIsConfirmedOnTheBoard) {
  ASSERT_TRUE(SetUpPosition());
  PlayAll("Nf3 Nf6 Ng1 Ng8");
  EXPECT_TRUE(IsNfoldRepetition(2));
  EXPECT_FALSE(IsNfoldRepetition(3));

  state_history.positions[0][1] = EMPTY;  // same key, different board
  EXPECT_FALSE(IsNfoldRepetition(2));
  state_history.positions[0][1] = NEW_POSITION[1];

  game_position.zobrist_keys()[1] = game_position.zobrist_key;  // the other side to move is never compared
  std::memcpy(state_history.positions[1], game_position.board, 64);
  EXPECT_FALSE(IsNfoldRepetition(3));
}

struct MaterialCase {
  const char* fen;
  bool insufficient;
};

constexpr MaterialCase MATERIAL_CASES[] = {
    {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", true},
    {"4k3/8/8/8/8/8/8/4KN2 w - - 0 1", true},
    {"4k3/8/8/8/8/8/8/2b1K3 w - - 0 1", true},
    {"4k3/8/8/8/8/8/8/4KR2 w - - 0 1", false},
    {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1", false},
    {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", false},
    {"4k3/8/8/8/8/8/8/3NKN2 w - - 0 1", false},
    {"2b1k3/8/8/8/8/8/8/4KB2 w - - 0 1", true},   // both bishops on light squares
    {"4kb2/8/8/8/8/8/8/4KB2 w - - 0 1", false},   // one light, one dark
    {"4k3/8/8/8/8/8/8/1B2KB2 w - - 0 1", true},   // one side, both light
    {"4kn2/8/8/8/8/8/8/4KB2 w - - 0 1", false},
};

TEST(RulesTest, InsufficientMaterial) {
  for (const MaterialCase& c : MATERIAL_CASES) {
    SCOPED_TRACE(c.fen);
    ASSERT_TRUE(SetUpPosition(c.fen));
    EXPECT_EQ(IsInsufficientMaterial(game_position), c.insufficient);
  }
}

// Black's only way out of the pawn's check is to take it en passant, which exists only when
// the double step is handed over as the last move.
TEST(RulesTest, MateAndStalemateSeeEnPassantReplies) {
  ASSERT_TRUE(SetUpPosition("8/8/2Q5/k7/2p5/P7/1P6/7K w - - 0 1"));
  EXPECT_EQ(Play("b4"), "");
  EXPECT_TRUE(IsCheck(game_position));
  EXPECT_FALSE(IsMate(game_position, &game_state.last_move));
  EXPECT_TRUE(IsMate(game_position, nullptr));
  EXPECT_FALSE(IsStalemate(game_position, &game_state.last_move));
}

// The engine plays White; each of its moves is made in a hopeless position.
std::string PlayHopeless(i32 plies, i32 spared_engine_move = -1) {
  const char* moves[] = {"a3", "a6", "a4", "a5", "b3", "b6", "b4", "b5", "c3"};
  std::string out;
  for (i32 i = 0; i < plies; i++) {
    const bool engine = i % 2 == 0;
    out = Play(moves[i], engine && i / 2 != spared_engine_move);
    if (i + 1 < plies) {
      EXPECT_EQ(out, "") << moves[i];
    }
  }
  return out;
}

TEST(RulesTest, ResignsOnTheFifthHopelessMoveInARow) {
  ASSERT_TRUE(SetUpPosition());
  EXPECT_EQ(PlayHopeless(9), "resign\n");
  EXPECT_TRUE(game_state.game_over);

  ASSERT_TRUE(SetUpPosition());
  EXPECT_EQ(PlayHopeless(9, 2), "");

  ASSERT_TRUE(SetUpPosition());
  engine_state.may_resign = 0;
  EXPECT_EQ(PlayHopeless(9), "");
  engine_state.may_resign = 1;
}

TEST(RulesTest, MateScoreBounds) {
  EXPECT_FALSE(IsMateEval(MATE_BOUND));
  EXPECT_FALSE(IsMateEval(-MATE_BOUND));
  EXPECT_TRUE(IsMateEval(MATE_BOUND + 1));
  EXPECT_TRUE(IsMateEval(-MATE_BOUND - 1));
  EXPECT_TRUE(IsPositiveMateEval(998000));
  EXPECT_FALSE(IsPositiveMateEval(-998000));
  EXPECT_TRUE(IsNegativeMateEval(-998000));
  EXPECT_FALSE(IsNegativeMateEval(998000));
}

// The whole road through the real binary: the result lines reach the interface, and a move
// that would expose the mover's king is refused in every notation.
TEST(RulesTest, RealEngineAnnouncesResultsAndRefusesSelfCheck) {
  const std::string input =
      "xboard\nprotover 2\nnew\nforce\n"
      "usermove g1f3\nusermove g8f6\nusermove f3g1\nusermove f6g8\n"
      "usermove Nf3\nusermove Nf6\nusermove Ng1\nusermove Ng8\n"
      "usermove Nf3\nusermove Nf6\n"  // repeated again: the ended game is not announced twice
      "new\nforce\nusermove f3\nusermove e5\nusermove g4\nusermove Qh4#\n"
      "setboard 4k3/8/8/8/7b/8/5P2/4K3 w - - 0 1\n"
      "usermove f2f3\nusermove f3\nusermove Pf4\nusermove Kd1\n"
      "setboard 8/8/8/KPp4r/8/8/8/4k3 w - c6 0 1\nusermove bxc6\nusermove Ka4\nquit\n";
  const std::string dir = MakeTempDir();
  const RunResult r = RunProgram({OLVENIR_BINARY, "--no-book"}, input, dir);
  std::filesystem::remove_all(dir);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string expected =
      "1/2-1/2 {Threefold repetition}\n0-1 {Black mates}\n"
      "Illegal move: f2f3\nIllegal move: f3\nIllegal move: Pf4\nIllegal move: bxc6\n";
  const std::string::size_type start = r.out.find("feature done=1\n");
  ASSERT_NE(start, std::string::npos) << r.out;
  EXPECT_EQ(r.out.substr(start + std::strlen("feature done=1\n")), expected);
}

}  // namespace
