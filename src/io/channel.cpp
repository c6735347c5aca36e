#include <cstdlib>
#include <cstring>

#include "io/channel.h"
#include "platform/input.h"
#include "platform/output.h"

namespace {
// The one channel of the process: a line that was looked at but not taken stays here, with
// its sequence number, until somebody takes it.
char my_buffer[HELD_LINE_SIZE];
bool in_buffer = false;
u32 command_timestamp = 0;
bool have_command = false;
QuitHandler quit_handler = nullptr;
void (*quit_finisher)() = nullptr;

// Copies a line into a caller's buffer, cutting it to what the buffer holds.
void CopyLine(char* buffer, i32 size, const char* line) {
  if (size <= 0) return;
  const size_t length = std::strlen(line);
  const size_t kept = length < static_cast<size_t>(size - 1) ? length : static_cast<size_t>(size - 1);
  std::memcpy(buffer, line, kept);
  buffer[kept] = '\0';
}
}  // namespace

void NextBuffer(char* buffer, i32 size) {
  // One read per byte: nothing past the line feed is taken from the descriptor, so a later
  // readiness test still sees every line that has not been read.
  i32 length = 0;
  bool last_kept = false;  // the byte read last went into the buffer
  bool got_any = false;
  char byte = 0;
  char previous = 0;
  for (;;) {
    if (!ReadInputByte(&byte)) {
      // The interface is gone. A last line without its line feed is still a line; with
      // nothing read the engine quits, as it would on "quit".
      if (!got_any) QuitEngine();
      break;
    }
    got_any = true;
    if (byte == '\n') {
      if (previous == '\r' && last_kept) --length;
      break;
    }
    // An overlong line keeps its start; the rest up to the line feed is dropped.
    last_kept = length < size - 1;
    if (last_kept) buffer[length++] = byte;
    previous = byte;
  }
  if (size > 0) buffer[length] = '\0';
}

bool NextCommand(char* buffer, i32 size, u32* stamp, bool wait) {
  have_command = true;
  if (in_buffer) {
    CopyLine(buffer, size, my_buffer);
    if (wait) in_buffer = false;
  } else if (wait) {
    NextBuffer(buffer, size);
    ++command_timestamp;
  } else if (IsInputWaiting()) {
    NextBuffer(my_buffer, HELD_LINE_SIZE);
    CopyLine(buffer, size, my_buffer);
    in_buffer = true;
    ++command_timestamp;
  } else {
    have_command = false;
  }
  if (stamp != nullptr) *stamp = command_timestamp;
  return have_command;
}

void ReceiveCommand(char* buffer, i32 size) { NextCommand(buffer, size, nullptr, true); }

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
