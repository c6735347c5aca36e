// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026-2027 The Olvenir developers
// The tuner's core without chess: on synthetic positions whose results come from known weights
// it must find K and the weights again; the sparse set must evaluate what was put in; and the
// weights header must read back what was written and refuse what it did not write.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "tuner/dataset.h"
#include "tuner/fit.h"
#include "tuner/header.h"

namespace {

using tuner::Coefficient;
using tuner::DataSet;
using tuner::Outcome;
using tuner::Weights;

constexpr double TRUE_K = 1.7;

struct Synthetic {
  DataSet data;
  Weights truth;
};

// `positions` positions of 4 to 10 random coefficients each over `weight_count` weights, at
// random phases and scales; the result is the sigmoid of the true evaluation itself, or (with
// `draw`) a win or a loss drawn with that chance.
Synthetic MakeSynthetic(u64 positions, i32 weight_count, bool draw, u64 seed) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> weight(-60.0, 60.0), chance(0.0, 1.0);
  std::uniform_int_distribution<i32> index(0, weight_count - 1), count(-2, 2), size(4, 10), phase(0, 24),
      scale(16, 64);
  Synthetic s;
  for (i32 i = 0; i < weight_count; ++i) s.truth.push_back({weight(random), weight(random)});
  for (u64 p = 0; p < positions; ++p) {
    std::vector<Coefficient> coefficients;
    for (i32 n = size(random); n > 0; --n) coefficients.push_back({index(random), count(random)});
    DataSet one;
    one.Add(coefficients, {phase(random), scale(random), 0.0f, 0.0f});
    const double expected = tuner::Sigmoid(TRUE_K, tuner::Evaluation(one, 0, s.truth));
    const float result = draw ? (chance(random) < expected ? 1.0f : 0.0f) : static_cast<float>(expected);
    s.data.Add(coefficients, {one.phase(0), one.scale(0), result, 0.0f});
  }
  return s;
}

TEST(TunerFit, FindsTheSigmoidsScaleFromDrawnResults) {
  const Synthetic s = MakeSynthetic(200000, 32, true, 11);
  EXPECT_NEAR(tuner::FitK(s.data, s.truth, 4), TRUE_K, 0.05 * TRUE_K);
}

TEST(TunerFit, RecoversKnownWeightsAndKeepsFrozenOnes) {
  Synthetic s = MakeSynthetic(40000, 48, false, 5);
  EXPECT_NEAR(tuner::FitK(s.data, s.truth, 2), TRUE_K, 1e-4);
  tuner::TrainOptions options;
  options.threads = 3;
  options.epochs = 40;
  options.rate = 2.0;
  options.decay = 0.9;
  options.batch = 2048;
  options.frozen.assign(s.truth.size(), false);
  Weights weights(s.truth.size(), {0.0, 0.0});
  // The first eight start at their true values but for the first, which is frozen off them.
  for (u64 i = 0; i < 8; ++i) {
    options.frozen[i] = true;
    weights[i] = s.truth[i];
  }
  weights[0] = {s.truth[0].mg + 1.0, s.truth[0].eg - 1.0};
  const std::vector<float> targets = tuner::Targets(s.data, TRUE_K, 1.0);
  const double before = tuner::MeanSquaredError(s.data, targets, weights, TRUE_K, 2);
  std::vector<double> errors;
  tuner::Train(s.data, targets, TRUE_K, options, weights,
               [&](i32, double error, double) { errors.push_back(error); });
  ASSERT_EQ(errors.size(), 40u);
  EXPECT_LT(errors.back(), before / 100);
  EXPECT_EQ(weights[0].mg, s.truth[0].mg + 1.0);
  EXPECT_EQ(weights[0].eg, s.truth[0].eg - 1.0);
  for (u64 i = 1; i < weights.size(); ++i) {
    EXPECT_NEAR(weights[i].mg, s.truth[i].mg, 1.0) << "weight " << i;
    EXPECT_NEAR(weights[i].eg, s.truth[i].eg, 1.0) << "weight " << i;
  }
}

// The lambda blend: all result, all score, and halfway.
TEST(TunerFit, TargetsBlendResultAndScore) {
  DataSet data;
  data.Add({}, {24, 64, 1.0f, 400.0f});
  for (const double lambda : {1.0, 0.0, 0.5}) {
    const double expected = lambda * 1.0 + (1.0 - lambda) * tuner::Sigmoid(TRUE_K, 400.0);
    EXPECT_NEAR(tuner::Targets(data, TRUE_K, lambda)[0], expected, 1e-6) << "lambda " << lambda;
  }
}

