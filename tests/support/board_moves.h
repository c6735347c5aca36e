// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// Moves by their coordinate text, as the generators produce them for the position on the
// board, and the position globals with the key history, for the board tests.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/generate.h"
#include "board/makemove.h"
#include "board/position.h"
#include "engine/engine.h"
#include "records/notation.h"

inline const Move* GameLastMove() { return game_state.no_last_move ? nullptr : &game_state.last_move; }

inline std::vector<std::string> MoveTexts(const Move* list, i32 n) {
  std::vector<std::string> texts;
  for (i32 i = 0; i < n; ++i) texts.emplace_back(WrittenMove(&list[i]));
  return texts;
}

// The pseudo-legal move with that coordinate text (e7e8q for a promotion); fails the test if none.
inline Move FindMove(const char* text, const Move* last_move = GameLastMove()) {
  Move list[MAX_MOVES];
  i32 n = 0;
  GenerateAllMoves(game_position, list, &n, last_move);
  for (i32 i = 0; i < n; ++i)
    if (std::strcmp(WrittenMove(&list[i]), text) == 0) return list[i];
  ADD_FAILURE() << "no move " << text;
  Move none{};
  none.from = -1;
  return none;
}

// The position globals with the key history up to the current ply.
struct PositionGlobals {
  PositionCopy globals;
  std::vector<u64> keys, xors;

  static PositionGlobals Now() {
    PositionGlobals g;
    CopyPosition(game_position, &g.globals);
    g.keys.assign(game_position.zobrist_keys(), game_position.zobrist_keys() + game_position.zobrist_ply_number + 1);
    g.xors.assign(game_position.zobrist_xors(), game_position.zobrist_xors() + game_position.zobrist_ply_number + 1);
    return g;
  }

  bool operator==(const PositionGlobals& o) const {
    return std::memcmp(&globals, &o.globals, sizeof globals) == 0 && keys == o.keys && xors == o.xors;
  }
};
