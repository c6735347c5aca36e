// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// Perft speed of the move generator with make/unmake, in nodes per second, for the start
// position to depth 6 and Kiwipete to depth 5, next to stockfish's perft in the same run.
//   olvenir-perft-bench [--runs N] [--stockfish PATH]   (best of N runs, default 3)
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/bitboard.h"
#include "board/generate.h"
#include "board/bits.h"
#include "board/random.h"
#include "board/zobrist.h"
#include "engine/engine.h"
#include "engine/startup.h"
#include "records/setboard.h"
#include "search/evaluate.h"

namespace {

struct PerftCase {
  const char* name;
  const char* fen;
  i32 depth;
};

constexpr PerftCase POSITIONS[] = {
    {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 6},
    {"kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 5},
};

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Best time of the runs; the node count through *nodes.
double TimeOurPerft(const PerftCase& p, i32 runs, u64* nodes) {
  double best = 1e30;
  for (i32 run = 0; run < runs; ++run) {
    if (!SetBoardFen(p.fen)) return -1;
    const auto start = std::chrono::steady_clock::now();
    *nodes = Perft(game_position, p.depth, game_state.no_last_move ? nullptr : &game_state.last_move);
    const double seconds = Seconds(start);
    if (seconds < best) best = seconds;
  }
  return best;
}

// A stockfish child process on two pipes.
struct Peer {
  pid_t pid = -1;
  std::FILE* to = nullptr;
  std::FILE* from = nullptr;
};

bool StartPeer(const char* path, Peer* peer) {
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) return false;
  peer->pid = fork();
  if (peer->pid < 0) return false;
  if (peer->pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    close(in[1]);
    close(out[0]);
    execl(path, path, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  peer->to = fdopen(in[1], "w");
  peer->from = fdopen(out[0], "r");
  return peer->to != nullptr && peer->from != nullptr;
}

void StopPeer(Peer* peer) {
  if (peer->to) {
    std::fputs("quit\n", peer->to);
    std::fclose(peer->to);
  }
  if (peer->from) std::fclose(peer->from);
  if (peer->pid > 0) waitpid(peer->pid, nullptr, 0);
}

// Sends the command and waits for the perft's closing line; its node count through *nodes.
bool PeerPerft(Peer* peer, const std::string& command, u64* nodes) {
  std::fputs(command.c_str(), peer->to);
  std::fflush(peer->to);
  char line[512];
  while (std::fgets(line, sizeof line, peer->from) != nullptr)
    if (std::sscanf(line, "Nodes searched: %" SCNu64, nodes) == 1) return true;
  return false;
}

// Stockfish's perft time without its start-up: a perft 1 first, then the timed ones.
double TimePeerPerft(const char* path, const PerftCase& p, i32 runs, u64* nodes) {
  Peer peer;
  if (!StartPeer(path, &peer)) return -1;
  const std::string setup = std::string("position fen ") + p.fen + "\n";
  double best = -1;
  if (PeerPerft(&peer, setup + "go perft 1\n", nodes)) {
    best = 1e30;
    for (i32 run = 0; run < runs; ++run) {
      const auto start = std::chrono::steady_clock::now();
      if (!PeerPerft(&peer, setup + "go perft " + std::to_string(p.depth) + "\n", nodes)) return -1;
      const double seconds = Seconds(start);
      if (seconds < best) best = seconds;
    }
  }
  StopPeer(&peer);
  return best;
}

const char* FindStockfish() {
  for (const char* path : {"/usr/games/stockfish", "/usr/bin/stockfish", "/usr/local/bin/stockfish"})
    if (access(path, X_OK) == 0) return path;
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  i32 runs = 3;
  const char* stockfish = FindStockfish();
  for (i32 i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--runs") == 0) runs = std::atoi(argv[i + 1]) > 0 ? std::atoi(argv[i + 1]) : 1;
    if (std::strcmp(argv[i], "--stockfish") == 0) stockfish = argv[i + 1];
  }
  signal(SIGPIPE, SIG_IGN);
  InitializeEngineTables();
  i32 status = 0;
  for (const PerftCase& p : POSITIONS) {
    u64 ours = 0, theirs = 0;
    const double our_time = TimeOurPerft(p, runs, &ours);
    std::printf("%-9s perft %d: olvenir   %12" PRIu64 " nodes %8.3f s %8.2f Mnps\n", p.name, p.depth, ours, our_time,
                ours / our_time / 1e6);
    if (stockfish == nullptr) continue;
    const double their_time = TimePeerPerft(stockfish, p, runs, &theirs);
    if (their_time <= 0) {
      std::printf("%-9s perft %d: stockfish did not answer\n", p.name, p.depth);
      continue;
    }
    std::printf("%-9s perft %d: stockfish %12" PRIu64 " nodes %8.3f s %8.2f Mnps   ratio %.2f\n", p.name, p.depth, theirs,
                their_time, theirs / their_time / 1e6, their_time / our_time);
    if (theirs != ours) status = 1;  // the counts must agree before the speeds mean anything
  }
  return status;
}
