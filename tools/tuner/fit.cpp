// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
#include "tuner/fit.h"

#include <algorithm>
#include <barrier>
#include <cassert>
#include <cstdint>
#include <cmath>
#include <numeric>
#include <random>
#include <thread>
#include <utility>

namespace tuner {

namespace {

// Bounds of the search for K: an evaluation of 400 centipawns then means from 50.01% to
// more than 99.99% of the points.
constexpr double K_LOW = 0.001;
constexpr double K_HIGH = 20.0;
constexpr double K_TOLERANCE = 1e-6;
constexpr double ADAM_BETA1 = 0.9;
constexpr double ADAM_BETA2 = 0.999;
constexpr double ADAM_EPSILON = 1e-8;

// Runs body(begin, end, thread) on `threads` threads over consecutive slices of [0, n).
template <typename Body>
void ForSlices(u64 n, i32 threads, const Body& body) {
  std::vector<std::thread> pool;
  for (i32 t = 0; t < threads; ++t)
    pool.emplace_back([&, t] { body(n * t / threads, n * (t + 1) / threads, t); });
  for (std::thread& thread : pool) thread.join();
}

// The sum of item(i) over [0, n), in slices summed in order, so that the same thread count
// always gives the same bits.
template <typename Item>
double ParallelSum(u64 n, i32 threads, const Item& item) {
  std::vector<double> partial(threads, 0.0);
  ForSlices(n, threads, [&](u64 begin, u64 end, i32 t) {
    double sum = 0.0;
    for (u64 i = begin; i < end; ++i) sum += item(i);
    partial[t] = sum;
  });
  return std::accumulate(partial.begin(), partial.end(), 0.0);
}

double MgFactor(i32 phase) { return static_cast<double>(phase) / PHASE_FULL; }
double EgFactor(i32 phase, i32 scale) {
  return static_cast<double>(PHASE_FULL - phase) * scale / (static_cast<double>(SCALE_FULL) * PHASE_FULL);
}

// Adam's moments per weight (middlegame and endgame side by side) and its step count.
struct Adam {
  explicit Adam(u64 count) : m(2 * count, 0.0), v(2 * count, 0.0) {}
  void Step(const std::vector<double>& gradient, double rate, const std::vector<bool>& frozen, Weights& weights) {
    ++steps;
    const double c1 = 1.0 - std::pow(ADAM_BETA1, steps), c2 = 1.0 - std::pow(ADAM_BETA2, steps);
    for (u64 w = 0; w < weights.size(); ++w) {
      if (!frozen.empty() && frozen[w]) continue;
      weights[w].mg -= Move(2 * w, gradient[2 * w], rate, c1, c2);
      weights[w].eg -= Move(2 * w + 1, gradient[2 * w + 1], rate, c1, c2);
    }
  }
  double Move(u64 i, double g, double rate, double c1, double c2) {
    m[i] = ADAM_BETA1 * m[i] + (1.0 - ADAM_BETA1) * g;
    v[i] = ADAM_BETA2 * v[i] + (1.0 - ADAM_BETA2) * g * g;
    return rate * (m[i] / c1) / (std::sqrt(v[i] / c2) + ADAM_EPSILON);
  }
  std::vector<double> m, v;
  i32 steps = 0;
};

// Adds the gradient of the squared error of one position to `gradient` (divided by `size`, the
// batch's, so that the step sees the batch's mean).
void AddGradient(const DataSet& data, u64 position, float target, const Weights& weights, double k, double size,
                 std::vector<double>& gradient) {
  const double s = Sigmoid(k, Evaluation(data, position, weights));
  const double de = 2.0 * (s - target) * s * (1.0 - s) * k / 400.0 / size;
  const i32 phase = data.phase(position);
  const double mg = de * MgFactor(phase), eg = de * EgFactor(phase, data.scale(position));
  const Entries e = data.entries(position);
  for (u64 j = 0; j < e.size; ++j) {
    gradient[2 * e.index[j]] += mg * e.count[j];
    gradient[2 * e.index[j] + 1] += eg * e.count[j];
  }
}

// One pass over the positions in `order`, a step after each batch; the threads share each batch.
void Epoch(const DataSet& data, const std::vector<float>& targets, double k, const TrainOptions& options,
           const std::vector<u32>& order, double rate, Adam& adam, Weights& weights) {
  const u64 n = order.size(), batch = options.batch == 0 ? n : options.batch;
  const u64 batches = (n + batch - 1) / batch;
  const i32 threads = options.threads;
  std::vector<std::vector<double>> parts(threads, std::vector<double>(2 * weights.size(), 0.0));
  std::vector<double> gradient(2 * weights.size(), 0.0);
  auto step = [&]() noexcept {
    std::fill(gradient.begin(), gradient.end(), 0.0);
    for (std::vector<double>& part : parts)
      for (u64 i = 0; i < part.size(); ++i) gradient[i] += std::exchange(part[i], 0.0);
    adam.Step(gradient, rate, options.frozen, weights);
  };
  std::barrier sync(threads, step);
  ForSlices(static_cast<u64>(threads), threads, [&](u64, u64, i32 t) {
    for (u64 b = 0; b < batches; ++b) {
      const u64 lo = b * batch, size = std::min(n, lo + batch) - lo;
      const u64 begin = lo + size * t / threads, end = lo + size * (t + 1) / threads;
      for (u64 i = begin; i < end; ++i)
        AddGradient(data, order[i], targets[order[i]], weights, k, static_cast<double>(size), parts[t]);
      sync.arrive_and_wait();
    }
  });
}

}  // namespace

double Evaluation(const DataSet& data, u64 position, const Weights& weights) {
  const Entries e = data.entries(position);
  double mg = 0.0, eg = 0.0;
  for (u64 j = 0; j < e.size; ++j) {
    const Pair& w = weights[e.index[j]];
    mg += w.mg * e.count[j];
    eg += w.eg * e.count[j];
  }
  const i32 phase = data.phase(position);
  return mg * MgFactor(phase) + eg * EgFactor(phase, data.scale(position));
}

double Sigmoid(double k, double evaluation) { return 1.0 / (1.0 + std::exp(-k * evaluation / 400.0)); }

double FitK(const DataSet& data, const Weights& weights, i32 threads) {
  std::vector<float> evaluations(data.size());
  ForSlices(data.size(), threads, [&](u64 begin, u64 end, i32) {
    for (u64 i = begin; i < end; ++i) evaluations[i] = static_cast<float>(Evaluation(data, i, weights));
  });
  auto error = [&](double k) {
    return ParallelSum(data.size(), threads, [&](u64 i) {
      const double d = Sigmoid(k, evaluations[i]) - data.result(i);
      return d * d;
    });
  };
  // Golden-section search: the error is unimodal in K.
  const double ratio = (std::sqrt(5.0) - 1.0) / 2.0;
  double a = K_LOW, b = K_HIGH;
  double c = b - ratio * (b - a), d = a + ratio * (b - a);
  double fc = error(c), fd = error(d);
  while (b - a > K_TOLERANCE) {
    if (fc < fd) {
      b = d, d = c, fd = fc;
      c = b - ratio * (b - a), fc = error(c);
    } else {
      a = c, c = d, fc = fd;
      d = a + ratio * (b - a), fd = error(d);
    }
  }
  return (a + b) / 2.0;
}

std::vector<float> Targets(const DataSet& data, double k, double lambda) {
  std::vector<float> targets(data.size());
  for (u64 i = 0; i < data.size(); ++i)
    targets[i] = static_cast<float>(lambda * data.result(i) + (1.0 - lambda) * Sigmoid(k, data.score(i)));
  return targets;
}

double MeanSquaredError(const DataSet& data, const std::vector<float>& targets, const Weights& weights, double k,
                        i32 threads) {
  if (data.size() == 0) return 0.0;
  const double sum = ParallelSum(data.size(), threads, [&](u64 i) {
    const double d = Sigmoid(k, Evaluation(data, i, weights)) - targets[i];
    return d * d;
  });
  return sum / static_cast<double>(data.size());
}

void Train(const DataSet& data, const std::vector<float>& targets, double k, const TrainOptions& options,
           Weights& weights, const Progress& progress) {
  // The order is kept in 32 bits: four billion positions would not fit in memory anyway.
  assert(data.size() <= UINT32_MAX);
  std::vector<u32> order(data.size());
  std::iota(order.begin(), order.end(), 0u);
  std::mt19937_64 random(options.seed);
  Adam adam(weights.size());
  double rate = options.rate;
  for (i32 epoch = 1; epoch <= options.epochs; ++epoch) {
    std::shuffle(order.begin(), order.end(), random);
    Epoch(data, targets, k, options, order, rate, adam, weights);
    if (progress) progress(epoch, MeanSquaredError(data, targets, weights, k, options.threads), rate);
    rate *= options.decay;
  }
}

}  // namespace tuner
