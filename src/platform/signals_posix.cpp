#include <unistd.h>

#include <csignal>

#include "platform/signals.h"

namespace {
// Nothing the engine holds needs tearing down: every answer line and every log record leaves in
// one write, so ending between two writes loses nothing half-written.
void EndOnTermination(int) { _exit(0); }
}  // namespace

void PrepareSignals() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, nullptr);
  struct sigaction end {};
  end.sa_handler = EndOnTermination;
  sigfillset(&end.sa_mask);
  sigaction(SIGTERM, &end, nullptr);
}
