// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// The xboard protocol's searches: the engine's move (book first), pondering, analysis and hints.
#include "engine/control.h"

#include <cstdio>
#include <cstring>

#include "board/makemove.h"
#include "board/position.h"
#include "book/book.h"
#include "engine/analysis.h"
#include "engine/errors.h"
#include "io/channel.h"
#include "game/finish.h"
#include "records/logs.h"
#include "records/notation.h"
#include "records/pgn.h"
#include "search/poll.h"
#include "search/pool.h"
#include "search/hash.h"
#include "search/rootsearch.h"

namespace {

constexpr i32 MOVE_WORD_SIZE = 32;
constexpr i32 ILLEGAL_MOVE_TEXT_SIZE = 544;  // the answer shows at most this much of the word
// Quarter plies of the search behind a hint: quick, and better than no hint at all.
constexpr i32 HINT_DEPTH = 4 * ONE_PLY;

u64 analysed_key = 0;
bool has_analysed = false;

const Move* LastMoveOrNone() { return game_state.no_last_move ? nullptr : &game_state.last_move; }

// A game that has filled the history takes no further move, from either side.
bool RefuseLongGame(const char* what) {
  if (!IsGameHistoryFull()) return false;
  ReportError("game too long", what);
  return true;
}

void UpdateHalfmoveClock(const Move* move) {
  game_state.halfmove_clock = IsPawnPushMove(move) || IsCaptureMove(move) ? 0 : game_state.halfmove_clock + 1;
}

// Hopeless: clearly lost on the board and by the search, while the opponent still has the time
// to win it; resignation counts such moves.
bool IsHopelessMove(i32 score) {
  const i32 engine = game_position.side_to_move ^ 1;
  const i32 material = game_position.piece_weight_eval[engine] - game_position.piece_weight_eval[game_position.side_to_move];
  return score <= -900 && material <= -900 && game_state.opponent_time_left > 2999;
}

// A repetition the engine walks into with a score it does not want to lose is drawn in the
// tables, so that the next search sees it as the draw it is.
void ForceRepetitionDraw() {
  const u64 key = game_position.zobrist_keys()[game_position.zobrist_ply_number - 2];
  EngineSearch().tables.ForceExact(key, 0);
}

// Coordinates are four characters and a promotion piece, and nothing after them: "e2e4xyz"
// is no move, not e2e4.
bool IsWholeCoordinateMove(const char* text, i32 length) {
  if (!IsInCan(text)) return true;  // another notation, read as such
  return length == 4 || (length == 5 && std::strchr("qrbnQRBN", text[4]) != nullptr);
}

// A move word too long for any notation is refused without being cut to something legal.
bool ReadUserMove(const char* word, i32 length, Move* move) {
  char text[MOVE_WORD_SIZE];
  if (length >= MOVE_WORD_SIZE) return false;
  std::memcpy(text, word, static_cast<size_t>(length));
  text[length] = '\0';
  return IsWholeCoordinateMove(text, length) && ParseMove(text, move);
}

// Mate or stalemate, with both kings on the board (an emptied board is no game).
bool IsGameOverOnBoard() {
  if (game_position.pieces_by_type[WHITE][KING] == 0 || game_position.pieces_by_type[BLACK][KING] == 0) return false;
  return IsMate(game_position, LastMoveOrNone()) || IsStalemate(game_position, LastMoveOrNone());
}

void RefreshBookHelp() {
  std::snprintf(book_state.book_help, sizeof book_state.book_help, "%s", WrittenBookHelp());
}

}  // namespace

