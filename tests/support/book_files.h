// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// Whole files as bytes, for the tests of book files and the collections they are built
// from, and the format's own tool that the Polyglot tests compare with. No state.
#pragma once
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "records/filecheck.h"

inline std::string ReadText(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

inline void WriteText(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << text;
}

inline std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Debian installs it outside PATH.
inline std::string PolyglotTool() { return FileExists("/usr/games/polyglot") ? "/usr/games/polyglot" : "polyglot"; }
