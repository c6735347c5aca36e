// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
// The tuner's training positions, kept sparse so that ten million and more fit in memory: per
// position only the weights' nonzero coefficients (an index and a small signed count each), the
// game phase, the endgame's scale, the game's result and the search's score. The set owns its
// arrays; it is filled once and then only read, by as many threads as fit it.
#pragma once
#include <vector>

#include "board/types.h"

namespace tuner {

// The blend of the evaluation: phase PHASE_FULL is all middlegame, 0 all endgame, and the
// endgame's part is multiplied by scale / SCALE_FULL.
inline constexpr i32 PHASE_FULL = 24;
inline constexpr i32 SCALE_FULL = 64;
// Indices are kept in 16 bits.
inline constexpr i32 MAX_WEIGHTS = 65536;

struct Coefficient {
  i32 index;
  i32 count;
};

// What a position adds beside its coefficients; result and score from White's view (result
// 1, 0.5 or 0; score in centipawns).
struct Outcome {
  i32 phase;
  i32 scale;
  float result;
  float score;
};

// A position's coefficients as stored: `size` pairs from `index` and `count`.
struct Entries {
  const u16* index;
  const i8* count;
  u64 size;
};

class DataSet {
 public:
  // A position from its coefficients in any order (zeros are left out; a count beyond what a
  // byte holds is kept as several entries of the same index, which add up the same).
  void Add(const std::vector<Coefficient>& coefficients, const Outcome& outcome);
  // The same from one count per weight, as the evaluation's trace gives them.
  void AddDense(const i16* counts, i32 weight_count, const Outcome& outcome);
  // Moves every position of `other` after this set's own; `other` is left empty.
  void Append(DataSet&& other);
  // Moves the positions from `first` on into a set of their own, which it returns.
  DataSet SplitOff(u64 first);

  u64 size() const { return phase_.size(); }
  Entries entries(u64 position) const {
    const u64 begin = start_[position];
    return {index_.data() + begin, count_.data() + begin, start_[position + 1] - begin};
  }
  i32 phase(u64 position) const { return phase_[position]; }
  i32 scale(u64 position) const { return scale_[position]; }
  float result(u64 position) const { return result_[position]; }
  float score(u64 position) const { return score_[position]; }
  u64 entry_count() const { return index_.size(); }
  // Bytes the set holds, for the tool's report.
  u64 bytes() const;

 private:
  void Push(i32 index, i32 count);
  void Finish(const Outcome& outcome);

  std::vector<u64> start_{0};  // size() + 1 offsets into index_ and count_
  std::vector<u16> index_;
  std::vector<i8> count_;
  std::vector<u8> phase_;
  std::vector<u8> scale_;
  std::vector<float> result_;
  std::vector<float> score_;
};

}  // namespace tuner
