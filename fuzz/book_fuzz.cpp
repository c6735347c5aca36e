// The opening book read from arbitrary files, then listed and followed in play. A damaged file
// is refused through the fatal exit, which here jumps back instead of ending the process; a
// refusal must leave nothing allocated that the trie root does not still reach, and whatever
// is accepted must list and play without touching anything outside the board.
#include <fcntl.h>
#include <unistd.h>

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "book/book.h"
#include "fuzz_support.h"
#include "records/enforce.h"

namespace {

char book_path[] = "/tmp/olvenir-book-fuzz-XXXXXX";
std::jmp_buf refusal;

void JumpBackOnRefusal(const char*) { std::longjmp(refusal, 1); }

void WriteBookFile(const uint8_t* data, size_t size) {
  const int fd = open(book_path, O_WRONLY | O_TRUNC);
  if (fd < 0) FuzzFailure("cannot rewrite", book_path);
  for (size_t done = 0; done < size;) {
    const ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) FuzzFailure("cannot write", book_path);
    done += static_cast<size_t>(n);
  }
  close(fd);
}

void RemoveBookFile() { unlink(book_path); }

// The engine's side of a game that stays in the book as long as it can, its help text
// written in both notations along the way.
void PlayOutOfBook() {
  engine_state.use_book = 1;
  NewGame();
  for (i32 ply = 0; ply < 24; ++ply) {
    engine_state.use_san = static_cast<u8>(ply & 1);
    WrittenBookHelp();
    Move move{};
    if (!GetNextBookMove(&move)) break;
    MakeForceMove(&move);
  }
  engine_state.use_san = 0;
  engine_state.use_book = 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartEngineOnce();
  const int fd = mkstemp(book_path);
  if (fd < 0) FuzzFailure("cannot create", book_path);
  close(fd);
  std::atexit(RemoveBookFile);
  SetFatalErrorHandler(JumpBackOnRefusal);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WriteBookFile(data, size);
  // The trie root is the play-mode book; a refusal leaves what was read hanging from it.
  bool readable = false;
  if (setjmp(refusal) == 0) {
    InitializeBook(book_path);
    readable = true;
    PlayOutOfBook();
  }
  FinalizeBook();
  // The listing reads the file into a trie of its own on its stack, out of this target's
  // reach, so it is only given a file that reads; its own refusal (an unplayable move) frees
  // that trie.
  if (readable && setjmp(refusal) == 0) ShowBook(book_path, "/dev/null");
  engine_state.use_san = 0;
  return 0;
}
