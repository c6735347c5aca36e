// Reading a game collection (PGN, or one game per line) game by game. Every move token, in
// any notation the engine reads, is played on the board from the starting position, so a
// game comes out as the moves the generator made, with the token that ended it. Owns nothing
// beyond the Collection record its caller holds (the open file and its read buffer).
#pragma once
#include <cstdio>
#include "board/move.h"

inline constexpr i32 COLLECTION_BUFFER_SIZE = 1 << 16;

// Called for each move before it is played, with the board and game state before the move.
using CollectionMoveHook = void (*)(void* context, const Move* move, i32 ply);

struct Collection {
  std::FILE* file;
  const char* path;
  bool is_pgn;
  CollectionMoveHook hook;  // null: none
  void* hook_context;
  i32 at;   // next unread byte of buffer
  i32 end;  // bytes in buffer
  u8 buffer[COLLECTION_BUFFER_SIZE];
};

struct CollectionGame {
  i32 plies;       // moves played
  i32 stored;      // of those, the first ones written to the caller's array
  char result[8];  // "1-0", "0-1", "1/2-1/2" or "*"; empty when the input ended first
};

// A missing or unreadable file ends the program with a message naming it.
void OpenCollection(Collection* collection, const char* path, bool is_pgn);
// The same over a stream the caller opened for reading; name stands for it in messages.
void AttachCollection(Collection* collection, std::FILE* file, const char* name, bool is_pgn);
// False at the end of the collection. Leaves the game's last position on the board and its
// tags in pgn_game_info. An illegal move, or a game too long for the key history, ends the
// program ("Error (illegal move): token", "Error (game too long): path").
bool ReadCollectionGame(Collection* collection, Move* moves, i32 room, CollectionGame* game);
void CloseCollection(Collection* collection);
