// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// The real engine started the way an xboard interface starts it (handshake, no pondering), and
// its answers read up to the reply to a ping.
#pragma once
#include <string>
#include <vector>

#include "support/engine_process.h"

inline bool StartXboardEngine(EngineProcess* engine, const std::vector<std::string>& options, const std::string& dir) {
  std::vector<std::string> argv = {OLVENIR_BINARY, "--hash-size", "1"};
  argv.insert(argv.end(), options.begin(), options.end());
  if (!engine->Start(argv, dir)) return false;
  engine->Send("xboard");
  engine->Send("protover 2");
  engine->Send("easy");
  return true;
}

// The lines the engine sends up to the answer of a ping, without features and empty lines.
inline std::vector<std::string> XboardAnswers(EngineProcess* engine) {
  static int n = 0;
  const std::string pong = "pong " + std::to_string(++n);
  engine->Send("ping " + std::to_string(n));
  std::vector<std::string> lines;
  std::string line;
  while (engine->ReadLine(&line) && line != pong) {
    if (!line.empty() && line.rfind("feature", 0) != 0) lines.push_back(line);
  }
  return lines;
}
