// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
//
// Fits the strong search's evaluation weights to the results of the engine's own games and
// writes them as the weights header the engine is built with:
//   olvenir-tune [options] DATA... -o src/strong/weights.h
// DATA are the data maker's files ("FEN | SCORE | RESULT" lines). It starts from the weights the
// tool was built with, fits the sigmoid's scale K to them, then runs Adam on the squared error
// between each position's result and the sigmoid of its evaluation; it prints K, the error
// before and after, and each epoch's error. `olvenir-tune --help` lists the options.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/startup.h"
#include "strong/evaluation.h"
#include "strong/terms.h"
#include "strong/weights.h"
#include "tuner/dataset.h"
#include "tuner/fit.h"
#include "tuner/header.h"
#include "tuner/load.h"

namespace {

// If either constant differed, the fit would lower the error of a blend the engine never computes,
// so the build stops instead.
static_assert(strong::EVAL_PHASE_FULL == tuner::PHASE_FULL && strong::EVAL_SCALE_FULL == tuner::SCALE_FULL,
              "the tuner blends the evaluation as the engine does");
static_assert(strong::WEIGHT_COUNT <= tuner::MAX_WEIGHTS, "the sparse set keeps weight indices in 16 bits");

// Goes to stdout for --help. ParseOptions also adds it to the messages for an unknown option, a
// missing data file and a missing -o.
constexpr char USAGE[] =
    "usage: olvenir-tune [options] DATA... -o FILE\n"
    "Fits the strong search's evaluation weights to the games in DATA (lines \"FEN | SCORE | RESULT\")\n"
    "and writes them as the weights header FILE (src/strong/weights.h to build the engine with them).\n"
    "  -o FILE          the header to write\n"
    "  --threads N      threads that read and fit (default: the machine's cores)\n"
    "  --epochs N       passes over the positions (default 30; 0 only measures)\n"
    "  --rate R         Adam's step in centipawns (default 1)\n"
    "  --decay D        the step is multiplied by D after each epoch (default 0.85)\n"
    "  --batch N        positions per step, 0 for all of them (default 16384)\n"
    "  --lambda L       fit to L * result + (1 - L) * the sigmoid of the search's score (default 1)\n"
    "  --k K            the sigmoid's scale, in place of fitting it\n"
    "  --limit N        read at most N positions\n"
    "  --hold-out F     fit all but the last F of the positions, and report the error on those too\n"
    "  --seed N         of the order the positions are taken in (default 1)\n"
    "  --freeze NAME    keep the weights of the block NAME as they start (may be repeated)\n"
    "  --from FILE      start from the weights of the header FILE, not the built-in ones\n";

// The initial values here and in TrainOptions stand for options that are not given, and
// ParseOptions overwrites them in place. A single-valued option given twice keeps its last value,
// while data files and --freeze names add up.
struct Options {
  std::vector<std::string> data;
  std::string output;
  // Empty means the built-in weights.
  std::string from;
  // Kept as typed; the names are checked against the engine's blocks only in FrozenWeights.
  std::vector<std::string> frozen_blocks;
  tuner::TrainOptions train;
  double lambda = 1.0;
  double k = 0.0;  // 0: fitted
  double hold_out = 0.0;
  // 0 means no --limit was given, as the option itself accepts nothing below 1.
  u64 limit = 0;
};

// Both the parsing of a --from header and the writing of the new one take their layout from this
// list, so the two agree on block names, offsets and sizes.
std::vector<tuner::Block> Blocks() {
  std::vector<tuner::Block> blocks;
  for (const strong::TermBlock& b : strong::TERM_BLOCKS) blocks.push_back({b.name, b.offset, b.size});
  return blocks;
}

// The result is false every time, so a caller can report and give up in one statement: return
// Fail(...).
bool Fail(const std::string& message) {
  std::fprintf(stderr, "olvenir-tune: %s\n", message.c_str());
  return false;
}

bool ParseNumber(const char* text, double low, double high, double* value) {
  char* end = nullptr;
  *value = std::strtod(text, &end);
  // An empty text fails the first test and "5x" the second. "nan" is refused too, since it
  // compares false with both bounds. *value has been written even when the answer is false.
  return end != text && *end == '\0' && *value >= low && *value <= high;
}

// Reads the value of option argv[*i] as a number in [low, high] into *value.
template <typename T>
bool OptionValue(int argc, char** argv, int* i, double low, double high, T* value) {
  // Taken before the index moves on, because the message below has to name the option and not its
  // value.
  const char* name = argv[*i];
  // Every option is parsed as a double and then cast to T, so an integer option drops its
  // fraction: --limit 2.9 gives 2. On failure the caller's variable keeps its old value.
  double number = 0.0;
  // The step onto the value is made in the caller's own index, so the loop in ParseOptions goes on
  // after the value and does not take it for a data file.
  if (++*i >= argc || !ParseNumber(argv[*i], low, high, &number)) {
    char range[64];
    std::snprintf(range, sizeof range, " needs a number from %g to %g", low, high);
    return Fail(name + std::string(range));
  }
  *value = static_cast<T>(number);
  return true;
}

bool ParseOptions(int argc, char** argv, Options* o) {
  // hardware_concurrency may return 0 when the count is unknown; one thread is the floor.
  o->train.threads = static_cast<i32>(std::max(1u, std::thread::hardware_concurrency()));
  for (int i = 1; i < argc; ++i) {
    // A copy of the argument, so that it still names the option after i has moved to the value.
    const std::string a = argv[i];
    bool ok = true;
    // Captures i by reference and steps it just as OptionValue does. The next argument is taken
    // whatever it looks like, even with a leading dash.
    auto text = [&](std::string* value) {
      if (++i >= argc) return Fail(a + " needs a value");
      *value = argv[i];
      return true;
    };
    // Options and data files may come in any order. --freeze first appends an empty name, which
    // text then fills. A lone "-" is too short to count as an option and becomes a data path. The
    // bound of 1e15 on --seed lies below 2^53, so each whole seed passes through the double
    // unchanged.
    if (a == "-o") ok = text(&o->output);
    else if (a == "--from") ok = text(&o->from);
    else if (a == "--freeze") ok = text(&o->frozen_blocks.emplace_back());
    else if (a == "--threads") ok = OptionValue(argc, argv, &i, 1, 1024, &o->train.threads);
    else if (a == "--epochs") ok = OptionValue(argc, argv, &i, 0, 1e6, &o->train.epochs);
    else if (a == "--rate") ok = OptionValue(argc, argv, &i, 0, 1e4, &o->train.rate);
    else if (a == "--decay") ok = OptionValue(argc, argv, &i, 0, 1, &o->train.decay);
    else if (a == "--batch") ok = OptionValue(argc, argv, &i, 0, 1e12, &o->train.batch);
    else if (a == "--seed") ok = OptionValue(argc, argv, &i, 0, 1e15, &o->train.seed);
    else if (a == "--lambda") ok = OptionValue(argc, argv, &i, 0, 1, &o->lambda);
    else if (a == "--k") ok = OptionValue(argc, argv, &i, 1e-6, 1e3, &o->k);
    else if (a == "--limit") ok = OptionValue(argc, argv, &i, 1, 4e9, &o->limit);
    else if (a == "--hold-out") ok = OptionValue(argc, argv, &i, 0, 1, &o->hold_out);
    else if (a.size() > 1 && a[0] == '-') ok = Fail("unknown option " + a + "\n" + USAGE);
    else o->data.push_back(a);
    if (!ok) return false;
  }
  if (o->data.empty()) return Fail(std::string("no data file given\n") + USAGE);
  if (o->output.empty()) return Fail(std::string("no header to write (-o FILE)\n") + USAGE);
  return true;
}

// Turns the --freeze names into one flag per weight index. An index covers both the mg and the eg
// value, so the two cannot be named apart.
bool FrozenWeights(const Options& o, std::vector<bool>* frozen) {
  frozen->assign(strong::WEIGHT_COUNT, false);
  for (const std::string& name : o.frozen_blocks) {
    bool found = false;
    for (const strong::TermBlock& b : strong::TERM_BLOCKS) {
      if (name != b.name) continue;
      found = true;
      // A block is a contiguous range: with offset 10 and size 3, the flags 10, 11 and 12 are set.
      for (i32 i = 0; i < b.size; ++i) (*frozen)[b.offset + i] = true;
    }
    // A mistyped name ends the run; ignoring it would let weights move that the user meant to hold
    // still.
    if (!found) {
      std::string names;
      for (const strong::TermBlock& b : strong::TERM_BLOCKS) names += std::string("\n  ") + b.name;
      return Fail("--freeze " + name + ": no such block; the blocks are:" + names);
    }
  }
  return true;
}

bool StartWeights(const Options& o, tuner::Weights* weights) {
  if (o.from.empty()) {
    // The fit works in doubles, so steps smaller than one unit can add up; Run rounds only when
    // training is over.
    for (const strong::Weight& w : strong::WEIGHTS) weights->push_back({static_cast<double>(w.mg), static_cast<double>(w.eg)});
    return true;
  }
  std::ifstream file(o.from);
  std::stringstream text;
  text << file.rdbuf();
  // A failed open set the stream's fail bit in the constructor, and that is what shows here. The
  // content itself is judged by ParseWeightsHeader.
  if (!file) return Fail("cannot read " + o.from);
  std::vector<tuner::Rounded> read;
  std::string error;
  if (!tuner::ParseWeightsHeader(text.str(), Blocks(), &read, &error)) return Fail(o.from + ": " + error);
  *weights = tuner::Unrounded(read);
  return true;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// All files go into one data set and one report, in the order given on the command line. Dropped
// lines and trace mismatches are only reported; what fails the load is an error from LoadData or
// an empty set at the end.
bool Load(const Options& o, tuner::DataSet& data, tuner::LoadReport& report) {
  const auto start = std::chrono::steady_clock::now();
  for (const std::string& path : o.data) {
    std::string error;
    if (!tuner::LoadData(path, o.train.threads, o.limit, data, report, &error)) return Fail(error);
  }
  std::printf("positions %llu, lines dropped %llu, %.1f MB, read in %.1f s\n", static_cast<unsigned long long>(report.kept),
              static_cast<unsigned long long>(report.dropped), data.bytes() / 1e6, Seconds(start));
  if (report.dropped > 0) std::printf("first line dropped: %s\n", report.first_dropped.c_str());
  if (report.mismatched > 0)
    std::printf("warning: in %llu positions the trace is not the evaluation (first: %s)\n",
                static_cast<unsigned long long>(report.mismatched), report.first_mismatched.c_str());
  if (data.size() == 0) return Fail("no position to fit");
  return true;
}

// Writes next to `path` and then renames, so that a build never meets half a header.
bool WriteFile(const std::string& path, const std::string& text) {
  // The temporary file lies in the target's own directory, which keeps the rename within one file
  // system.
  const std::string temporary = path + ".tmp";
  std::FILE* file = std::fopen(temporary.c_str(), "w");
  if (file == nullptr) return Fail("cannot write " + temporary + ": " + std::strerror(errno));
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // The order matters: closing flushes the buffer and can itself fail, so it comes first and
  // happens even after a short write. The rename is tried only when both the write and the close
  // succeeded; otherwise an existing header stays as it was.
  if (std::fclose(file) != 0 || !written || std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return Fail("cannot write " + path + ": " + std::strerror(errno));
  }
  return true;
}

// "1 line", "2 lines".
std::string Count(u64 n, const char* noun) {
  return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

// A set of positions with what each is fitted to.
struct Scored {
  tuner::DataSet data;
  // Parallel to data, one target for each position. It must be filled after the split and before
  // Error is called.
  std::vector<float> targets;
  double Error(const tuner::Weights& weights, double k, i32 threads) const {
    return tuner::MeanSquaredError(data, targets, weights, k, threads);
  }
};

// The mean squared errors of the fitted positions and of the held-out ones.
struct Errors {
  double fitted;
  // 0.0 when nothing is held out; Origin and Measure check the size of the held-out set before
  // they show it.
  double held;
};

// Builds the sentence that WeightsHeader receives as the origin of the weights, so a header tells
// which data and settings it came from.
std::string Origin(const Options& o, const tuner::LoadReport& report, u64 held, double k, Errors before, Errors after) {
  std::string files;
  for (const std::string& path : o.data) files += (files.empty() ? "" : ", ") + path;
  // Only numbers go through this fixed buffer. The file list, whose length has no bound, is joined
  // in a std::string.
  char text[512];
  std::snprintf(text, sizeof text,
                ", K %.6f, lambda %g, %d epochs at rate %g (decay %g, batch %llu, seed %llu): mean squared error %.6f "
                "before, %.6f after",
                k, o.lambda, o.train.epochs, o.train.rate, o.train.decay, static_cast<unsigned long long>(o.train.batch),
                static_cast<unsigned long long>(o.train.seed), before.fitted, after.fitted);
  std::string out = "from " + files + " (" + Count(report.kept, "position") + ", " +
                    Count(report.dropped, "dropped line") + ")" + text;
  if (held > 0) {
    std::snprintf(text, sizeof text, "; on the last %llu, held out: %.6f before, %.6f after",
                  static_cast<unsigned long long>(held), before.held, after.held);
    out += text;
  }
  return out + ".";
}

// Errors of the weights on both sets, printed as "error WHEN" and "held-out error WHEN".
Errors Measure(const Scored& fit, const Scored& held, const tuner::Weights& weights, double k, i32 threads,
               const char* when, const char* note) {
  // An empty held-out set is never passed to MeanSquaredError.
  const Errors e{fit.Error(weights, k, threads), held.data.size() > 0 ? held.Error(weights, k, threads) : 0.0};
  std::printf("error %s %.6f%s\n", when, e.fitted, note);
  if (held.data.size() > 0) std::printf("held-out error %s %.6f%s\n", when, e.held, note);
  std::fflush(stdout);
  return e;
}

// The exit code is 2 for unusable starting weights or block names, and 1 when loading, splitting
// or writing fails.
int Run(const Options& o) {
  tuner::Weights weights;
  // A copy, because the options are const and the frozen flags are still to be filled in.
  tuner::TrainOptions train = o.train;
  // Checked before the data is read, so that a wrong name or header does not cost a long load.
  if (!StartWeights(o, &weights) || !FrozenWeights(o, &train.frozen)) return 2;
  Scored fit, held;
  tuner::LoadReport report;
  if (!Load(o, fit.data, report)) return 1;
  const u64 kept = fit.data.size();
  // The argument is the index of the first held-out position. With 10 positions and --hold-out
  // 0.25, 2.5 is cut to 2 and the split falls at 8. A fraction of 0 splits at the end and holds
  // out nothing; 1 leaves nothing to fit and is refused below.
  held.data = fit.data.SplitOff(kept - static_cast<u64>(static_cast<double>(kept) * o.hold_out));
  if (fit.data.size() == 0) {
    Fail("--hold-out leaves no position to fit");
    return 1;
  }
  if (held.data.size() > 0)
    std::printf("fitting the first %llu positions, holding out the last %llu\n",
                static_cast<unsigned long long>(fit.data.size()), static_cast<unsigned long long>(held.data.size()));
  // Fitted on the fitting part alone, so the held-out positions have no say in it. K then stays
  // fixed for the whole run, which makes the errors before and after comparable.
  const double k = o.k > 0 ? o.k : tuner::FitK(fit.data, weights, train.threads);
  std::printf("K %.6f%s\n", k, o.k > 0 ? " (given)" : " (fitted)");
  // K is needed here because --lambda mixes in the sigmoid of the search's score. With lambda
  // 0.75, a win and a sigmoid of 0.6, the target is 0.75 * 1 + 0.25 * 0.6 = 0.9.
  fit.targets = tuner::Targets(fit.data, k, o.lambda);
  held.targets = tuner::Targets(held.data, k, o.lambda);
  // Has to come before Train, which changes the weights in place.
  const Errors before = Measure(fit, held, weights, k, train.threads, "before", "");
  auto start = std::chrono::steady_clock::now();
  // The callback sees the weights by reference, so the held-out error is that of their current
  // state. It is only printed and does not steer the training.
  tuner::Train(fit.data, fit.targets, k, train, weights, [&](i32 epoch, double error, double rate) {
    std::printf("epoch %d/%d error %.6f", epoch, train.epochs, error);
    if (held.data.size() > 0) std::printf(" held-out %.6f", held.Error(weights, k, train.threads));
    std::printf(" rate %g (%.1f s)\n", rate, Seconds(start));
    std::fflush(stdout);
    // Restarted after the printing, so the time shown for an epoch includes its held-out
    // measurement.
    start = std::chrono::steady_clock::now();
  });
  // The final error is measured on the rounded weights turned back into doubles, so it belongs to
  // the header's numbers and can differ from the last epoch's.
  const std::vector<tuner::Rounded> rounded = tuner::Round(weights);
  const Errors after = Measure(fit, held, tuner::Unrounded(rounded), k, train.threads, "after", " (the weights as written)");
  const std::string origin = Origin(o, report, held.data.size(), k, before, after);
  // The output is touched only here, after --from has been read in full, so both options may name
  // the same file. With --epochs 0 the header is written as well.
  if (!WriteFile(o.output, tuner::WeightsHeader(Blocks(), rounded, origin))) return 1;
  std::printf("wrote %s\n", o.output.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Help is recognised only as the sole argument; beside others, ParseOptions refuses it as an
  // unknown option.
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(USAGE, stdout);
    return 0;
  }
  Options options;
  if (!ParseOptions(argc, argv, &options)) return 2;
  // Left until the options are accepted, and done before Run loads the first position.
  InitializeEngineTables();
  return Run(options);
}
