// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers

#include "records/pgn.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "board/castling.h"
#include "board/generate.h"
#include "board/position.h"
#include "engine/engine.h"
#include "game/finish.h"
#include "records/notation.h"
#include "records/pgnscan.h"
#include "records/setboard.h"
#include "support/engine_process.h"
#include "support/engine_setup.h"
#include "support/records_files.h"

namespace {

// Everything a writer puts into a stream, as text.
template <typename Write>
std::string WrittenText(Write write) {
  char* data = nullptr;
  size_t size = 0;
  std::FILE* file = open_memstream(&data, &size);
  write(file);
  std::fclose(file);
  std::string text(data, size);
  std::free(data);
  return text;
}

// A readable stream holding text; closed by the caller.
std::FILE* TextFile(const std::string& text) {
  std::FILE* file = std::tmpfile();
  std::fputs(text.c_str(), file);
  std::rewind(file);
  return file;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1) lines.push_back(text.substr(start, nl - start));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  char word[1024];
  for (const char* p = text.c_str(); std::sscanf(p, "%1023s", word) == 1;) {
    p = std::strstr(p, word) + std::strlen(word);
    words.push_back(word);
  }
  return words;
}

// The moves of a game from fen (the start when empty), read and played as the protocol plays
// them; the board is set back to the game's start afterwards.
std::vector<Move> GameMoves(const char* fen, const std::vector<const char*>& texts) {
  std::vector<Move> moves;
  if (!SetUpPosition(fen)) {
    ADD_FAILURE() << "refused: " << fen;
    return moves;
  }
  for (const char* text : texts) {
    Move move;
    if (!ParseMove(text, &move)) {
      ADD_FAILURE() << "no move: " << text;
      break;
    }
    MakeForceMove(&move);
    moves.push_back(move);
  }
  SetUpPosition(fen);
  return moves;
}

std::string MoveListText(const std::vector<Move>& moves, i32 first_ply, const char* closing, i32 n = -1) {
  return WrittenText([&](std::FILE* f) {
    WritePgnMoveList(f, moves.data(), n < 0 ? static_cast<i32>(moves.size()) : n, true, first_ply, 80, closing);
  });
}

// The board, its key and the game state, to show that a writer left them as it found them.
struct Snapshot {
  u8 board[64];
  i32 side;
  u64 key;
  i32 ply_number;
  GameState game;
};

Snapshot TakeSnapshot() {
  Snapshot s;
  std::memcpy(s.board, game_position.board, sizeof s.board);
  s.side = game_position.side_to_move;
  s.key = game_position.zobrist_key;
  s.ply_number = game_position.zobrist_ply_number;
  std::memcpy(&s.game, &game_state, sizeof s.game);
  return s;
}

bool operator==(const Snapshot& a, const Snapshot& b) {
  return std::memcmp(a.board, b.board, sizeof a.board) == 0 && a.side == b.side && a.key == b.key &&
         a.ply_number == b.ply_number && std::memcmp(&a.game, &b.game, sizeof a.game) == 0;
}

PgnGameInfo EmptyInfo() {
  PgnGameInfo info;
  std::memset(&info, 0, sizeof info);
  return info;
}

}  // namespace

TEST(PgnTagsTest, KeepOrderOfFirstSettingAndReplaceInPlace) {
  PgnGameInfo info = EmptyInfo();
  EXPECT_STREQ(GetPgnTagValueByName(&info, "Black"), "?");
  SetPgnTagValueByName(&info, "Result", "1-0");
  SetPgnTagValueByName(&info, "Black", "Fairy");
  EXPECT_STREQ(SetPgnTagValueByName(&info, "Result", "0-1"), "0-1");
  ASSERT_EQ(info.tag_count, 2);
  EXPECT_STREQ(info.tags[0].name, "Result");
  EXPECT_STREQ(info.tags[0].value, "0-1");
  EXPECT_STREQ(GetPgnTagValueByName(&info, "Black"), "Fairy");
  EXPECT_STREQ(GetPgnTagValueByName(&info, "black"), "?");  // names are case-sensitive
}

TEST(PgnTagsTest, ThirtyThirdNameIsIgnoredButKnownNamesStillChange) {
  PgnGameInfo info = EmptyInfo();
  for (int i = 0; i < 33; ++i) SetPgnTagValueByName(&info, std::string("T").append(std::to_string(i)).c_str(), "v");
  EXPECT_EQ(info.tag_count, MAX_PGN_TAGS);
  EXPECT_STREQ(GetPgnTagValueByName(&info, "T32"), "?");
  SetPgnTagValueByName(&info, "T31", "changed");
  EXPECT_STREQ(GetPgnTagValueByName(&info, "T31"), "changed");
}

