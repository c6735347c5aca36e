// The PGN readers on arbitrary game collections, read the way the book builder reads them:
// tag sections, then move tokens played on the board until a result, game after game. Each
// game is also written back as a PGN move list. Buffers are allocated at their exact sizes so
// that a write one byte past them is caught.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "board/generate.h"
#include "fuzz_support.h"
#include "records/notation.h"
#include "records/portable.h"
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
  NewRepresentation();
  NewEvaluation();
  pgn_game_info = PgnGameInfo{};
}

void ReadCollection(const uint8_t* data, size_t size, bool is_pgn, i32 token_size, std::FILE* sink) {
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartEngineOnce();
  if (size == 0) return 0;  // fmemopen refuses an empty buffer
  static std::FILE* sink = std::fopen("/dev/null", "w");
  ReadCollection(data, size, true, 512, sink);
  ReadCollection(data, size, false, 6, sink);
  return 0;
}
