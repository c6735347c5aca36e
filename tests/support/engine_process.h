// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// Runs the real olvenir binary (or any program) as a child process with pipes on its standard
// input and output, for tests that talk to it the way a chess interface does.
#pragma once
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// The engine that the transcript tests talk to: the native build, or the program that
// OLVENIR_TEST_ENGINE names (a wrapper that runs a cross-built engine under an emulator).
inline std::string EngineBinary() {
  const char* named = std::getenv("OLVENIR_TEST_ENGINE");
  return named != nullptr && *named != '\0' ? named : OLVENIR_BINARY;
}

// A Windows engine ends its lines with CR LF. With OLVENIR_TEST_CRLF=1 every line read must
// end so, and reads as if it ended in a line feed alone; a bare line feed fails the test.
inline bool ExpectCrLf() {
  const char* crlf = std::getenv("OLVENIR_TEST_CRLF");
  return crlf != nullptr && std::string(crlf) == "1";
}

// A text file that the engine wrote. A Windows engine writes its log files with CR LF line
// ends; with OLVENIR_TEST_CRLF=1 they read as line feeds, as the engine's output does.
inline std::string EngineTextFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  std::string text = bytes.str();
  if (!ExpectCrLf()) return text;
  std::string lines;
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) lines += text[i];
  return lines;
}

struct RunResult {
  int status = -1;  // exit status; -1 when it had to be killed
  std::string out;
  std::string err;
};

class EngineProcess {
 public:
  EngineProcess() = default;
  EngineProcess(const EngineProcess&) = delete;
  EngineProcess& operator=(const EngineProcess&) = delete;
  ~EngineProcess() {
    Kill();
    // Thousands of test runs would otherwise leave their stderr files behind in /tmp.
    if (!err_path_.empty()) unlink(err_path_.c_str());
  }

  // Starts program (argv[0] = program) in directory cwd ("" = current).
  bool Start(const std::vector<std::string>& argv, const std::string& cwd = "") {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return false;
    err_path_ = "/tmp/olvenir-test-stderr-" + std::to_string(getpid()) + "-" + std::to_string(counter_++);
    pid_ = fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      int err = open(err_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (err >= 0) dup2(err, 2);
      close(in[1]);
      close(out[0]);
      if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(127);
      std::vector<char*> args;
      for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    to_child_ = in[1];
    from_child_ = out[0];
    signal(SIGPIPE, SIG_IGN);
    return true;
  }

  void Send(const std::string& line) { Write(line + "\n"); }
  void Write(const std::string& bytes) {
    if (to_child_ < 0) return;
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = write(to_child_, bytes.data() + done, bytes.size() - done);
      if (n <= 0) return;
      done += static_cast<size_t>(n);
    }
  }
  void CloseInput() {
    if (to_child_ >= 0) close(to_child_);
    to_child_ = -1;
  }
  // Stops reading: the engine's next write finds nobody at the other end.
  void CloseOutput() {
    if (from_child_ >= 0) close(from_child_);
    from_child_ = -1;
  }

  // The next line of standard output (without its line feed); false on timeout or end.
  bool ReadLine(std::string* line, int timeout_ms = 10000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
      const auto nl = pending_.find('\n');
      if (nl != std::string::npos) {
        *line = pending_.substr(0, nl);
        pending_.erase(0, nl + 1);
        transcript_ += *line + "\n";
        return true;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      if (left <= 0 || !Fill(static_cast<int>(left))) return false;
    }
  }

  // Reads lines until one starts with prefix; returns it (empty string on timeout).
  std::string WaitFor(const std::string& prefix, int timeout_ms = 10000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    std::string line;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      if (left <= 0 || !ReadLine(&line, static_cast<int>(left))) return "";
      if (line.rfind(prefix, 0) == 0) return line;
    }
  }

  // Everything read so far, line by line.
  const std::string& Transcript() const { return transcript_; }

  // Waits for the process to end; its exit status, or -1 when it was killed after timeout_ms.
  int Wait(int timeout_ms = 10000) {
    if (pid_ <= 0) return status_;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
      int st = 0;
      pid_t r = waitpid(pid_, &st, WNOHANG);
      if (r == pid_) {
        pid_ = -1;
        status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        return status_;
      }
      if (std::chrono::steady_clock::now() > deadline) {
        Kill();
        return -1;
      }
      Fill(20);
    }
  }

  // All output left on standard output until the end of the stream (or timeout).
  std::string ReadRest(int timeout_ms = 10000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < deadline && Fill(50)) {
    }
    while (std::chrono::steady_clock::now() < deadline && from_child_ >= 0) Fill(50);
    std::string rest = pending_;
    transcript_ += pending_;
    pending_.clear();
    return rest;
  }

  std::string Stderr() const {
    std::ifstream f(err_path_);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }

  // Sends the signal to the running program.
  void Signal(int number) {
    if (pid_ > 0) kill(pid_, number);
  }

  void Kill() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
    CloseInput();
    if (from_child_ >= 0) close(from_child_);
    from_child_ = -1;
  }

 private:
  // Reads what is available within timeout_ms; false at end of stream or timeout.
  bool Fill(int timeout_ms) {
    if (from_child_ < 0) return false;
    pollfd p{from_child_, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0) return false;
    char buf[4096];
    ssize_t n = read(from_child_, buf, sizeof buf);
    if (n <= 0) {
      close(from_child_);
      from_child_ = -1;
      return false;
    }
    if (crlf_) {
      AppendCrLfLines(buf, static_cast<size_t>(n));
    } else {
      pending_.append(buf, static_cast<size_t>(n));
    }
    return true;
  }

  // A carriage return is kept back until the byte after it shows whether it ends a line.
  void AppendCrLfLines(const char* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      const char byte = bytes[i];
      if (byte == '\n' && !after_cr_) ADD_FAILURE() << "line without CR LF after: " << pending_.substr(pending_.rfind('\n') + 1);
      if (after_cr_ && byte != '\n') pending_ += '\r';
      after_cr_ = byte == '\r';
      if (!after_cr_) pending_ += byte;
    }
  }

  const bool crlf_ = ExpectCrLf();
  bool after_cr_ = false;
  pid_t pid_ = -1;
  int status_ = -1;
  int to_child_ = -1;
  int from_child_ = -1;
  std::string pending_;
  std::string transcript_;
  std::string err_path_;
  static inline int counter_ = 0;
};

// Runs a program to its end with the given standard input; kills it after timeout_ms.
inline RunResult RunProgram(const std::vector<std::string>& argv, const std::string& input = "",
                            const std::string& cwd = "", int timeout_ms = 20000) {
  EngineProcess p;
  RunResult r;
  if (!p.Start(argv, cwd)) return r;
  p.Write(input);
  p.CloseInput();
  r.out = p.ReadRest(timeout_ms);
  r.status = p.Wait(timeout_ms);
  r.err = p.Stderr();
  return r;
}

// A fresh empty directory for a test that lets the engine write its log files.
inline std::string MakeTempDir() {
  char tmpl[] = "/tmp/olvenir-test-XXXXXX";
  const char* d = mkdtemp(tmpl);
  return d ? d : "/tmp";
}
