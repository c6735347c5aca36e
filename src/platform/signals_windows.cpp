#include <cstdlib>
#include <csignal>

#include "platform/signals.h"

namespace {
// Nothing the engine holds needs tearing down: every answer line and every log record leaves in
// one write, so ending between two writes loses nothing half-written.
void EndOnTermination(int) { std::_Exit(0); }
}  // namespace

void PrepareSignals() {
  std::signal(SIGINT, SIG_IGN);
  std::signal(SIGTERM, EndOnTermination);
}
