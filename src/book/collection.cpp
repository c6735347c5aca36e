#include "book/collection.h"

#include <cstring>

#include "board/position.h"
#include "book/movetrie.h"
#include "game/game.h"
#include "records/enforce.h"
#include "records/notation.h"
#include "records/pgnscan.h"
#include "records/portable.h"

namespace {

// A whole buffer per read: going through stdio a character at a time costs a call and a
// lock per byte. The file stays in text mode, so line ends are what stdio makes of them.
struct BufferSource {
  Collection* c;
  int Get() {
    if (c->at == c->end) {
      c->end = static_cast<i32>(std::fread(c->buffer, 1, sizeof c->buffer, c->file));
      c->at = 0;
      if (c->end == 0) return EOF;
    }
    return c->buffer[c->at++];
  }
  // Only the byte just read is ever put back, so it is still in the buffer.
  void Unget(int) { --c->at; }
  int Peek() {
    const int ch = Get();
    if (ch != EOF) Unget(ch);
    return ch;
  }
};

// Skips white space; false at the end of the input.
bool SkipBlankSpace(BufferSource* in) {
  int ch;
  do {
    ch = in->Get();
  } while (ch != EOF && IsPgnSpace(ch));
  if (ch == EOF) return false;
  in->Unget(ch);
  return true;
}

// Whatever follows the result token on its line, however long, belongs to no game.
void SkipRestOfLine(BufferSource* in) {
  int ch;
  do {
    ch = in->Get();
  } while (ch != EOF && ch != '\n');
}

void ReadTags(BufferSource* in) {
  char tag[2 * PGN_TAG_TEXT_SIZE];
  while (in->Peek() == '[' && ScanPgnTag(in, tag)) SetPgnTagValueByName(&pgn_game_info, tag, tag + PGN_TAG_TEXT_SIZE);
}

// Only the tag list is written while a collection is read; clearing the whole record (33 KB)
// for every game would cost more than reading many a game.
void StartGame() {
  NewGameState();
  NewRepresentation(game_position);
  pgn_game_info.tag_count = 0;
}

}  // namespace

void OpenCollection(Collection* collection, const char* path, bool is_pgn) {
  RequireFile(path);
  std::FILE* file = std::fopen(path, "r");
  if (file == nullptr) FatalFileError("cannot open file", path);
  AttachCollection(collection, file, path, is_pgn);
}

void AttachCollection(Collection* collection, std::FILE* file, const char* name, bool is_pgn) {
  collection->file = file;
  collection->path = name;
  collection->is_pgn = is_pgn;
  collection->hook = nullptr;
  collection->hook_context = nullptr;
  collection->at = collection->end = 0;
  pgn_game_info = PgnGameInfo{};
}

bool ReadCollectionGame(Collection* collection, Move* moves, i32 room, CollectionGame* game) {
  BufferSource in{collection};
  if (!SkipBlankSpace(&in)) return false;
  StartGame();
  if (collection->is_pgn) ReadTags(&in);
  char token[512];
  game->plies = game->stored = 0;
  while (ScanPgnMove(&in, token, sizeof token)) {
    Move move;
    if (!ParseMove(token, &move)) FatalFileError("illegal move", token);
    // The key history has room for one game of this length; longer ones are no chess
    // anybody would learn an opening from.
    if (game_state.ply_count >= MAX_GAME_PLIES) FatalFileError("game too long", collection->path);
    if (collection->hook != nullptr) collection->hook(collection->hook_context, &move, game->plies);
    MakeForceMove(&move);
    if (game->stored < room) moves[game->stored++] = move;
    ++game->plies;
  }
  // The loop ends at a result token (7 characters at most) or at the end of the input (empty).
  i32 n = 0;
  for (; n < static_cast<i32>(sizeof game->result) - 1 && token[n] != '\0'; ++n) game->result[n] = token[n];
  game->result[n] = '\0';
  SkipRestOfLine(&in);
  return true;
}

void CloseCollection(Collection* collection) {
  std::fclose(collection->file);
  collection->file = nullptr;
}
