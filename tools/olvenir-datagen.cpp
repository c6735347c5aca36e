// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// Makes training data for the strong search's evaluation: the strong search plays itself at a
// fixed node count a move from random openings, and the quiet positions of each game are
// written with the search's score and the game's result, one a line:
//   FEN | SCORE | RESULT      SCORE in centipawns, RESULT 1.0, 0.5 or 0.0, both from White's view
// Left out: the opening plies, positions in check, positions whose best move takes or promotes
// (their score is the exchange's, not the position's) and mate scores.
//
// olvenir-datagen [-j JOBS] -g GAMES -n NODES [-s SEED] -o FILE [-r RANDOM_PLIES]
//   JOBS worker processes (default: every core), each writing FILE.partK, joined in game order;
//   RANDOM_PLIES (default 8): each game starts with that many random legal plies or one more.
// A game's moves depend on the seed, its number and the node count alone (one search thread,
// tables cleared at each game), so a run gives the same file byte for byte whatever JOBS is.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "board/generate.h"
#include "engine/engine.h"
#include "engine/startup.h"
#include "game/finish.h"
#include "game/game.h"
#include "platform/input.h"
#include "records/setboard.h"
#include "search/pool.h"
#include "search/rootsearch.h"
#include "strong/strong.h"

namespace {

constexpr i32 HASH_MEGABYTES = 8;
// The node limit is looked at this often: a search ends within this many nodes of it.
constexpr i32 NODE_CHECK_INTERVAL = 128;
constexpr i32 MAX_RANDOM_PLIES = 40;
constexpr i32 DEFAULT_RANDOM_PLIES = 8;
constexpr i32 MAX_JOBS = 256;
constexpr i64 MAX_COUNT = 1000000000;
// An opening whose first search says one side is this far ahead teaches only a foregone game.
constexpr i32 LOPSIDED_OPENING = 300;
constexpr i32 OPENING_ATTEMPTS = 1000;
// Plies after the random ones still left out: the game has not yet settled into its own.
constexpr i32 SETTLING_PLIES = 8;
// A win is adjudicated once the scores have said so this many plies in a row (both sides agree).
constexpr i32 WIN_SCORE = 1000;
constexpr i32 WIN_RUN = 4;
// A draw is adjudicated from DRAW_FROM_PLY on once the scores stay this close to zero for DRAW_RUN plies.
constexpr i32 DRAW_SCORE = 10;
constexpr i32 DRAW_RUN = 10;
constexpr i32 DRAW_FROM_PLY = 80;
constexpr i32 MAX_PLIES = 400;  // a longer game is a draw
constexpr i32 PROGRESS_SECONDS = 30;

struct Settings {
  i32 jobs = 0;
  i64 games = 0;
  i64 nodes = 0;
  u64 seed = 1;
  i32 random_plies = DEFAULT_RANDOM_PLIES;
  const char* output = nullptr;
};

// The counts of a run so far, shared by the workers (in memory mapped into every one of them).
struct Progress {
  std::atomic<u64> games;
  std::atomic<u64> positions;
  std::atomic<u64> results[3];  // games White lost, drew, won
};
static_assert(std::atomic<u64>::is_always_lock_free, "the counts are shared between processes");

// A game's own random numbers (splitmix64), from the run's seed and the game's number alone.
class GameRandom {
 public:
  GameRandom(u64 seed, i64 game) : state_(Mix(seed) ^ Mix(static_cast<u64>(game) + GOLDEN)) {}
  u64 Next() { return Mix(state_ += GOLDEN); }
  u32 Below(u32 n) { return static_cast<u32>(Next() % n); }

