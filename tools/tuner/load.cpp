// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
#include "tuner/load.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "board/move.h"
#include "board/position.h"
#include "records/setboard.h"
#include "strong/evaluation.h"
#include "strong/weights.h"

namespace tuner {

namespace {

// Lines each thread parses in one round; the rounds keep the file's order whatever the threads.
constexpr u64 LINES_PER_THREAD = 1 << 15;
constexpr u64 LONGEST_LINE = 4096;
constexpr i32 ROUNDING = 1;

struct Line {
  u64 number;
  std::string text;
};

// The parts of one data line, or false. The line is cut in place.
bool SplitLine(char* text, char** fen, Outcome* outcome) {
  char* score = std::strchr(text, '|');
  if (score == nullptr) return false;
  char* result = std::strchr(score + 1, '|');
  if (result == nullptr) return false;
  *score++ = '\0';
  *result++ = '\0';
  char* end = nullptr;
  outcome->score = std::strtof(score, &end);
  if (end == score || !std::isfinite(outcome->score) || std::strspn(end, " \t") != std::strlen(end)) return false;
  outcome->result = std::strtof(result, &end);
  if (end == result || !(outcome->result >= 0.0f && outcome->result <= 1.0f)) return false;
  if (std::strspn(end, " \t\r\n") != std::strlen(end)) return false;
  *fen = text;
  return true;
}

// What the thread needs beside its share of the lines: a position, a trace, the pawn table of
// the evaluation and the room to cut a line in.
struct Room {
  Position pos;
  strong::EvalTrace trace;
  strong::PawnTable pawns;
  std::string text;
};

// The evaluation from White's view as the trace and the built-in weights give it.
i32 TracedEvaluation(const strong::EvalTrace& trace) {
  i64 mg = 0, eg = 0;
  for (i32 i = 0; i < strong::WEIGHT_COUNT; ++i) {
    mg += trace.coefficients[i] * strong::WEIGHTS[i].mg;
    eg += trace.coefficients[i] * strong::WEIGHTS[i].eg;
  }
  const i64 phase = trace.phase;
  return static_cast<i32>((mg * phase + eg * (PHASE_FULL - phase) * trace.scale / SCALE_FULL) / PHASE_FULL);
}

// One line into the thread's set; false if it is not a data line.
bool AddLine(const std::string& line, Room& room, DataSet& data) {
  std::string& text = room.text;
  Position& pos = room.pos;
  strong::EvalTrace& trace = room.trace;
  text = line;
  char* fen = nullptr;
  Outcome outcome{};
  if (!SplitLine(text.data(), &fen, &outcome)) return false;
  Move last{};
  bool has_last = false;
  if (!SetStandardPositionFen(pos, fen, &last, &has_last)) return false;
  trace = strong::EvalTrace{};
  strong::TraceEvaluation(pos, trace);
  outcome.phase = trace.phase;
  outcome.scale = trace.scale;
  data.AddDense(trace.coefficients, strong::WEIGHT_COUNT, outcome);
  return true;
}

// Whether the evaluation of the position just added is what its trace says, within rounding.
bool TraceAgrees(Room& room, i32* traced, i32* evaluated) {
  *traced = TracedEvaluation(room.trace);
  const i32 own = strong::EvaluateStrong(room.pos, room.pawns);
  *evaluated = room.pos.side_to_move == WHITE ? own : -own;
  return std::abs(*traced - *evaluated) <= ROUNDING;
}

// What one thread made of its share of a round's lines.
struct Part {
  DataSet data;
  u64 dropped = 0;
  std::string first_dropped;
  u64 mismatched = 0;
  std::string first_mismatched;
};

void ParsePart(const std::vector<Line>& lines, u64 begin, u64 end, const std::string& path, Part& part) {
  auto room = std::make_unique<Room>();
  for (u64 i = begin; i < end; ++i) {
    const std::string where = path + ":" + std::to_string(lines[i].number) + ": ";
    if (!AddLine(lines[i].text, *room, part.data)) {
      if (part.dropped++ == 0) part.first_dropped = where + lines[i].text;
      continue;
    }
    i32 traced = 0, evaluated = 0;
    if (!TraceAgrees(*room, &traced, &evaluated) && part.mismatched++ == 0)
      part.first_mismatched = where + "trace " + std::to_string(traced) + ", evaluation " + std::to_string(evaluated);
  }
}

bool IsBlank(const std::string& line) { return line.find_first_not_of(" \t\r\n") == std::string::npos; }

// Up to `count` lines that are not blank nor comments ("#"), numbered from *number on.
bool ReadLines(std::FILE* file, u64 count, u64* number, std::vector<Line>& lines) {
  lines.clear();
  std::string line;
  char buffer[LONGEST_LINE];
  while (lines.size() < count && std::fgets(buffer, sizeof buffer, file) != nullptr) {
    line += buffer;
    if (line.back() != '\n' && !std::feof(file)) continue;
    ++*number;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (!IsBlank(line) && line[0] != '#') lines.push_back({*number, std::move(line)});
    line.clear();
  }
  return !lines.empty();
}

void ParseRound(const std::vector<Line>& lines, i32 threads, const std::string& path, DataSet& data,
                LoadReport& report) {
  std::vector<Part> parts(threads);
  std::vector<std::thread> pool;
  for (i32 t = 0; t < threads; ++t)
    pool.emplace_back([&, t] { ParsePart(lines, lines.size() * t / threads, lines.size() * (t + 1) / threads, path, parts[t]); });
  for (std::thread& thread : pool) thread.join();
  for (Part& part : parts) {
    if (report.dropped == 0 && part.dropped > 0) report.first_dropped = part.first_dropped;
    if (report.mismatched == 0 && part.mismatched > 0) report.first_mismatched = part.first_mismatched;
    report.dropped += part.dropped;
    report.mismatched += part.mismatched;
    data.Append(std::move(part.data));
  }
}

}  // namespace

bool LoadData(const std::string& path, i32 threads, u64 limit, DataSet& data, LoadReport& report, std::string* error) {
  std::FILE* file = std::fopen(path.c_str(), "r");
  if (file == nullptr) {
    *error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  const u64 before = data.size();
  std::vector<Line> lines;
  u64 number = 0;
  for (;;) {
    u64 wanted = LINES_PER_THREAD * threads;
    if (limit != 0) {
      if (data.size() >= limit) break;
      wanted = std::min(wanted, limit - data.size());
    }
    if (!ReadLines(file, wanted, &number, lines)) break;
    ParseRound(lines, threads, path, data, report);
  }
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  report.kept += data.size() - before;
  if (failed) *error = "error while reading " + path;
  return !failed;
}

}  // namespace tuner
