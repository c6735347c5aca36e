// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// Standard input on Windows: a look that never blocks, for a pipe and for a console alike.
#include <windows.h>

#include "platform/input.h"

namespace {
// What standard input turned out to be at the first readiness test. A pipe that cannot be
// peeked (under Wine, one that comes from a program of the host system) is read by a thread
// of its own into a queue, and the queue answers the readiness test instead.
enum class InputKind : u8 { UNKNOWN, CONSOLE, PIPE, QUEUED, OTHER };

HANDLE input = nullptr;
InputKind kind = InputKind::UNKNOWN;

// The queue of the reader thread. Bounded: a full queue waits for the engine to read, as
// the pipe itself would make the interface wait.
constexpr u32 QUEUE_SIZE = 1u << 16;
SRWLOCK queue_lock = SRWLOCK_INIT;
CONDITION_VARIABLE queue_changed = CONDITION_VARIABLE_INIT;
char queue[QUEUE_SIZE];
u32 queue_start = 0;
u32 queue_count = 0;
u32 queued_line_feeds = 0;
bool input_ended = false;

HANDLE InputHandle() {
  if (input == nullptr) input = GetStdHandle(STD_INPUT_HANDLE);
  return input;
}

void ClassifyInput() {
  const HANDLE handle = InputHandle();
  DWORD mode = 0;
  if (GetConsoleMode(handle, &mode)) {
    // Window and mouse events are no keys, yet they would count as pending input; the events
    // left from starting the program are dropped once.
    SetConsoleMode(handle, mode & ~static_cast<DWORD>(ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT));
    FlushConsoleInputBuffer(handle);
    kind = InputKind::CONSOLE;
  } else {
    kind = GetFileType(handle) == FILE_TYPE_PIPE ? InputKind::PIPE : InputKind::OTHER;
  }
}

void AppendToQueue(const char* bytes, u32 count) {
  for (u32 i = 0; i < count; ++i) {
    queue[(queue_start + queue_count) % QUEUE_SIZE] = bytes[i];
    ++queue_count;
    if (bytes[i] == '\n') ++queued_line_feeds;
  }
}

DWORD WINAPI QueueInput(LPVOID) {
  static char chunk[4096];
  for (;;) {
    AcquireSRWLockExclusive(&queue_lock);
    while (queue_count == QUEUE_SIZE) SleepConditionVariableSRW(&queue_changed, &queue_lock, INFINITE, 0);
    const u32 room = QUEUE_SIZE - queue_count < sizeof chunk ? QUEUE_SIZE - queue_count : sizeof chunk;
    ReleaseSRWLockExclusive(&queue_lock);
    DWORD got = 0;
    // A read of nothing is the end of input, as a failed read is.
    const bool read = ReadFile(input, chunk, room, &got, nullptr) && got > 0;
    AcquireSRWLockExclusive(&queue_lock);
    if (read) {
      AppendToQueue(chunk, got);
    } else {
      input_ended = true;
    }
    ReleaseSRWLockExclusive(&queue_lock);
    WakeAllConditionVariable(&queue_changed);
    if (!read) return 0;
  }
}

// A whole line is queued, or the input has ended (the read then tells), or the queue is
// full with one overlong line that only reading can empty.
bool IsLineQueued() {
  AcquireSRWLockShared(&queue_lock);
  const bool waiting = queued_line_feeds > 0 || input_ended || queue_count == QUEUE_SIZE;
  ReleaseSRWLockShared(&queue_lock);
  return waiting;
}

bool TakeQueuedByte(char* byte) {
  AcquireSRWLockExclusive(&queue_lock);
  while (queue_count == 0 && !input_ended) SleepConditionVariableSRW(&queue_changed, &queue_lock, INFINITE, 0);
  const bool taken = queue_count > 0;
  if (taken) {
    *byte = queue[queue_start];
    queue_start = (queue_start + 1) % QUEUE_SIZE;
    --queue_count;
    if (*byte == '\n') --queued_line_feeds;
  }
  ReleaseSRWLockExclusive(&queue_lock);
  if (taken) WakeAllConditionVariable(&queue_changed);
  return taken;
}

// From here on every byte comes through the queue. Nothing was read ahead before: the main
// thread reads one byte at a time, so the thread starts at the first unread byte.
bool StartQueue() {
  kind = InputKind::QUEUED;
  const HANDLE thread = CreateThread(nullptr, 0, QueueInput, nullptr, 0, nullptr);
  if (thread == nullptr) return false;
  CloseHandle(thread);
  return true;
}

bool IsPipeInputWaiting() {
  DWORD available = 0;
  if (PeekNamedPipe(input, nullptr, 0, nullptr, &available, nullptr)) return available != 0;
  // The interface closed its end: the read that follows finds the end of input.
  if (GetLastError() == ERROR_BROKEN_PIPE) return true;
  if (StartQueue()) return IsLineQueued();
  // Without a thread the blocking read is all that is left, as for a file.
  kind = InputKind::OTHER;
  return true;
}

// A console holds key events. One alone counts as no input (typically the release of the
// Enter key that ended the line read last); more is a key typed, and the line read that
// follows waits for the rest of its line.
bool IsConsoleInputWaiting() {
  DWORD events = 0;
  if (!GetNumberOfConsoleInputEvents(input, &events)) return true;
  return events > 1;
}
}  // namespace

bool IsInputWaiting() {
  if (kind == InputKind::UNKNOWN) ClassifyInput();
  switch (kind) {
    case InputKind::CONSOLE:
      return IsConsoleInputWaiting();
    case InputKind::PIPE:
      return IsPipeInputWaiting();
    case InputKind::QUEUED:
      return IsLineQueued();
    default:
      // A file or a device cannot be tested: the read tells.
      return true;
  }
}

bool ReadInputByte(char* byte) {
  if (kind == InputKind::QUEUED) return TakeQueuedByte(byte);
  DWORD got = 0;
  return ReadFile(InputHandle(), byte, 1, &got, nullptr) && got == 1;
}

bool DetachStandardInput() {
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  // The write end stays open for the whole run: a closed one would read as end of input.
  if (!CreatePipe(&read_end, &write_end, nullptr, 0) || !SetStdHandle(STD_INPUT_HANDLE, read_end)) return false;
  input = read_end;
  kind = InputKind::UNKNOWN;
  return true;
}
