// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
#include "tuner/dataset.h"

#include <algorithm>
#include <cassert>
#include <cstddef>

namespace tuner {

namespace {

// Builds, joins and cuts the sparse set, in which the entries of all positions lie end to end in
// two parallel arrays. A position is complete only once Finish has followed its Push calls,
// recording where its entries end and giving each per-position array one value. Append and
// SplitOff move entries between sets and rebase the offsets, so that each set's begin at 0.
constexpr i32 COUNT_LIMIT = 127;

template <typename T>
void MoveAfter(std::vector<T>& to, std::vector<T>& from) {
  to.insert(to.end(), from.begin(), from.end());
  // Swapping with an empty vector gives the memory back at once; clear() would keep it.
  std::vector<T>().swap(from);
}

template <typename T>
void MoveFrom(std::vector<T>& from, u64 at, std::vector<T>& to) {
  to.assign(from.begin() + static_cast<std::ptrdiff_t>(at), from.end());
  from.resize(at);
}

}  // namespace

void DataSet::Push(i32 index, i32 count) {
  assert(index >= 0 && index < MAX_WEIGHTS);
  while (count != 0) {
    // 300 is stored as 127, 127 and 46; -128 as -127 and -1.
    const i32 part = std::clamp(count, -COUNT_LIMIT, COUNT_LIMIT);
    index_.push_back(static_cast<u16>(index));
    count_.push_back(static_cast<i8>(part));
    count -= part;
  }
}

void DataSet::Finish(const Outcome& outcome) {
  start_.push_back(index_.size());
  phase_.push_back(static_cast<u8>(std::clamp(outcome.phase, 0, PHASE_FULL)));
  scale_.push_back(static_cast<u8>(std::clamp(outcome.scale, 0, SCALE_FULL)));
  result_.push_back(outcome.result);
  score_.push_back(outcome.score);
}

void DataSet::Add(const std::vector<Coefficient>& coefficients, const Outcome& outcome) {
  for (const Coefficient& c : coefficients) Push(c.index, c.count);
  Finish(outcome);
}

void DataSet::AddDense(const i16* counts, i32 weight_count, const Outcome& outcome) {
  for (i32 i = 0; i < weight_count; ++i)
    if (counts[i] != 0) Push(i, counts[i]);
  Finish(outcome);
}

void DataSet::Append(DataSet&& other) {
  const u64 base = index_.size();
  start_.reserve(start_.size() + other.size());
  // Skips the other set's leading 0, as this set's last offset already marks that place: {0, 3, 5}
  // and {0, 2} give {0, 3, 5, 7}.
  for (u64 i = 1; i < other.start_.size(); ++i) start_.push_back(base + other.start_[i]);
  std::vector<u64>{0}.swap(other.start_);
  MoveAfter(index_, other.index_);
  MoveAfter(count_, other.count_);
  MoveAfter(phase_, other.phase_);
  MoveAfter(scale_, other.scale_);
  MoveAfter(result_, other.result_);
  MoveAfter(score_, other.score_);
}

DataSet DataSet::SplitOff(u64 first) {
  DataSet tail;
  if (first >= size()) return tail;
  const u64 cut = start_[first];
  tail.start_.clear();
  for (u64 i = first; i < start_.size(); ++i) tail.start_.push_back(start_[i] - cut);
  // start_[first] stays as the end of the last kept position: {0, 3, 5, 9} cut at 1 leaves {0, 3},
  // and the tail gets {0, 2, 6}.
  start_.resize(first + 1);
  MoveFrom(index_, cut, tail.index_);
  MoveFrom(count_, cut, tail.count_);
  MoveFrom(phase_, first, tail.phase_);
  MoveFrom(scale_, first, tail.scale_);
  MoveFrom(result_, first, tail.result_);
  MoveFrom(score_, first, tail.score_);
  return tail;
}

// Counts capacity, not size, so room left over from growth or from SplitOff is included.
u64 DataSet::bytes() const {
  return start_.capacity() * sizeof(u64) + index_.capacity() * sizeof(u16) + count_.capacity() + phase_.capacity() +
         scale_.capacity() + (result_.capacity() + score_.capacity()) * sizeof(float);
}

}  // namespace tuner
