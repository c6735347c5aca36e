// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
// The weights header the tuner writes and reads back: the weights rounded to whole centipawns,
// one comment line with the block's name before each block, eight pairs to a line, after an
// opening comment that says where they came from. Owns no state.
#pragma once
#include <string>
#include <vector>

#include "tuner/fit.h"

namespace tuner {

// A block of weights by name, as the evaluation lays them out (contiguous, in order).
struct Block {
  std::string name;
  i32 offset;
  i32 size;
};

struct Rounded {
  i32 mg;
  i32 eg;
  bool operator==(const Rounded&) const = default;
};

// To the nearest integer, held to what the evaluation's 16-bit weights can hold.
std::vector<Rounded> Round(const Weights& weights);
Weights Unrounded(const std::vector<Rounded>& weights);

// The whole header; `origin` is free text, wrapped into the opening comment.
std::string WeightsHeader(const std::vector<Block>& blocks, const std::vector<Rounded>& weights,
                          const std::string& origin);
// The weights of a header as WeightsHeader writes it, block by block under the names given;
// false with a message naming the line for any other text.
bool ParseWeightsHeader(const std::string& text, const std::vector<Block>& blocks, std::vector<Rounded>* weights,
                        std::string* error);

}  // namespace tuner
