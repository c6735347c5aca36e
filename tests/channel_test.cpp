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

TEST(ChannelTest, ALookedAtLineIsHeldUntilTaken) {
  EngineProcess probe;
  ASSERT_TRUE(probe.Start(Probe({"look", "await", "look", "look", "take", "look"})));
  EXPECT_EQ(Next(probe), "look 0 0");
  probe.Send("ping 7");
  // Three looks: the same line with the same sequence number; the take releases it.
  EXPECT_EQ(Next(probe), "look 1 1 6 ping 7");
  EXPECT_EQ(Next(probe), "look 1 1 6 ping 7");
  EXPECT_EQ(Next(probe), "look 1 1 6 ping 7");
  EXPECT_EQ(Next(probe), "take 1 1 6 ping 7");
  EXPECT_EQ(Next(probe), "look 0 1");
  probe.CloseInput();
  EXPECT_EQ(probe.Wait(), 0);
}

TEST(ChannelTest, TheHeldLineComesBeforeNewerInput) {
  EngineProcess probe;
  ASSERT_TRUE(probe.Start(Probe({"await", "take", "take", "take", "take", "look"})));
  probe.Send("first");
  EXPECT_EQ(Next(probe), "look 1 1 5 first");
  // Only a carriage return right before the line feed goes; one inside the line stays.
  probe.Write("go\r\n\r\na\rb\n");
  EXPECT_EQ(Next(probe), "take 1 1 5 first");
  EXPECT_EQ(Next(probe), "take 1 2 2 go");
  EXPECT_EQ(Next(probe), "take 1 3 0 ");
  EXPECT_EQ(Next(probe), "take 1 4 3 a\rb");
  EXPECT_EQ(Next(probe), "look 0 4");
  probe.CloseInput();
  EXPECT_EQ(probe.Wait(), 0);
}

TEST(ChannelTest, LongLinesAreCutToTheBufferAndTheRestDropped) {
  const std::string a(5000, 'a'), b(5000, 'b'), c(600, 'c'), d(10000, 'd');
  const std::string input = a + "\nafter\n" + b + "\n" + c + "\n" + d + "\n" + std::string(511, 'e') + "\r\n" +
                            std::string(510, 'e') + "\r\n" + "xyz\n";
  const RunResult r = RunProgram(Probe({"size=512", "take", "take",  // search buffer
                                        "size=8192", "await", "take",  // held line: 4095 kept
                                        "size=512", "await", "size=8192", "take",  // held whole, copied cut
                                        "receive",  // main-loop buffer
                                        "size=512", "take", "take", "size=1", "take"}),
                                 input);
  EXPECT_EQ(r.status, 0);
  // The probe prints "overrun" if anything was written past the size it passed.
  const std::string expected = "take 1 1 511 " + a.substr(0, 511) + "\n" +
                               "take 1 2 5 after\n" +
                               "look 1 3 4095 " + b.substr(0, 4095) + "\n" +
                               "take 1 3 4095 " + b.substr(0, 4095) + "\n" +
                               "look 1 4 511 " + c.substr(0, 511) + "\n" +
                               "take 1 4 600 " + c + "\n" +
                               "receive 1 0 8191 " + d.substr(0, 8191) + "\n" +
                               "take 1 6 511 " + std::string(511, 'e') + "\n" +
                               "take 1 7 510 " + std::string(510, 'e') + "\n" +
                               "take 1 8 0 \n";
  EXPECT_EQ(r.out, expected);
}

TEST(ChannelTest, EndOfInputQuitsWithStatusZero) {
  // A last line without its line feed still counts; the read after it finds the end.
  RunResult r = RunProgram(Probe({"take", "take", "take"}), "last");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "take 1 1 4 last\n");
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
  EXPECT_EQ(r.out, "look 1 1 6 ping 7\nlook 1 1 6 ping 7\ntake 1 1 6 ping 7\n");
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
  EXPECT_EQ(read_line(), "look 0 0");
  ASSERT_EQ(write(master, "ial\n", 4), 4);
  EXPECT_EQ(read_line(), "look 1 1 7 partial");
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  close(out[0]);
  close(master);
}
}  // namespace