TEST(PgnTagsTest, OverlongNamesAndValuesAreCut) {
  PgnGameInfo info = EmptyInfo();
  const std::string name(700, 'N'), value(900, 'v');
  SetPgnTagValueByName(&info, name.c_str(), value.c_str());
  EXPECT_EQ(std::string(info.tags[0].name), name.substr(0, 511));
  EXPECT_EQ(std::string(info.tags[0].value), value.substr(0, 511));
  SetPgnTagValueByName(&info, name.c_str(), "short");  // the same (cut) name, not a second tag
  EXPECT_EQ(info.tag_count, 1);
}

TEST(PgnTagsTest, DefaultsAssumeTheEngineIsWhite) {
  PgnGameInfo info = EmptyInfo();
  DefaultPgnTagValues(&info);
  const char* names[] = {"Date", "Time", "White", "WhiteType", "BlackType"};
  ASSERT_EQ(info.tag_count, 5);
  for (int i = 0; i < 5; ++i) EXPECT_STREQ(info.tags[i].name, names[i]);
  EXPECT_TRUE(std::regex_match(info.tags[0].value, std::regex(R"(\d{4}\.\d{2}\.\d{2})"))) << info.tags[0].value;
  EXPECT_TRUE(std::regex_match(info.tags[1].value, std::regex(R"(([01]\d|2[0-3]):[0-5]\d:[0-5]\d)"))) << info.tags[1].value;
  EXPECT_STREQ(info.tags[2].value, "Olvenir 1.0.3");
  EXPECT_STREQ(info.tags[3].value, "program");
  EXPECT_STREQ(info.tags[4].value, "human");
}

TEST(PgnTagsTest, CorrectionTurnsTheSidesWhenTheEngineWasBlack) {
  PgnGameInfo info = EmptyInfo();
  DefaultPgnTagValues(&info);
  SetPgnTagValueByName(&info, "Black", "Ann Other");
  SetPgnTagValueByName(&info, "WhiteElo", "2100");  // rating: the engine's, then the opponent's
  SetPgnTagValueByName(&info, "BlackElo", "1850");
  PgnGameInfo as_white = info;
  CorrectPgnTagValues(&as_white);
  EXPECT_EQ(std::memcmp(&as_white, &info, sizeof info), 0);

  info.engine_color = BLACK;
  CorrectPgnTagValues(&info);
  EXPECT_STREQ(GetPgnTagValueByName(&info, "White"), "Ann Other");
  EXPECT_STREQ(GetPgnTagValueByName(&info, "Black"), "Olvenir 1.0.3");
  EXPECT_STREQ(GetPgnTagValueByName(&info, "WhiteElo"), "1850");
  EXPECT_STREQ(GetPgnTagValueByName(&info, "BlackElo"), "2100");
  EXPECT_STREQ(GetPgnTagValueByName(&info, "WhiteType"), "human");
  EXPECT_STREQ(GetPgnTagValueByName(&info, "BlackType"), "program");
}

TEST(PgnTagsTest, SwapWithAnUnsetTagLeavesAQuestionMark) {
  PgnGameInfo info = EmptyInfo();
  SetPgnTagValueByName(&info, "White", "W");
  SwapPgnTagValuesByNames(&info, "White", "Black");
  EXPECT_STREQ(GetPgnTagValueByName(&info, "White"), "?");
  EXPECT_STREQ(GetPgnTagValueByName(&info, "Black"), "W");
  EXPECT_EQ(info.tag_count, 2);
}

TEST(PgnTextTest, MoveNumbers) {
  const struct {
    int ply;
    const char* text;
  } cases[] = {{1, "1."}, {2, "1..."}, {3, "2."}, {24, "12..."}, {199, "100."}};
  for (const auto& c : cases) EXPECT_STREQ(WrittenMoveNumber(c.ply), c.text) << c.ply;
}