// A count beyond a byte, an index repeated, sets appended and split: the evaluation is what was
// added.
TEST(TunerDataSet, EvaluatesWhatWasAdded) {
  const Weights weights{{1.0, 10.0}, {2.0, 20.0}, {3.0, 30.0}};
  DataSet first, second;
  first.Add({{0, 300}, {2, -1}, {2, -1}}, {24, 64, 1.0f, 0.0f});
  const i16 dense[3] = {0, -200, 5};
  second.AddDense(dense, 3, {0, 32, 0.5f, 0.0f});
  second.Add({{1, 1}}, {12, 64, 0.0f, 0.0f});
  first.Append(std::move(second));
  ASSERT_EQ(first.size(), 3u);
  EXPECT_EQ(second.size(), 0u);
  const double expected[3] = {300.0 - 6.0, (-4000.0 + 150.0) * 32 / 64, (2.0 + 20.0) / 2};
  for (u64 i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(tuner::Evaluation(first, i, weights), expected[i]) << i;
  EXPECT_EQ(first.result(1), 0.5f);
  const DataSet tail = first.SplitOff(1);
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(tail.size(), 2u);
  EXPECT_DOUBLE_EQ(tuner::Evaluation(first, 0, weights), expected[0]);
  for (u64 i = 0; i < 2; ++i) EXPECT_DOUBLE_EQ(tuner::Evaluation(tail, i, weights), expected[i + 1]) << i;
  EXPECT_EQ(tail.result(0), 0.5f);
  EXPECT_EQ(tail.phase(1), 12);
}

std::vector<tuner::Block> TestBlocks() { return {{"material", 0, 5}, {"piece-square: pawn", 5, 17}, {"tempo", 22, 1}}; }

TEST(TunerHeader, ReadsBackWhatItWrote) {
  std::vector<tuner::Rounded> weights;
  for (i32 i = 0; i < 23; ++i) weights.push_back({i * 7 - 80, 1000 - i * i});
  const std::string text = tuner::WeightsHeader(TestBlocks(), weights, "from a test: " + std::string(200, 'x') + " end");
  std::vector<tuner::Rounded> read;
  std::string error;
  ASSERT_TRUE(tuner::ParseWeightsHeader(text, TestBlocks(), &read, &error)) << error << "\n" << text;
  EXPECT_EQ(read, weights);
  EXPECT_EQ(text.rfind("// SPDX-License-Identifier: GPL-3.0-or-later\n", 0), 0u);
  EXPECT_NE(text.find("\n// end\n#pragma once\n#include \"strong/terms.h\"\n"), std::string::npos) << text;
  // Eight pairs to a line, the block's name above them.
  EXPECT_NE(text.find("    // piece-square: pawn\n    {-45, 975}, {-38, 964},"), std::string::npos) << text;
  EXPECT_NE(text.find("{-45, 975}, {-38, 964}, {-31, 951}, {-24, 936}, {-17, 919}, {-10, 900}, {-3, 879}, {4, 856},\n"),
            std::string::npos);
  EXPECT_NE(text.find("    // tempo\n    {74, 516},\n};\n}  // namespace strong\n"), std::string::npos) << text;
}

TEST(TunerHeader, RoundsAndHoldsToSixteenBits) {
  const std::vector<tuner::Rounded> expected{{3, -3}, {32767, -32767}, {0, 1}};
  EXPECT_EQ(tuner::Round({{2.5, -2.5}, {1e9, -1e9}, {-0.4, 0.6}}), expected);
}

TEST(TunerHeader, RefusesWhatItDidNotWrite) {
  const std::vector<tuner::Rounded> weights(23, {1, 2});
  const std::string good = tuner::WeightsHeader(TestBlocks(), weights, "from a test");
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {replaced("inline constexpr", "constexpr"), "no line"},
      {replaced("// piece-square: pawn", "// piece-square: knight"), "piece-square: pawn\" should begin"},
      {replaced("    // tempo\n", ""), "tempo\" should begin"},
      {replaced("    {1, 2},\n    // tempo", "    // tempo"), "of \"piece-square: pawn\" should be"},
      {replaced("    {1, 2},\n    // tempo", "    {1, 2}, {1, 2},\n    // tempo"), "too many pairs"},
      {replaced("    {1, 2},\n    // tempo", "    {1, 2}, {x, 2},\n    // tempo"), "should be here"},
      {replaced("    {1, 2},\n};", "    {1, 2},\n    {1, 2},\n};"), "the weights should end here"},
  };
  for (const auto& c : cases) {
    std::vector<tuner::Rounded> read;
    std::string error;
    EXPECT_FALSE(tuner::ParseWeightsHeader(c.text, TestBlocks(), &read, &error)) << c.text;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  // As a person may write them: other spaces, no comma after the last pair.
  std::vector<tuner::Rounded> read;
  std::string error;
  EXPECT_TRUE(tuner::ParseWeightsHeader(replaced("    {1, 2},\n};", "  { 1,2 }\n};"), TestBlocks(), &read, &error))
      << error;
}

}  // namespace
