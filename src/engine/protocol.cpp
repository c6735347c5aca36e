// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// The command interpreter: every command word the interface may send, tried in a fixed order,
// and the engine's half of the feature negotiation.
#include "engine/errors.h"
#include "engine/protocol.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>

#include "board/castling.h"
#include "board/position.h"
#include "book/book.h"
#include "engine/analysis.h"
#include "engine/control.h"
#include "engine/engine.h"
#include "engine/options.h"
#include "records/logs.h"
#include "records/notation.h"
#include "records/pgn.h"
#include "records/setboard.h"
#include "search/hash.h"
#include "search/strength.h"

Feature FEATURES[FEATURE_COUNT] = {
    {"ping", "1", 0},     {"setboard", "1", 0}, {"playother", "1", 0}, {"san", "1", 0},
    {"usermove", "1", 0}, {"time", "1", 0},     {"draw", "1", 0},      {"sigint", "0", 0},
    {"sigterm", "0", 0},  {"reuse", "1", 0},    {"analyze", "1", 0},   {"variants", "\"normal,fischerandom\"", 0},
    {"colors", "0", 0},   {"ics", "1", 0},      {"pause", "1", 0},     {"name", "1", 0},
    {"exclude", "1", 0},
};

namespace {

// Longest texts the commands keep; longer arguments are refused rather than cut, so that a
// truncated word can never pass for a different one.
constexpr i32 WORD_SIZE = 32;
constexpr i32 RESULT_SIZE = 64;
constexpr i32 FEN_SIZE = 256;
constexpr i32 TAG_VALUE_SIZE = 512;

const char* SkipBlanks(const char* text) {
  while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\v' || *text == '\f') ++text;
  return text;
}

// A signed decimal that fits 32 bits, after any blanks; the cursor moves past it.
bool ReadNumber(const char** cursor, i32* value) {
  const char* start = SkipBlanks(*cursor);
  if (*start != '+' && *start != '-' && (*start < '0' || *start > '9')) return false;
  char* end = nullptr;
  errno = 0;
  const long long number = std::strtoll(start, &end, 10);
  if (end == start || errno == ERANGE || number < INT32_MIN || number > INT32_MAX) return false;
  *value = static_cast<i32>(number);
  *cursor = end;
  return true;
}

// A word up to the next blank, after any blanks; false when there is none or it does not fit.
bool ReadWord(const char** cursor, char* word, i32 size) {
  const char* start = SkipBlanks(*cursor);
  const char* end = start;
  while (*end != '\0' && *end != ' ' && *end != '\t' && *end != '\n' && *end != '\r' && *end != '\v' && *end != '\f') ++end;
  const i32 length = static_cast<i32>(end - start);
  if (length == 0 || length >= size) return false;
  std::memcpy(word, start, static_cast<size_t>(length));
  word[length] = '\0';
  *cursor = end;
  return true;
}

// The text one character past the word (the word and its blank skipped), or empty.
const char* RestAfterWord(const char* line, const char* word) {
  const size_t length = std::strlen(word);
  return std::strlen(line) > length ? line + length + 1 : "";
}

// An interface may empty the board with "setboard": then there is no king to move, no move
// to take back and no game to record.
bool IsGameOnBoard() { return game_position.pieces_by_type[WHITE][KING] != 0 && game_position.pieces_by_type[BLACK][KING] != 0; }

void SetTag(const char* name, const char* value) {
  char bounded[TAG_VALUE_SIZE];
  std::snprintf(bounded, sizeof bounded, "%s", value);
  SetPgnTagValueByName(&pgn_game_info, name, bounded);
}

void SendFeatures() {
  char text[128];
  SendCommand("feature done=0");
  std::snprintf(text, sizeof text, "feature myname=\"%s %s\"", ENGINE_NAME, ENGINE_VERSION);
  SendCommand(text);
  for (const Feature& feature : FEATURES) {
    std::snprintf(text, sizeof text, "feature %.31s=%.31s", feature.name, feature.value);
    SendCommand(text);
  }
  // The settings an interface may show in its dialogs: the hash size, and the switches of the
  // command line, each with its value now.
  SendCommand("feature memory=1");
  SendCommand("feature smp=1");
  SendOptionAnnouncements(IN_XBOARD);
  SendCommand("feature done=1");
}

// The root moves of the analysis changed: a running analysis starts again on them.
template <bool (*change)(const char*, bool*)>
bool ChangeAnalysedMoves(const char* line) {
  bool changed = false;
  if (!change(line, &changed)) return false;
  if (changed && engine_state.analyze_mode) AnalyzePosition();
  return true;
}

// Each handler answers false when its arguments cannot be read; the line is then an unknown
// command and nothing has changed.
bool DoNothing(const char*) { return true; }

// The commands that only switch one setting of the engine.
template <u8 EngineState::*flag, u8 value>
bool SetEngineFlag(const char*) {
  engine_state.*flag = value;
  return true;
}

// An interface that says "xboard" and no "protover 2" after it speaks the protocol's first
// version. A session without "xboard" (typed by hand) is taken as it comes.
bool xboard_seen = false;
bool protover_seen = false;

bool XboardCommand(const char*) {
  xboard_seen = true;
  return true;
}
// The interface has asked for the thinking lines itself.
bool post_asked = false;

bool PostCommand(const char*) {
  engine_state.post_thinking = 1;
  post_asked = true;
  return true;
}

bool ProtoverCommand(const char*) {
  protover_seen = true;
  SendFeatures();
  return true;
}

bool FeatureCommand(const char* line) {
  ReceiveFeature(line);
  return true;
}

// XBoard sends "variant" after "new", and a "new" alone begins a standard game; a "variant"
// just before "new" holds for the game it begins.
bool previous_was_variant = false;

bool NewCommand(const char*) {
  engine_state.force_mode = 0;
  ForgetExcludedMoves();
  if (!previous_was_variant) chess960 = false;
  NewGame();
  if (engine_state.analyze_mode) AnalyzePosition();
  return true;
}

bool VariantCommand(const char* line) {
  const char* name = RestAfterWord(line, "variant");
  if (std::strcmp(name, "fischerandom") != 0 && std::strcmp(name, "normal") != 0) return false;
  chess960 = std::strcmp(name, "fischerandom") == 0;
  return true;
}

bool GoCommand(const char*) {
  engine_state.force_mode = 0;
  MakeEngineMove();
  return true;
}

bool PlayOtherCommand(const char*) {
  engine_state.force_mode = 0;
  if (engine_state.ponder) PonderMove();
  return true;
}

// Base time as minutes, or minutes:seconds, in centiseconds.
bool ReadBaseTime(const char* word, i64* centiseconds) {
  const char* cursor = word;
  i32 minutes = 0;
  i32 seconds = 0;
  if (!ReadNumber(&cursor, &minutes)) return false;
  if (std::strchr(word, ':') != nullptr) {
    if (*cursor != ':') return false;
    ++cursor;
    if (!ReadNumber(&cursor, &seconds)) return false;
  }
  *centiseconds = static_cast<i64>(minutes) * 6000 + static_cast<i64>(seconds) * 100;
  return true;
}

// Seconds with an optional fraction (interfaces send 0.1 for a tenth), in centiseconds;
// digits past the hundredths are dropped.
bool ReadSeconds(const char** cursor, i64* centiseconds) {
  const bool negative = *SkipBlanks(*cursor) == '-';
  i32 seconds = 0;
  if (!ReadNumber(cursor, &seconds)) return false;
  i64 hundredths = 0;
  if (**cursor == '.') {
    ++*cursor;
    for (i32 digit = 0; **cursor >= '0' && **cursor <= '9'; ++*cursor, ++digit) {
      if (digit < 2) hundredths += (**cursor - '0') * (digit == 0 ? 10 : 1);
    }
  }
  const i64 whole = static_cast<i64>(seconds) * 100;
  *centiseconds = negative ? whole - hundredths : whole + hundredths;
  return true;
}

bool LevelCommand(const char* line) {
  const char* cursor = line + std::strlen("level");
  i32 moves = 0;
  i64 increment = 0;
  char base_word[WORD_SIZE];
  i64 base = 0;
  if (!ReadNumber(&cursor, &moves) || !ReadWord(&cursor, base_word, WORD_SIZE) || !ReadSeconds(&cursor, &increment) ||
      !ReadBaseTime(base_word, &base)) {
    return false;
  }
  std::snprintf(pgn_game_info.level_command, sizeof pgn_game_info.level_command, "%s", line);
  game_state.moves_per_control = moves;
  game_state.base_time = static_cast<u64>(base);
  game_state.increment = static_cast<u64>(increment);
  // Until "time" and "otim" tell the clocks, both hold the base time: a session typed by hand
  // sends no clocks at all, and without them the engine would think as if it had no limit.
  // A base of 0 names no clock.
  if (base > 0) {
    game_state.time_left = game_state.base_time;
    game_state.opponent_time_left = game_state.base_time;
  }
  return true;
}

// A fixed time for every move, in seconds; 0 leaves the clock alone to decide.
bool StCommand(const char* line) {
  const char* cursor = line + std::strlen("st");
  i32 seconds = 0;
  if (!ReadNumber(&cursor, &seconds) || seconds < 0) return false;
  game_state.move_time = static_cast<u64>(seconds) * 100;
  return true;
}

// The transposition tables rebuilt for a new size in megabytes, by the rule of the command line.
bool MemoryCommand(const char* line) {
  const char* cursor = line + std::strlen("memory");
  i32 megabytes = 0;
  if (!ReadNumber(&cursor, &megabytes)) return false;
  if (!IsValidHashSize(megabytes)) {
    ReportError("invalid hash size", line);
    return true;
  }
  if (FindProtocolOption("Hash", IN_BOTH)->set(megabytes) == OptionResult::NO_MEMORY)
    ReportError("cannot create hash tables", line);
  return true;
}

// The number of search threads, from the next search on (the interface's "cores").
bool CoresCommand(const char* line) {
  const char* cursor = line + std::strlen("cores");
  i32 cores = 0;
  if (!ReadNumber(&cursor, &cores)) return false;
  if (cores < 1 || cores > MAX_SEARCH_THREADS) {
    ReportError("invalid number of cores", line);
    return true;
  }
  FindProtocolOption("Threads", IN_BOTH)->set(cores);
  return true;
}

// "option NAME=VALUE" for one of the options of the feature announcement ("option NAME" for a
// button).
bool OptionCommand(const char* line) {
  const char* text = SkipBlanks(line + std::strlen("option"));
  const char* equals = std::strchr(text, '=');
  char name[128];
  const size_t length = equals != nullptr ? static_cast<size_t>(equals - text) : std::strlen(text);
  if (length >= sizeof name) {
    ReportError("unknown option", line);
    return true;
  }
  std::memcpy(name, text, length);
  name[length] = '\0';
  const OptionDef* option = FindProtocolOption(name, IN_XBOARD);
  if (equals == nullptr && (option == nullptr || option->kind != OptionKind::BUTTON)) return false;
  if (option == nullptr) {
    ReportError("unknown option", line);
    return true;
  }
  switch (SetOptionFromXboard(*option, equals != nullptr ? equals + 1 : "")) {
    case OptionResult::REFUSED:
      ReportError("invalid option value", line);
      break;
    case OptionResult::NO_BOOK_FILE:
      ReportError("file does not exist", BookFilePath());
      break;
    case OptionResult::NO_MEMORY:
      ReportError("cannot create hash tables", line);
      break;
    case OptionResult::DONE:
      break;
  }
  return true;
}

// "sd N", and "depth N" as Knights sends its difficulty: the depth limit in plies.
bool ReadDepthLimit(const char* line, const char* word) {
  const char* cursor = line + std::strlen(word);
  i32 plies = 0;
  if (!ReadNumber(&cursor, &plies)) return false;
  const i64 depth = static_cast<i64>(plies) * ONE_PLY;
  engine_state.depth_limit = depth > INT32_MAX ? INT32_MAX : depth < INT32_MIN ? INT32_MIN : static_cast<i32>(depth);
  return true;
}

bool SdCommand(const char* line) { return ReadDepthLimit(line, "sd"); }
bool DepthCommand(const char* line) { return ReadDepthLimit(line, "depth"); }

// Clock values arrive as signed 32-bit numbers and are kept as their 64-bit sign extension.
bool ReadClock(const char* line, const char* word, u64* clock) {
  const char* cursor = line + std::strlen(word);
  i32 centiseconds = 0;
  if (!ReadNumber(&cursor, &centiseconds)) return false;
  *clock = static_cast<u64>(static_cast<i64>(centiseconds));
  return true;
}

bool TimeCommand(const char* line) { return ReadClock(line, "time", &game_state.time_left); }
bool OtimCommand(const char* line) { return ReadClock(line, "otim", &game_state.opponent_time_left); }

bool UserMoveCommand(const char* line) {
  if (!MakeUserMove(line) || game_state.game_over) return true;
  if (engine_state.analyze_mode) {
    AnalyzePosition();
  } else if (!engine_state.force_mode) {
    MakeEngineMove();
  }
  return true;
}

bool PingCommand(const char* line) {
  const char* cursor = line + std::strlen("ping");
  i32 number = 0;
  if (!ReadNumber(&cursor, &number)) return false;
  char text[32];
  std::snprintf(text, sizeof text, "pong %d", number);
  SendCommand(text);
  return true;
}

bool DrawCommand(const char*) {
  // The engine takes the draw only when its own last score says it is clearly worse.
  if (game_state.score < -101) SendCommand("offer draw");
  return true;
}

// Reads "result WORD {COMMENT}"; the comment is optional and may be empty.
bool ReadResult(const char* line, char* result, char* comment, size_t comment_size) {
  const char* cursor = line + std::strlen("result");
  if (!ReadWord(&cursor, result, RESULT_SIZE)) return false;
  comment[0] = '\0';
  cursor = SkipBlanks(cursor);
  if (*cursor != '{') return true;
  ++cursor;
  const char* close = std::strchr(cursor, '}');
  size_t length = close != nullptr ? static_cast<size_t>(close - cursor) : std::strlen(cursor);
  if (length >= comment_size) length = comment_size - 1;
  std::memcpy(comment, cursor, length);
  comment[length] = '\0';
  return true;
}

bool ResultCommand(const char* line) {
  char result[RESULT_SIZE];
  char comment[sizeof pgn_game_info.result_comment];
  if (!ReadResult(line, result, comment, sizeof comment)) return false;
  if (std::strcmp(result, "*") == 0) return true;
  SetTag("Result", result);
  std::snprintf(pgn_game_info.result_comment, sizeof pgn_game_info.result_comment, "%s", comment);
  // An interface that ends a game right after the opponent's move sends "force", the move and
  // the result: a game the engine played in is recorded then too. Set-up moves alone are not.
  if (engine_state.analyze_mode || (engine_state.force_mode && !engine_state.engine_moved)) return true;
  engine_state.engine_moved = 0;
  CorrectPgnTagValues(&pgn_game_info);
  WriteFenBoard();
  WritePgnGame(&pgn_game_info, &state_history.moves[1], state_history.top);
  BlogGame(&pgn_game_info);
  // Writing the game put the board back at its start; the history starts there too, so a
  // later "undo" or "result" cannot reach the moves of the game just recorded.
  NewStateHistory();
  return true;
}

// A set-up position begins a game of its own: the moves played before it are not part of it.
void StartHistoryAtSetUpPosition() {
  game_state.ply_count = 0;
  game_state.game_over = 0;
  game_state.hopeless = 0;
  game_state.expected_reply.from = -1;
  engine_state.engine_moved = 0;
  state_history.top = 0;
  state_history.game_states[0] = game_state;
  // "bk" describes the set-up position (a book looked up by position may know it), not the
  // position the help was last written for.
  std::snprintf(book_state.book_help, sizeof book_state.book_help, "%s", WrittenBookHelp());
  state_history.book_states[0] = book_state;
}

bool SetBoardCommand(const char* line) {
  const char* fen = std::strlen(line) > 9 ? line + 9 : "";
  const u8 no_last_move = game_state.no_last_move;
  // A last move of the earlier game must not offer an en passant capture in the new position;
  // the FEN's own en passant field sets it again.
  game_state.no_last_move = 1;
  // An interface clears its board with the empty one: nothing to play or search there.
  const bool empty = std::strlen(fen) < static_cast<size_t>(FEN_SIZE) && SetEmptyBoardFen(fen);
  if (!empty && (std::strlen(fen) >= static_cast<size_t>(FEN_SIZE) || !SetBoardFen(fen))) {
    game_state.no_last_move = no_last_move;
    SendCommand("tellusererror Illegal position");
    return true;
  }
  StartHistoryAtSetUpPosition();
  ForgetExcludedMoves();
  if (engine_state.analyze_mode && IsGameOnBoard()) AnalyzePosition();
  return true;
}

void SendHint(const char* move_text) {
  char text[32];
  std::snprintf(text, sizeof text, "Hint: %s", move_text);
  SendCommand(text);
}

// Before the engine's first move of a game there is no reply it expects; the hint is then the
// book's move or a short search's. Not while pondering: that search is already running.
bool HintCommand(const char*) {
  if (!IsFakeMove(&game_state.expected_reply)) {
    SendHint(game_state.expected_reply_text);
  } else if (!engine_state.engine_moved && !engine_state.pondering && !game_state.game_over) {
    Move move;
    if (FindHintMove(&move)) SendHint(WrittenMove(&move));
  }
  return true;
}

bool BookCommand(const char*) {
  SendCommand(book_state.book_help);
  return true;
}

bool UndoCommand(const char*) {
  UndoMove();
  ForgetExcludedMoves();
  if (engine_state.analyze_mode) AnalyzePosition();
  return true;
}

bool RemoveCommand(const char*) {
  UndoMove();
  UndoMove();
  ForgetExcludedMoves();
  return true;
}

bool AnalyzeCommand(const char*) {
  engine_state.analyze_mode = 1;
  if (!game_state.game_over && IsGameOnBoard()) AnalyzePosition();
  return true;
}

// A search answers "." itself; one that has ended (at a mate, say) leaves its last figures,
// which the interface goes on asking for until the analysis ends.
bool ProgressCommand(const char*) {
  if (engine_state.analyze_mode) SendAnalysisProgress();
  return true;
}

bool NameCommand(const char* line) {
  SetTag("Black", RestAfterWord(line, "name"));
  return true;
}

bool RatingCommand(const char* line) {
  const char* cursor = line + std::strlen("rating");
  char own[WORD_SIZE];
  char opponent[WORD_SIZE];
  if (!ReadWord(&cursor, own, WORD_SIZE) || !ReadWord(&cursor, opponent, WORD_SIZE)) return false;
  // A rating of 0 means the interface does not know it.
  SetTag("WhiteElo", std::strcmp(own, "0") == 0 ? "-" : own);
  SetTag("BlackElo", std::strcmp(opponent, "0") == 0 ? "-" : opponent);
  return true;
}

bool IcsCommand(const char* line) {
  const char* site = RestAfterWord(line, "ics");
  SetTag("Site", std::strcmp(site, "-") == 0 ? "?" : site);
  return true;
}

bool ComputerCommand(const char*) {
  SetTag("BlackType", "program");
  return true;
}

// What a command needs before it can be carried out.
enum class Needs : u8 {
  kNothing,
  kBoard,  // the pieces of a game (not the empty board): it reads or plays moves
};

struct Command {
  const char* word;
  bool whole_line;  // false: any line that begins with the word
  bool (*handle)(const char* line);
  Needs needs = Needs::kNothing;
};

// Tried in this order; the first word that matches takes the line.
constexpr Command COMMANDS[] = {
    {"xboard", true, XboardCommand},
    {"protover 2", true, ProtoverCommand},
    {"accepted", false, FeatureCommand},
    {"rejected", false, FeatureCommand},
    {"new", true, NewCommand},
    {"variant", false, VariantCommand},
    {"random", true, DoNothing},
    {"force", true, SetEngineFlag<&EngineState::force_mode, 1>},
    {"go", true, GoCommand, Needs::kBoard},
    {"playother", true, PlayOtherCommand, Needs::kBoard},
    {"level", false, LevelCommand},
    {"sd", false, SdCommand},
    {"depth", false, DepthCommand},
    {"st", false, StCommand},
    {"time", false, TimeCommand},
    {"otim", false, OtimCommand},
    {"usermove", false, UserMoveCommand, Needs::kBoard},
    {"?", true, DoNothing},
    {"ping", false, PingCommand},
    {"draw", true, DrawCommand, Needs::kBoard},
    {"result", false, ResultCommand, Needs::kBoard},
    {"setboard", false, SetBoardCommand, Needs::kNothing},
    {"hint", true, HintCommand, Needs::kBoard},
    {"bk", true, BookCommand, Needs::kBoard},
    {"undo", true, UndoCommand, Needs::kBoard},
    {"remove", true, RemoveCommand, Needs::kBoard},
    {"hard", true, SetEngineFlag<&EngineState::ponder, 1>},
    {"easy", true, SetEngineFlag<&EngineState::ponder, 0>},
    {"post", true, PostCommand},
    {"nopost", true, SetEngineFlag<&EngineState::post_thinking, 0>},
    {"analyze", true, AnalyzeCommand, Needs::kNothing},
    {".", true, ProgressCommand},
    {"exit", true, SetEngineFlag<&EngineState::analyze_mode, 0>},
    {"name", false, NameCommand},
    {"rating", false, RatingCommand},
    {"ics", false, IcsCommand},
    {"computer", true, ComputerCommand},
    {"pause", true, DoNothing},
    {"resume", true, DoNothing},
    {"memory", false, MemoryCommand},
    {"cores", false, CoresCommand},
    {"option", false, OptionCommand},
    {"exclude", false, ChangeAnalysedMoves<ExcludeCommand>, Needs::kBoard},
    {"include", false, ChangeAnalysedMoves<IncludeCommand>, Needs::kBoard},
    {"ponder off", true, SetEngineFlag<&EngineState::ponder, 0>},
    {"ponder on", true, SetEngineFlag<&EngineState::ponder, 1>},
};
static_assert(sizeof COMMANDS / sizeof COMMANDS[0] == 46);

bool IsMatchingCommand(const Command& command, const char* line) {
  if (command.whole_line) return std::strcmp(line, command.word) == 0;
  return std::strncmp(line, command.word, std::strlen(command.word)) == 0;
}


// A game in this protocol has begun once the interface has named it or sent a move.
bool game_begun = false;

bool IsProtocolOpening(const char* line) {
  return std::strcmp(line, "xboard") == 0 || std::strncmp(line, "protover", 8) == 0 ||
         std::strncmp(line, "usermove", 8) == 0;
}

// Interfaces of the protocol's first version, and those that refuse the "usermove" prefix
// (the protocol's default), send the opponent's moves as bare words.
bool AreBareMovesTaken() {
  for (const Feature& feature : FEATURES)
    if (std::strcmp(feature.name, "usermove") == 0) return !feature.accepted;
  return true;
}

// A word written as a move, coordinate or SAN, legal here or not.
bool IsMoveShaped(const char* line) {
  static const std::regex shape(
      "([a-h][1-8][a-h][1-8][qrbnQRBN]?|[KQRBN]?[a-h]?[1-8]?x?[a-h][1-8](=?[QRBNqrbn])?|O-O(-O)?|0-0(-0)?)[+#]?");
  return std::regex_match(line, shape);
}

// A line that no command takes: a bare move, or an unknown command.
void ParseOtherLine(const char* line) {
  if (!AreBareMovesTaken() || !IsMoveShaped(line)) {
    ReportError("unknown command", line);
    return;
  }
  game_begun = true;
  if (!IsGameOnBoard()) {
    ReportError("no game", line);
    return;
  }
  char command[WORD_SIZE + 16];
  std::snprintf(command, sizeof command, "usermove %s", line);
  UserMoveCommand(command);
}

bool HasWhatItNeeds(const Command& command) {
  switch (command.needs) {
    case Needs::kNothing:
      return true;
    case Needs::kBoard:
      return IsGameOnBoard();
  }
  return false;
}

}  // namespace

