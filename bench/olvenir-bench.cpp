// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// Searches a fixed set of positions to a fixed depth, each after a new game (which clears the
// tables), and prints the nodes and the speed. The total node count is a signature of the
// search: any change of the search's behaviour changes it.
//
// olvenir-bench [-s SEARCH] [-t THREADS] [-m MILLISECONDS] [-h MEGABYTES] [plies [positions]]
//   defaults: 1 thread, 7 plies, every position, a 16 MB table; -m searches each position for
//   that time instead of to a depth (for the speed of several threads); -s chooses the root
//   search by its name (classic, the default, or strong).
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/startup.h"
#include "engine/engine.h"
#include "platform/input.h"
#include "records/notation.h"
#include "records/setboard.h"
#include "search/pool.h"
#include "search/poll.h"
#include "search/rootsearch.h"
#include "search/budget.h"
#include "search/deepening.h"
#include "strong/strong.h"

static constexpr const char* POSITIONS[] = {
    // Openings
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3",
    "rnbqkb1r/pp2pppp/3p1n2/8/3NP3/8/PPP2PPP/RNBQKB1R w KQkq - 1 5",
    "rnbqkb1r/ppp2ppp/4pn2/3p2B1/2PP4/2N5/PP2PPPP/R2QKBNR b KQkq - 1 4",
    "rnbq1rk1/ppp1ppbp/3p1np1/8/2PPP3/2N2N2/PP3PPP/R1BQKB1R w KQ - 0 6",
    "rnbqkb1r/pp3ppp/4pn2/2pp4/3P4/2PBPN2/PP3PPP/RNBQK2R b KQkq - 1 5",
    "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R w KQkq - 1 5",
    "rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR w KQkq c6 0 2",
    // Middlegames (from the perft suite and games)
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1",
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1QBPPP/R3KB1R w KQ - 0 9",
    "2rq1rk1/pb2bppp/1pn1pn2/2pp4/3P4/1PNBPN2/PB3PPP/2RQ1RK1 w - - 0 11",
    "r2qr1k1/1p1nbppp/p2pbn2/4p3/4P3/1NN1BP2/PPPQ2PP/2KR1B1R w - - 4 12",
    "r1b2rk1/2q1bppp/p2p1n2/np2p3/3PP3/5N1P/PPBN1PP1/R1BQR1K1 b - - 2 13",
    "3r1rk1/pp3ppp/2n1b3/q1pp4/3P4/P1PBPN2/5PPP/R2Q1RK1 b - - 0 15",
    "r4rk1/pp1b1ppp/1q2pn2/3p4/1b1P4/2NBPN2/PP3PPP/R2Q1RK1 w - - 6 12",
    "2kr3r/ppp2ppp/2n5/2b1p3/4P1q1/2NP1N2/PPP2PPP/R2Q1RK1 w - - 0 12",
    // Endgames (from the perft suite and classic studies)
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
    "4k3/8/8/8/3n4/4n3/3PP3/4K3 w - - 0 1",
    "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
    "8/8/8/8/k2Pp2Q/8/8/3K4 b - d3 0 1",
    "8/8/1k6/8/8/8/3PK3/8 w - - 0 1",
    "8/5k2/8/8/8/8/1R3K2/8 w - - 0 1",
    "1K6/1P1k4/8/8/8/8/r7/2R5 w - - 0 1",
    "4k3/R7/8/4PK2/8/8/8/r7 b - - 0 1",
    "8/8/4k3/3p4/3P4/4K3/8/8 w - - 0 1",
    "8/pp3kpp/2p5/8/8/2P5/PP3KPP/8 w - - 0 1",
    "6k1/5ppp/8/8/8/8/2B2PPP/6K1 w - - 0 1",
    "8/3k4/8/2n5/8/8/3N4/3K4 w - - 0 1",
    "6k1/5pp1/7p/8/8/7P/q4PP1/3Q2K1 w - - 0 1",
};
static constexpr int POSITION_COUNT = static_cast<int>(sizeof POSITIONS / sizeof POSITIONS[0]);
static_assert(POSITION_COUNT >= 30);

// The search looks at standard input while it thinks; an open pipe with nothing in it keeps
// it from ever finding a command there, whatever the bench was started with.
static void DetachInput() {
  if (!DetachStandardInput()) {
    std::fprintf(stderr, "olvenir-bench: cannot detach standard input\n");
    std::exit(1);
  }
}

int main(int argc, char** argv) {
  static strong::StrongSearch strong_search;
  RegisterRootSearch(&strong_search);
  const char* search = "classic";
  int threads = 1;
  int milliseconds = 0;
  int megabytes = 16;
  int first = 1;
  for (; first + 1 < argc && argv[first][0] == '-'; first += 2) {
    if (std::strcmp(argv[first], "-s") == 0) {
      search = argv[first + 1];
    } else if (std::strcmp(argv[first], "-t") == 0) {
      threads = std::atoi(argv[first + 1]);
    } else if (std::strcmp(argv[first], "-m") == 0) {
      milliseconds = std::atoi(argv[first + 1]);
    } else if (std::strcmp(argv[first], "-h") == 0) {
      megabytes = std::atoi(argv[first + 1]);
    } else {
      break;
    }
  }
  const int plies = argc > first ? std::atoi(argv[first]) : 7;
  int count = argc > first + 1 ? std::atoi(argv[first + 1]) : POSITION_COUNT;
  if (plies < 1 || count < 1 || threads < 1 || threads > MAX_SEARCH_THREADS || milliseconds < 0 ||
      megabytes < 1 || megabytes > 4095 || (first < argc && argv[first][0] == '-') || FindRootSearch(search) < 0) {
    std::fprintf(stderr,
                 "usage: olvenir-bench [-s classic|strong] [-t threads] [-m milliseconds] [-h megabytes] [plies [positions]]\n");
    return 2;
  }
  if (count > POSITION_COUNT) count = POSITION_COUNT;
  DetachInput();
  InitializeInProcess("olvenir-bench", megabytes);
  engine_state.root_search = FindRootSearch(search);

  u64 total_nodes = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < count; i++) {
    NewGame();
    if (!SetBoardFen(POSITIONS[i])) {
      std::fprintf(stderr, "olvenir-bench: position %d refused: %s\n", i + 1, POSITIONS[i]);
      return 1;
    }
    engine_state.depth_limit = milliseconds > 0 ? 200 * ONE_PLY : ONE_PLY * plies;
    engine_state.threads = threads;
    game_state.time_left = UNLIMITED_TIME;
    game_state.increment = 0;
    // The engine's clock counts centiseconds; a time per move is used to its end, less a margin.
    game_state.move_time = static_cast<u64>(milliseconds / 10);
    Move best;
    Move reply;
    const i32 score = FindBestMove(&best, &reply, game_state.no_last_move ? nullptr : &game_state.last_move);
    total_nodes += EngineSearch().main.info.nodes;
    std::printf("%2d  depth %2d  score %8d  move %-6s  nodes %12" PRIu64 "\n", i + 1, EngineSearch().analysis.depth, score,
                IsFakeMove(&best) ? "none" : WrittenMove(&best), EngineSearch().main.info.nodes);
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("Total nodes: %" PRIu64 "\n", total_nodes);
  std::printf("Total time: %.0f ms\n", seconds * 1000.0);
  std::printf("Nodes per second: %.0f\n", seconds > 0 ? static_cast<double>(total_nodes) / seconds : 0.0);
  Finalize();
  return 0;
}
