// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
// The strong search's move order, given out in stages so that a node that is cut off early never
// pays for the rest: the table's move, the captures that win or hold material (most valuable
// victim first, checked by exchange as each is reached), the killers and the countermove, the
// quiet moves by their histories, and last the losing captures. Owns its move list.
#pragma once
#include "board/move.h"
#include "board/position.h"
#include "strong/thread.h"

namespace strong {

// Tiers of the order as the picker reports them with each move.
inline constexpr i32 ORDER_TABLE = 1 << 30;
inline constexpr i32 ORDER_GOOD_CAPTURE = 1 << 28;
inline constexpr i32 ORDER_KILLER_1 = (1 << 27) + 2;
inline constexpr i32 ORDER_KILLER_2 = (1 << 27) + 1;
inline constexpr i32 ORDER_COUNTER = 1 << 27;
inline constexpr i32 ORDER_BAD_CAPTURE = -(1 << 28);

inline bool IsQuiet(const Move& m) { return !IsCaptureMove(&m) && TypeOf(m.new_piece) == TypeOf(m.piece); }
inline bool IsQueenPromotion(const Move& m) { return TypeOf(m.piece) == PAWN && TypeOf(m.new_piece) == QUEEN; }
inline i32 CapturedType(const Move& m) { return m.en_passant ? PAWN : TypeOf(m.captured); }
inline i32 PieceSlot(const Move& m) { return ColorOf(m.piece) * 8 + TypeOf(m.piece); }
inline i32 PieceTo(const Move& m) { return PieceSlot(m) * 64 + m.to; }

// The quiet move's history: its own, and the continuation histories of the moves 1, 2 and 4
// plies before it.
i32 QuietHistory(StrongThread& t, const Move& m, i32 ply);

class MovePicker {
 public:
  // Captures only (and queen promotions) for the quiescence search, unless in check.
  MovePicker(StrongThread& t, const Move* last_move, u16 table_move, i32 ply, bool captures_only);
  // The next pseudo-legal move and its tier; false when none is left.
  bool Next(Move* move, i32* order);
  // The quiet moves not given yet are passed over (pruned); losing captures still come.
  void SkipQuiets() { skip_quiets_ = true; }

 private:
  enum Stage : u8 { TABLE, CAPTURES, QUIETS_START, QUIETS, BAD_CAPTURES, DONE };
  bool PickCapture(Move* move, i32* order);
  bool PickQuiet(Move* move, i32* order);
  void GenerateQuiets();
  void Sort(i32 begin, i32 end);

  StrongThread& t_;
  Position& pos_;
  const Move* last_move_;
  u16 table_move_;
  i32 ply_;
  bool captures_only_;
  bool skip_quiets_ = false;
  bool quiets_generated_ = false;
  Stage stage_ = TABLE;
  i32 capture_count_ = 0;
  i32 count_ = 0;
  i32 capture_cursor_ = 0;  // the next capture to give
  i32 quiet_cursor_ = 0;    // the next quiet move to give
  i32 bad_count_ = 0;
  i32 bad_cursor_ = 0;
  Move moves_[MAX_MOVES];
  i32 scores_[MAX_MOVES];
  i32 bad_[MAX_MOVES];
  u16 order_[MAX_MOVES];  // moves_ by score within each stage
};

}  // namespace strong
