// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// The UCI front end: its commands, the go and its limits, the lines it reports while the search
// runs, and the lines it holds for after the search.
#include "uci/uci.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/castling.h"
#include "board/generate.h"
#include "board/makemove.h"
#include "board/material.h"
#include "board/position.h"
#include "board/startposition.h"
#include "board/random.h"
#include "platform/clock.h"
#include "book/book.h"
#include "engine/analysis.h"
#include "engine/startup.h"
#include "engine/engine.h"
#include "engine/options.h"
#include "game/finish.h"
#include "game/game.h"
#include "io/channel.h"
#include "records/logs.h"
#include "records/notation.h"
#include "records/pgn.h"
#include "records/setboard.h"
#include "search/evaluate.h"
#include "search/poll.h"
#include "search/pool.h"
#include "search/hash.h"
#include "search/rootsearch.h"
#include "search/budget.h"
#include "search/limits.h"
#include "search/strength.h"
#include "search/tableline.h"

namespace {

// A search tells its current root move only after it has run this long (centiseconds): on
// shorter searches the lines would only flood the interface.
constexpr u64 CURRMOVE_AFTER = 100;
constexpr i32 MAX_WORDS = MAIN_LINE_SIZE / 2;
// A position command with the longest game the history holds: the FEN and five characters
// and a blank for each move.
static_assert(MAIN_LINE_SIZE > 128 + 6 * MAX_GAME_PLIES);
constexpr i32 INFO_SIZE = 4096;

struct Words {
  i32 count;
  char* word[MAX_WORDS];
  char text[MAIN_LINE_SIZE];
};

struct Settings {
  bool debug;
};

// What the searching go has been told meanwhile.
struct GoState {
  bool stop_seen;
  bool ponderhit_seen;
  u64 start_time;  // the go's own, also for a ponder search that became the engine's
};

Settings settings;
GoState go_state;
bool has_position = false;
char position_line[MAIN_LINE_SIZE];  // the last position command that was accepted
// A line taken while waiting for "stop" that belongs to the main loop.
char held_line[MAIN_LINE_SIZE];
bool has_held_line = false;

// ---- words ----

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

void SplitWords(const char* line, Words* words) {
  std::snprintf(words->text, sizeof words->text, "%s", line);
  words->count = 0;
  char* p = words->text;
  while (*p != '\0' && words->count < MAX_WORDS) {
    while (IsBlank(*p)) *p++ = '\0';
    if (*p == '\0') break;
    words->word[words->count++] = p;
    while (*p != '\0' && !IsBlank(*p)) ++p;
  }
}

bool IsWord(const Words& words, i32 i, const char* text) { return i < words.count && std::strcmp(words.word[i], text) == 0; }

// Words from..to-1 joined by single blanks (how option names and FENs are compared).
void JoinWords(const Words& words, i32 from, i32 to, char* out, size_t size) {
  out[0] = '\0';
  size_t used = 0;
  for (i32 i = from; i < to; ++i) {
    const int n = std::snprintf(out + used, size - used, i > from ? " %s" : "%s", words.word[i]);
    if (n < 0 || static_cast<size_t>(n) >= size - used) return;
    used += static_cast<size_t>(n);
  }
}

void SendInfoString(const char* text) {
  char line[INFO_SIZE];
  std::snprintf(line, sizeof line, "info string %s", text);
  SendCommand(line);
}

void LogUnknownCommand(const char* line) {
  char text[MAIN_LINE_SIZE + 32];
  std::snprintf(text, sizeof text, "Error (unknown command): %s", line);
  BlogError(text);
}

// ---- moves and positions ----

const Move* LastMove() { return game_state.no_last_move ? nullptr : &game_state.last_move; }

bool HasLegalMoves() {
  Move list[MAX_MOVES];
  i32 n = 0;
  GenerateAllLegalMoves(game_position, list, &n, LastMove());
  return n > 0;
}

// Long algebraic only: e2e4, e7e8q; castling is the king's move.
bool IsUciMoveText(const char* text) {
  const size_t length = std::strlen(text);
  if (length != 4 && length != 5) return false;
  for (i32 i = 0; i < 4; i += 2) {
    if (text[i] < 'a' || text[i] > 'h' || text[i + 1] < '1' || text[i + 1] > '8') return false;
  }
  return length == 4 || std::strchr("qrbn", text[4]) != nullptr;
}

bool ReadUciMove(const char* text, Move* move) { return IsUciMoveText(text) && ParseMove(text, move); }

void StartFromStartPosition() {
  NewGameState();
  NewPgnGameInfo();
  NewRepresentation(game_position);
  NewEvaluation(game_position);
  NewBookState();
  NewStateHistory();
}

// Each move is played as the game's history: the repetitions in it count in the search.
bool PlayUciMove(const char* text, char* problem, size_t size) {
  Move move;
  if (IsGameHistoryFull()) {
    std::snprintf(problem, size, "too many moves (at most %d plies)", MAX_GAME_PLIES);
    return false;
  }
  if (!ReadUciMove(text, &move)) {
    std::snprintf(problem, size, "illegal move %.16s", text);
    return false;
  }
  MakeForceMove(&move);
  SetNextBookMove(&move);
  SaveIntoStateHistory(&state_history, &move, &game_state, &book_state);
  return true;
}

bool SetUpPosition(const Words& words, char* problem, size_t size) {
  i32 i = 2;
  if (IsWord(words, 1, "startpos")) {
    StartFromStartPosition();
  } else if (IsWord(words, 1, "fen")) {
    while (i < words.count && !IsWord(words, i, "moves")) ++i;
    char fen[MAIN_LINE_SIZE];
    JoinWords(words, 2, i, fen, sizeof fen);
    StartFromStartPosition();
    if (!SetBoardFen(fen)) {
      std::snprintf(problem, size, "unreadable FEN %.200s", fen);
      return false;
    }
  } else {
    std::snprintf(problem, size, "startpos or fen expected");
    return false;
  }
  if (i < words.count && !IsWord(words, i, "moves")) {
    std::snprintf(problem, size, "moves expected, not %.32s", words.word[i]);
    return false;
  }
  for (++i; i < words.count; ++i) {
    if (!PlayUciMove(words.word[i], problem, size)) return false;
  }
  return true;
}

// A castling letter of the FEN that gives no right is told rather than dropped without a word.
void TellDroppedCastling(const Words& words) {
  if (!IsWord(words, 1, "fen") || DroppedCastlingRights()[0] == '\0') return;
  char text[96];
  std::snprintf(text, sizeof text, "position: castling %s dropped (no such right, or its king or rook has moved)",
                DroppedCastlingRights());
  SendInfoString(text);
}

// Refused as a whole: the position before the command is set up again.
void PositionCommand(const char* line) {
  static Words words;
  SplitWords(line, &words);
  char problem[256];
  if (SetUpPosition(words, problem, sizeof problem)) {
    std::snprintf(position_line, sizeof position_line, "%s", line);
    has_position = true;
    TellDroppedCastling(words);
  } else {
    char text[320];
    std::snprintf(text, sizeof text, "position refused: %s", problem);
    SendInfoString(text);
    if (has_position) {
      SplitWords(position_line, &words);
      SetUpPosition(words, problem, sizeof problem);
    }
  }
}

// ---- options ----

void UciCommand() {
  char line[128];
  std::snprintf(line, sizeof line, "id name %s %s", ENGINE_NAME, ENGINE_VERSION);
  SendCommand(line);
  SendCommand("id author the Olvenir developers");
  SendOptionAnnouncements(IN_UCI);
  SendCommand("uciok");
}

void SetOptionCommand(const char* line) {
  static Words words;
  SplitWords(line, &words);
  i32 value_at = 2;
  while (value_at < words.count && !IsWord(words, value_at, "value")) ++value_at;
  char name[256];
  char value[256];
  JoinWords(words, 2, value_at, name, sizeof name);
  JoinWords(words, value_at + 1, words.count, value, sizeof value);
  char text[600];
  const OptionDef* option = IsWord(words, 1, "name") ? FindProtocolOption(name, IN_UCI) : nullptr;
  if (option == nullptr) {
    std::snprintf(text, sizeof text, "unknown option %s", name);
    SendInfoString(text);
    return;
  }
  switch (SetOptionFromUci(*option, value)) {
    case OptionResult::REFUSED:
      std::snprintf(text, sizeof text, "option %s: value '%s' refused", name, value);
      SendInfoString(text);
      break;
    case OptionResult::NO_MEMORY:
      SendInfoString("Hash: not enough memory, the tables stay as they were");
      break;
    case OptionResult::NO_BOOK_FILE:
      std::snprintf(text, sizeof text, "OwnBook: no book file %.500s", BookFilePath());
      SendInfoString(text);
      break;
    case OptionResult::DONE:
      break;
  }
}

// ---- go ----

u64 GoElapsed() {
  const u64 now = CurrentTimeU64();
  return now > go_state.start_time ? now - go_state.start_time : 0;
}

// " nodes N [nps N] time T": speed is told once there is a time to divide by.
i32 WriteNodesAndTime(char* out, size_t size, u64 nodes, u64 elapsed) {
  i32 used = std::snprintf(out, size, " nodes %" PRIu64, nodes);
  if (elapsed > 0) used += std::snprintf(out + used, size - static_cast<size_t>(used), " nps %" PRIu64, nodes * 100 / elapsed);
  used += std::snprintf(out + used, size - static_cast<size_t>(used), " time %" PRIu64, elapsed * 10);
  return used;
}

// The search's total, just before its bestmove.
void SendSearchTotal() {
  char text[128];
  const i32 used = std::snprintf(text, sizeof text, "info");
  WriteNodesAndTime(text + used, sizeof text - static_cast<size_t>(used), SearchNodes(), GoElapsed());
  SendCommand(text);
}


// A clock that the go does not name.
constexpr i64 NO_CLOCK = INT64_MIN;
// Clocks are held below the engine's unlimited time, counted in milliseconds.
constexpr i64 LONGEST_CLOCK = static_cast<i64>(UNLIMITED_TIME / 2) * 10;

// A limit that the go does not name (a named one may be zero or less).
constexpr i64 NOT_GIVEN = INT64_MIN;
// Limits are read as 32-bit numbers: a larger one is the largest.
constexpr i64 LARGEST_LIMIT = INT32_MAX;

struct GoRequest {
  i64 time[2];       // milliseconds, NO_CLOCK: not given
  i64 increment[2];  // milliseconds
  i64 moves_to_go;
  i64 depth;         // plies, NOT_GIVEN: no limit
  i64 nodes;         // NOT_GIVEN: no limit
  i64 move_time;     // milliseconds, NOT_GIVEN: none
  i64 mate;          // moves, NOT_GIVEN: none; with one line the search ends at any mate
  bool infinite;
  bool ponder;
  i32 root_count;
  Move root_moves[MAX_MOVES];
};

constexpr const char* GO_KEYWORDS[] = {"wtime",    "btime",    "winc",   "binc",       "movestogo", "depth",
                                       "nodes",    "mate",     "movetime", "infinite", "ponder",    "searchmoves"};

bool IsGoKeyword(const char* word) {
  for (const char* key : GO_KEYWORDS)
    if (std::strcmp(word, key) == 0) return true;
  return false;
}

i64* GoNumberField(GoRequest* go, const char* key) {
  if (std::strcmp(key, "wtime") == 0) return &go->time[WHITE];
  if (std::strcmp(key, "btime") == 0) return &go->time[BLACK];
  if (std::strcmp(key, "winc") == 0) return &go->increment[WHITE];
  if (std::strcmp(key, "binc") == 0) return &go->increment[BLACK];
  if (std::strcmp(key, "movestogo") == 0) return &go->moves_to_go;
  if (std::strcmp(key, "depth") == 0) return &go->depth;
  if (std::strcmp(key, "nodes") == 0) return &go->nodes;
  if (std::strcmp(key, "movetime") == 0) return &go->move_time;
  if (std::strcmp(key, "mate") == 0) return &go->mate;
  return nullptr;
}

// The legal moves among the words from i on, up to the next keyword; returns that keyword's index.
i32 ReadSearchMoves(const Words& words, i32 i, GoRequest* go) {
  for (; i < words.count && !IsGoKeyword(words.word[i]); ++i) {
    Move move;
    if (go->root_count < MAX_MOVES && ReadUciMove(words.word[i], &move)) {
      go->root_moves[go->root_count++] = move;
    } else {
      char text[64];
      std::snprintf(text, sizeof text, "searchmoves: illegal move %.16s ignored", words.word[i]);
      SendInfoString(text);
    }
  }
  return i;
}

// A clock value: any whole number of milliseconds, below zero too (a late interface sends
// those), held to the longest clock; a fraction is dropped and told.
bool ReadClock(const char* key, const char* text, i64* value) {
  char* end = nullptr;
  errno = 0;
  const long long number = std::strtoll(text, &end, 10);
  if (end == text || (*end != '\0' && *end != '.')) return false;
  const bool fraction = *end == '.';
  if (fraction) {
    for (const char* p = end + 1; *p != '\0'; ++p)
      if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
  }
  *value = std::clamp<i64>(number, -LONGEST_CLOCK, LONGEST_CLOCK);
  if (fraction) {
    char text_out[96];
    std::snprintf(text_out, sizeof text_out, "go: %s %.24s read as %" PRId64, key, text, *value);
    SendInfoString(text_out);
  }
  return true;
}

// A limit's value: any whole number, held to the 32-bit range.
bool ReadLimit(const char* text, i64* value) {
  char* end = nullptr;
  errno = 0;
  const long long number = std::strtoll(text, &end, 10);
  if (end == text || *end != '\0') return false;
  *value = std::clamp<i64>(number, -LARGEST_LIMIT, LARGEST_LIMIT);
  return true;
}

// A number after its keyword. A missing or unreadable value is told, and the rest of the line
// still counts; a clock named without a readable value leaves no time, so that the search
// has an end.
void ReadGoNumber(const Words& words, i32* i, const char* key, GoRequest* go, i64* field) {
  const bool is_clock = field == &go->time[WHITE] || field == &go->time[BLACK];
  char text[96];
  if (*i >= words.count || IsGoKeyword(words.word[*i])) {
    std::snprintf(text, sizeof text, "go: %s without a value", key);
    SendInfoString(text);
    if (is_clock) *field = 0;
    return;
  }
  const char* value = words.word[(*i)++];
  const bool read = is_clock ? ReadClock(key, value, field) : ReadLimit(value, field);
  if (read && !is_clock && (*field == LARGEST_LIMIT || *field == -LARGEST_LIMIT) && std::strlen(value) > 10) {
    std::snprintf(text, sizeof text, "go: %s %.24s read as %" PRId64, key, value, *field);
    SendInfoString(text);
  }
  if (read) return;
  std::snprintf(text, sizeof text, "go: %s %.16s ignored", key, value);
  SendInfoString(text);
  if (is_clock) *field = 0;
}

void ReadGo(const Words& words, GoRequest* go) {
  *go = GoRequest{};
  go->time[WHITE] = go->time[BLACK] = NO_CLOCK;
  go->depth = go->nodes = go->move_time = go->mate = NOT_GIVEN;
  for (i32 i = 1; i < words.count;) {
    const char* key = words.word[i++];
    if (std::strcmp(key, "infinite") == 0) {
      go->infinite = true;
    } else if (std::strcmp(key, "ponder") == 0) {
      go->ponder = true;
    } else if (std::strcmp(key, "searchmoves") == 0) {
      i = ReadSearchMoves(words, i, go);
    } else if (i64* field = GoNumberField(go, key); field != nullptr) {
      ReadGoNumber(words, &i, key, go, field);
    } else {
      char text[96];
      std::snprintf(text, sizeof text, "go: %.32s ignored", key);
      SendInfoString(text);
    }
  }
}

bool HasOtherLimit(const GoRequest& go) {
  return go.depth != NOT_GIVEN || go.nodes != NOT_GIVEN || go.move_time != NOT_GIVEN || go.mate != NOT_GIVEN;
}

// The clock of the side to move, NO_CLOCK when the go names none: two clocks at zero beside
// another limit are an interface's way of giving no clock.
i64 EffectiveClock(const GoRequest& go) {
  if (IsClocklessZero(go.time[WHITE], go.time[BLACK], go.increment[WHITE], go.increment[BLACK], HasOtherLimit(go)))
    return NO_CLOCK;
  return go.time[game_position.side_to_move];
}

bool IsBoundlessGo(const GoRequest& go) { return go.infinite || (EffectiveClock(go) == NO_CLOCK && !HasOtherLimit(go)); }

// A limit of zero or less asks for the least search that gives a move: a depth of one ply,
// or one complete iteration for nodes, a time per move and a mate.
void SetUpLimits(const GoRequest& go) {
  SearchLimits& limits = EngineSearch().limits;
  if (go.depth != NOT_GIVEN) engine_state.depth_limit = static_cast<i32>(ONE_PLY * std::clamp<i64>(go.depth, 1, 1000));
  limits.depth_is_exact = go.depth != NOT_GIVEN;
  limits.nodes = go.nodes > 0 ? static_cast<u64>(go.nodes) : 0;
  limits.mate = go.mate > 0 ? static_cast<i32>(go.mate) : 0;
  game_state.move_time = go.move_time > 0 ? static_cast<u64>(go.move_time / 10 > 0 ? go.move_time / 10 : 1) : 0;
  limits.least_search = (go.nodes != NOT_GIVEN && go.nodes <= 0) || (go.move_time != NOT_GIVEN && go.move_time <= 0) ||
                        (go.mate != NOT_GIVEN && go.mate <= 0);
  limits.moves_to_go = go.moves_to_go > 0 ? go.moves_to_go : 0;
}

// Milliseconds to the engine's centiseconds, the overhead kept back; a clock below zero
// leaves nothing.
u64 ClockLeft(i64 milliseconds) {
  const i64 left = milliseconds - option_values.move_overhead;
  return left > 0 ? static_cast<u64>(left / 10) : 0;
}

void SetUpSearch(const GoRequest& go) {
  const i32 side = game_position.side_to_move;
  const i64 clock = EffectiveClock(go);
  game_state.time_left = clock != NO_CLOCK ? ClockLeft(clock) : UNLIMITED_TIME;
  game_state.increment = go.increment[side] > 0 ? static_cast<u64>(go.increment[side] / 10) : 0;
  game_state.moves_per_control = static_cast<i32>(go.moves_to_go);
  SearchLimits& limits = EngineSearch().limits;
  SetUpLimits(go);
  limits.analysis = go.infinite || clock == NO_CLOCK;
  limits.root_count = go.root_count;
  limits.lines = AnalysisLines();
  std::memcpy(limits.root_moves, go.root_moves, sizeof(Move) * static_cast<size_t>(go.root_count));
  engine_state.pondering = go.ponder ? 1 : 0;
  engine_state.analyze_mode = IsBoundlessGo(go) ? 1 : 0;
  go_state = GoState{};
  go_state.start_time = CurrentTimeU64();
}

void ClearSearch() {
  engine_state.pondering = 0;
  engine_state.analyze_mode = 0;
  NewEngineState();
  game_state.move_time = 0;
  SearchLimits& limits = EngineSearch().limits;
  limits.nodes = 0;
  limits.root_count = 0;
  limits.lines = 1;
  limits.mate = 0;
  limits.depth_is_exact = false;
  limits.analysis = false;
  limits.least_search = false;
  limits.moves_to_go = 0;
}

void SendBestMove(const Move* best, const Move* reply) {
  char line[64];
  if (best == nullptr || IsFakeMove(best)) {
    SendCommand("bestmove 0000");
    return;
  }
  i32 used = std::snprintf(line, sizeof line, "bestmove %s", WrittenMove(best));
  if (reply != nullptr && !IsFakeMove(reply)) std::snprintf(line + used, sizeof line - used, " ponder %s", WrittenMove(reply));
  SendCommand(line);
}

// The engine's book move, when the game is still in the book and a normal move is asked for.
bool PlayBookMove(const GoRequest& go) {
  if (!option_values.own_book || go.infinite || go.ponder || go.root_count > 0) return false;
  Move move;
  if (!GetNextBookMove(&move)) return false;
  char text[64];
  std::snprintf(text, sizeof text, "book move %s", WrittenMove(&move));
  SendInfoString(text);
  SendBestMove(&move, nullptr);
  return true;
}

// One of the protocol's command words (the table of what each does stands below).
bool IsUciCommandWord(const char* word);

void FirstWord(const char* line, char* word, size_t size) {
  while (IsBlank(*line)) ++line;
  size_t n = 0;
  while (line[n] != '\0' && !IsBlank(line[n]) && n + 1 < size) ++n;
  std::memcpy(word, line, n);
  word[n] = '\0';
}

void DebugCommand(const char* line) {
  static Words words;
  SplitWords(line, &words);
  if (IsWord(words, 1, "on")) settings.debug = true;
  if (IsWord(words, 1, "off")) settings.debug = false;
}

// After a search that may not end by itself: the bestmove waits for "stop" or "ponderhit".
// Any other command of the protocol ends the wait as a "stop" would and is carried out after.
void WaitForStop() {
  static char line[MAIN_LINE_SIZE];
  for (;;) {
    ReceiveCommand(line, MAIN_LINE_SIZE);
    char word[16];
    FirstWord(line, word, sizeof word);
    if (std::strcmp(word, "isready") == 0) {
      SendCommand("readyok");
    } else if (std::strcmp(word, "debug") == 0) {
      DebugCommand(line);
    } else if (std::strcmp(word, "stop") == 0 || std::strcmp(word, "ponderhit") == 0) {
      return;
    } else if (std::strcmp(word, "quit") == 0) {
      QuitEngine();
    } else if (IsUciCommandWord(word)) {
      std::snprintf(held_line, sizeof held_line, "%s", line);
      has_held_line = true;
      return;
    } else if (word[0] != '\0') {
      LogUnknownCommand(line);
    }
  }
}

void SendDebugBudget() {
  if (!settings.debug) return;
  char text[128];
  std::snprintf(text, sizeof text, "budget %" PRIu64 " ms, move time %" PRIu64 " ms, depth limit %d plies",
                ClockBudget(game_state.time_left, game_state.move_time, EngineSearch().limits.moves_to_go) * 10, game_state.move_time * 10,
                engine_state.depth_limit / ONE_PLY);
  SendInfoString(text);
}

void GoCommand(const char* line) {
  static Words words;
  static GoRequest go;
  SplitWords(line, &words);
  ReadGo(words, &go);
  if (!has_position) {
    SendInfoString("go: no position");
    SendCommand("bestmove 0000");
  } else if (!HasLegalMoves()) {
    // The game is over on the board: its score, and a search that asked to be stopped waits
    // for that like any other.
    SendCommand(IsCheck(game_position) ? "info depth 0 score mate 0" : "info depth 0 score cp 0");
    if (go.infinite || go.ponder) WaitForStop();
    SendCommand("bestmove 0000");
  } else if (!PlayBookMove(go)) {
    SetUpSearch(go);
    SendDebugBudget();
    Move best{};
    Move reply{};
    best.from = reply.from = -1;
    FindBestMove(&best, &reply, LastMove());
    SendSearchTotal();
    ClearSearch();
    if ((go.infinite || go.ponder) && !go_state.stop_seen && !go_state.ponderhit_seen) WaitForStop();
    SendBestMove(&best, &reply);
  }
}

// ---- the search's side ----

PollAnswer JudgeUciLine(const char* line) {
  char word[16];
  FirstWord(line, word, sizeof word);
  static char taken[MAIN_LINE_SIZE];
  const bool unbounded = engine_state.pondering || engine_state.analyze_mode;
  if (std::strcmp(word, "quit") == 0) QuitEngine();
  if (IsUciCommandWord(word) && std::strcmp(word, "isready") != 0 && std::strcmp(word, "debug") != 0 &&
      std::strcmp(word, "stop") != 0 && std::strcmp(word, "ponderhit") != 0) {
    // For the main loop; a search without an end of its own ends now, so that it is not hidden.
    return unbounded ? PollAnswer::STOP_HELD : PollAnswer::HELD;
  }
  TakeLookedLine(taken, MAIN_LINE_SIZE);
  if (std::strcmp(word, "isready") == 0) {
    SendCommand("readyok");
  } else if (std::strcmp(word, "debug") == 0) {
    DebugCommand(taken);
  } else if (std::strcmp(word, "stop") == 0) {
    go_state.stop_seen = true;
    return PollAnswer::STOP_TAKEN;
  } else if (std::strcmp(word, "ponderhit") == 0) {
    go_state.ponderhit_seen = true;
    // The move was expected: the search goes on as the engine's own, on the clock given with
    // "go ponder". The time spent pondering counts as spent on the move, so the budget is not
    // granted a second time.
    if (engine_state.pondering) engine_state.pondering = 0;
  } else if (word[0] != '\0') {
    LogUnknownCommand(taken);
  }
  return PollAnswer::TAKEN;
}

// Moves until a mate: the side that captures the king at ply p (quarter plies) scores
// 1000000 - p, and a mate in n moves captures at ply 8n (8n + 4 for the side being mated).
i32 MateInMoves(i32 score) {
  const i32 distance = (score > 0 ? KING_CAPTURE - score : KING_CAPTURE + score) / 8;
  const i32 moves = distance > 0 ? distance : 1;
  return score > 0 ? moves : -moves;
}

// The moves of a line that can be played one after the other, up to the end of the game:
// below a mate the search's line goes on with the king's capture.
i32 PlayableLength(const Line* line) {
  GameState saved;
  std::memcpy(&saved, &game_state, sizeof saved);
  i32 played = 0;
  while (played < line->count && IsPlayableMove(&line->moves[played])) {
    MakeForceMove(&line->moves[played]);
    if (IsEndOfGame(game_position, &line->moves[played++])) break;
  }
  for (i32 i = played - 1; i >= 0; --i) UnMakeMove(game_position, &line->moves[i]);
  std::memcpy(&game_state, &saved, sizeof game_state);
  return played;
}

// " nodes N nps N hashfull H time T" of a line with a pv; the speed is taken over at least one
// centisecond, the clock's step.
i32 WriteSearchFigures(char* out, size_t size, u64 nodes, u64 elapsed) {
  return std::snprintf(out, size, " nodes %" PRIu64 " nps %" PRIu64 " hashfull %d time %" PRIu64, nodes,
                       nodes * 100 / (elapsed > 0 ? elapsed : 1), EngineSearch().tables.HashFullPerMille(), elapsed * 10);
}

// One line of the search (number 0 when the search gives only its best line).
void ReportUciLine(i32 plies, i32 score, const Line* line, i32 number) {
  static char text[INFO_SIZE];
  const u64 elapsed = GoElapsed();
  const u64 nodes = SearchNodes();
  char score_text[32];
  if (IsMateEval(score)) {
    std::snprintf(score_text, sizeof score_text, "mate %d", MateInMoves(score));
  } else {
    std::snprintf(score_text, sizeof score_text, "cp %d", score);
  }
  i32 used = std::snprintf(text, sizeof text, "info depth %d seldepth %d", plies, EngineSearch().analysis.deepest_ply / ONE_PLY);
  if (number > 0) used += std::snprintf(text + used, sizeof text - static_cast<size_t>(used), " multipv %d", number);
  used += std::snprintf(text + used, sizeof text - static_cast<size_t>(used), " score %s", score_text);
  used += WriteSearchFigures(text + used, sizeof text - static_cast<size_t>(used), nodes, elapsed);
  used += std::snprintf(text + used, sizeof text - static_cast<size_t>(used), " pv");
  // Where a table hit cut the line short, the tables carry it on to the iteration's depth.
  static Line extended;
  if (line->count < plies) {
    extended = *line;
    ExtendLineFromTables(EngineSearch().tables, game_position, &extended, plies, LastMove());
    line = &extended;
  }
  const i32 length = PlayableLength(line);
  for (i32 i = 0; i < length && used + 8 < INFO_SIZE; ++i) {
    used += std::snprintf(text + used, sizeof text - static_cast<size_t>(used), " %s", WrittenMove(&line->moves[i]));
  }
  SendCommand(text);
}

void ReportUciBestLine(i32 plies, i32 score, const Line* line) { ReportUciLine(plies, score, line, 0); }

void ReportUciRootMove(i32 plies, const Move* move, i32 number) {
  if (GoElapsed() < CURRMOVE_AFTER) return;
  char text[96];
  std::snprintf(text, sizeof text, "info depth %d currmove %s currmovenumber %d", plies, WrittenMove(move), number);
  SendCommand(text);
}

constexpr SearchFrontEnd UCI_SEARCH = {JudgeUciLine, ReportUciBestLine, ReportUciLine, false, ReportUciRootMove};

void RefuseUciLine(const char* why, const char* start) {
  char text[160];
  std::snprintf(text, sizeof text, "%s (at most %d bytes), refused: %s", why, MAIN_LINE_SIZE - 1, start);
  SendInfoString(text);
}

// ---- the loop ----

void ReadyCommand(const char*) { SendCommand("readyok"); }
void UciNewGameCommand(const char*) {
  NewGame();
  has_position = false;
}
void QuitCommand(const char*) { QuitEngine(); }
// Outside a search, "stop" and "ponderhit" have nothing to act on, and registration is not needed.
void IgnoredCommand(const char*) {}

struct UciCommandEntry {
  const char* word;
  void (*run)(const char* line);
};

constexpr UciCommandEntry UCI_COMMANDS[] = {
    {"uci", [](const char*) { UciCommand(); }},
    {"isready", ReadyCommand},
    {"debug", DebugCommand},
    {"setoption", SetOptionCommand},
    {"ucinewgame", UciNewGameCommand},
    {"position", PositionCommand},
    {"go", GoCommand},
    {"quit", QuitCommand},
    {"register", IgnoredCommand},
    {"stop", IgnoredCommand},
    {"ponderhit", IgnoredCommand},
};

bool IsUciCommandWord(const char* word) {
  for (const UciCommandEntry& command : UCI_COMMANDS)
    if (std::strcmp(word, command.word) == 0) return true;
  return false;
}

void CarryOut(const char* line) {
  char word[16];
  FirstWord(line, word, sizeof word);
  if (word[0] == '\0') return;
  for (const UciCommandEntry& command : UCI_COMMANDS) {
    if (std::strcmp(word, command.word) == 0) {
      command.run(line);
      return;
    }
  }
  LogUnknownCommand(line);
}

void StartUci() {
  settings = Settings{};
  option_values.own_book = !IsBookRefusedByOption();
  option_values.ponder = engine_state.ponder != 0;
  option_values.move_overhead = MOVE_OVERHEAD_DEFAULT;
  SetAnalysisLines(1);
  engine_state.use_san = 0;
  chess960 = false;
  SetKingTakesRookCastling(true);
  SetSearchFrontEnd(&UCI_SEARCH);
  SetLineRefusal(RefuseUciLine);
  NewGame();
}

// Lines of this protocol that came before "uci", kept in their order.
constexpr i32 MAX_EARLY_LINES = 32;
char early_lines[MAX_EARLY_LINES][MAIN_LINE_SIZE];
i32 early_count = 0;

// The words that only this protocol uses ("go" and "quit" belong to both).
constexpr const char* UCI_ONLY_WORDS[] = {"isready", "setoption", "debug", "register", "ucinewgame", "position", "stop",
                                          "ponderhit"};

bool IsUciOnlyLine(const char* line) {
  char word[16];
  FirstWord(line, word, sizeof word);
  for (const char* only : UCI_ONLY_WORDS)
    if (std::strcmp(word, only) == 0) return true;
  return false;
}

}  // namespace

bool HoldUciLine(const char* line) {
  if (!IsUciOnlyLine(line)) return false;
  // An interface may wait for this answer before it says "uci": it comes at once.
  char word[16];
  FirstWord(line, word, sizeof word);
  if (std::strcmp(word, "isready") == 0) {
    SendCommand("readyok");
    return true;
  }
  if (early_count == MAX_EARLY_LINES) return false;
  std::snprintf(early_lines[early_count++], MAIN_LINE_SIZE, "%s", line);
  return true;
}

void ReleaseUciLines(void (*parse)(const char* line)) {
  for (i32 i = 0; i < early_count; ++i) parse(early_lines[i]);
  early_count = 0;
}

void RunUci() {
  StartUci();
  UciCommand();
  for (i32 i = 0; i < early_count; ++i) CarryOut(early_lines[i]);
  early_count = 0;
  static char line[MAIN_LINE_SIZE];
  for (;;) {
    if (has_held_line) {
      std::memcpy(line, held_line, sizeof line);
      has_held_line = false;
    } else {
      ReceiveCommand(line, MAIN_LINE_SIZE);
    }
    CarryOut(line);
  }
}