void ParseCommand(const char* line) {
  if (IsProtocolOpening(line)) game_begun = true;
  for (const Command& command : COMMANDS) {
    if (!IsMatchingCommand(command, line)) continue;
    if (!HasWhatItNeeds(command)) {
      ReportError("no game", line);
    } else if (!command.handle(line)) {
      ReportError("unknown command", line);
    }
    previous_was_variant = command.handle == VariantCommand;
    return;
  }
  previous_was_variant = false;
  ParseOtherLine(line);
}

bool HasXboardGameBegun() { return game_begun; }

bool IsThinkingShown() {
  if (!engine_state.post_thinking) return false;
  return !xboard_seen || protover_seen || post_asked || engine_state.analyze_mode;
}

void ReceiveFeature(const char* line) {
  if (std::strlen(line) <= 9) return;
  const char* cursor = line + 9;
  char name[WORD_SIZE];
  if (!ReadWord(&cursor, name, WORD_SIZE)) return;
  const bool accepted = std::strncmp(line, "accepted", 8) == 0;
  for (Feature& feature : FEATURES) {
    if (std::strcmp(feature.name, name) != 0) continue;
    feature.accepted = accepted ? 1 : 0;
    // Only an acceptance switches the notation; a rejection leaves it as it is.
    if (accepted && std::strcmp(feature.name, "san") == 0 && std::strcmp(feature.value, "1") == 0) engine_state.use_san = 1;
    return;
  }
}
