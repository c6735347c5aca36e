// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// The play-mode book read from arbitrary files, then followed in play and listed: the body that
// the targets for the own format and for Polyglot books share, each with a file name of its
// format. A damaged file is refused through the fatal exit, which here jumps back instead of
// ending the process; whatever is accepted must play only moves the board has.
#pragma once
#include <unistd.h>

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "board/generate.h"
#include "book/book.h"
#include "fuzz_support.h"
#include "records/filecheck.h"

inline char* book_target_path = nullptr;
inline std::jmp_buf book_target_refusal;

inline void JumpBackOnBookRefusal(const char*) { std::longjmp(book_target_refusal, 1); }

inline void RemoveBookTargetFile() { unlink(book_target_path); }

// path is a mkstemps template whose last suffix_length characters stay as they are.
inline void StartBookTarget(char* path, int suffix_length) {
  StartEngineOnce();
  book_target_path = path;
  const int fd = mkstemps(path, suffix_length);
  if (fd < 0) FuzzFailure("cannot create", path);
  close(fd);
  std::atexit(RemoveBookTargetFile);
  SetFatalErrorHandler(JumpBackOnBookRefusal);
}

inline bool IsMoveOnBoard(const Move& move) {
  Move legal[MAX_MOVES];
  i32 n = 0;
  GenerateAllLegalMoves(game_position, legal, &n, game_state.no_last_move ? nullptr : &game_state.last_move);
  for (i32 i = 0; i < n; ++i) {
    if (IsSameMoveRecord(legal[i], move)) return true;
  }
  return false;
}

// The engine's side of a game that stays in the book as long as it can, its help text
// written in both notations along the way.
inline void PlayOutOfBook() {
  engine_state.use_book = 1;
  NewGame();
  for (i32 ply = 0; ply < 24; ++ply) {
    engine_state.use_san = static_cast<u8>(ply & 1);
    WrittenBookHelp();
    Move move{};
    if (!GetNextBookMove(&move)) break;
    FUZZ_CHECK(IsMoveOnBoard(move), "a book move the position does not have");
    MakeForceMove(&move);
  }
  engine_state.use_san = 0;
  engine_state.use_book = 0;
}

inline void RunBookTarget(const uint8_t* data, size_t size) {
  RewriteFuzzFile(book_target_path, data, size);
  // A refusal leaves what was read hanging from the play-mode book, which frees it.
  bool readable = false;
  if (setjmp(book_target_refusal) == 0) {
    InitializeBook(book_target_path);
    readable = true;
    PlayOutOfBook();
  }
  FinalizeBook();
  // The listing reads the file into a book of its own, out of this target's reach, so it is
  // only given a file that reads; its own refusal frees what it read.
  if (readable && setjmp(book_target_refusal) == 0) ShowBook(book_target_path, "/dev/null");
  engine_state.use_san = 0;
}
