// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// Game collections as GUIs and online databases write them: the same games with a clock
// comment after every move, marks and numeric annotations, variations and comments between
// the games. A reader must take them for the clean games.
#pragma once
#include <sstream>
#include <string>

inline bool IsResultWord(const std::string& word) {
  return word == "1-0" || word == "0-1" || word == "1/2-1/2" || word == "*";
}

// The annotated form of a clean PGN collection (tag lines, then move text lines), in a form
// that polyglot's make-book reads too.
inline std::string AnnotatedPgn(const std::string& clean) {
  std::istringstream in(clean);
  std::string out = "% written by a GUI\n", line;
  int moves = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '[') {
      out += line + "\n";
      continue;
    }
    std::istringstream words(line);
    std::string word;
    while (words >> word) {
      if (word.back() == '.') {
        out += word + " ";
      } else if (IsResultWord(word)) {
        out += word + " ; the end\n{ between games\n\n[Event \"inside a comment\"]\n}";
      } else {
        ++moves;
        out += word + (moves % 3 == 0 ? "!? " : " ") + "{ [%clk 0:05:00] } ";
        if (moves % 5 == 0) out += "$14 (1. a3 { a sideline (old) } (1. h3) a6) ";
      }
    }
    out += "\n";
  }
  return out;
}
