// The program's entry: prepares the process for a line protocol, starts up, and runs the
// command loop until the line "quit".
#include <csignal>
#include <cstdio>
#include <cstring>

#include "engine/command.h"
#include "engine/protocol.h"
#include "platform/output.h"

int main(int argc, char** argv) {
  std::signal(SIGINT, SIG_IGN);
  std::signal(SIGTERM, SIG_IGN);
  PrepareStandardOutput();
  std::setvbuf(stdin, nullptr, _IONBF, 0);
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  Initialize(argc, argv);
  static char line[MAIN_LINE_SIZE];
  for (;;) {
    ReceiveCommand(line, MAIN_LINE_SIZE);
    if (std::strcmp(line, "quit") == 0) break;
    ParseCommand(line);
  }
  Finalize();
  return 0;
}
