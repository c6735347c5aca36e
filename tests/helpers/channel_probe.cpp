// Drives the command channel on its real standard input, one operation per argument, and
// reports each result on standard output, so tests can watch looks and takes through a pipe.
//   look       one look:            "look HAVE STAMP LENGTH LINE"
//   await      look until a line is there (then as look)
//   take       one take:            "take HAVE STAMP LENGTH LINE"
//   receive    ReceiveCommand:      "receive 1 0 LENGTH LINE"
//   size=N     caller buffer size for the operations that follow (default 512)
// After each operation the bytes past the buffer size are checked: "overrun" if touched.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/protocol.h"

namespace {
constexpr int ROOM = 8192 + 64;
constexpr char GUARD = '#';
char buffer[ROOM];

void Report(const char* op, int have, u32 stamp, int size) {
  for (int i = size; i < ROOM; ++i) {
    if (buffer[i] != GUARD) {
      SendCommand("overrun");
      return;
    }
  }
  static char text[ROOM + 64];
  if (have) {
    std::snprintf(text, sizeof text, "%s %d %u %zu %s", op, have, stamp, std::strlen(buffer), buffer);
  } else {
    std::snprintf(text, sizeof text, "%s %d %u", op, have, stamp);
  }
  SendCommand(text);
}
}  // namespace

int main(int argc, char** argv) {
  int size = SEARCH_LINE_SIZE;
  for (int i = 1; i < argc; ++i) {
    const char* op = argv[i];
    std::memset(buffer, GUARD, sizeof buffer);
    u32 stamp = 0;
    if (std::strncmp(op, "size=", 5) == 0) {
      size = std::atoi(op + 5);
    } else if (std::strcmp(op, "look") == 0) {
      const bool have = NextCommand(buffer, size, &stamp, false);
      Report("look", have, stamp, size);
    } else if (std::strcmp(op, "await") == 0) {
      while (!NextCommand(buffer, size, &stamp, false)) usleep(1000);
      Report("look", 1, stamp, size);
    } else if (std::strcmp(op, "take") == 0) {
      const bool have = NextCommand(buffer, size, &stamp, true);
      Report("take", have, stamp, size);
    } else if (std::strcmp(op, "receive") == 0) {
      ReceiveCommand(buffer, size);
      Report("receive", 1, 0, size);
    }
  }
  return 0;
}
