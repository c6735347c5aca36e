// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// Reading game collections for the builder: games split into tags and moves, played through,
// filtered and counted, with the bad ones told or left out.
#include "book/collection.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "board/castling.h"
#include "board/makemove.h"
#include "board/position.h"
#include "board/startposition.h"
#include "book/collectionfile.h"
#include "book/movetrie.h"
#include "game/game.h"
#include "platform/clock.h"
#include "platform/memory.h"
#include "records/filecheck.h"
#include "records/notation.h"
#include "records/pgnscan.h"
#include "records/pgn.h"
#include "records/setboard.h"

namespace {

constexpr i64 DEFAULT_CHUNK_BYTES = i64{1} << 18;
constexpr i64 READ_BLOCK = i64{1} << 20;
constexpr i32 CHUNKS_PER_THREAD = 2;      // read ahead of the caller, per reading thread
constexpr i64 LONG_STRETCH_CHUNKS = 16;  // PGN this long without a tag line is cut at a line end
constexpr i32 MAX_TAG_NAMES = 32;     // later names are not kept, as in a game record
constexpr i32 UNKNOWN_ELO = -1;
constexpr u64 PROGRESS_MILLISECONDS = 500;
constexpr i64 PROGRESS_CHECK_GAMES = 1024;
constexpr const char START_FEN[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
static_assert(MAX_COLLECTION_LINE >= 2 * SCANNED_TOKEN_SIZE, "a line holds a kept token and its number");

// ---- chunks: whole games of one file ----

// A brace comment or a variation that the input ends inside: it would swallow every game after it.
enum class Unclosed : u8 { NONE, COMMENT, VARIATION };

// A game's move tokens follow one another in the chunk's text, each ending with a zero.
struct ScannedGame {
  i64 line;  // where it starts
  i64 text_start;
  i32 first_token, token_count;
  i32 white_result;
  i32 white_elo, black_elo;
  bool set_up;
  i64 fen_at;  // the FEN tag's value in the chunk's fens, when set up
  char result[8];
  Unclosed unclosed;
  i64 unclosed_line;  // where the comment or variation opened
  bool runs_on;       // found open at the bound of a game's text rather than at the file's end
};

enum class BadKind : u8 { NONE, SET_UP, BAD_SET_UP, ILLEGAL_MOVE, TOO_LONG, UNCLOSED_COMMENT, UNCLOSED_VARIATION };
constexpr i64 MAX_GAME_MIB = MAX_GAME_TEXT >> 20;

// A scanned game as it played on the board: its first stored moves (and their keys) lie in
// the chunk's arrays from first_move on.
struct PlayedGame {
  i32 plies, stored;
  BadKind bad;
  i64 bad_line;         // of the move that did not play
  i64 bad_text;         // where its text begins in the chunk's bad_moves
  i64 first_move;
};

struct Chunk {
  i64 sequence;
  i32 file;
  i64 first_line;
  bool file_start, file_end;
  bool cut_short;  // a game ran on to the bound of its text: what is open at the end is told
  std::string bytes;
  std::string error;  // the file could not be read on after these bytes
  // Filled by the scan:
  bool clean_end;  // the last game ended with a result or a line end, so the next chunk starts between games
  std::vector<ScannedGame> games;
  std::vector<u32> token_lines;  // each token's line, counted from first_line
  std::string text;
  std::string fens;  // the FEN tags of set-up games, each ending with a zero
  // Filled by the replay, game by game (filtered games are not played):
  std::vector<PlayedGame> played;
  std::vector<Move> moves;
  std::vector<u64> keys;
  std::string bad_moves;  // the texts of the moves that did not play, each ending with a zero
};

// ---- scanning the text of a chunk ----

enum class ByteKind : u8 { TOKEN, BLANK, NEWLINE, DELIMITER };

constexpr std::array<ByteKind, 256> BYTE_KINDS = [] {
  std::array<ByteKind, 256> kinds{};
  for (ByteKind& k : kinds) k = ByteKind::TOKEN;
  for (const int c : {' ', '\t', '\v', '\f', '\r'}) kinds[c] = ByteKind::BLANK;
  kinds['\n'] = ByteKind::NEWLINE;
  for (const int c : {'{', '(', ')', ';', '$'}) kinds[c] = ByteKind::DELIMITER;
  return kinds;
}();

ByteKind KindOf(char c) { return BYTE_KINDS[static_cast<u8>(c)]; }

enum class GameEnd : u8 { RESULT, LINE_END, NEXT_TAGS, INPUT_END };

struct Scanner {
  const char* begin;
  const char* p;
  const char* end;
  i64 line;
  bool pgn;
  Chunk* chunk;
  // The comment or outermost variation open where the input ended, if any.
  Unclosed open_kind;
  const char* open_at;
  i64 open_line;
};

bool AtLineStart(const Scanner* s) { return s->p == s->begin || s->p[-1] == '\n'; }

// Up to the line end, which stays unread.
void SkipToLineEnd(Scanner* s) {
  const void* newline = std::memchr(s->p, '\n', static_cast<size_t>(s->end - s->p));
  s->p = newline != nullptr ? static_cast<const char*>(newline) : s->end;
}

void SkipLine(Scanner* s) {
  SkipToLineEnd(s);
  if (s->p < s->end) {
    ++s->p;
    ++s->line;
  }
}

// A brace comment: in PGN it may run over lines; in a one-game-a-line text it ends with its
// line. False when the input ends inside it.
bool SkipComment(Scanner* s) {
  s->open_at = s->p;
  s->open_line = s->line;
  ++s->p;
  for (; s->p < s->end; ++s->p) {
    if (*s->p == '}') {
      ++s->p;
      return true;
    }
    if (*s->p == '\n') {
      if (!s->pgn) return true;
      ++s->line;
    }
  }
  return false;
}

// Skips what may stand between games: white space, comments and escape lines. False at the
// end of the input; unclosed is then whether it ended inside a comment.
bool SkipBetweenGames(Scanner* s, bool* unclosed) {
  *unclosed = false;
  while (s->p < s->end) {
    const char c = *s->p;
    if (c == '\n') {
      ++s->line;
      ++s->p;
    } else if (KindOf(c) == ByteKind::BLANK) {
      ++s->p;
    } else if (c == '{') {
      if (!SkipComment(s)) {
        *unclosed = true;
        s->open_kind = Unclosed::COMMENT;
      }
    } else if (c == ';' || (c == '%' && AtLineStart(s))) {
      SkipToLineEnd(s);
    } else {
      return true;
    }
  }
  return false;
}

i32 ReadElo(const char* value) {
  if (*value < '0' || *value > '9') return UNKNOWN_ELO;
  i32 elo = 0;
  for (; *value >= '0' && *value <= '9'; ++value) elo = std::min(elo * 10 + (*value - '0'), 100000);
  return *value == '\0' ? elo : UNKNOWN_ELO;
}

bool IsStartFen(const char* fen) {
  const size_t n = std::strlen(START_FEN);
  return std::strncmp(fen, START_FEN, n) == 0 && (fen[n] == '\0' || fen[n] == ' ');
}

// The tag lines at the game's start: every line that begins with "[". The tags the reader
// uses are taken from the first 32 names, as a game record keeps them.
void ReadTags(Scanner* s, ScannedGame* g) {
  std::string_view names[MAX_TAG_NAMES];
  i32 name_count = 0;
  char line[PGN_TAG_TEXT_SIZE];
  char tag[2 * PGN_TAG_TEXT_SIZE];
  while (s->p < s->end && *s->p == '[') {
    const char* start = s->p;
    SkipToLineEnd(s);
    const size_t length = std::min(static_cast<size_t>(s->p - start), sizeof line - 1);
    std::memcpy(line, start, length);
    line[length] = '\0';
    if (s->p < s->end) {
      ++s->p;
      ++s->line;
    }
    if (!SplitPgnTagLine(line, tag)) continue;
    const std::string_view name(tag);
    const char* value = tag + PGN_TAG_TEXT_SIZE;
    bool known = false;
    for (i32 i = 0; i < name_count && !known; ++i) known = names[i] == name;
    if (!known) {
      if (name_count == MAX_TAG_NAMES) continue;
      names[name_count++] = std::string_view(start + 1, name.size());
    }
    if (name == "Result") {
      g->white_result = std::strcmp(value, "1-0") == 0 ? 1 : std::strcmp(value, "0-1") == 0 ? -1 : 0;
    } else if (name == "WhiteElo") {
      g->white_elo = ReadElo(value);
    } else if (name == "BlackElo") {
      g->black_elo = ReadElo(value);
    } else if (name == "FEN") {
      g->set_up = !IsStartFen(value);
      g->fen_at = static_cast<i64>(s->chunk->fens.size());
      s->chunk->fens.append(value).push_back('\0');
    }
  }
}

bool IsAnnotationMark(const char* t, i64 n) {
  for (i64 i = 0; i < n; ++i) {
    if (t[i] != '!' && t[i] != '?') return false;
  }
  return true;
}

bool IsResult(const char* t, i64 n, char* result) {
  if (n >= static_cast<i64>(sizeof ScannedGame::result) || (*t != '1' && *t != '0' && *t != '*')) return false;
  char text[sizeof ScannedGame::result];
  std::memcpy(text, t, static_cast<size_t>(n));
  text[n] = '\0';
  if (!IsPgnResultText(text)) return false;
  std::memcpy(result, text, sizeof text);
  return true;
}

void KeepToken(Scanner* s, const char* t, i64 n) {
  Chunk* c = s->chunk;
  c->token_lines.push_back(static_cast<u32>(s->line - c->first_line));
  c->text.append(t, static_cast<size_t>(std::min<i64>(n, SCANNED_TOKEN_SIZE - 1)));
  c->text.push_back('\0');
}

// A move number joined to its move ("1.e4", "12...Nf6", as many exporters write them): the
// length of the number and its dots, or 0 when the token does not start with one.
i64 JoinedNumberLength(const char* t, i64 n) {
  i64 k = 0;
  while (k < n && t[k] >= '0' && t[k] <= '9') ++k;
  if (k == 0 || k == n || t[k] != '.') return 0;
  while (k < n && t[k] == '.') ++k;
  return k;
}

// A result joined to the next game's first tag ("1-0[Event", what concatenating files that
// lack a final line end gives): the result's length, or 0.
i64 ResultBeforeTag(const char* t, i64 n) {
  const void* bracket = std::memchr(t, '[', static_cast<size_t>(n));
  if (bracket == nullptr) return 0;
  const i64 k = static_cast<const char*>(bracket) - t;
  char result[sizeof ScannedGame::result];
  return k > 0 && IsResult(t, k, result) ? k : 0;
}

// The move text of one game, its moves kept as tokens; comments, variations, numeric
// annotations, move numbers and the marks after a move are skipped.
GameEnd ScanMoveText(Scanner* s, ScannedGame* g) {
  i32 depth = 0;  // of the variation the scan is in
  const char* variation_at = nullptr;
  i64 variation_line = 0;
  bool after_number = false;
  for (;;) {
    while (s->p < s->end && KindOf(*s->p) == ByteKind::BLANK) ++s->p;
    if (s->p == s->end) {
      if (depth > 0) {
        s->open_kind = Unclosed::VARIATION;
        s->open_at = variation_at;
        s->open_line = variation_line;
      }
      return GameEnd::INPUT_END;
    }
    const char c = *s->p;
    if (c == '\n') {
      ++s->p;
      ++s->line;
      if (!s->pgn) return GameEnd::LINE_END;
      continue;
    }
    if (c == '{') {
      if (!SkipComment(s)) {
        // Inside a variation the variation opened first, and swallows the most.
        s->open_kind = depth > 0 ? Unclosed::VARIATION : Unclosed::COMMENT;
        if (depth > 0) {
          s->open_at = variation_at;
          s->open_line = variation_line;
        }
        return GameEnd::INPUT_END;
      }
      continue;
    }
    if (c == ';' || (c == '%' && AtLineStart(s))) {
      SkipToLineEnd(s);
      continue;
    }
    if (c == '(') {
      if (depth++ == 0) {
        variation_at = s->p;
        variation_line = s->line;
      }
      ++s->p;
      continue;
    }
    if (c == ')' && depth > 0) {
      --depth;
      ++s->p;
      continue;
    }
    if (c == '$') {  // a numeric annotation
      ++s->p;
      while (s->p < s->end && *s->p >= '0' && *s->p <= '9') ++s->p;
      continue;
    }
    // A game that runs into the next game's tags ends there, without a result.
    if (s->pgn && c == '[' && depth == 0 && AtLineStart(s)) return GameEnd::NEXT_TAGS;
    const char* t = s->p++;
    if (c != ')') {
      while (s->p < s->end && KindOf(*s->p) == ByteKind::TOKEN) ++s->p;
    }
    i64 n = s->p - t;
    if (depth > 0 || IsAnnotationMark(t, n)) continue;
    if (!after_number && *t >= '0' && *t <= '9' && t[n - 1] == '.') {
      after_number = true;  // one move number before a move
      continue;
    }
    if (IsResult(t, n, g->result)) {
      SkipLine(s);  // what follows the result on its line belongs to no game
      return GameEnd::RESULT;
    }
    if (const i64 k = s->pgn ? ResultBeforeTag(t, n) : 0; k > 0) {
      IsResult(t, k, g->result);
      s->p = t + k;  // the next game's tags start right here
      return GameEnd::RESULT;
    }
    const i64 number = JoinedNumberLength(t, n);
    t += number;
    n -= number;
    while (n > 1 && (t[n - 1] == '!' || t[n - 1] == '?')) --n;
    KeepToken(s, t, n);
    after_number = false;
  }
}

// Where reading goes on after a comment or variation that the input ends inside: the next
// line that starts with a tag, as the next game's tags do; the end when there is none.
void ResumeAfterUnclosed(Scanner* s) {
  const char* p = s->open_at + 1;
  i64 line = s->open_line;
  for (; p < s->end; ++p) {
    if (*p != '\n') continue;
    ++line;
    if (p + 2 < s->end && p[1] == '[' && std::isalpha(static_cast<unsigned char>(p[2]))) {
      ++p;
      break;
    }
  }
  s->p = std::min(p, s->end);
  s->line = line;
  s->open_kind = Unclosed::NONE;
}

// A game cut off by a comment or variation that runs to the file's end is told bad where
// it opened; the scan resumes at the next tag line after it.
void ScanChunk(Chunk* c, bool pgn) {
  Scanner s{c->bytes.data(), c->bytes.data(), c->bytes.data() + c->bytes.size(), c->first_line, pgn, c,
            Unclosed::NONE, nullptr, 0};
  c->games.clear();
  c->token_lines.clear();
  c->text.clear();
  c->fens.clear();
  c->clean_end = true;
  // A byte-order mark is no text.
  if (c->file_start && c->bytes.size() >= 3 && std::memcmp(s.p, "\xEF\xBB\xBF", 3) == 0) s.begin = s.p += 3;
  for (;;) {
    bool unclosed = false;
    const bool more = SkipBetweenGames(&s, &unclosed);
    ScannedGame g{s.line, static_cast<i64>(c->text.size()), static_cast<i32>(c->token_lines.size()), 0, 0, UNKNOWN_ELO,
                  UNKNOWN_ELO, false, -1, "", Unclosed::NONE, 0, false};
    GameEnd end = GameEnd::INPUT_END;
    if (more) {
      if (pgn) ReadTags(&s, &g);
      end = ScanMoveText(&s, &g);
    } else if (!unclosed) {
      return;
    }
    if (end == GameEnd::INPUT_END && s.open_kind != Unclosed::NONE) {
      if (!c->file_end && !c->cut_short) {
        c->clean_end = false;
        return;
      }
      g.unclosed = s.open_kind;
      g.unclosed_line = s.open_line;
      g.runs_on = !c->file_end;
      if (!more) g.line = s.open_line;
      ResumeAfterUnclosed(&s);
      end = GameEnd::RESULT;
    }
    g.token_count = static_cast<i32>(c->token_lines.size()) - g.first_token;
    c->games.push_back(g);
    if (end == GameEnd::INPUT_END) {
      c->clean_end = false;
      return;
    }
  }
}

// ---- playing the scanned games, each thread on a position of its own ----

// A game cut off by an unclosed comment or variation is always told, whatever the filters.
bool IsFiltered(const CollectionSettings* s, const ScannedGame* g) {
  if (g->unclosed != Unclosed::NONE) return false;
  if (s->min_elo > 0 && (g->white_elo < s->min_elo || g->black_elo < s->min_elo)) return true;
  return g->token_count < s->min_plies;
}

// Up to the first move that does not play; nothing but pos and the chunk is written, so
// that every thread may replay chunks of its own at once.
void PlayScannedGame(Chunk* c, const ScannedGame* g, const CollectionSettings* s, Position* pos, PlayedGame* r) {
  *r = PlayedGame{0, 0, BadKind::NONE, 0, 0, static_cast<i64>(c->moves.size())};
  if (g->unclosed != Unclosed::NONE) {
    r->bad = g->unclosed == Unclosed::COMMENT ? BadKind::UNCLOSED_COMMENT : BadKind::UNCLOSED_VARIATION;
    r->bad_line = g->unclosed_line;
    r->bad_text = g->runs_on ? 1 : 0;
    return;
  }
  Move last;
  const Move* last_move = nullptr;
  if (g->set_up && !s->setup_games) {
    r->bad = BadKind::SET_UP;
    return;
  }
  if (g->set_up) {
    bool stepped = false;
    if (!SetStandardPositionFen(*pos, c->fens.data() + g->fen_at, &last, &stepped)) {
      r->bad = BadKind::BAD_SET_UP;
      r->bad_line = g->line;
      r->bad_text = static_cast<i64>(c->bad_moves.size());
      c->bad_moves.append(c->fens.data() + g->fen_at).push_back('\0');
      return;
    }
    if (stepped) last_move = &last;
  } else {
    NewStartPosition(*pos);
  }
  i64 at = g->text_start;
  for (i32 i = 0; i < g->token_count; ++i) {
    const char* token = c->text.data() + at;
    // The key history has room for one game of this length; longer ones are no chess
    // anybody would learn an opening from.
    const BadKind bad = i >= MAX_GAME_PLIES ? BadKind::TOO_LONG : BadKind::NONE;
    Move move;
    if (bad != BadKind::NONE || !ParseMoveOn(*pos, last_move, token, &move)) {
      r->bad = bad != BadKind::NONE ? bad : BadKind::ILLEGAL_MOVE;
      r->bad_line = c->first_line + c->token_lines[static_cast<size_t>(g->first_token + i)];
      r->bad_text = static_cast<i64>(c->bad_moves.size());
      c->bad_moves.append(token).push_back('\0');
      return;
    }
    if (r->stored < s->stored_plies) {
      c->moves.push_back(move);
      if (s->key_of != nullptr) c->keys.push_back(s->key_of(*pos, last_move, &move));
      ++r->stored;
    }
    MakeMove(*pos, &move);
    last = move;
    last_move = &last;
    ++r->plies;
    at += static_cast<i64>(std::strlen(token)) + 1;
  }
}

// The tokens are let go once played: a scan again (of a chunk mended with the next) makes
// them anew from the bytes.
void PlayChunk(Chunk* c, const CollectionSettings* s, Position* pos) {
  c->played.assign(c->games.size(), PlayedGame{});
  c->moves.clear();
  c->keys.clear();
  c->bad_moves.clear();
  for (size_t i = 0; i < c->games.size(); ++i) {
    if (!IsFiltered(s, &c->games[i])) PlayScannedGame(c, &c->games[i], s, pos, &c->played[i]);
  }
  std::string().swap(c->text);
  std::string().swap(c->fens);
  std::vector<u32>().swap(c->token_lines);
}

// ---- reading the files into chunks ----

struct Reader {
  const char* const* paths;
  i32 path_count;
  std::FILE* attached;  // or a stream the caller opened
  bool pgn;
  i64 chunk_bytes;
  i32 file_index;
  CollectionFile* file;
  bool failed;
  std::string carry;  // read and not yet in a chunk
  i64 searched;       // carry before this holds no cut
  i64 line;           // of carry's first byte
  bool file_start;
  i64 sequence;
  i64 settled;     // carry before this has its lone carriage returns turned into line feeds
  i64 line_bytes;  // of the line that carry ends in, so far
};

const char* FileName(const Reader* r, i32 index) { return r->attached != nullptr ? r->paths[0] : r->paths[index]; }

// A point where a chunk may end: after a line end in a text of one game a line, before a tag
// line in PGN, or, where a long stretch of PGN has no tag line, after any line end. A cut that
// falls inside a game (a comment over it, a game without a result) is found out by the scan
// and mended by the caller, which then scans the next chunk together with this one.
i64 FindCut(Reader* r) {
  const char* b = r->carry.data();
  const i64 size = static_cast<i64>(r->carry.size());
  const bool any_line = !r->pgn || size > LONG_STRETCH_CHUNKS * r->chunk_bytes;
  for (i64 i = size - 2; i >= std::max<i64>(r->searched, 1); --i) {
    if (b[i - 1] != '\n') continue;
    if (any_line) return i;
    if (b[i] != '[' || !std::isalpha(static_cast<unsigned char>(b[i + 1]))) continue;
    // The first tag of a game: the line before is no tag line.
    i64 before = i - 2;
    while (before >= 0 && b[before] != '\n') --before;
    if (b[before + 1] != '[') return i;
  }
  r->searched = std::max<i64>(size - 2, 0);
  return 0;
}

Chunk* Emit(Reader* r, i64 cut, bool file_end) {
  Chunk* c = new Chunk{};
  c->sequence = r->sequence++;
  c->file = r->file_index;
  c->first_line = r->line;
  c->file_start = r->file_start;
  c->file_end = file_end;
  c->bytes.assign(r->carry, 0, static_cast<size_t>(cut));
  r->carry.erase(0, static_cast<size_t>(cut));
  r->searched = 0;
  r->settled = std::max<i64>(r->settled - cut, 0);
  r->line += std::count(c->bytes.begin(), c->bytes.end(), '\n');
  r->file_start = false;
  return c;
}

void EndFile(Reader* r) {
  CloseCollectionFile(r->file);
  r->file = nullptr;
  ++r->file_index;
}

// A carriage return alone ends a line as a line feed does (files of old Mac programs); one
// before a line feed stays a blank. The last byte waits for the next read to tell, unless the
// file has ended.
void SettleLineEnds(Reader* r, bool file_end) {
  char* b = r->carry.data();
  const i64 size = static_cast<i64>(r->carry.size());
  const i64 last = file_end ? size : size - 1;
  for (i64 i = r->settled; i < last; ++i) {
    if (b[i] == '\r' && (i + 1 == size || b[i + 1] != '\n')) b[i] = '\n';
  }
  r->settled = std::max(r->settled, last);
}

// False when the line that the new bytes end in has grown beyond the bound: no line of a
// collection is that long, and one without an end would otherwise fill the memory.
bool IsLineBounded(Reader* r, i64 old) {
  const char* b = r->carry.data();
  const i64 size = static_cast<i64>(r->carry.size());
  i64 i = size;
  while (i > old && b[i - 1] != '\n') --i;
  r->line_bytes = i > old ? size - i : r->line_bytes + size - old;
  return r->line_bytes <= MAX_COLLECTION_LINE;
}

// The chunk of the games before the over-long line, with the error that stops the reading.
Chunk* EmitLongLine(Reader* r, char* error) {
  const i64 start = static_cast<i64>(r->carry.size()) - r->line_bytes;
  const long long line = r->line + std::count(r->carry.begin(), r->carry.begin() + start, '\n');
  std::snprintf(error, COLLECTION_ERROR_SIZE, "Error (line too long): %s:%lld: more than %lld bytes without a line end",
                FileName(r, r->file_index), line, static_cast<long long>(MAX_COLLECTION_LINE));
  Chunk* c = Emit(r, start, true);
  c->error = error;
  r->failed = true;
  EndFile(r);
  return c;
}

// The next chunk of the collection in order; null after the last one.
Chunk* ReadChunk(Reader* r) {
  char error[COLLECTION_ERROR_SIZE];
  for (;;) {
    if (r->file == nullptr) {
      if (r->failed || r->file_index >= r->path_count) return nullptr;
      r->file = r->attached != nullptr ? AttachCollectionFile(r->attached, r->paths[0])
                                       : OpenCollectionFile(r->paths[r->file_index], error);
      r->line = 1;
      r->file_start = true;
      r->carry.clear();
      r->searched = 0;
      r->settled = 0;
      r->line_bytes = 0;
      if (r->file == nullptr) {
        r->failed = true;
        Chunk* c = Emit(r, 0, true);
        c->error = error;
        return c;
      }
    }
    if (static_cast<i64>(r->carry.size()) >= r->chunk_bytes) {
      const i64 cut = FindCut(r);
      if (cut > 0) return Emit(r, cut, false);
    }
    const size_t old = r->carry.size();
    const i64 block = std::min(READ_BLOCK, r->chunk_bytes);
    r->carry.resize(old + static_cast<size_t>(block));
    const i64 n = ReadCollectionFile(r->file, reinterpret_cast<u8*>(r->carry.data() + old), block, error);
    r->carry.resize(old + static_cast<size_t>(std::max<i64>(n, 0)));
    SettleLineEnds(r, n <= 0);
    if (!IsLineBounded(r, static_cast<i64>(old))) return EmitLongLine(r, error);
    if (n <= 0) {
      Chunk* c = Emit(r, static_cast<i64>(r->carry.size()), true);
      if (n < 0) {
        c->error = error;
        r->failed = true;
      }
      EndFile(r);
      return c;
    }
  }
}

// ---- threads: one reads, the others scan and play, the caller takes the games in order ----

struct Pipeline {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Chunk*> unscanned;
  std::map<i64, Chunk*> scanned;
  i64 chunks_out = 0;  // read and not yet taken by the caller
  i64 chunk_limit = 0;
  i64 total = -1;  // chunks in all, once the reading is done
  bool stopping = false;
  std::thread reader;
  std::vector<std::thread> scanners;
};

void RunReader(Pipeline* p, Reader* r) {
  for (;;) {
    {
      std::unique_lock lock(p->mutex);
      p->changed.wait(lock, [p] { return p->stopping || p->chunks_out < p->chunk_limit; });
      if (p->stopping) return;
    }
    Chunk* c = ReadChunk(r);
    std::lock_guard lock(p->mutex);
    if (c == nullptr) {
      p->total = r->sequence;
      p->changed.notify_all();
      return;
    }
    p->unscanned.push_back(c);
    ++p->chunks_out;
    p->changed.notify_all();
  }
}

void RunScanner(Pipeline* p, const CollectionSettings* settings) {
  const std::unique_ptr<Position> pos(new Position);
  for (;;) {
    Chunk* c;
    {
      std::unique_lock lock(p->mutex);
      p->changed.wait(lock, [p] { return p->stopping || !p->unscanned.empty() || p->total >= 0; });
      if (p->stopping || p->unscanned.empty()) return;
      c = p->unscanned.front();
      p->unscanned.pop_front();
    }
    ScanChunk(c, settings->is_pgn);
    PlayChunk(c, settings, pos.get());
    std::lock_guard lock(p->mutex);
    p->scanned[c->sequence] = c;
    p->changed.notify_all();
  }
}

void FreeChunk(Chunk* c) { delete c; }

}  // namespace

struct Collection {
  CollectionSettings settings;
  Reader reader;
  Pipeline* pipeline;  // null: everything in the caller's thread
  i64 next_sequence;
  Position* position;  // where the caller's thread plays: without threads, and a mended chunk
  Chunk* chunk;  // being handed out
  size_t next_game;
  i32 file;         // of the chunk being handed out
  i64 game_number;  // in its file
  CollectionCounts counts;
  u64 started_at, shown_at;
};

namespace {

void StartPipeline(Collection* c) {
  if (c->settings.threads <= 1) return;
  Pipeline* p = new Pipeline;
  p->chunk_limit = static_cast<i64>(CHUNKS_PER_THREAD) * c->settings.threads + 2;
  c->pipeline = p;
  p->reader = std::thread(RunReader, p, &c->reader);
  for (i32 i = 0; i < c->settings.threads; ++i) p->scanners.emplace_back(RunScanner, p, &c->settings);
}

void StopPipeline(Collection* c) {
  Pipeline* p = c->pipeline;
  if (p == nullptr) return;
  {
    std::lock_guard lock(p->mutex);
    p->stopping = true;
    p->changed.notify_all();
  }
  p->reader.join();
  for (std::thread& t : p->scanners) t.join();
  for (Chunk* chunk : p->unscanned) FreeChunk(chunk);
  for (auto& [sequence, chunk] : p->scanned) FreeChunk(chunk);
  delete p;
  c->pipeline = nullptr;
}

// The next chunk in order, scanned; null at the end.
Chunk* NextScannedChunk(Collection* c) {
  Pipeline* p = c->pipeline;
  if (p == nullptr) {
    Chunk* chunk = ReadChunk(&c->reader);
    if (chunk != nullptr) {
      ScanChunk(chunk, c->settings.is_pgn);
      PlayChunk(chunk, &c->settings, c->position);
    }
    return chunk;
  }
  std::unique_lock lock(p->mutex);
  p->changed.wait(lock, [p, c] { return p->scanned.count(c->next_sequence) > 0 || p->total == c->next_sequence; });
  const auto found = p->scanned.find(c->next_sequence);
  if (found == p->scanned.end()) return nullptr;
  Chunk* chunk = found->second;
  p->scanned.erase(found);
  ++c->next_sequence;
  --p->chunks_out;
  p->changed.notify_all();
  return chunk;
}

// A chunk whose last game runs on past its end (a comment over the cut, a game without a
// result) is scanned again together with the chunks after it, up to its file's end or the
// bound of a game's text: a comment or variation still open there is told, and the reading
// goes on with the chunks after it, so one that never closes costs no more memory than that.
Chunk* NextWholeChunk(Collection* c) {
  Chunk* chunk = NextScannedChunk(c);
  while (chunk != nullptr && !chunk->clean_end && !chunk->file_end && !chunk->cut_short) {
    // The bytes at least double before each new scan, so that a game over many chunks costs
    // a few scans of it, not one per chunk.
    const size_t scanned = chunk->bytes.size();
    const size_t bound = static_cast<size_t>(MAX_GAME_TEXT);
    while (!chunk->file_end && chunk->bytes.size() < 2 * scanned && chunk->bytes.size() < bound) {
      Chunk* next = NextScannedChunk(c);
      if (next == nullptr) break;
      chunk->bytes += next->bytes;
      chunk->file_end = next->file_end;
      chunk->error = next->error;
      FreeChunk(next);
    }
    chunk->cut_short = !chunk->file_end && chunk->bytes.size() >= bound;
    if (chunk->bytes.size() == scanned && !chunk->cut_short) break;
    ScanChunk(chunk, c->settings.is_pgn);
    PlayChunk(chunk, &c->settings, c->position);
  }
  return chunk;
}

[[noreturn]] void Fail(Collection* c, const char* message) {
  StopPipeline(c);
  FatalError(message);
}

// The error line of a bad game, then where it is; the program ends there unless bad games
// are to be left out.
void ReportBadGame(Collection* c, const char* what, const char* subject, i64 line, bool from_move) {
  char message[2 * COLLECTION_ERROR_SIZE];
  const char* name = FileName(&c->reader, c->file);
  const long long number = c->game_number;
  if (!c->settings.skip_bad_games) {
    std::snprintf(message, sizeof message, "Error (%s): %s\n%s:%lld: game %lld; --skip-bad-games leaves such games out", what,
                  subject, name, static_cast<long long>(line), number);
    Fail(c, message);
  }
  std::fprintf(c->settings.report != nullptr ? c->settings.report : stderr, "Error (%s): %s\n%s:%lld: game %lld left out%s\n", what, subject, name, static_cast<long long>(line),
               number, from_move ? " from this move on" : "");
  ++c->counts.bad;
}

void ShowProgress(Collection* c, bool done) {
  const u64 now = MonotonicMilliseconds();
  if (!done && now - c->shown_at < PROGRESS_MILLISECONDS) return;
  c->shown_at = now;
  const u64 elapsed = std::max<u64>(now - c->started_at, 1);
  std::fprintf(stderr, "\r%lld games read, %lld games/s, %lld MB", static_cast<long long>(c->counts.games),
               static_cast<long long>(c->counts.games * 1000 / static_cast<i64>(elapsed)),
               static_cast<long long>(PeakResidentBytes() >> 20));
  if (done) std::fputc('\n', stderr);
  std::fflush(stderr);
}

// Hands out a game as it played; false for a set-up game left out.
bool TakeGame(Collection* c, const ScannedGame* g, const PlayedGame* r, Move* moves, u64* keys, CollectionGame* game) {
  const Chunk* chunk = c->chunk;
  game->plies = r->plies;
  game->stored = r->stored;
  game->bad = false;
  game->white_result = g->white_result;
  std::memcpy(game->result, g->result, sizeof game->result);
  const size_t first = static_cast<size_t>(r->first_move);
  std::copy_n(chunk->moves.begin() + static_cast<std::ptrdiff_t>(first), r->stored, moves);
  if (keys != nullptr && c->settings.key_of != nullptr) {
    std::copy_n(chunk->keys.begin() + static_cast<std::ptrdiff_t>(first), r->stored, keys);
  }
  if (r->bad == BadKind::NONE) return true;
  if (r->bad == BadKind::UNCLOSED_COMMENT || r->bad == BadKind::UNCLOSED_VARIATION) {
    const bool comment = r->bad == BadKind::UNCLOSED_COMMENT;
    char subject[128];
    if (r->bad_text == 0) {
      std::snprintf(subject, sizeof subject, "the \"%c\" that opens here runs to the end of the file", comment ? '{' : '(');
    } else {
      std::snprintf(subject, sizeof subject, "the \"%c\" that opens here is still open after %lld MiB", comment ? '{' : '(',
                    static_cast<long long>(MAX_GAME_MIB));
    }
    ReportBadGame(c, comment ? "unclosed comment" : "unclosed variation", subject, r->bad_line, false);
    return false;
  }
  if (r->bad == BadKind::SET_UP) {
    ReportBadGame(c, "set-up position", "the game does not start from the starting position", g->line, false);
    return false;
  }
  if (r->bad == BadKind::BAD_SET_UP) {
    ReportBadGame(c, "not a position of standard chess", chunk->bad_moves.data() + r->bad_text, g->line, false);
    return false;
  }
  if (r->bad == BadKind::TOO_LONG) {
    ReportBadGame(c, "game too long", FileName(&c->reader, c->file), r->bad_line, true);
  } else {
    ReportBadGame(c, "illegal move", chunk->bad_moves.data() + r->bad_text, r->bad_line, true);
  }
  game->bad = true;
  return true;
}

Collection* NewCollection(const char* const* paths, i32 count, std::FILE* attached, const CollectionSettings* settings) {
  Collection* c = new Collection{};
  c->settings = *settings;
  if (c->settings.chunk_bytes <= 0) c->settings.chunk_bytes = DEFAULT_CHUNK_BYTES;
  c->reader.paths = paths;
  c->reader.path_count = count;
  c->reader.attached = attached;
  c->reader.pgn = settings->is_pgn;
  c->reader.chunk_bytes = c->settings.chunk_bytes;
  c->file = -1;
  c->started_at = c->shown_at = MonotonicMilliseconds();
  c->position = new Position;
  // Collections hold standard games: their castling squares stand while the threads read.
  SetCastlingFromBoard(NEW_POSITION);
  StartPipeline(c);
  return c;
}

}  // namespace

Collection* OpenCollection(const char* const* paths, i32 path_count, const CollectionSettings* settings) {
  for (i32 i = 0; i < path_count; ++i) RequireFile(paths[i]);
  return NewCollection(paths, path_count, nullptr, settings);
}

Collection* AttachCollection(std::FILE* file, const char* name, const CollectionSettings* settings) {
  static const char* names[1];
  names[0] = name;
  return NewCollection(names, 1, file, settings);
}

bool ReadCollectionGame(Collection* c, Move* moves, u64* keys, CollectionGame* game) {
  for (;;) {
    if (c->chunk == nullptr || c->next_game == c->chunk->games.size()) {
      if (c->chunk != nullptr && !c->chunk->error.empty()) Fail(c, c->chunk->error.c_str());
      FreeChunk(c->chunk);
      c->chunk = NextWholeChunk(c);
      if (c->chunk == nullptr) return false;
      c->next_game = 0;
      if (c->chunk->file != c->file) {
        c->file = c->chunk->file;
        c->game_number = 0;
      }
      continue;
    }
    const PlayedGame* r = &c->chunk->played[c->next_game];
    const ScannedGame* g = &c->chunk->games[c->next_game++];
    ++c->game_number;
    ++c->counts.games;
    if (c->settings.progress && c->counts.games % PROGRESS_CHECK_GAMES == 0) ShowProgress(c, false);
    if (IsFiltered(&c->settings, g)) {
      ++c->counts.filtered;
      continue;
    }
    if (TakeGame(c, g, r, moves, keys, game)) return true;
  }
}

CollectionCounts CollectionGameCounts(const Collection* collection) { return collection->counts; }

void CloseCollection(Collection* c) {
  if (c->settings.progress) ShowProgress(c, true);
  StopPipeline(c);
  FreeChunk(c->chunk);
  CloseCollectionFile(c->reader.file);
  delete c->position;
  delete c;
}
