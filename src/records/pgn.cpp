// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// PGN written (game file, listings, thinking lines) and read (tags and moves of a collection).
#include "records/pgn.h"

#include <cctype>
#include <cstring>

#include "board/castling.h"
#include "board/generate.h"
#include "board/makemove.h"
#include "board/position.h"
#include "board/startposition.h"
#include "game/finish.h"
#include "game/game.h"
#include "records/logs.h"
#include "records/notation.h"
#include "records/pgnscan.h"
#include "records/setboard.h"

namespace {

constexpr i32 TAG_TEXT_SIZE = PGN_TAG_TEXT_SIZE;
static_assert(sizeof(PgnTag::name) == TAG_TEXT_SIZE && sizeof(PgnTag::value) == TAG_TEXT_SIZE);

// Characters on the current line of the move list being written.
i32 line_chars = 0;

char move_number_text[16];

// Copies at most size - 1 characters and always terminates.
void CopyText(char* to, const char* from, i32 size) {
  i32 i = 0;
  for (; i < size - 1 && from[i] != '\0'; ++i) to[i] = from[i];
  to[i] = '\0';
}



// The stdio side of the shared scanning rules.
struct FileSource {
  std::FILE* file;
  int Get() { return std::fgetc(file); }
  void Unget(int c) { std::ungetc(c, file); }
};

}  // namespace

// True when the position offers this very move (as the generator would make it) and it does
// not leave the mover's king capturable. A record that does not fit the board is refused
// before it can reach MakeMove, which trusts its fields.
bool IsPlayableMove(const Move* m) {
  if (game_position.zobrist_ply_number >= KEY_HISTORY_PLIES - 1) return false;  // no room left in the key history
  Move list[MAX_MOVES];
  i32 count = 0;
  GenerateAllMoves(game_position, list, &count, game_state.no_last_move ? nullptr : &game_state.last_move);
  for (i32 i = 0; i < count; ++i) {
    const Move* g = &list[i];
    if (g->from == m->from && g->to == m->to && g->piece == m->piece && g->captured == m->captured &&
        g->new_piece == m->new_piece && g->en_passant == m->en_passant && g->castle == m->castle) {
      return IsLegalMove(game_position, m);
    }
  }
  return false;
}