TEST(PgnTextTest, TagEscapesRoundTrip) {
  const char* values[] = {"plain", "say \"hi\"", "back\\slash", "\\\"", "ends in \\", ""};
  for (const char* value : values) {
    const std::string line = WrittenText([&](std::FILE* f) { WriteNextPgnTag(f, "Event", value); });
    std::FILE* file = TextFile(line + "\n");
    char buffer[1024];
    ASSERT_TRUE(ReadNextPgnTag(file, buffer)) << line;
    EXPECT_STREQ(buffer, "Event");
    EXPECT_STREQ(buffer + 512, value) << line;
    EXPECT_FALSE(ReadNextPgnTag(file, buffer));  // the empty line ends the tags
    std::fclose(file);
  }
  EXPECT_EQ(WrittenText([](std::FILE* f) { WriteNextPgnTag(f, "White", "a\"b\\c"); }), "[White \"a\\\"b\\\\c\"]\n");
}

TEST(PgnTextTest, TokenLinesStayBelowTheWidth) {
  const std::string text = WrittenText([](std::FILE* f) {
    WriteNextPgnToken(f, 80, nullptr);
    for (int i = 1; i <= 60; ++i) {
      WriteNextPgnToken(f, 80, WrittenMoveNumber(2 * i - 1));
      WriteNextPgnToken(f, 80, i % 3 ? "Nbxd7+" : "O-O-O");
      WriteNextPgnToken(f, 80, "exd8=Q#");
    }
  });
  const auto lines = Lines(text);
  ASSERT_GT(lines.size(), 5u);
  for (const auto& line : lines) {
    EXPECT_LT(line.size(), 80u) << line;
    EXPECT_EQ(line.find("  "), std::string::npos) << line;
    EXPECT_NE(line.front(), ' ');
    EXPECT_NE(line.back(), ' ');
  }
  // A line is broken only where the next token would have reached the width.
  for (size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_GE(lines[i].size() + 1 + Words(lines[i + 1])[0].size(), 80u);
}

TEST(PgnTextTest, TokenAsLongAsTheWidthStandsOnItsOwnLine) {
  EXPECT_EQ(WrittenText([](std::FILE* f) {
              WriteNextPgnToken(f, 6, nullptr);
              WriteNextPgnToken(f, 6, "123456");
              WriteNextPgnToken(f, 6, "ab");
              WriteNextPgnToken(f, 6, "cd");
              WriteNextPgnToken(f, 6, "e");
            }),
            "\n123456\nab cd\ne");
  // A new list starts its count again.
  EXPECT_EQ(WrittenText([](std::FILE* f) {
              WriteNextPgnToken(f, 6, nullptr);
              WriteNextPgnToken(f, 6, "ab");
            }),
            "ab");
}

TEST(PgnReadTest, TagSectionEndsAtEmptyLineOrEndOfInput) {
  std::FILE* file = TextFile("[Event \"Club \\\"A\\\"\"]\r\n[Round \"3\"]\n\r\n1. e4 *\n");
  char buffer[1024];
  ASSERT_TRUE(ReadNextPgnTag(file, buffer));
  EXPECT_STREQ(buffer, "Event");
  EXPECT_STREQ(buffer + 512, "Club \"A\"");
  ASSERT_TRUE(ReadNextPgnTag(file, buffer));
  EXPECT_STREQ(buffer, "Round");
  EXPECT_STREQ(buffer + 512, "3");
  EXPECT_FALSE(ReadNextPgnTag(file, buffer));
  std::fclose(file);

  // A line of blanks ends the tags as well.
  file = TextFile("[Event \"x\"]\n \t\n[Round \"3\"]\n");
  ASSERT_TRUE(ReadNextPgnTag(file, buffer));
  EXPECT_FALSE(ReadNextPgnTag(file, buffer));
  std::fclose(file);

  // A file that stops inside its tags must not keep a tag loop going.
  file = TextFile("[Event \"x\"]");
  ASSERT_TRUE(ReadNextPgnTag(file, buffer));
  EXPECT_STREQ(buffer + 512, "x");
  EXPECT_FALSE(ReadNextPgnTag(file, buffer));
  EXPECT_FALSE(ReadNextPgnTag(file, buffer));
  std::fclose(file);
}

TEST(PgnReadTest, OverlongTagLinesAreCutAndTheRestSkipped) {
  const std::string value(3000, 'v');
  const std::string name(2000, 'N');
  std::FILE* file = TextFile("[Annotator \"" + value + "\"]\n[" + name + " \"x\"]\n[Round \"\\" + std::string(600, '\\') +
                             "\"]\n[Site \"here\"]\n\n");
  // Guard bytes around the buffer catch any write beyond its 1024 bytes.
  char guarded[1024 + 64];
  std::memset(guarded, '#', sizeof guarded);
  char* buffer = guarded + 32;
  ASSERT_TRUE(ReadNextPgnTag(file, buffer));
  EXPECT_STREQ(buffer, "Annotator");
  const std::string cut(buffer + 512);
  EXPECT_LE(cut.size(), 511u);
  EXPECT_EQ(cut, value.substr(0, cut.size()));
  ASSERT_TRUE(ReadNextPgnTag(file, buffer));
  EXPECT_LE(std::strlen(buffer), 511u);
  ASSERT_TRUE(ReadNextPgnTag(file, buffer));
  EXPECT_STREQ(buffer, "Round");
  EXPECT_LE(std::strlen(buffer + 512), 511u);
  ASSERT_TRUE(ReadNextPgnTag(file, buffer));  // the line after each long one is read whole
  EXPECT_STREQ(buffer, "Site");
  EXPECT_STREQ(buffer + 512, "here");
  EXPECT_FALSE(ReadNextPgnTag(file, buffer));
  for (int i = 0; i < 32; ++i) EXPECT_EQ(guarded[i], '#');
  for (int i = 32 + 1024; i < static_cast<int>(sizeof guarded); ++i) EXPECT_EQ(guarded[i], '#');
  std::fclose(file);
}

// A source of one token longer than any 32-bit count, made up as it is read.
struct EndlessTokenSource {
  i64 left;
  int Get() { return left-- > 0 ? 'x' : (left == -1 ? ' ' : EOF); }
  void Unget(int) { left = 0; }  // the blank comes again
};

TEST(PgnReadTest, TokenBeyondTwoGigabytesIsCutNotOverflowed) {
  EndlessTokenSource in{(i64{1} << 31) + 5};
  char buffer[16];
  PgnToken token;
  ASSERT_TRUE(ScanPgnToken(&in, buffer, sizeof buffer, &token));
  EXPECT_EQ(token.length, (i64{1} << 31) + 5);
  EXPECT_EQ(std::string(buffer), std::string(15, 'x'));
  EXPECT_FALSE(IsPgnResultToken(&token));
}

TEST(PgnReadTest, MovesSkipNumbersAndStopAtResults) {
  std::FILE* file = TextFile("1. e4 e5 2.Nf3 12... Nc6\n\t3. 4. Bb5 1/2-1/2 rest\n");
  char buffer[32];
  std::vector<std::string> moves;
  while (ReadNextPgnMove(file, buffer, sizeof buffer)) moves.push_back(buffer);
  // "2.Nf3" does not end in "." and is a token of its own; only one number is skipped.
  EXPECT_EQ(moves, (std::vector<std::string>{"e4", "e5", "2.Nf3", "Nc6", "4.", "Bb5"}));
  EXPECT_STREQ(buffer, "1/2-1/2");
  // The result's line is left to the caller from the blank after the token.
  EXPECT_EQ(std::fgetc(file), ' ');
  std::fclose(file);

  for (const char* result : {"1-0", "0-1", "*", "1/2-1/2"}) {
    file = TextFile(std::string("e4 ") + result + "\n");
    EXPECT_TRUE(ReadNextPgnMove(file, buffer, sizeof buffer));
    EXPECT_FALSE(ReadNextPgnMove(file, buffer, sizeof buffer)) << result;
    std::fclose(file);
  }
  file = TextFile("e4 \n  \n");
  EXPECT_TRUE(ReadNextPgnMove(file, buffer, sizeof buffer));
  EXPECT_FALSE(ReadNextPgnMove(file, buffer, sizeof buffer));  // end of input
  EXPECT_STREQ(buffer, "");
  std::fclose(file);
}

TEST(PgnReadTest, OverlongTokensAreCutAndTheRestSkipped) {
  std::FILE* file = TextFile("Nbxd7+!! 1/2-1/2x 1/2-1/2\n");
  char guarded[4 + 16];
  std::memset(guarded, '#', sizeof guarded);
  char* buffer = guarded + 8;
  ASSERT_TRUE(ReadNextPgnMove(file, buffer, 4));
  EXPECT_STREQ(buffer, "Nbx");
  ASSERT_TRUE(ReadNextPgnMove(file, buffer, 4));  // a longer token is no result, even cut
  EXPECT_STREQ(buffer, "1/2");
  EXPECT_FALSE(ReadNextPgnMove(file, buffer, 4));  // the whole token decides, not the cut one
  for (int i = 0; i < 8; ++i) EXPECT_EQ(guarded[i], '#');
  for (int i = 12; i < static_cast<int>(sizeof guarded); ++i) EXPECT_EQ(guarded[i], '#');
  std::fclose(file);
}

constexpr char SET_UP_FEN[] = "r3k2r/ppp2ppp/8/8/8/8/1p3PPP/R3K2R b KQkq - 0 12";

TEST(PgnMoveListTest, WritesInTheSelectedNotationAndLeavesBoardAndStateAlone) {
  const auto moves = GameMoves("", {"e4", "e5", "Nf3", "Nc6", "Bb5", "a6", "O-O"});
  const Snapshot before = TakeSnapshot();
  engine_state.use_san = 1;
  EXPECT_EQ(MoveListText(moves, 1, "*"), "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. O-O *");
  EXPECT_TRUE(TakeSnapshot() == before);
  engine_state.use_san = 0;  // the thinking line keeps the interface's notation
  EXPECT_EQ(MoveListText(moves, 1, nullptr), "1. e2e4 e7e5 2. g1f3 b8c6 3. f1b5 a7a6 4. e1g1");
  EXPECT_TRUE(TakeSnapshot() == before);
  EXPECT_EQ(WrittenText([&](std::FILE* f) { WritePgnMoveList(f, moves.data(), 3, false, 1, 80, "*"); }), "e2e4 e7e5 g1f3 *");
}

TEST(PgnMoveListTest, BlackToMoveOpensWithItsNumber) {
  const auto moves = GameMoves(SET_UP_FEN, {"bxa1=Q+", "Ke2", "Qxh1", "g3", "O-O-O"});
  engine_state.use_san = 1;
  EXPECT_EQ(MoveListText(moves, pgn_game_info.first_ply, "0-1"), "12... bxa1=Q+ 13. Ke2 Qxh1 14. g3 O-O-O 0-1");
}

TEST(PgnMoveListTest, MateEndsTheList) {
  auto moves = GameMoves("", {"f3", "e5", "g4", "Qh4#"});
  moves.push_back(moves[0]);  // more moves than the game has
  moves.push_back(moves[1]);
  engine_state.use_san = 1;
  const Snapshot before = TakeSnapshot();
  EXPECT_EQ(MoveListText(moves, 1, "0-1"), "1. f3 e5 2. g4 Qh4# 0-1");
  EXPECT_TRUE(TakeSnapshot() == before);
}

TEST(PgnMoveListTest, AMoveThatIsNotLegalEndsTheListBeforeIt) {
  // The knight is free to go when its move is read, pinned again when it would be played.
  const char* fen = "6k1/4r3/8/8/8/8/4N3/4K3 w - - 0 1";
  ASSERT_TRUE(SetUpPosition(fen));
  Move king_moves[4];
  Move pinned;
  ASSERT_TRUE(ParseMove("Kd2", &king_moves[0]));
  MakeForceMove(&king_moves[0]);
  ASSERT_TRUE(ParseMove("Kh8", &king_moves[1]));
  MakeForceMove(&king_moves[1]);
  ASSERT_TRUE(ParseMove("Nc3", &pinned));
  ASSERT_TRUE(ParseMove("Ke1", &king_moves[2]));
  MakeForceMove(&king_moves[2]);
  ASSERT_TRUE(ParseMove("Kg8", &king_moves[3]));
  ASSERT_TRUE(SetUpPosition(fen));
  std::vector<Move> moves(king_moves, king_moves + 4);
  moves.push_back(pinned);
  moves.push_back(king_moves[0]);
  engine_state.use_san = 1;
  const Snapshot before = TakeSnapshot();
  EXPECT_EQ(MoveListText(moves, 1, "*"), "1. Kd2 Kh8 2. Ke1 Kg8 *");
  EXPECT_TRUE(TakeSnapshot() == before);

  // A record that does not fit the board at all is never played.
  Move stray = king_moves[0];
  stray.from = 20, stray.to = 28, stray.piece = 0x41, stray.new_piece = 0x49;  // e3e4, e3 empty
  EXPECT_EQ(MoveListText({stray, king_moves[1]}, 1, "*"), "*");
  EXPECT_EQ(MoveListText({king_moves[0], king_moves[1], stray}, 1, "*"), "1. Kd2 Kh8 *");
  EXPECT_TRUE(TakeSnapshot() == before);
}

namespace {

// A game the engine played as Black against a named, rated opponent on a chess server, as
// the protocol records it: castling both ways, en passant, captures, checks, origins.
const std::vector<const char*> BLACK_GAME = {
    "e4",  "d5",   "e5",   "f5",   "exf6", "Nxf6", "Nf3",  "Nc6",  "Bb5",  "Bd7",  "O-O",  "e6",   "d4",
    "Qe7", "Nbd2", "O-O-O", "Re1", "Kb8",  "Bxc6", "Bxc6", "Nb3",  "Qd6",  "Be3",  "h6",   "Qe2",  "g5",
    "Rad1", "g4",  "Nfd2", "Rg8",  "c4",   "dxc4", "Qxc4", "Bd5",  "Qc3",  "h5",   "Nc5",  "h4",   "Nde4",
    "Nxe4", "Nxe4", "Bxe4", "f3",  "gxf3", "Qc2",  "Bxc2", "Rd2",  "f2+",  "Kxf2", "Rxg2+"};
const std::vector<const char*> SET_UP_GAME = {"bxa1=Q+", "Ke2", "Qxh1", "g3", "O-O-O", "f4", "Rd2+", "Ke3", "Qe1+", "Kf3", "Rf2+"};

// Plays a finished game into the game record and writes it the way "result" does.
void WriteFinishedGame(const char* fen, const std::vector<const char*>& texts, i32 engine_color, const char* result) {
  const std::vector<Move> moves = GameMoves(fen, texts);
  std::vector<Move> history(moves);  // the history keeps them; the writer gets them from entry 1 on
  pgn_game_info.engine_color = engine_color;
  SetPgnTagValueByName(&pgn_game_info, "Black", "Ann \"The Rook\" Other");
  SetPgnTagValueByName(&pgn_game_info, "WhiteElo", "2150");
  SetPgnTagValueByName(&pgn_game_info, "BlackElo", "1720");
  SetPgnTagValueByName(&pgn_game_info, "Site", "chess.example.org");
  SetPgnTagValueByName(&pgn_game_info, "Result", result);
  for (const Move& m : moves) MakeForceMove(&m);
  CorrectPgnTagValues(&pgn_game_info);
  WritePgnGame(&pgn_game_info, history.data(), static_cast<i32>(history.size()));
}

std::string PgnExtract() {
  for (const char* path : {"/usr/games/pgn-extract", "/usr/bin/pgn-extract"}) {
    if (access(path, X_OK) == 0) return path;
  }
  return "";
}

// The move text of a game file, without numbers and the result.
std::vector<std::string> SanMoves(const std::string& pgn) {
  std::vector<std::string> moves;
  for (const auto& line : Lines(pgn)) {
    if (line.empty() || line[0] == '[') continue;
    for (const auto& word : Words(line)) {
      if (std::isdigit(static_cast<unsigned char>(word[0])) || word == "*") continue;
      moves.push_back(word);
    }
  }
  return moves;
}

// Debian's pgn-extract reads every game of dir's GameLog.pgn without a complaint, and writes
// the moves in its own SAN exactly as we did, check marks included.
void ExpectReadByPgnExtract(const std::string& dir, int games) {
  const std::string reader = PgnExtract();
  if (reader.empty()) GTEST_SKIP() << "pgn-extract is not installed";
  const RunResult r = RunProgram({reader, "GameLog.pgn", "-o", "checked.pgn"}, "", dir);
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string matched = std::to_string(games) + " games matched out of " + std::to_string(games) + ".";
  EXPECT_NE(r.err.find(matched), std::string::npos) << r.err;
  for (const char* complaint : {"Failed", "No ", "Unknown", "Missing", "llegal"}) EXPECT_EQ(r.err.find(complaint), std::string::npos) << r.err;
  EXPECT_EQ(SanMoves(FileText(dir + "/checked.pgn")), SanMoves(FileText(dir + "/GameLog.pgn")));
}

}  // namespace

TEST(PgnGameTest, GameFileIsSanWithAllTagsAndAnIndependentReaderAcceptsIt) {
  InitializeEngineForTests();
  InTempDir dir;
  ASSERT_TRUE(dir.ok());
  engine_state.use_san = 0;  // an interface that never accepted "san"
  WriteFinishedGame("", BLACK_GAME, BLACK, "0-1");
  EXPECT_EQ(engine_state.use_san, 0);
  EXPECT_EQ(std::memcmp(game_position.board, NEW_POSITION, sizeof game_position.board), 0);  // left at the game's start
  const std::string first = FileText("GameLog.pgn");
  WriteFinishedGame(SET_UP_FEN, SET_UP_GAME, BLACK, "0-1");
  EXPECT_STREQ(GetBoardFen(), SET_UP_FEN);  // left at the set-up start, move number and all
  const std::string both = FileText("GameLog.pgn");
  ASSERT_EQ(both.compare(0, first.size(), first), 0);  // appended
  const std::string second = both.substr(first.size());

  const auto lines = Lines(first);
  ASSERT_GE(lines.size(), 14u);
  const std::string date = GetPgnTagValueByName(&pgn_game_info, "Date");
  const std::string time = GetPgnTagValueByName(&pgn_game_info, "Time");
  const std::vector<std::string> tags(lines.begin(), lines.begin() + 13);
  EXPECT_EQ(tags, (std::vector<std::string>{"[Event \"?\"]", "[Site \"chess.example.org\"]", "[Date \"" + date + "\"]",
                                            "[Round \"?\"]", "[White \"Ann \\\"The Rook\\\" Other\"]",
                                            "[Black \"Olvenir 1.0.3\"]", "[Result \"0-1\"]", "[WhiteElo \"1720\"]",
                                            "[BlackElo \"2150\"]", "[WhiteType \"human\"]", "[BlackType \"program\"]",
                                            "[Time \"" + time + "\"]", ""}));
  EXPECT_EQ(lines[13].substr(0, 15), "1. e4 d5 2. e5 ");
  for (const auto& line : lines) EXPECT_LT(line.size(), 80u) << line;
  EXPECT_EQ(first.substr(first.size() - 5), "0-1\n\n");
  EXPECT_EQ(SanMoves(first).size(), BLACK_GAME.size());

  EXPECT_NE(second.find("[Time \"" + time + "\"]\n[SetUp \"1\"]\n[FEN \"" + std::string(SET_UP_FEN) + "\"]\n\n12... bxa1=Q+ 13. Ke2 "),
            std::string::npos)
      << second;
  EXPECT_EQ(SanMoves(second).back(), "Rf2+");
  EXPECT_EQ(second.substr(second.size() - 5), "0-1\n\n");

  ExpectReadByPgnExtract(dir.path(), 2);
}

// A Chess960 game names the variant and its start, the standard one too, and its castlings
// (the king and rook swapping, the king passing its rook) are read back by the other reader.
TEST(PgnGameTest, Chess960GamesCarryTheirVariantAndStart) {
  InitializeEngineForTests();
  InTempDir dir;
  ASSERT_TRUE(dir.ok());
  chess960 = true;
  const char* fen = "r4krq/ppppp1pp/8/8/8/8/PPPPP1PP/R4KRQ w GAga - 0 1";
  WriteFinishedGame(fen, {"e4", "e5", "O-O-O", "O-O", "Kb1", "Kf7"}, WHITE, "*");
  WriteFinishedGame("", {"e4", "e5"}, WHITE, "*");
  chess960 = false;
  const std::string games = FileText("GameLog.pgn");
  const std::string tags = "[Variant \"Chess960\"]\n[SetUp \"1\"]\n[FEN \"";
  EXPECT_NE(games.find(tags + fen + "\"]\n\n1. e4 e5 2. O-O-O O-O 3. Kb1 Kf7 *"), std::string::npos) << games;
  EXPECT_NE(games.find(tags + "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\"]\n\n1. e4 e5 *"), std::string::npos) << games;
  ExpectReadByPgnExtract(dir.path(), 2);
}

TEST(PgnGameTest, AResultTagThatIsNoResultClosesWithAStar) {
  InitializeEngineForTests();
  InTempDir dir;
  ASSERT_TRUE(dir.ok());
  GameMoves("", {});
  WritePgnGame(&pgn_game_info, nullptr, 0);
  const std::string text = FileText("GameLog.pgn");
  EXPECT_NE(text.find("[Result \"?\"]\n"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 6), "]\n\n*\n\n") << text;
}

namespace {

// The interface's side of a game against the real binary: it keeps its own board, answers
// every engine move with a legal move of its own, and ends the game with "result".
class InterfaceGame {
 public:
  InterfaceGame(EngineProcess* engine, const char* fen) : engine_(engine), fen_(fen) { SetUpPosition(fen); }

  // Plays White's moves against the engine as Black for up to plies plies.
  void Play(i32 plies, bool engine_moves_first) {
    engine_->Send(engine_moves_first ? "go" : "usermove " + OwnMove());
    for (i32 ply = 0; ply < plies && !over_; ++ply) {
      if (!ReadEngineMove()) return;
      if (!over_ && HasLegalMove()) engine_->Send("usermove " + OwnMove());
    }
  }

  // The engine's own result when it announced one, else the opponent gives up.
  void Finish() { engine_->Send(over_ ? "result " + result_ + " {Game over}" : std::string("result 0-1 {White resigns}")); }

 private:
  bool HasLegalMove() {
    Move list[MAX_MOVES];
    i32 count = 0;
    GenerateAllLegalMoves(game_position, list, &count, game_state.no_last_move ? nullptr : &game_state.last_move);
    if (count > 0) return true;
    over_ = true;
    result_ = IsCheck(game_position) ? "0-1" : "1/2-1/2";
    // The engine announces the end itself; that line belongs to this game.
    EXPECT_NE(engine_->WaitFor(result_), "");
    return false;
  }

  // A legal move chosen by a fixed rule, so the games vary but every run is the same.
  std::string OwnMove() {
    Move list[MAX_MOVES];
    i32 count = 0;
    GenerateAllLegalMoves(game_position, list, &count, game_state.no_last_move ? nullptr : &game_state.last_move);
    const Move move = list[(game_state.ply_count * 7 + 3) % count];
    engine_state.use_san = 0;
    const std::string text = WrittenMove(&move);
    MakeForceMove(&move);
    return text;
  }

  bool ReadEngineMove() {
    std::string line;
    while (engine_->ReadLine(&line)) {
      for (const char* result : {"1-0", "0-1", "1/2-1/2"}) {
        if (line.rfind(result, 0) == 0) {
          over_ = true;
          result_ = result;
          return true;
        }
      }
      if (line.rfind("move ", 0) != 0) continue;
      Move move;
      if (!ParseMove(line.c_str() + 5, &move)) {
        ADD_FAILURE() << "engine sent " << line;
        return false;
      }
      MakeForceMove(&move);
      return true;
    }
    ADD_FAILURE() << "no move from the engine";
    return false;
  }

  EngineProcess* engine_;
  const char* fen_;
  bool over_ = false;
  std::string result_;
};

}  // namespace

TEST(PgnGameTest, TheRealBinaryLogsGamesAsBlackThatPgnExtractReads) {
  InTempDir dir;
  ASSERT_TRUE(dir.ok());
  EngineProcess engine;
  ASSERT_TRUE(engine.Start({OLVENIR_BINARY, "--hash-size=1", "--no-book", "--no-random", "--no-resign"}, dir.path()));
  const char* opponent[] = {"easy", "nopost", "sd 2", "name Ann Other", "rating 2150 1720", "ics chess.example.org"};
  engine.Send("new");
  for (const char* command : opponent) engine.Send(command);
  {
    InterfaceGame game(&engine, "");
    game.Play(40, false);
    game.Finish();
  }
  engine.Send("new");
  for (const char* command : opponent) engine.Send(command);
  engine.Send("force");
  engine.Send(std::string("setboard ") + SET_UP_FEN);
  {
    InterfaceGame game(&engine, SET_UP_FEN);
    game.Play(30, true);
    game.Finish();
  }
  engine.Send("quit");
  ASSERT_EQ(engine.Wait(), 0) << engine.Stderr();

  const std::string pgn = FileText(dir.path() + "/GameLog.pgn");
  EXPECT_NE(pgn.find("[White \"Ann Other\"]\n[Black \"Olvenir 1.0.3\"]"), std::string::npos) << pgn;
  EXPECT_NE(pgn.find("[WhiteElo \"1720\"]\n[BlackElo \"2150\"]\n[WhiteType \"human\"]\n[BlackType \"program\"]"),
            std::string::npos) << pgn;
  EXPECT_NE(pgn.find("[Site \"chess.example.org\"]"), std::string::npos) << pgn;
  EXPECT_NE(pgn.find("[SetUp \"1\"]\n[FEN \"" + std::string(SET_UP_FEN) + "\"]\n\n12... "), std::string::npos) << pgn;
  for (const auto& line : Lines(pgn)) EXPECT_LT(line.size(), 80u) << line;
  const auto summary = Lines(FileText(dir.path() + "/GameLog"));
  ASSERT_EQ(summary.size(), 2u);
  for (const auto& line : summary) EXPECT_NE(line.find("_chess.example.org__black_Ann Other_human_2150_1720_"), std::string::npos) << line;

  EXPECT_GT(SanMoves(pgn).size(), 20u) << pgn;
  ExpectReadByPgnExtract(dir.path(), 2);
}
