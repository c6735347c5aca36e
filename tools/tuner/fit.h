// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
// Fitting an evaluation's weights to game results: the evaluation as the tuner sees it (the
// coefficients times a middlegame and an endgame weight, blended by the phase and the endgame's
// scale), the sigmoid that turns it into an expected result, the sigmoid's scale K fitted
// first, and Adam on the mean squared error. Owns no state: the caller's weights are changed.
#pragma once
#include <functional>
#include <vector>

#include "tuner/dataset.h"

namespace tuner {

struct Pair {
  double mg;
  double eg;
};
using Weights = std::vector<Pair>;

// Centipawns from White's view, unrounded.
double Evaluation(const DataSet& data, u64 position, const Weights& weights);
// The expected result from White's view: 1 / (1 + exp(-k * evaluation / 400)).
double Sigmoid(double k, double evaluation);

// The K whose sigmoid of the evaluations is nearest the results (least squared error).
double FitK(const DataSet& data, const Weights& weights, i32 threads);
// What each position is fitted to: lambda * result + (1 - lambda) * Sigmoid(k, score).
std::vector<float> Targets(const DataSet& data, double k, double lambda);
double MeanSquaredError(const DataSet& data, const std::vector<float>& targets, const Weights& weights, double k,
                        i32 threads);

struct TrainOptions {
  i32 threads = 1;
  i32 epochs = 30;
  double rate = 1.0;    // Adam's step, in centipawns
  double decay = 0.85;  // the step is multiplied by this after each epoch
  u64 batch = 16384;   // positions per step; 0: all of them
  u64 seed = 1;        // of the order the positions are taken in, anew each epoch
  std::vector<bool> frozen;  // per weight, kept as it is; empty: none
};
// Called after each epoch with the error over all positions and the step it was made with.
using Progress = std::function<void(i32 epoch, double error, double rate)>;

void Train(const DataSet& data, const std::vector<float>& targets, double k, const TrainOptions& options,
           Weights& weights, const Progress& progress);

}  // namespace tuner