void MakeEngineMove() {
  if (RefuseLongGame("no room for the engine's move")) return;
  Move move{};
  move.from = -1;
  Move reply{};
  reply.from = -1;
  pgn_game_info.engine_color = game_position.side_to_move;
  i32 score = 0;
  if (!GetNextBookMove(&move)) score = FindBestMove(&move, &reply, LastMoveOrNone());
  // Without a legal move there is nothing to send, and the position stays as it is; a game
  // that ended on the board set up is told as any other end.
  if (IsFakeMove(&move)) {
    if (IsGameOverOnBoard()) CheckEndOfGame(LastMoveOrNone());
    return;
  }
  // A search stopped before it scored any move knows nothing about the position: the last
  // real score stands, so that neither a draw offer nor resignation is decided on no score.
  if (score <= -NO_SCORE) score = game_state.score;
  const bool was_repetition = IsNfoldRepetition(2);
  char line[64];
  std::snprintf(line, sizeof line, "move %s", WrittenMove(&move));
  MakeMove(game_position, &move);
  ForgetExcludedMoves();
  game_state.ply_count++;
  game_state.no_last_move = 0;
  game_state.score = score;
  game_state.last_move = move;
  game_state.expected_reply = reply;
  if (!IsFakeMove(&reply)) {
    std::snprintf(game_state.expected_reply_text, sizeof game_state.expected_reply_text, "%s", WrittenMove(&reply));
  }
  UpdateHalfmoveClock(&move);
  game_state.hopeless = IsHopelessMove(score) ? 1 : 0;
  if (was_repetition && IsNfoldRepetition(2) && score >= 0) ForceRepetitionDraw();
  RefreshBookHelp();
  SendCommand(line);
  engine_state.engine_moved = 1;
  CheckEndOfGame(&move);
  SaveIntoStateHistory(&state_history, &move, &game_state, &book_state);
  // A game played without a book is out of it from the first move on.
  const bool out_of_book = !book_state.in_book || !engine_state.use_book;
  if (engine_state.ponder && !game_state.game_over && out_of_book) PonderMove();
}

bool MakeUserMove(const char* line) {
  if (RefuseLongGame(line)) return false;
  const char* word = line + std::strlen("usermove");
  while (*word == ' ' || *word == '\t') ++word;
  const i32 length = static_cast<i32>(std::strcspn(word, " \t"));
  Move move{};
  if (!ReadUserMove(word, length, &move)) {
    char text[ILLEGAL_MOVE_TEXT_SIZE];
    std::snprintf(text, sizeof text, "Illegal move: %.*s", length, word);
    SendCommand(text);
    BlogError(text);
    return false;
  }
  pgn_game_info.engine_color = game_position.side_to_move ^ 1;
  MakeForceMove(&move);
  ForgetExcludedMoves();
  SetNextBookMove(&move);
  RefreshBookHelp();
  CheckEndOfGame(&move);
  SaveIntoStateHistory(&state_history, &move, &game_state, &book_state);
  return true;
}

void PonderMove() {
  engine_state.pondering = 1;
  FindBestMove(nullptr, nullptr, LastMoveOrNone());
  engine_state.pondering = 0;
}

void AnalyzePosition() {
  EngineSearch().analysis = AnalyzeInfo{};  // a position without a legal move runs no iteration
  UseAnalysisLimits();
  FindBestMove(nullptr, nullptr, LastMoveOrNone());
  ClearAnalysisLimits();
  // Final figures for the interface, which keeps asking for them after the search has ended.
  AnalyzeInfo& analysis = EngineSearch().analysis;
  analysis.elapsed = SearchElapsed(EngineSearch().main.info);
  // The count starts below zero and reaches it at the first node; no node, no count.
  analysis.nodes = static_cast<i64>(SearchNodes()) > 0 ? SearchNodes() : 0;
  analysed_key = game_position.zobrist_key;
  has_analysed = true;
}

bool IsBoardAnalysed() { return has_analysed && analysed_key == game_position.zobrist_key; }

bool FindHintMove(Move* move) {
  const BookState book_before = book_state;
  const bool in_book = GetNextBookMove(move);
  book_state = book_before;
  if (in_book) return true;
  const i32 depth_limit = engine_state.depth_limit;
  const u8 post_thinking = engine_state.post_thinking;
  engine_state.depth_limit = HINT_DEPTH;
  engine_state.post_thinking = 0;
  move->from = -1;
  FindBestMove(move, nullptr, LastMoveOrNone());
  engine_state.depth_limit = depth_limit;
  engine_state.post_thinking = post_thinking;
  return !IsFakeMove(move);
}
