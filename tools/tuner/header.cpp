// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
#include "tuner/header.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>

namespace tuner {

namespace {

// Turns fitted weights into the text of a C++ header and reads such text back. WeightsHeader
// writes the array block by block, each under a comment with its name; ParseWeightsHeader skips
// everything before the array's opening line and then expects the same blocks in the same order.
// Both use the same constants for the array's first and last line, but each spells out the name
// lines itself, so their form must be changed in both.
constexpr i32 PAIRS_PER_LINE = 8;
constexpr u64 COMMENT_WIDTH = 96;
constexpr char INDENT[] = "    ";
constexpr char OPENING[] =
    "// SPDX-License-Identifier: GPL-3.0-or-later\n"
    "// Copyright (C) 2026-2027 The Olvenir developers\n"
    "// The strong search's evaluation weights (middlegame, endgame), written by tools/olvenir-tune\n";
constexpr char ARRAY_BEGIN[] = "inline constexpr Weight WEIGHTS[WEIGHT_COUNT] = {";
constexpr char ARRAY_END[] = "};";

// Clamps before rounding, so the result stays within -32767 to 32767. Halves go away from zero:
// 12.5 gives 13, -12.5 gives -13.
i32 RoundOne(double value) {
  const double limit = std::numeric_limits<i16>::max();
  return static_cast<i32>(std::lround(std::clamp(value, -limit, limit)));
}

// `text` as comment lines of at most COMMENT_WIDTH characters, broken at spaces.
std::string Comment(const std::string& text) {
  std::string out, line = "//";
  std::istringstream words(text);
  for (std::string word; words >> word;) {
    // The size test against 2 keeps a word longer than the width from leaving a bare "//" line
    // before it; such a word stands unbroken on its own line.
    if (line.size() > 2 && line.size() + 1 + word.size() > COMMENT_WIDTH) {
      out += line + "\n";
      line = "//";
    }
    line += " " + word;
  }
  return out + line + "\n";
}

std::string Values(const std::vector<Rounded>& weights, const Block& block) {
  std::string out;
  char pair[32];
  for (i32 i = 0; i < block.size; ++i) {
    const Rounded& w = weights[block.offset + i];
    std::snprintf(pair, sizeof pair, "{%d, %d},", w.mg, w.eg);
    out += (i % PAIRS_PER_LINE == 0 ? INDENT : " ") + std::string(pair);
    // The block's end also ends the line, so the next name starts a fresh one: 10 pairs make lines
    // of 8 and 2.
    if (i % PAIRS_PER_LINE == PAIRS_PER_LINE - 1 || i == block.size - 1) out += "\n";
  }
  return out;
}

// Reads the pairs "{mg, eg}" of one value line (spaces and the last comma as a person may
// write them) into `weights`; false if the line holds anything else.
bool ParseValues(const std::string& line, std::vector<Rounded>* weights) {
  const char* p = line.c_str();
  i32 pairs = 0;
  for (;;) {
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == '\0') return pairs > 0;
    Rounded w{};
    i32 used = 0;
    // %n is not counted in sscanf's result, so "{3, 4" without its brace still returns 2; only
    // `used` left at 0 shows that the match stopped early.
    if (std::sscanf(p, "{ %d , %d }%n", &w.mg, &w.eg, &used) != 2 || used == 0) return false;
    weights->push_back(w);
    ++pairs;
    p += used;
    while (*p == ' ') ++p;
    if (*p == ',') ++p;
  }
}

std::string Trimmed(const std::string& line) {
  const u64 begin = line.find_first_not_of(" \t"), end = line.find_last_not_of(" \t\r");
  return begin == std::string::npos ? std::string() : line.substr(begin, end - begin + 1);
}

bool Fail(std::string* error, i32 line_number, const std::string& what) {
  *error = "line " + std::to_string(line_number) + ": " + what;
  return false;
}

}  // namespace

std::vector<Rounded> Round(const Weights& weights) {
  std::vector<Rounded> out;
  for (const Pair& w : weights) out.push_back({RoundOne(w.mg), RoundOne(w.eg)});
  return out;
}

Weights Unrounded(const std::vector<Rounded>& weights) {
  Weights out;
  for (const Rounded& w : weights) out.push_back({static_cast<double>(w.mg), static_cast<double>(w.eg)});
  return out;
}

std::string WeightsHeader(const std::vector<Block>& blocks, const std::vector<Rounded>& weights,
                          const std::string& origin) {
  std::string out = OPENING + Comment(origin);
  out += "#pragma once\n#include \"strong/terms.h\"\nnamespace strong {\n";
  out += std::string(ARRAY_BEGIN) + "\n";
  for (const Block& block : blocks) out += INDENT + std::string("// ") + block.name + "\n" + Values(weights, block);
  out += std::string(ARRAY_END) + "\n}  // namespace strong\n";
  return out;
}

bool ParseWeightsHeader(const std::string& text, const std::vector<Block>& blocks, std::vector<Rounded>* weights,
                        std::string* error) {
  std::istringstream lines(text);
  std::string line;
  i32 number = 0;
  while (std::getline(lines, line) && Trimmed(line) != ARRAY_BEGIN) ++number;
  // A getline that finds no further line sets the fail state; a match leaves it clear, even on the
  // text's last line.
  if (!lines) {
    *error = std::string("no line \"") + ARRAY_BEGIN + "\"";
    return false;
  }
  // From here on `number` is the last line read, so messages about the line expected next use
  // number + 1.
  ++number;
  // Cleared only once the array is found; a later failure leaves the pairs read so far, so the
  // result counts only on true.
  weights->clear();
  for (const Block& block : blocks) {
    if (!std::getline(lines, line) || Trimmed(line) != "// " + block.name)
      return Fail(error, number + 1, "the block \"" + block.name + "\" should begin here");
    ++number;
    // The total read is compared with the block's end, which needs blocks that are contiguous from
    // offset 0: with sizes 10 and 4 it reads up to 10, then up to 14.
    while (static_cast<i32>(weights->size()) < block.offset + block.size) {
      if (!std::getline(lines, line) || !ParseValues(line, weights))
        return Fail(error, number + 1, "a line of pairs \"{mg, eg},\" of \"" + block.name + "\" should be here");
      ++number;
    }
    // A value line is taken whole and may run past the block's end. It has already been counted,
    // hence `number` without the 1.
    if (static_cast<i32>(weights->size()) != block.offset + block.size)
      return Fail(error, number, "the block \"" + block.name + "\" has too many pairs");
  }
  if (!std::getline(lines, line) || Trimmed(line) != ARRAY_END) return Fail(error, number + 1, "the weights should end here");
  return true;
}

}  // namespace tuner
