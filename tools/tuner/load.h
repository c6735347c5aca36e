// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
// Reading the data maker's lines "FEN | SCORE | RESULT" (score in centipawns and result 1, 0.5
// or 0, both from White's view) into the tuner's sparse set: each position through the engine's
// own FEN reader and the strong evaluation's trace, on several threads, each trace checked
// against the evaluation itself. Owns no state.
#pragma once
#include <string>

#include "tuner/dataset.h"

namespace tuner {

struct LoadReport {
  u64 kept = 0;
  u64 dropped = 0;               // lines that are not a position with a score and a result
  std::string first_dropped;     // "FILE:LINE: TEXT" of the first of them
  // Positions whose trace, with the weights the tool was built with, does not give the
  // engine's own evaluation (to a centipawn of rounding): the fit would not be of what plays.
  u64 mismatched = 0;
  std::string first_mismatched;  // "FILE:LINE: trace T, evaluation E"
};

// Adds the positions of the file at `path` to `data`, up to `limit` positions in the set (0: no
// limit). False with a message if the file cannot be read; a line that does not parse is
// dropped and counted.
bool LoadData(const std::string& path, i32 threads, u64 limit, DataSet& data, LoadReport& report, std::string* error);

}  // namespace tuner