 private:
  static constexpr u64 GOLDEN = 0x9E3779B97F4A7C15ULL;
  static u64 Mix(u64 z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  u64 state_;
};

struct Sample {
  std::string fen;
  i32 score;  // White's view
};

// Half points of White: 0 a loss, 1 a draw, 2 a win.
constexpr const char* RESULT_TEXT[3] = {"0.0", "0.5", "1.0"};
constexpr i32 WHITE_LOSES = 0, DRAWN = 1, WHITE_WINS = 2;

const Move* GameLastMove() { return game_state.no_last_move ? nullptr : &game_state.last_move; }

// The move goes into the game's history too: the repetitions the search and the rules see.
void PlayMove(const Move& move) {
  MakeForceMove(&move);
  SaveIntoStateHistory(&state_history, &move, &game_state, &book_state);
}

i32 LegalMoves(Move* list) {
  i32 count = 0;
  GenerateAllLegalMoves(game_position, list, &count, GameLastMove());
  return count;
}

// A new game and plies random legal moves; false when the game ended on the way.
bool PlayRandomOpening(GameRandom& random, i32 plies) {
  NewGame();
  Move list[MAX_MOVES];
  for (i32 i = 0; i < plies; i++) {
    const i32 count = LegalMoves(list);
    if (count == 0) return false;
    PlayMove(list[random.Below(static_cast<u32>(count))]);
  }
  return LegalMoves(list) > 0 && !IsInsufficientMaterial(game_position);
}

struct SearchOutcome {
  Move best;
  i32 score;  // White's view
};

SearchOutcome SearchGamePosition() {
  SearchOutcome out{};
  Move reply;
  const i32 score = FindBestMove(&out.best, &reply, GameLastMove());
  out.score = game_position.side_to_move == WHITE ? score : -score;
  return out;
}

// The game's result by the rules in the position to move, or -1 while it goes on.
i32 RuledResult() {
  if (IsMate(game_position, GameLastMove())) return game_position.side_to_move == WHITE ? WHITE_LOSES : WHITE_WINS;
  if (IsStalemate(game_position, GameLastMove()) || IsThreefoldRepetition() || IsFiftyMoveRule() ||
      IsInsufficientMaterial(game_position))
    return DRAWN;
  return -1;
}

bool IsQuiet(const Move& move) { return !IsCaptureMove(&move) && TypeOf(move.new_piece) == TypeOf(move.piece); }

// The runs of scores that end a game before the rules do.
struct Adjudication {
  i32 win_run = 0;  // plies in a row with |score| >= WIN_SCORE for the same side
  i32 win_sign = 0;
  i32 draw_run = 0;

