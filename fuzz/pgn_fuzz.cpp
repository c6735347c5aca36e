// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// The PGN readers on arbitrary game collections, read the way the book builder reads them:
// tag sections, then move tokens played on the board until a result, game after game. Each
// game is also written back as a PGN move list. Buffers are allocated at their exact sizes so
// that a write one byte past them is caught. The book builder's collection reader must read
// the same games wherever the text has none of the annotations that only it skips, and the
// same games whatever its thread count and wherever its chunks are cut.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <memory>
#include <vector>

#include "board/generate.h"
#include "board/startposition.h"
#include "book/collection.h"
#include "fuzz_support.h"
#include "records/filecheck.h"
#include "records/notation.h"
#include "records/pgn.h"
#include "board/material.h"
#include "search/evaluate.h"

namespace {

constexpr i32 TAG_BUFFER = 1024;

// The next character after any white space, left unread; EOF at the end of the input.
int PeekPastBlanks(std::FILE* file) {
  int c = std::getc(file);
  while (c != EOF && std::isspace(c)) c = std::getc(file);
  if (c != EOF) std::ungetc(c, file);
  return c;
}

int Peek(std::FILE* file) {
  const int c = std::getc(file);
  if (c != EOF) std::ungetc(c, file);
  return c;
}

// What the book builder resets per game: no new tables, which a collection of many small
// games would spend its time clearing.
void NewGameFromStart() {
  NewGameState();
  NewRepresentation(game_position);
  NewEvaluation(game_position);
  pgn_game_info = PgnGameInfo{};
}

// The games as this reader finds them: their stored moves, until the first that does not play.
struct ReadGames {
  std::vector<std::vector<Move>> games;
  bool refused = false;
};

void ReadCollection(const uint8_t* data, size_t size, bool is_pgn, i32 token_size, std::FILE* sink, ReadGames* read) {
  std::FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "r");
  if (file == nullptr) return;
  const std::unique_ptr<char[]> tag(new char[TAG_BUFFER]);
  const std::unique_ptr<char[]> token(new char[static_cast<size_t>(token_size)]);
  static Move moves[MAX_GAME_PLIES];
  while (PeekPastBlanks(file) != EOF) {
    NewGameFromStart();
    if (is_pgn) {
      while (Peek(file) == '[' && ReadNextPgnTag(file, tag.get())) {
        FUZZ_CHECK(std::strlen(tag.get()) < 512 && std::strlen(tag.get() + 512) < 512, "tag");
        SetPgnTagValueByName(&pgn_game_info, tag.get(), tag.get() + 512);
      }
    }
    i32 n = 0;
    bool playable = true;
    while (ReadNextPgnMove(file, token.get(), token_size)) {
      FUZZ_CHECK(std::strlen(token.get()) < static_cast<size_t>(token_size), "token");
      Move move;
      if (!playable || n >= MAX_GAME_PLIES || !ParseMove(token.get(), &move)) {
        playable = false;
        continue;
      }
      MakeForceMove(&move);
      moves[n++] = move;
    }
    if (!read->refused) {
      if (playable) {
        read->games.emplace_back(moves, moves + n);
      } else {
        read->refused = true;
      }
    }
    // Whatever follows the result on its line belongs to no game.
    for (int c = std::getc(file); c != EOF && c != '\n'; c = std::getc(file)) {
    }
    // Back to the start, and the game written out as the game file would write it.
    NewGameFromStart();
    const PositionCopy start = PositionNow();
    engine_state.use_san = static_cast<u8>(n & 1);
    WritePgnMoveList(sink, moves, n, true, 1, 80, "*");
    engine_state.use_san = 0;
    FUZZ_CHECK(PositionNow() == start, "move list writer left the board changed");
  }
  std::fclose(file);
}

// The games as the collection reader finds them, bad games left out from their bad move on.
struct CollectedGames {
  std::vector<std::vector<Move>> games;
  std::vector<bool> bad;
  CollectionCounts counts;
};

std::vector<Move> stored(MAX_GAME_PLIES);

CollectedGames ReadWithCollection(const uint8_t* data, size_t size, bool is_pgn, i32 threads, i64 chunk_bytes,
                                  std::FILE* sink) {
  CollectedGames read;
  std::FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "r");
  if (file == nullptr) return read;
  CollectionSettings settings{};
  settings.is_pgn = is_pgn;
  settings.skip_bad_games = true;
  settings.threads = threads;
  settings.chunk_bytes = chunk_bytes;
  settings.report = sink;
  settings.stored_plies = MAX_GAME_PLIES;
  Collection* collection = AttachCollection(file, "fuzz input", &settings);
  CollectionGame game;
  while (ReadCollectionGame(collection, stored.data(), nullptr, &game)) {
    FUZZ_CHECK(game.stored == game.plies, "a game longer than the key history was not refused");
    read.games.emplace_back(stored.begin(), stored.begin() + game.stored);
    read.bad.push_back(game.bad);
  }
  read.counts = CollectionGameCounts(collection);
  CloseCollection(collection);
  std::fclose(file);
  return read;
}

void CheckSameGames(const std::vector<std::vector<Move>>& a, const std::vector<std::vector<Move>>& b, const char* what) {
  FUZZ_CHECK(a.size() == b.size(), what);
  for (size_t g = 0; g < a.size(); ++g) {
    FUZZ_CHECK(a[g].size() == b[g].size(), what);
    for (size_t i = 0; i < a[g].size(); ++i) FUZZ_CHECK(IsSameMoveRecord(a[g][i], b[g][i]), what);
  }
}

void CheckSameCollection(const CollectedGames& a, const CollectedGames& b) {
  CheckSameGames(a.games, b.games, "the games depend on the threads or the chunks");
  FUZZ_CHECK(a.bad == b.bad && a.counts.games == b.counts.games && a.counts.bad == b.counts.bad,
             "the bad games depend on the threads or the chunks");
}

// Text without any of the annotations that only the collection reader skips.
bool IsPlainText(const uint8_t* data, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    if (std::strchr("{}();%$!?", data[i]) != nullptr && data[i] != '\0') return false;
    if (data[i] >= 0x80) return false;  // a byte-order mark among them
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartEngineOnce();
  if (size == 0) return 0;  // fmemopen refuses an empty buffer
  static std::FILE* sink = std::fopen("/dev/null", "w");
  for (const bool is_pgn : {true, false}) {
    const CollectedGames serial = ReadWithCollection(data, size, is_pgn, 1, 0, sink);
    // Cuts anywhere, scanned on threads: the games stay the same. Starting threads costs more
    // than reading most inputs, so one format per input is read so.
    if (is_pgn == ((data[0] & 1) != 0)) {
      CheckSameCollection(serial, ReadWithCollection(data, size, is_pgn, 2, 1 + static_cast<i64>(data[0] % 64), sink));
    }
    // Where the stdio readers take every game of plain PGN, the collection reader reads the same.
    if (is_pgn && IsPlainText(data, size)) {
      ReadGames by_stdio;
      ReadCollection(data, size, is_pgn, 512, sink, &by_stdio);
      // The stdio readers know no set-up games, which are the only bad ones left where they
      // took every game.
      if (!by_stdio.refused && serial.counts.bad == 0) {
        CheckSameGames(by_stdio.games, serial.games, "collection reader read other games");
      }
    }
  }
  ReadGames short_tokens;
  ReadCollection(data, size, false, 6, sink, &short_tokens);
  return 0;
}
