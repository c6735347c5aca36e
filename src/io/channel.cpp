// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// The line channel: whole lines in, held lines kept in order, and lines out with their end.
#include "io/channel.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "platform/input.h"
#include "platform/output.h"

namespace {

struct QueuedLine {
  std::string text;
  bool stops;  // held by a search that it stopped
};

// Lines read but not taken, oldest first; the first `judged` of them are held lines that the
// search has already looked at.
std::deque<QueuedLine> queue;
size_t judged = 0;
char read_buffer[MAIN_LINE_SIZE];
LineRefusal line_refusal = nullptr;
QuitHandler quit_handler = nullptr;
void (*quit_finisher)() = nullptr;

// How much of a refused line its report shows.
constexpr i32 REFUSED_START_SIZE = 48;

enum class LineKind : u8 { WHOLE, TOO_LONG, HAS_NUL };

// One read per byte: nothing past the line feed is taken from the descriptor, so a later
// readiness test still sees every line that has not been read. A line that does not fit is
// read to its end all the same, so that the next line starts where it should.
LineKind ReadLine() {
  i32 length = 0;
  bool got_any = false;
  bool too_long = false;
  bool has_nul = false;
  bool after_return = false;  // a carriage return was read and not yet kept
  char byte = 0;
  const auto keep = [&](char c) {
    if (length < MAIN_LINE_SIZE - 1) read_buffer[length++] = c;
    else too_long = true;
  };
  for (;;) {
    if (!ReadInputByte(&byte)) {
      // The interface is gone. A last line without its line feed is still a line; with
      // nothing read the engine quits, as it would on "quit".
      if (!got_any) QuitEngine();
      break;
    }
    got_any = true;
    // A carriage return before the line feed belongs to the line's end; anywhere else it
    // is part of the line.
    if (byte == '\n') break;
    if (after_return) keep('\r');
    after_return = byte == '\r';
    if (after_return) continue;
    if (byte == '\0') has_nul = true;
    keep(byte);
  }
  if (after_return && byte != '\n') keep('\r');
  read_buffer[length] = '\0';
  if (too_long) return LineKind::TOO_LONG;
  return has_nul ? LineKind::HAS_NUL : LineKind::WHOLE;
}

void RefuseLine(LineKind kind) {
  if (line_refusal == nullptr) return;
  char start[REFUSED_START_SIZE];
  const size_t kept = strnlen(read_buffer, sizeof start - 1);  // up to a NUL byte, if there is one
  std::memcpy(start, read_buffer, kept);
  start[kept] = '\0';
  line_refusal(kind == LineKind::TOO_LONG ? "line too long" : "NUL byte in line", start);
}

// The next whole line of the input into read_buffer; a refused line is reported and passed.
// Without wait, false when no further input is waiting after a refused line.
bool ReadWholeLine(bool wait) {
  for (;;) {
    const LineKind kind = ReadLine();
    if (kind == LineKind::WHOLE) return true;
    RefuseLine(kind);
    if (!wait && !IsInputWaiting()) return false;
  }
}

void CopyLine(char* buffer, i32 size, const char* line) {
  if (size <= 0) return;
  const size_t length = std::strlen(line);
  const size_t kept = length < static_cast<size_t>(size - 1) ? length : static_cast<size_t>(size - 1);
  std::memcpy(buffer, line, kept);
  buffer[kept] = '\0';
}

}  // namespace

void ReceiveCommand(char* buffer, i32 size) {
  if (queue.empty()) {
    ReadWholeLine(true);
    CopyLine(buffer, size, read_buffer);
    return;
  }
  CopyLine(buffer, size, queue.front().text.c_str());
  queue.pop_front();
  if (judged > 0) --judged;
}

const char* LookAtNextLine() {
  if (judged == queue.size()) {
    if (!IsInputWaiting() || !ReadWholeLine(false)) return nullptr;
    queue.push_back(QueuedLine{read_buffer, false});
  }
  return queue[judged].text.c_str();
}

void TakeLookedLine(char* buffer, i32 size) {
  if (judged == queue.size()) {
    ReadWholeLine(true);
    CopyLine(buffer, size, read_buffer);
    return;
  }
  CopyLine(buffer, size, queue[judged].text.c_str());
  queue.erase(queue.begin() + static_cast<std::ptrdiff_t>(judged));
}

void HoldLookedLine(bool stops) {
  if (judged == queue.size()) return;
  queue[judged++].stops = stops;
}

bool IsStoppingLineHeld() {
  for (size_t i = 0; i < judged; ++i)
    if (queue[i].stops) return true;
  return false;
}

void RejudgeHeldLines() { judged = 0; }

void ClearChannel() {
  queue.clear();
  judged = 0;
}

void SetLineRefusal(LineRefusal report) { line_refusal = report; }

void SendCommand(const char* text) {
  if (!WriteOutputLine(text)) QuitEngine();  // nobody reads our answers any more
}

void SetQuitHandler(QuitHandler handler) { quit_handler = handler; }

void SetQuitFinisher(void (*finisher)()) { quit_finisher = finisher; }

void QuitEngine() {
  if (quit_handler != nullptr) quit_handler();
  if (quit_finisher != nullptr) quit_finisher();
  std::exit(0);
}
