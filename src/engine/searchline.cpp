// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// The xboard protocol's side of a running search: what each line that arrives meanwhile
// means (answered at once, ending the search, or held for the main loop), the "stat01:"
// progress answer, and the thinking line.
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "engine/control.h"
#include "engine/errors.h"
#include "engine/protocol.h"
#include "game/finish.h"
#include "game/game.h"
#include "records/pgn.h"
#include "search/poll.h"
#include "search/pool.h"
#include "search/rootsearch.h"
#include "search/tableline.h"

namespace {

constexpr char TO_REPLY[4][12] = {"post", "nopost", "easy", "hard"};
constexpr char TO_STOP[12][12] = {"new",      "force", "time",   "otim",    "usermove", "result",
                                  "setboard", "undo",  "remove", "analyze", "exit",     "quit"};

// The line being judged, once taken from the channel.
char taken[MAIN_LINE_SIZE];

void TakeLine() { TakeLookedLine(taken, MAIN_LINE_SIZE); }

bool IsLineIn(const char* line, const char (*table)[12], i32 count, bool whole_line) {
  for (i32 i = 0; i < count; i++) {
    const i32 length = static_cast<i32>(std::strlen(table[i]));
    if (whole_line ? std::strcmp(line, table[i]) == 0 : std::strncmp(line, table[i], length) == 0) return true;
  }
  return false;
}

void WriteProgress() {
  char text[128];
  const AnalyzeInfo& analysis = EngineSearch().analysis;
  std::snprintf(text, sizeof text, "stat01:%8" PRIu64 "%11" PRIu64 "%3d%4d%4d%8s", analysis.elapsed, analysis.nodes,
                analysis.depth, analysis.moves_left, analysis.moves_total, analysis.current_move);
  SendCommand(text);
}

void SendProgress() {
  EngineSearch().analysis.elapsed = SearchElapsed(EngineSearch().main.info);
  EngineSearch().analysis.nodes = SearchNodes();
  WriteProgress();
}

// Takes the line and carries it out inside the search.
PollAnswer TakeAndParse(PollAnswer answer) {
  TakeLine();
  ParseCommand(taken);
  return answer;
}

PollAnswer JudgeSearchLine(const char* line) {
  const bool pondering = engine_state.pondering != 0;
  if (line[0] == '?') {
    TakeLine();
    return pondering ? PollAnswer::TAKEN : PollAnswer::STOP_TAKEN;
  }
  if (line[0] == '.') {
    TakeLine();
    SendProgress();
    return PollAnswer::TAKEN;
  }
  // Pondering and analysis have no clock to end them, so whatever is not answered here
  // goes to the main loop at once (below) instead of waiting behind the search.
  const bool unbounded = pondering || engine_state.analyze_mode;
  if (unbounded && std::strncmp(line, "ping", 4) == 0) return TakeAndParse(PollAnswer::TAKEN);
  if (pondering) {
    if (std::strcmp(line, "draw") == 0) return TakeAndParse(PollAnswer::TAKEN);
    if (std::strcmp(line, "easy") == 0) return TakeAndParse(PollAnswer::STOP_TAKEN);
  }
  if (std::strcmp(line, "pause") == 0) {
    TakeLine();
    TakeLine();  // the line that ends the pause is dropped unread
    return PollAnswer::TAKEN;
  }
  if (IsLineIn(line, TO_REPLY, 4, true)) return TakeAndParse(PollAnswer::TAKEN);
  if (IsLineIn(line, TO_STOP, 12, false)) return PollAnswer::STOP_HELD;
  if (std::strcmp(line, "bk") == 0) {
    if (pondering || engine_state.analyze_mode) return TakeAndParse(PollAnswer::TAKEN);
    TakeLine();
    return PollAnswer::TAKEN;
  }
  if (std::strcmp(line, "hint") == 0) {
    if (pondering) return TakeAndParse(PollAnswer::TAKEN);
    TakeLine();
    return PollAnswer::TAKEN;
  }
  // Held: a search on the engine's own clock ends soon and the main loop takes the line
  // then; an unbounded search would hide it, and every line behind it, for good.
  return unbounded ? PollAnswer::STOP_HELD : PollAnswer::HELD;
}

// Interfaces read 100000 + N as a mate in N moves and -100000 - N as mated in N; the search
// counts quarter plies to the capture of the king, two plies to a move.
i32 ThinkingScore(i32 score) {
  if (!IsMateEval(score)) return score;
  const i32 moves = (KING_CAPTURE - (score > 0 ? score : -score)) / 8;
  return score > 0 ? 100000 + moves : -100000 - moves;
}

// Written with the runtime's formatted output, not as one SendCommand line: the move list
// comes from the PGN writer, which writes to a stream.
void PrintThinkingLine(i32 plies, i32 score, const Line* line) {
  if (!IsThinkingShown()) return;
  // A line of one move (a table hit at the root) is carried on from the tables; longer ones
  // are shown as the search found them.
  static Line extended;
  if (line->count == 1) {
    extended = *line;
    ExtendLineFromTables(EngineSearch().tables, game_position, &extended, plies, game_state.no_last_move ? nullptr : &game_state.last_move);
    line = &extended;
  }
  std::printf("%2d%8d%8" PRIu64 "%11" PRIu64 "   ", plies, ThinkingScore(score), SearchElapsed(EngineSearch().main.info), SearchNodes());
  WritePgnMoveList(stdout, line->moves, line->count, true, game_state.ply_count + pgn_game_info.first_ply, 1000000,
                   nullptr);
  std::printf("\n");
  // Nobody reads the thinking any more: as with any other answer, the engine ends.
  if (std::ferror(stdout)) QuitEngine();
}

// Several lines of one iteration are told the same way, one after the other. They come worst
// first: XBoard puts each new line of a depth above the others when the moves are numbered, so
// the best line ends on top.
void PrintNumberedThinkingLine(i32 plies, i32 score, const Line* line, i32) { PrintThinkingLine(plies, score, line); }

constexpr SearchFrontEnd XBOARD_SEARCH = {JudgeSearchLine, PrintThinkingLine, PrintNumberedThinkingLine, true};

}  // namespace

void SendAnalysisProgress() {
  if (!IsBoardAnalysed()) EngineSearch().analysis = AnalyzeInfo{};
  WriteProgress();
}

void UseXboardSearch() {
  SetSearchFrontEnd(&XBOARD_SEARCH);
  SetLineRefusal(ReportError);
}
