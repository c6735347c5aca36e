// PGN tags of the game in progress, the PGN move-list writer (game file, book listing,
// thinking lines), the game file "GameLog.pgn", and the readers of game collections.
// Owns pgn_game_info and the token writer's line count.
#pragma once
#include <cstdio>
#include "board/move.h"

struct PgnTag {
  char name[512];
  char value[512];
};

struct PgnGameInfo {
  i32 tag_count;
  PgnTag tags[32];
  i32 engine_color;
  char level_command[64];
  char result_comment[512];
  u8 is_set_up;
  char set_up_fen[259];
  i32 first_ply;
};

inline constexpr i32 MAX_PGN_TAGS = 32;
inline constexpr char TAG_ORDER[13][32] = {"Event",    "Site",     "Date",      "Round",     "White", "Black", "Result",
                                           "WhiteElo", "BlackElo", "WhiteType", "BlackType", "Time",  ""};

extern PgnGameInfo pgn_game_info;

const char* PgnDate();
const char* PgnTime();
const char* SetPgnTagValueByName(PgnGameInfo* info, const char* name, const char* value);
const char* GetPgnTagValueByName(const PgnGameInfo* info, const char* name);
void DefaultPgnTagValues(PgnGameInfo* info);
// The record of a new game: default tags, no set-up position, the first ply 1.
void NewPgnGameInfo();
void SwapPgnTagValuesByNames(PgnGameInfo* info, const char* a, const char* b);
void CorrectPgnTagValues(PgnGameInfo* info);
// buffer holds 1024 bytes: the name in the first 512, the value in the second 512. False at
// the (blank) line that ends the tags and at the end of the input; longer lines are cut.
bool ReadNextPgnTag(std::FILE* file, char* buffer);
// buffer holds size bytes; longer tokens are cut to size - 1 characters. False at a result
// token (the white space after it stays unread) and at the end of the input.
bool ReadNextPgnMove(std::FILE* file, char* buffer, i32 size);
void WriteNextPgnTag(std::FILE* file, const char* name, const char* value);
void WriteNextPgnToken(std::FILE* file, i32 width, const char* token);
const char* WrittenMoveNumber(i32 ply);
// The position offers this very move and it does not leave the mover's king capturable.
bool IsPlayableMove(const Move* m);
void WritePgnMoveList(std::FILE* file, const Move* moves, i32 n, bool numbered, i32 first_ply, i32 width, const char* closing);
void WritePgnGame(PgnGameInfo* info, const Move* moves, i32 n);
