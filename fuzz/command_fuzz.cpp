// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// The whole command interpreter fed an arbitrary command stream: the input goes onto a pipe
// that becomes standard input, and the main loop runs as the program runs it, from the state
// start-up leaves (no game until "new", a small book loaded), until "quit" or the end of the
// input. The end of the input quits through the engine's own shutdown, which here jumps back
// to the fuzzer. Searches are held to the first iteration so that every input stays quick.
#include <fcntl.h>
#include <unistd.h>

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "book/book.h"
#include "engine/protocol.h"
#include "fuzz_support.h"
#include "records/notation.h"
#include "records/pgn.h"
#include "search/pool.h"
#include "search/poll.h"
#include "search/rootsearch.h"
#include "search/budget.h"
#include "search/deepening.h"

namespace {

constexpr i32 DEPTH_CAP = 4;  // one ply: the search still runs its first, three-ply iteration

// Lines of a small book, so that the engine plays out of it and "bk" has moves to show.
constexpr const char* BOOK_LINES[] = {
    "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6",
    "e2e4 c7c5 g1f3 d7d6 d2d4 c5d4",
    "d2d4 d7d5 c2c4 e7e6 b1c3 g8f6",
    "d2d4 g8f6 c2c4 g7g6 b1c3 f8g7",
};

std::jmp_buf quit_jump;
char work_dir[] = "/tmp/olvenir-command-fuzz-XXXXXX";
int fuzzer_dir = -1;  // where libFuzzer writes its corpus and artifacts

// A quit may come in a poll of a search with helper threads: they end before the jump, or they
// would go on searching, into the next input's search objects.
void JumpBackOnQuit() {
  StopHelpers();
  std::longjmp(quit_jump, 1);
}

void LoadBook() {
  InitMoveTrie(&book);
  for (const char* line : BOOK_LINES) {
    NewGame();
    Move moves[8];
    i32 n = 0;
    char text[8];
    for (const char* p = line; *p != '\0' && n < 8;) {
      std::memcpy(text, p, 4);
      text[4] = '\0';
      if (!ParseMove(text, &moves[n])) FuzzFailure("book line", line);
      MakeForceMove(&moves[n++]);
      p += p[4] == ' ' ? 5 : 4;
    }
    InsertIntoMoveTrie(&book, moves, n, false);
  }
}

// Back to what start-up leaves behind in play mode: the tables built, the settings of the
// engine state, an empty board and empty records, and the random generator at its seed.
void ResetToStartUp() {
  InitializeEngineState();
  engine_state.hash_size = 1;
  PositionCopy empty{};
  RestorePosition(game_position, &empty);
  std::memset(game_position.zobrist_key_buffer, 0, sizeof game_position.zobrist_key_buffer);
  std::memset(game_position.zobrist_xor_buffer, 0, sizeof game_position.zobrist_xor_buffer);
  game_state = GameState{};
  std::memset(&state_history, 0, sizeof state_history);
  pgn_game_info = PgnGameInfo{};
  book_state = BookState{};
  EngineSearch().main.info = SearchInfo{};
  ClearChannel();
  EngineSearch().analysis = AnalyzeInfo{};
  for (Feature& feature : FEATURES) feature.accepted = 0;
  EngineSearch().tables.Clear();
  SeedRandom(5);
}

// The input as standard input: a pipe that holds all of it, its writing end already closed.
bool PutOnStandardInput(const uint8_t* data, size_t size) {
  int ends[2];
  if (pipe(ends) != 0) return false;
  const int room = fcntl(ends[1], F_SETPIPE_SZ, 1 << 20);
  if (room > 0 && size > static_cast<size_t>(room)) size = static_cast<size_t>(room);
  for (size_t done = 0; done < size;) {
    const ssize_t n = write(ends[1], data + done, size - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  close(ends[1]);
  const bool ok = dup2(ends[0], 0) == 0;
  close(ends[0]);
  return ok;
}

void RemoveLogs() {
  for (const char* log : {"GameLog", "GameLog.pgn", "GameLog.fen", "ErrorLog"}) unlink(log);
}

void RemoveWorkDir() {
  if (chdir(work_dir) == 0) RemoveLogs();
  if (fuzzer_dir >= 0 && fchdir(fuzzer_dir) == 0) rmdir(work_dir);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartEngineOnce();
  LoadBook();
  if (mkdtemp(work_dir) == nullptr) FuzzFailure("cannot create", work_dir);
  fuzzer_dir = open(".", O_RDONLY | O_DIRECTORY);
  std::atexit(RemoveWorkDir);
  // The engine's answers go nowhere; libFuzzer reports on standard error.
  const int null = open("/dev/null", O_WRONLY);
  dup2(null, 1);
  close(null);
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  SetQuitHandler(JumpBackOnQuit);
  UseXboardSearch();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!PutOnStandardInput(data, size)) FuzzFailure("cannot set up standard input");
  // The engine writes its logs into the working folder: a folder of its own, emptied each time.
  if (chdir(work_dir) != 0) FuzzFailure("cannot enter", work_dir);
  RemoveLogs();
  ResetToStartUp();
  engine_state.use_book = 1;
  static char line[MAIN_LINE_SIZE];
  if (setjmp(quit_jump) == 0) {
    for (;;) {
      ReceiveCommand(line, MAIN_LINE_SIZE);
      if (std::strcmp(line, "quit") == 0) break;
      // Tables of up to 4095 megabytes would take the fuzzer's memory: they stay at 1.
      if (std::strncmp(line, "memory", 6) == 0) continue;
      // "new" and "sd" set the depth again, so the cap goes on before every command.
      engine_state.depth_limit = DEPTH_CAP;
      ParseCommand(line);
    }
  }
  if (fchdir(fuzzer_dir) != 0) FuzzFailure("cannot return to the fuzzer's folder");
  return 0;
}