  // The result the scores call for after this ply's score, or -1.
  i32 After(i32 score, i32 ply) {
    const i32 sign = score >= WIN_SCORE ? 1 : score <= -WIN_SCORE ? -1 : 0;
    win_run = sign != 0 && sign == win_sign ? win_run + 1 : sign != 0 ? 1 : 0;
    win_sign = sign;
    if (win_run >= WIN_RUN) return sign > 0 ? WHITE_WINS : WHITE_LOSES;
    draw_run = ply >= DRAW_FROM_PLY && std::abs(score) <= DRAW_SCORE ? draw_run + 1 : 0;
    return draw_run >= DRAW_RUN ? DRAWN : -1;
  }
};

// A random opening that the first search does not call lopsided; the plies it took.
i32 StartGame(const Settings& settings, i64 game) {
  GameRandom random(settings.seed, game);
  for (i32 attempt = 1;; attempt++) {
    const i32 plies = settings.random_plies + static_cast<i32>(random.Below(2));
    if (!PlayRandomOpening(random, plies)) continue;
    if (attempt >= OPENING_ATTEMPTS || std::abs(SearchGamePosition().score) <= LOPSIDED_OPENING) return plies;
  }
}

// Plays game number `game` to its end; its kept positions in samples, White's half points back.
i32 PlayGame(const Settings& settings, i64 game, std::vector<Sample>& samples) {
  samples.clear();
  const i32 first_kept = StartGame(settings, game) + SETTLING_PLIES;
  Adjudication adjudication;
  for (;;) {
    const i32 ruled = RuledResult();
    if (ruled >= 0) return ruled;
    const i32 ply = game_state.ply_count;
    if (ply >= MAX_PLIES) return DRAWN;
    const SearchOutcome out = SearchGamePosition();
    if (IsFakeMove(&out.best)) return DRAWN;  // not reached: the rules above found no legal move
    if (ply >= first_kept && !IsMateEval(out.score) && !IsCheck(game_position) && IsQuiet(out.best))
      samples.push_back({GetBoardFen(), out.score});
    const i32 adjudicated = adjudication.After(out.score, ply);
    if (adjudicated >= 0) return adjudicated;
    PlayMove(out.best);
  }
}

void PrintProgress(const Progress& progress, const Settings& settings, double seconds) {
  const u64 games = progress.games.load();
  const double rate = seconds > 0 ? static_cast<double>(games) / seconds : 0;
  std::fprintf(stderr, "olvenir-datagen: %" PRIu64 "/%" PRId64 " games, %" PRIu64 " positions, %.0f s, %.1f games/s\n",
               games, settings.games, progress.positions.load(), seconds, rate);
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Games [first, last) into out. report: print the progress now and then (the only worker).
bool PlayGames(const Settings& settings, i64 first, i64 last, std::FILE* out, Progress& progress, bool report) {
  const auto start = std::chrono::steady_clock::now();
  double reported = 0;
  std::vector<Sample> samples;
  for (i64 game = first; game < last; game++) {
    const i32 result = PlayGame(settings, game, samples);
    for (const Sample& s : samples) std::fprintf(out, "%s | %d | %s\n", s.fen.c_str(), s.score, RESULT_TEXT[result]);
    progress.positions += samples.size();
    progress.results[result]++;
    progress.games++;
    if (report && SecondsSince(start) >= reported + PROGRESS_SECONDS) {
      reported = SecondsSince(start);
      PrintProgress(progress, settings, reported);
    }
  }
  return std::fflush(out) == 0 && !std::ferror(out);
}

// The engine as the games play it: the strong search, one thread, a small table, no book, and
// the node limit held closely.
void InitializeWorker(const Settings& settings) {
  static strong::StrongSearch strong_search;
  RegisterRootSearch(&strong_search);
  InitializeInProcess("olvenir-datagen", HASH_MEGABYTES);
  engine_state.threads = 1;
  engine_state.root_search = FindRootSearch("strong");
  // As "go nodes" sets it: no clock, the search's score at its limit.
  SearchLimits& limits = EngineSearch().limits;
  limits.nodes = static_cast<u64>(settings.nodes);
  limits.node_check_interval = NODE_CHECK_INTERVAL;
  limits.analysis = true;
  limits.lines = 1;
}

std::string PartPath(const Settings& settings, i32 job) { return std::string(settings.output) + ".part" + std::to_string(job); }

i64 FirstGameOf(const Settings& settings, i32 job) { return settings.games * job / settings.jobs; }

bool RunJob(const Settings& settings, i32 job, Progress& progress) {
  const std::string path = PartPath(settings, job);
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) {
    std::fprintf(stderr, "olvenir-datagen: cannot write %s\n", path.c_str());
    return false;
  }
  const bool ok = PlayGames(settings, FirstGameOf(settings, job), FirstGameOf(settings, job + 1), out, progress,
                            settings.jobs == 1);
  if (std::fclose(out) != 0 || !ok) {
    std::fprintf(stderr, "olvenir-datagen: writing %s failed\n", path.c_str());
    return false;
  }
  return true;
}

// The parts in game order into the output; the parts go once they are in it.
bool JoinParts(const Settings& settings) {
  std::FILE* out = std::fopen(settings.output, "wb");
  if (out == nullptr) {
    std::fprintf(stderr, "olvenir-datagen: cannot write %s\n", settings.output);
    return false;
  }
  std::vector<char> buffer(1 << 20);
  bool ok = true;
  for (i32 job = 0; job < settings.jobs && ok; job++) {
    std::FILE* part = std::fopen(PartPath(settings, job).c_str(), "rb");
    ok = part != nullptr;
    for (size_t n; ok && (n = std::fread(buffer.data(), 1, buffer.size(), part)) > 0;)
      ok = std::fwrite(buffer.data(), 1, n, out) == n;
    if (part != nullptr) ok = !std::ferror(part) && std::fclose(part) == 0 && ok;
  }
  ok = std::fclose(out) == 0 && ok;
  if (!ok) {
    std::fprintf(stderr, "olvenir-datagen: joining the parts into %s failed; the parts are kept\n", settings.output);
    return false;
  }
  for (i32 job = 0; job < settings.jobs; job++) std::remove(PartPath(settings, job).c_str());
  return true;
}

#ifndef _WIN32
// Every job in a process of its own (the engine's state is global to a process); the parent
// watches the shared counts and reports them.
bool RunJobs(const Settings& settings, Progress& progress) {
  std::vector<pid_t> children;
  for (i32 job = 0; job < settings.jobs; job++) {
    const pid_t pid = fork();
    if (pid == 0) {
      InitializeWorker(settings);
      std::_Exit(RunJob(settings, job, progress) ? 0 : 1);
    }
    if (pid < 0) {
      std::fprintf(stderr, "olvenir-datagen: cannot start worker %d\n", job);
      for (const pid_t child : children) kill(child, SIGTERM);
      for (const pid_t child : children) waitpid(child, nullptr, 0);
      return false;
    }
    children.push_back(pid);
  }
  const auto start = std::chrono::steady_clock::now();
  double reported = 0;
  bool ok = true;
  for (size_t running = children.size(); running > 0;) {
    int status = 0;
    const pid_t pid = waitpid(-1, &status, WNOHANG);
    if (pid > 0) {
      running--;
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "olvenir-datagen: a worker failed\n");
        ok = false;
      }
      continue;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    if (SecondsSince(start) >= reported + PROGRESS_SECONDS) {
      reported = SecondsSince(start);
      PrintProgress(progress, settings, reported);
    }
  }
  return ok;
}

Progress* MakeProgress() {
  void* shared = mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  return shared == MAP_FAILED ? nullptr : new (shared) Progress{};
}
#else
// Without fork the jobs run one after the other in this process.
bool RunJobs(const Settings& settings, Progress& progress) {
  InitializeWorker(settings);
  for (i32 job = 0; job < settings.jobs; job++)
    if (!RunJob(settings, job, progress)) return false;
  return true;
}

Progress* MakeProgress() { return new Progress{}; }
#endif

int Usage() {
  std::fprintf(stderr,
               "usage: olvenir-datagen [-j JOBS] -g GAMES -n NODES [-s SEED] -o FILE [-r RANDOM_PLIES]\n"
               "  JOBS 1-%d (default: every core), GAMES and NODES 1-%" PRId64 ", RANDOM_PLIES 0-%d (default %d)\n",
               MAX_JOBS, MAX_COUNT, MAX_RANDOM_PLIES, DEFAULT_RANDOM_PLIES);
  return 2;
}

// The whole text as a number from low to high; false for anything else.
bool ReadNumber(const char* text, i64 low, i64 high, i64* value) {
  char* end = nullptr;
  const long long n = std::strtoll(text, &end, 10);
  if (end == text || *end != '\0' || n < low || n > high) return false;
  *value = n;
  return true;
}

bool ReadSettings(int argc, char** argv, Settings* settings) {
  i64 jobs = std::clamp<i64>(std::thread::hardware_concurrency(), 1, MAX_JOBS);
  i64 seed = 1, random_plies = DEFAULT_RANDOM_PLIES;
  for (int i = 1; i < argc; i += 2) {
    if (i + 1 >= argc || argv[i][0] != '-' || std::strlen(argv[i]) != 2) return false;
    const char* value = argv[i + 1];
    bool ok = true;
    switch (argv[i][1]) {
      case 'j': ok = ReadNumber(value, 1, MAX_JOBS, &jobs); break;
      case 'g': ok = ReadNumber(value, 1, MAX_COUNT, &settings->games); break;
      case 'n': ok = ReadNumber(value, 1, MAX_COUNT, &settings->nodes); break;
      case 's': ok = ReadNumber(value, 0, INT64_MAX, &seed); break;
      case 'r': ok = ReadNumber(value, 0, MAX_RANDOM_PLIES, &random_plies); break;
      case 'o': settings->output = value; break;
      default: ok = false;
    }
    if (!ok) return false;
  }
  settings->jobs = static_cast<i32>(std::min(jobs, settings->games));
  settings->seed = static_cast<u64>(seed);
  settings->random_plies = static_cast<i32>(random_plies);
  return settings->games > 0 && settings->nodes > 0 && settings->output != nullptr && *settings->output != '\0';
}

}  // namespace

int main(int argc, char** argv) {
  Settings settings;
  if (!ReadSettings(argc, argv, &settings)) return Usage();
  // The search looks at standard input while it thinks: an open pipe with nothing in it.
  if (!DetachStandardInput()) {
    std::fprintf(stderr, "olvenir-datagen: cannot detach standard input\n");
    return 1;
  }
  Progress* progress = MakeProgress();
  if (progress == nullptr) {
    std::fprintf(stderr, "olvenir-datagen: no memory for the workers' counts\n");
    return 1;
  }
  const auto start = std::chrono::steady_clock::now();
  if (!RunJobs(settings, *progress) || !JoinParts(settings)) return 1;
  std::printf("%" PRIu64 " games, %" PRIu64 " positions, %.1f seconds (White won %" PRIu64 ", drew %" PRIu64
              ", lost %" PRIu64 ")\n",
              progress->games.load(), progress->positions.load(), SecondsSince(start), progress->results[WHITE_WINS].load(),
              progress->results[DRAWN].load(), progress->results[WHITE_LOSES].load());
  return 0;
}
