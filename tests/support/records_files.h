// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// Helpers for tests of the game records: a temporary working directory for the log files
// (left again when the test ends), whole files and captured standard error as text.
#pragma once
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "support/engine_process.h"

// Works in a fresh directory while it lives, then returns to where the test was.
class InTempDir {
 public:
  InTempDir() : path_(MakeTempDir()) {
    if (getcwd(previous_, sizeof previous_) == nullptr) previous_[0] = '\0';
    ok_ = chdir(path_.c_str()) == 0;
  }
  ~InTempDir() {
    if (previous_[0] != '\0' && chdir(previous_) != 0) std::perror("chdir back");
  }
  InTempDir(const InTempDir&) = delete;
  InTempDir& operator=(const InTempDir&) = delete;
  bool ok() const { return ok_; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  char previous_[4096];
  bool ok_ = false;
};

inline std::string FileText(const std::string& path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// What run writes to standard error.
template <typename Run>
std::string CapturedStderr(Run run) {
  std::fflush(stderr);
  const std::string path = MakeTempDir() + "/stderr";
  const int saved = dup(2);
  const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(file, 2);
  close(file);
  run();
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  return FileText(path);
}
