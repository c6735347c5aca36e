// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// The command channel on a real standard input: a probe program looks and takes on command
// while the test feeds its pipe (or a file, /dev/null, a terminal) and reads its reports.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "io/channel.h"
#include "support/engine_process.h"

namespace {
// The probe built with the engine, or the one that OLVENIR_TEST_PROBE names (a launcher of a
// cross-built probe).
std::string ChannelProbe() {
  const char* named = std::getenv("OLVENIR_TEST_PROBE");
  return named != nullptr && *named != '\0' ? named : CHANNEL_PROBE;
}

std::vector<std::string> Probe(const std::vector<std::string>& ops) {
  std::vector<std::string> argv = {ChannelProbe()};
  argv.insert(argv.end(), ops.begin(), ops.end());
  return argv;
}

std::string Next(EngineProcess& probe) {
  std::string line;
  return probe.ReadLine(&line) ? line : "(no line)";
}

TEST(ChannelTest, HeldLinesWaitInOrderWhileTheLookGoesPastThem) {
  EngineProcess probe;
  ASSERT_TRUE(probe.Start(Probe({"look", "await", "look", "hold", "await", "take", "look", "hold", "look",
                                 "receive", "receive", "receive"})));
  EXPECT_EQ(Next(probe), "look 0");
  probe.Send("position startpos");
  EXPECT_EQ(Next(probe), "look 1 17 position startpos");
  EXPECT_EQ(Next(probe), "look 1 17 position startpos");  // looking takes nothing
  EXPECT_EQ(Next(probe), "hold");
  probe.Write("isready\ngo depth 3\n");
  // The line behind the held one is seen, and taken from behind it.
  EXPECT_EQ(Next(probe), "look 1 7 isready");
  EXPECT_EQ(Next(probe), "take 7 isready");
  EXPECT_EQ(Next(probe), "look 1 10 go depth 3");
  EXPECT_EQ(Next(probe), "hold");
  EXPECT_EQ(Next(probe), "look 0");
  // The main loop gets the held lines first, in their order, then new input.
  EXPECT_EQ(Next(probe), "receive 17 position startpos");
  EXPECT_EQ(Next(probe), "receive 10 go depth 3");
  probe.Send("stop");
  EXPECT_EQ(Next(probe), "receive 4 stop");
  probe.CloseInput();
  EXPECT_EQ(probe.Wait(), 0);
}

TEST(ChannelTest, LineEndsAndTakesWithNothingQueued) {
  // A take with nothing looked at reads the next line itself.
  const RunResult r = RunProgram(Probe({"take", "take", "take", "receive", "take"}), "go\r\n\r\na\rb\nc");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "take 2 go\ntake 0 \ntake 3 a\rb\nreceive 1 c\n");
}

TEST(ChannelTest, LinesThatFitAreTakenWholeAndOthersRefusedWhole) {
  const i32 longest = MAIN_LINE_SIZE - 1;
  const std::string fits(static_cast<size_t>(longest), 'a');
  const std::string too_long(static_cast<size_t>(longest) + 1, 'b');
  const std::string fits_with_return = std::string(static_cast<size_t>(longest), 'c') + "\r";
  const std::string with_nul = std::string("usermove e2e4") + '\0' + "xyz";
  const std::string input = fits + "\n" + too_long + "\nafter\n" + fits_with_return + "\n" + with_nul + "\n" + fits +
                            "\n" + std::string(600, 'd') + "\nend\n";
  const RunResult r = RunProgram(Probe({"await", "hold", "await", "take", "await", "hold", "receive", "receive",
                                        "receive", "size=512", "receive", "size=1", "take"}),
                                 input);
  EXPECT_EQ(r.status, 0);
  // The probe prints "overrun" if anything was written past the size it passed.
  const std::string expected = "look 1 " + std::to_string(longest) + " " + fits + "\nhold\n" +
                               "refused line too long: " + too_long.substr(0, 47) + "\n" +
                               "look 1 5 after\ntake 5 after\n" +
                               "look 1 " + std::to_string(longest) + " " + fits_with_return.substr(0, longest) +
                               "\nhold\n" +
                               "receive " + std::to_string(longest) + " " + fits + "\n" +
                               "receive " + std::to_string(longest) + " " + fits_with_return.substr(0, longest) + "\n" +
                               "refused NUL byte in line: usermove e2e4\n" +
                               "receive " + std::to_string(longest) + " " + fits + "\n" +
                               "receive 511 " + std::string(511, 'd') + "\n" +
                               "take 0 \n";
  EXPECT_EQ(r.out, expected);
}

TEST(ChannelTest, EndOfInputQuitsWithStatusZero) {
  // A last line without its line feed still counts; the read after it finds the end.
  RunResult r = RunProgram(Probe({"take", "take", "take"}), "last");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "take 4 last\n");
  // Looks at a closed, empty pipe quit as well instead of looking for ever. (Where a reader
  // thread answers the looks, the first may come before the thread has seen the end.)
  r = RunProgram(Probe({"await"}), "");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
}

TEST(ChannelTest, FileAndDevNullAlwaysCountAsWaiting) {
  const std::string dir = MakeTempDir();
  std::ofstream(dir + "/input") << "ping 7\n";
  const std::string probe = ChannelProbe();
  RunResult r = RunProgram({"/bin/sh", "-c", "exec \"$0\" look look take look < \"$1\"", probe, dir + "/input"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "look 1 6 ping 7\nlook 1 6 ping 7\ntake 6 ping 7\n");
  r = RunProgram({"/bin/sh", "-c", "exec \"$0\" look look < /dev/null", probe});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
}

TEST(ChannelTest, ATerminalIsWaitingOnlyOnceItsLineIsComplete) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0) GTEST_SKIP() << "no pseudo-terminals on this machine";
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string slave = ptsname(master);
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  // Half a line typed before the probe starts: a look must not report it, nor block on it.
  ASSERT_EQ(write(master, "part", 4), 4);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setsid();
    const int tty = open(slave.c_str(), O_RDWR);
    if (tty < 0) _exit(127);
    dup2(tty, 0);
    dup2(out[1], 1);
    close(out[0]);
    const std::string probe = ChannelProbe();
    execl(probe.c_str(), probe.c_str(), "look", "await", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  std::string received;
  auto read_line = [&]() {
    for (;;) {
      const size_t nl = received.find('\n');
      if (nl != std::string::npos) {
        std::string line = received.substr(0, nl);
        received.erase(0, nl + 1);
        return line;
      }
      pollfd p{out[0], POLLIN, 0};
      char buf[256];
      if (poll(&p, 1, 10000) <= 0) return std::string("(no line)");
      const ssize_t n = read(out[0], buf, sizeof buf);
      if (n <= 0) return std::string("(no line)");
      received.append(buf, static_cast<size_t>(n));
    }
  };
  EXPECT_EQ(read_line(), "look 0");
  ASSERT_EQ(write(master, "ial\n", 4), 4);
  EXPECT_EQ(read_line(), "look 1 7 partial");
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  close(out[0]);
  close(master);
}
}  // namespace
