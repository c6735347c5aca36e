// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// The bench's node counts are a fingerprint of the search: move ordering, pruning,
// extensions and the tables all show in them. A change of search behaviour changes them;
// when the change is meant, the figures here change in the same commit, with the reason.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <string>

#include "board/types.h"
#include "support/engine_process.h"

namespace {

u64 BenchTotalNodes(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {std::string(OLVENIR_TOOLS_DIR) + "/olvenir-bench"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const RunResult r = RunProgram(argv, "", "", 120000);
  EXPECT_EQ(r.status, 0) << r.err;
  const auto at = r.out.find("Total nodes: ");
  if (at == std::string::npos) {
    ADD_FAILURE() << r.out;
    return 0;
  }
  u64 nodes = 0;
  std::sscanf(r.out.c_str() + at, "Total nodes: %" SCNu64, &nodes);
  return nodes;
}

TEST(BenchSignatureTest, EveryPositionAtFivePlies) { EXPECT_EQ(BenchTotalNodes({"5"}), 5167180u); }

// Deep enough for internal iterative deepening and the larger null-move reductions.
TEST(BenchSignatureTest, TwoOpeningsAtSevenPlies) { EXPECT_EQ(BenchTotalNodes({"7", "2"}), 1709783u); }

// The strong search has a fingerprint of its own; the classic one's above stay as they are.
TEST(BenchSignatureTest, StrongSearchEveryPositionAtTwelvePlies) {
  EXPECT_EQ(BenchTotalNodes({"-s", "strong", "12"}), 2045874u);
}

}  // namespace
