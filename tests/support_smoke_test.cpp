// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers

#include <gtest/gtest.h>

#include "support/engine_process.h"

// The process helper itself: a peer that echoes, an exit status, a kill on timeout.
TEST(EngineProcessTest, TalksThroughPipes) {
  EngineProcess p;
  ASSERT_TRUE(p.Start({"/bin/cat"}));
  p.Send("hello");
  std::string line;
  ASSERT_TRUE(p.ReadLine(&line));
  EXPECT_EQ(line, "hello");
  p.CloseInput();
  EXPECT_EQ(p.Wait(), 0);
  EXPECT_EQ(RunProgram({"/bin/sh", "-c", "echo out; echo err >&2; exit 3"}).status, 3);
  EXPECT_EQ(RunProgram({"/bin/sleep", "5"}, "", "", 200).status, -1);
}
