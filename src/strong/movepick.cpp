// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
// The staged move order of the strong search.
#include "strong/movepick.h"

#include <climits>

#include "board/generate.h"
#include "strong/see.h"
#include "strong/table.h"

namespace strong {

namespace {

// Lower than any real score, so a marked move also sorts to the end.
constexpr i32 GIVEN = INT_MIN;  // the score of a move already handed out
// The rank from which each side's pawns promote: squares 48 to 55 for White, 8 to 15 for Black.
constexpr u64 SEVENTH_RANK[2] = {0x00FF000000000000ULL, 0x000000000000FF00ULL};

}  // namespace

// Adds up how the move did for its side and as a follow-up to the moves one, two and four plies
// back, the last at half weight. A frame without a continuation table adds nothing. Frames down to
// ply - 4 are read, so they must exist at the root too.
i32 QuietHistory(StrongThread& t, const Move& m, i32 ply) {
  i32 score = t.histories.butterfly[ColorOf(m.piece)][m.from][m.to];
  const i32 pt = PieceTo(m);
  const Frame* one = t.FrameAt(ply - 1);
  const Frame* two = t.FrameAt(ply - 2);
  const Frame* four = t.FrameAt(ply - 4);
  if (one->continuation != nullptr) score += (*one->continuation)[pt];
  if (two->continuation != nullptr) score += (*two->continuation)[pt];
  if (four->continuation != nullptr) score += (*four->continuation)[pt] / 2;
  return score;
}

MovePicker::MovePicker(StrongThread& t, const Move* last_move, u16 table_move, i32 ply, bool captures_only)
    : t_(t), pos_(t.base->pos), last_move_(last_move), table_move_(table_move), ply_(ply), captures_only_(captures_only) {
  GenerateCaptures(pos_, moves_, &capture_count_, last_move_);
  // Queen promotions are searched with the captures: they change the material as much.
  if (pos_.pieces_by_type[pos_.side_to_move][PAWN] & SEVENTH_RANK[pos_.side_to_move]) {
    // A list of its own, so that only the queen promotions reach moves_ and the other quiet moves
    // wait for GenerateQuiets.
    Move quiet[MAX_MOVES];
    i32 n = 0;
    GenerateNonCaptures(pos_, quiet, &n);
    for (i32 i = 0; i < n; i++)
      if (IsQueenPromotion(quiet[i])) moves_[capture_count_++] = quiet[i];
  }
  for (i32 i = 0; i < capture_count_; i++) {
    const Move& m = moves_[i];
    const i32 victim = SEE_VALUE[CapturedType(m)] + (IsQueenPromotion(m) ? SEE_VALUE[QUEEN] : 0);
    // The victim decides and history mostly breaks ties: one unit of victim value weighs as much
    // as 512 of capture history.
    scores_[i] = victim * 16 + t_.histories.capture[PieceSlot(m)][m.to][CapturedType(m)] / 32;
  }
  count_ = capture_count_;
  Sort(0, capture_count_);
  // Without this the table stage would generate the quiet moves to look for it. A table capture
  // still comes in its normal turn.
  if (captures_only_) table_move_ = 0;
}

// The order of moves begin to end, highest score first, as indices (insertion: the lists are
// short, and moving indices is cheaper than moving the 32-byte moves).
void MovePicker::Sort(i32 begin, i32 end) {
  for (i32 i = begin; i < end; i++) {
    const i32 s = scores_[i];
    i32 j = i;
    // Equal scores keep their generation order, as only strictly lower ones shift. Scores 5, 9, 7
    // give the order 1, 2, 0.
    for (; j > begin && scores_[order_[j - 1]] < s; j--) order_[j] = order_[j - 1];
    order_[j] = static_cast<u16>(i);
  }
}

void MovePicker::GenerateQuiets() {
  // Both the table stage and the quiet stage call this. A second run would score the list again
  // and rewind the cursor.
  if (quiets_generated_) return;
  quiets_generated_ = true;
  i32 n = 0;
  GenerateNonCaptures(pos_, moves_ + capture_count_, &n);
  i32 kept = capture_count_;
  // Queen promotions already stand among the captures and would otherwise be searched twice.
  for (i32 i = capture_count_; i < capture_count_ + n; i++)
    if (!IsQueenPromotion(moves_[i])) moves_[kept++] = moves_[i];
  count_ = kept;
  const Frame* f = t_.FrameAt(ply_);
  const Frame* parent = t_.FrameAt(ply_ - 1);
  // A negative piece_to means the parent has no move to answer. The counter is then 0, the same
  // value that stands for no table move.
  const u16 counter = parent->piece_to >= 0 ? t_.histories.counter[parent->piece_to] : 0;
  for (i32 i = capture_count_; i < count_; i++) {
    const Move& m = moves_[i];
    const u16 code = EncodeMove(m);
    // Marked here whether or not it has been handed out yet: the table stage returns it right
    // after this call.
    if (code == table_move_) scores_[i] = GIVEN;
    else if (code == f->killers[0]) scores_[i] = ORDER_KILLER_1;
    else if (code == f->killers[1]) scores_[i] = ORDER_KILLER_2;
    else if (code == counter) scores_[i] = ORDER_COUNTER;
    else scores_[i] = QuietHistory(t_, m, ply_);
  }
  Sort(capture_count_, count_);
  quiet_cursor_ = capture_count_;
}

bool MovePicker::PickCapture(Move* move, i32* order) {
  for (;;) {
    if (capture_cursor_ >= capture_count_) return false;
    const i32 i = order_[capture_cursor_++];
    if (scores_[i] == GIVEN) continue;
    // The exchange is worked out only when a capture's turn comes, so an early cutoff saves the
    // rest. Losing captures are put aside in their sorted order for the last stage.
    if (!SeeAtLeast(pos_, moves_[i], 0)) {
      bad_[bad_count_++] = i;
      continue;
    }
    *move = moves_[i];
    *order = ORDER_GOOD_CAPTURE;
    return true;
  }
}

bool MovePicker::PickQuiet(Move* move, i32* order) {
  for (;;) {
    if (quiet_cursor_ >= count_) return false;
    const i32 i = order_[quiet_cursor_++];
    if (scores_[i] == GIVEN) continue;
    *order = scores_[i];
    *move = moves_[i];
    return true;
  }
}

// Each stage sets the next one before it returns or breaks, so a later call resumes where this one
// left off.
bool MovePicker::Next(Move* move, i32* order) {
  for (;;) {
    switch (stage_) {
      case TABLE:
        stage_ = CAPTURES;
        if (table_move_ == 0) break;
        for (i32 i = 0; i < capture_count_; i++) {
          if (EncodeMove(moves_[i]) == table_move_) {
            scores_[i] = GIVEN;
            *move = moves_[i];
            *order = ORDER_TABLE;
            return true;
          }
        }
        // The table move is no capture, so the quiet moves are needed now. If it isn't among them
        // either, it does not fit this position and is dropped, and the list stays ready for its
        // stage.
        GenerateQuiets();
        for (i32 i = capture_count_; i < count_; i++) {
          if (EncodeMove(moves_[i]) == table_move_) {
            *move = moves_[i];
            *order = ORDER_TABLE;
            return true;
          }
        }
        break;
      case CAPTURES:
        if (PickCapture(move, order)) return true;
        // A captures-only picker passes over the quiet stages but still hands out the losing
        // captures.
        stage_ = captures_only_ ? BAD_CAPTURES : QUIETS_START;
        break;
      case QUIETS_START:
        stage_ = QUIETS;
        if (!skip_quiets_) GenerateQuiets();
        break;
      case QUIETS:
        // Looked at on every call, so the quiet moves can be cut off midway. The losing captures
        // still follow.
        if (!skip_quiets_ && PickQuiet(move, order)) return true;
        stage_ = BAD_CAPTURES;
        break;
      case BAD_CAPTURES:
        if (bad_cursor_ < bad_count_) {
          *move = moves_[bad_[bad_cursor_++]];
          *order = ORDER_BAD_CAPTURE;
          return true;
        }
        stage_ = DONE;
        break;
      case DONE:
        return false;
    }
  }
}

}  // namespace strong