bool SplitPgnTagLine(const char* line, char* buffer) {
  char* name = buffer;
  char* value = buffer + TAG_TEXT_SIZE;
  name[0] = '\0';
  value[0] = '\0';
  i32 i = 0;
  while (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') ++i;
  if (line[i] == '\0') return false;  // the empty line after the tags (blanks allowed)

  i = 1;  // the name follows the "["
  i32 n = 0;
  while (line[i] != '\0' && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') name[n++] = line[i++];
  name[n] = '\0';
  while (line[i] != '\0' && line[i] != '"' && line[i] != '\r') ++i;
  if (line[i] != '"') return true;  // no value on this line
  ++i;
  // The value ends at its closing quote; a backslash takes the next character literally.
  i32 v = 0;
  while (line[i] != '\0' && line[i] != '\r' && line[i] != '"') {
    if (line[i] == '\\' && line[i + 1] != '\0' && line[i + 1] != '\r') ++i;
    value[v++] = line[i++];
  }
  value[v] = '\0';
  return true;
}

bool ReadNextPgnTag(std::FILE* file, char* buffer) {
  FileSource in{file};
  return ScanPgnTag(&in, buffer);
}

bool ReadNextPgnMove(std::FILE* file, char* buffer, i32 size) {
  FileSource in{file};
  return ScanPgnMove(&in, buffer, size);
}

void WriteNextPgnTag(std::FILE* file, const char* name, const char* value) {
  std::fprintf(file, "[%s \"", name);
  for (const char* p = value; *p != '\0'; ++p) {
    if (*p == '\\' || *p == '"') std::fputc('\\', file);
    std::fputc(*p, file);
  }
  std::fputs("\"]\n", file);
}

void WriteNextPgnToken(std::FILE* file, i32 width, const char* token) {
  if (token == nullptr) {
    line_chars = 0;
    return;
  }
  const i32 length = static_cast<i32>(std::strlen(token));
  if (line_chars > 0) {
    if (line_chars + 1 + length >= width) {
      std::fputc('\n', file);
      line_chars = 0;
    } else {
      std::fputc(' ', file);
      line_chars += 1;
    }
  } else if (length >= width) {
    std::fputc('\n', file);
  }
  std::fputs(token, file);
  line_chars += length;
}

const char* WrittenMoveNumber(i32 ply) {
  std::snprintf(move_number_text, sizeof move_number_text, "%d%s", (ply - 1) / 2 + 1, ply % 2 != 0 ? "." : "...");
  return move_number_text;
}

// Each move is written before it is played, since SAN needs the position before the move.
void WritePgnMoveList(std::FILE* file, const Move* moves, i32 n, bool numbered, i32 first_ply, i32 width,
                      const char* closing) {
  GameState saved;
  std::memcpy(&saved, &game_state, sizeof saved);  // byte for byte, as the caller had it
  WriteNextPgnToken(file, width, nullptr);
  i32 played = 0;
  bool ended = n <= 0 || !IsPlayableMove(&moves[0]);
  for (i32 i = 0; i < n && !ended; ++i) {
    // White moves carry their number; a list that opens with Black's move opens with "N...".
    if (numbered && (IsWhiteMove(&moves[i]) || (i == 0 && IsBlackMove(&moves[i])))) {
      WriteNextPgnToken(file, width, WrittenMoveNumber(first_ply + i));
    }
    WriteNextPgnToken(file, width, WrittenMove(&moves[i]));
    MakeForceMove(&moves[i]);
    ++played;
    ended = IsEndOfGame(game_position, &moves[i]) || (i + 1 < n && !IsPlayableMove(&moves[i + 1]));
  }
  if (closing != nullptr) WriteNextPgnToken(file, width, closing);
  for (i32 i = played - 1; i >= 0; --i) UnMakeMove(game_position, &moves[i]);
  std::memcpy(&game_state, &saved, sizeof game_state);
}

void WritePgnGame(PgnGameInfo* info, const Move* moves, i32 n) {
  // A set-up start gets a fresh game state too: the finished game's ply count and last move
  // would give the start a wrong move number and a phantom en passant capture.
  NewGameState();
  if (info->is_set_up) {
    // The set-up stores its text into pgn_game_info, which may be info itself.
    char fen[sizeof info->set_up_fen];
    CopyText(fen, info->set_up_fen, sizeof fen);
    SetBoardFen(fen);
  } else {
    NewRepresentation(game_position);
  }
  // The game is composed whole before it is appended: written in pieces, it would run into
  // the games of other engines writing to the same folder.
  std::FILE* file = BeginLogRecord();
  if (file == nullptr) {
    EndLogRecord(file, "GameLog.pgn");
    return;
  }
  for (i32 t = 0; TAG_ORDER[t][0] != '\0'; ++t) WriteNextPgnTag(file, TAG_ORDER[t], GetPgnTagValueByName(info, TAG_ORDER[t]));
  // A Chess960 game names its start even when it is the standard one.
  if (chess960) WriteNextPgnTag(file, "Variant", "Chess960");
  if (info->is_set_up || chess960) {
    WriteNextPgnTag(file, "SetUp", "1");
    WriteNextPgnTag(file, "FEN", info->is_set_up ? info->set_up_fen : STANDARD_START_FEN);
  }
  std::fputc('\n', file);
  // A closing token that is no result would run this game's text into the next game's tags.
  char result[TAG_TEXT_SIZE];
  CopyText(result, GetPgnTagValueByName(info, "Result"), TAG_TEXT_SIZE);
  if (!IsPgnResultText(result)) CopyText(result, "*", TAG_TEXT_SIZE);
  // PGN move text is SAN whatever notation the interface asked for.
  const u8 use_san = engine_state.use_san;
  engine_state.use_san = 1;
  WritePgnMoveList(file, moves, n, true, info->first_ply, 80, result);
  engine_state.use_san = use_san;
  std::fputs("\n\n", file);
  EndLogRecord(file, "GameLog.pgn");
}
