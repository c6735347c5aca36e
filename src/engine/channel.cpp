#include <poll.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/command.h"
#include "engine/protocol.h"

namespace {
// The one channel of the process: a line that was looked at but not taken stays here, with
// its sequence number, until somebody takes it.
char my_buffer[HELD_LINE_SIZE];
bool in_buffer = false;
u32 command_timestamp = 0;
bool have_command = false;
QuitHandler quit_handler = nullptr;

// One byte from standard input; false at end of input or on a read error.
bool ReadByte(char* byte) {
  for (;;) {
    const ssize_t n = read(0, byte, 1);
    if (n == 1) return true;
    if (n < 0 && errno == EINTR) continue;
    return false;
  }
}

// Is there unread input? A pipe or terminal answers through poll; a regular file or
// /dev/null always polls readable, so it counts as waiting and the read that follows tells.
// A closed pipe (hang-up) or a broken descriptor counts as waiting too, so that the read
// that follows finds the end of input instead of the engine looking forever.
bool IsInputWaiting() {
  pollfd input{0, POLLIN, 0};
  for (;;) {
    const int ready = poll(&input, 1, 0);
    if (ready > 0) return true;
    if (ready == 0) return false;
    if (errno != EINTR) return true;
  }
}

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
    if (!ReadByte(&byte)) {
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
  // Text and line feed leave in one call, so no other output can come between them.
  char line_feed = '\n';
  iovec parts[2] = {{const_cast<char*>(text), std::strlen(text)}, {&line_feed, 1}};
  iovec* part = parts;
  int left = 2;
  while (left > 0) {
    ssize_t written = writev(1, part, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      QuitEngine();  // nobody reads our answers any more
    }
    while (left > 0 && static_cast<size_t>(written) >= part->iov_len) {
      written -= static_cast<ssize_t>(part->iov_len);
      ++part;
      --left;
    }
    if (left > 0) {
      part->iov_base = static_cast<char*>(part->iov_base) + written;
      part->iov_len -= static_cast<size_t>(written);
    }
  }
}

void SetQuitHandler(QuitHandler handler) { quit_handler = handler; }

void QuitEngine() {
  if (quit_handler != nullptr) quit_handler();
  Finalize();
  std::exit(0);
}
