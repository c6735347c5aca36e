// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// The program's entry, above every layer: prepares the process for a line protocol, starts
// up, and runs the command loop until the line "quit" (or UCI's own loop).
#include <cstdio>
#include <cstring>

#include "engine/startup.h"
#include "search/rootsearch.h"
#include "strong/strong.h"
#include "engine/protocol.h"
#include "uci/uci.h"
#include "platform/output.h"
#include "platform/signals.h"

int main(int argc, char** argv) {
  // The second search is one more choice of the Search option; it lives as long as the process.
  static strong::StrongSearch strong_search;
  RegisterRootSearch(&strong_search);
  PrepareSignals();
  PrepareStandardOutput();
  std::setvbuf(stdin, nullptr, _IONBF, 0);
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  Initialize(argc, argv);
  static char line[MAIN_LINE_SIZE];
  // "uci" chooses that protocol for the whole run while no xboard game has begun: interfaces
  // may set options (and ask "isready") before they say it.
  ReceiveCommand(line, MAIN_LINE_SIZE);
  while (std::strcmp(line, "quit") != 0) {
    const bool chosen = HasXboardGameBegun();
    if (!chosen && std::strcmp(line, "uci") == 0) RunUci();
    if (chosen || !HoldUciLine(line)) {
      ParseCommand(line);
      if (HasXboardGameBegun()) ReleaseUciLines(ParseCommand);
    }
    ReceiveCommand(line, MAIN_LINE_SIZE);
  }
  Finalize();
  return 0;
}
