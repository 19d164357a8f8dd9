// The second answer of a calculation from a counted corpus: each of its figures is the counted
// corpus's own count grown step by step with its exponent, to the bit, and the range runs from
// the least to the greatest of them and the model's answer, whichever way the question grows.
#include "command/FittedForecast.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "SolverCases.h"
#include "TestSupport.h"

namespace quorsel {
namespace {

using test::kEmpty;
using test::SameDouble;
using test::TRecordingContext;

// A counted corpus of 10000 tokens: 1000 hapax legomena, 2000 types, and no type that occurs
// exactly 6 times. Its growth exponent of 0.71 comes with quarters that spread 0.19 for the types
// and 0.3 for the hapax legomena.
const std::vector<TSpectrumCount> kSpectrum = {{1, 1000}, {2, 400}, {3, 200}, {4, 120},
                                               {5, 80},   {7, 80},  {10, 60}, {20, 40},
                                               {50, 15},  {76, 4},  {150, 1}};

TGrowthFit Fit(double exponent, double low, double high) {
  TGrowthFit fit;
  fit.Exponent = exponent;
  fit.Quarters = {low, high, exponent, exponent};
  fit.HapaxQuarters = {0.5, 0.8, 0.6, 0.7};
  fit.Low = low;
  fit.High = high;
  return fit;
}

const TGrowthFit kFit = Fit(0.71, 0.64, 0.83);

// The count of a condition, summed row by row.
double Count(std::int32_t n, TMode mode) {
  double count = 0.0;
  for (const TSpectrumCount& row : kSpectrum) {
    const auto times = static_cast<std::int32_t>(row.Times);
    if (mode == TMode::OrMore ? times >= n : mode == TMode::Exactly ? times == n : times <= n) {
      count += static_cast<double>(row.Types);
    }
  }
  return count;
}

// The forecast worked out step by step from the observed count, one token at a time as the
// model's growth takes it (N + 1 tokens, the count times N over N - b); nothing where it gives
// none.
std::optional<double> ByHand(const TSolverCall& call, double b) {
  double N = call.StaryTokenu;
  if (call.Solver == TSolverKind::ChcePocetTokenu) {
    double c = Count(call.novykolikrat, call.mód);
    if (b == 0.0) return call.novytypu > c ? std::nullopt : std::optional<double>(N);
    while (call.novytypu > c && N < 1e10) {
      N = N + 1.0;
      c = c * N / (N - b);
    }
    if (!(N < 1e10)) return std::nullopt;
    return N;
  }
  if (call.Solver == TSolverKind::ChcePocetTypu) {
    double c = Count(call.novykolikrat, call.mód);
    while (b != 0.0 && call.novytokenu >= N) {
      N = N + 1.0;
      c = c * N / (N - b);
    }
    return std::round(c);
  }
  double factor = 1.0;
  while (b != 0.0 && call.novytokenu >= N) {
    N = N + 1.0;
    factor = factor * N / (N - b);
  }
  // Every frequency from 1 to past the greatest, tried in turn.
  std::optional<double> highest;
  for (std::int32_t n = 1; n <= 200; ++n) {
    const double grown = Count(n, call.mód) * factor;
    const bool meets = call.mód == TMode::OrLess ? grown <= call.novytypu : grown >= call.novytypu;
    if (meets) highest = n;
    if (call.mód == TMode::OrLess && !meets) break;
  }
  if (call.mód == TMode::OrLess && highest && *highest == 200) return std::nullopt;
  return highest;
}

double Clamped(double exponent) { return RoundToSixDigits(std::clamp(exponent, 0.0, 1.0)); }

bool Same(const std::optional<double>& actual, const std::optional<double>& expected) {
  if (actual.has_value() != expected.has_value()) return false;
  return !actual || SameDouble(*actual, *expected);
}

struct TForecastCase {
  const char* name;
  TSolverCall call;
};

class FittedForecastTest : public ::testing::TestWithParam<TForecastCase> {};

// Each answer is the step-by-step growth of the observed count with its exponent, to the bit; the
// range runs from the least to the greatest of them and the model's answer.
TEST_P(FittedForecastTest, EachAnswerIsTheObservedCountGrownStepByStep) {
  const TSolverCall& call = GetParam().call;
  TRecordingContext context;
  std::optional<double> model;
  try {
    model = ModelAnswer(call, Solve(call, context));
  } catch (const TNoResult&) {
  }
  context.Notices.clear();
  TGrowthPath path;
  const TFittedForecast forecast =
      ForecastWithFit(call, kFit, {kSpectrum}, model, context, &path, 11);
  const bool types = call.Solver != TSolverKind::ChceFrekvenci && call.novykolikrat == 1 &&
                     call.mód == TMode::OrMore;
  const double spread = types ? 0.83 - 0.64 : 0.8 - 0.5;
  EXPECT_TRUE(SameDouble(forecast.Exponent, 0.71));
  EXPECT_TRUE(SameDouble(forecast.LowExponent, Clamped(0.71 - spread)));
  EXPECT_TRUE(SameDouble(forecast.HighExponent, Clamped(0.71 + spread)));
  const std::optional<double> value = ByHand(call, 0.71);
  const std::optional<double> low = ByHand(call, forecast.LowExponent);
  const std::optional<double> high = ByHand(call, forecast.HighExponent);
  ASSERT_TRUE(value);
  EXPECT_TRUE(Same(forecast.Value, value)) << forecast.Value.value_or(-1) << " " << *value;
  EXPECT_TRUE(Same(forecast.LowAnswer, low)) << forecast.LowAnswer.value_or(-1);
  EXPECT_TRUE(Same(forecast.HighAnswer, high)) << forecast.HighAnswer.value_or(-1);
  std::vector<double> answers;
  for (const auto& answer : {model, low, high}) {
    if (answer) answers.push_back(*answer);
  }
  const bool noUpperEnd = call.Solver == TSolverKind::ChcePocetTokenu && answers.size() < 3;
  EXPECT_EQ(forecast.NoUpperEnd, noUpperEnd);
  std::optional<double> least, greatest;
  if (!answers.empty()) {
    least = *std::min_element(answers.begin(), answers.end());
    greatest = *std::max_element(answers.begin(), answers.end());
  }
  EXPECT_TRUE(Same(forecast.Low, least));
  EXPECT_TRUE(Same(forecast.High, noUpperEnd ? std::nullopt : greatest));
  // The recorded path is that of the fitted growth from the observed count.
  ASSERT_FALSE(path.Points.empty());
  if (path.HasSelected) {
    EXPECT_TRUE(SameDouble(path.Points.front().Selected, Count(call.novykolikrat, call.mód)));
  }
  // The model's answer has said what there is to say: the fitted ones say nothing.
  EXPECT_TRUE(context.Notices.empty());
}

constexpr double kEmptyFigure = kEmpty;

TSolverCall Types(std::int32_t n, TMode mode, double planned = 50000) {
  return {TSolverKind::ChcePocetTypu, 1e4, 2e3, 1e3, planned, kEmptyFigure, n, mode};
}
TSolverCall Tokens(std::int32_t n, TMode mode, double types) {
  return {TSolverKind::ChcePocetTokenu, 1e4, 2e3, 1e3, kEmptyFigure, types, n, mode};
}
TSolverCall Frequency(TMode mode, double types) {
  return {TSolverKind::ChceFrekvenci, 1e4, 2e3, 1e3, 80000, types, 0, mode};
}

INSTANTIATE_TEST_SUITE_P(
    Questions, FittedForecastTest,
    ::testing::Values(TForecastCase{"TypesOneOrMore", Types(1, TMode::OrMore)},
                      TForecastCase{"TwoOrMore", Types(2, TMode::OrMore)},
                      TForecastCase{"ExactlyTwo", Types(2, TMode::Exactly)},
                      TForecastCase{"ExactlyFive", Types(5, TMode::Exactly)},
                      TForecastCase{"FiveOrLess", Types(5, TMode::OrLess)},
                      TForecastCase{"ExactlySixWhichNoTypeIs", Types(6, TMode::Exactly)},
                      TForecastCase{"SmallerPlan", Types(2, TMode::Exactly, 9000)},
                      TForecastCase{"TokensForTypes", Tokens(1, TMode::OrMore, 4000)},
                      TForecastCase{"TokensForExactlyTwo", Tokens(2, TMode::Exactly, 700)},
                      TForecastCase{"TokensForFiveOrMore", Tokens(5, TMode::OrMore, 400)},
                      TForecastCase{"TokensAlreadyThere", Tokens(3, TMode::OrLess, 1500)},
                      TForecastCase{"FrequencyOrMore", Frequency(TMode::OrMore, 100)},
                      TForecastCase{"FrequencyExactly", Frequency(TMode::Exactly, 100)},
                      TForecastCase{"FrequencyOrLess", Frequency(TMode::OrLess, 5000)}),
    test::CaseName<TForecastCase>);

// The range's high end grows with b + s taken to 1, never with more: quarters from 0.399905 to
// 1.19983 would grow the types of 400000 tokens to 120943 at 4000000, the exponent 1 to 76340.
TEST(FittedForecastTest, RangeExponentsAreClampedIntoZeroToOne) {
  const std::vector<TSpectrumCount> spectrum = {{1, 4000}, {2, 2000}, {3, 1634}};
  TGrowthFit fit = Fit(0.8, 0.399905, 1.19983);
  const TSolverCall call{
      TSolverKind::ChcePocetTypu, 4e5, 7634, 4000, 4e6, kEmpty, 1, TMode::OrMore};
  TRecordingContext context;
  const TFittedForecast forecast = ForecastWithFit(call, fit, {spectrum}, 7634.0, context);
  EXPECT_TRUE(SameDouble(forecast.HighExponent, 1.0));
  TSolverCall growth = call;
  growth.GrowthExponent = 1.0;
  EXPECT_TRUE(SameDouble(*forecast.HighAnswer, Solve(growth, context)));
  EXPECT_TRUE(SameDouble(*forecast.HighAnswer, 76340.0));
  EXPECT_TRUE(SameDouble(*forecast.High, 76340.0));
  // Below 0 is no growth: the counted types as they are, and for the tokens no upper end.
  fit = Fit(0.3, 0.1, 0.9);
  const TFittedForecast flat = ForecastWithFit(call, fit, {spectrum}, 7634.0, context);
  EXPECT_TRUE(SameDouble(flat.LowExponent, 0.0));
  EXPECT_TRUE(SameDouble(*flat.LowAnswer, 7634.0));
  const TSolverCall tokens{
      TSolverKind::ChcePocetTokenu, 4e5, 7634, 4000, kEmpty, 9000, 1, TMode::OrMore};
  const TFittedForecast open = ForecastWithFit(tokens, fit, {spectrum}, 1e6, context);
  EXPECT_FALSE(open.LowAnswer);
  EXPECT_TRUE(open.NoUpperEnd);
  EXPECT_FALSE(open.High);
  ASSERT_TRUE(open.Low);
  EXPECT_TRUE(SameDouble(*open.Low, std::min(1e6, *open.HighAnswer)));
}

// A calculation that gives no answer with an exponent leaves that figure out.
TEST(FittedForecastTest, NoAnswerLeavesItsFigureOut) {
  const TSolverCall endless{
      TSolverKind::ChcePocetTypu, 1e8, 1e6, 5e5, 1e17, kEmpty, 1, TMode::OrMore};
  TRecordingContext context;
  const TFittedForecast none =
      ForecastWithFit(endless, Fit(0.7, 0.6, 0.8), {kSpectrum}, std::nullopt, context);
  EXPECT_FALSE(none.Value);
  EXPECT_FALSE(none.Low);
  EXPECT_FALSE(none.High);
  // More types than the counted corpus has occur at no frequency.
  const TFittedForecast nowhere =
      ForecastWithFit(Frequency(TMode::OrMore, 1e9), kFit, {kSpectrum}, std::nullopt, context);
  EXPECT_FALSE(nowhere.Value);
  EXPECT_TRUE(context.Notices.empty());
}

// The observed counts and the frequency reached, on the rows' edges.
TEST(FittedForecastTest, ObservedCountsAndFrequenciesOfASpectrum) {
  EXPECT_EQ(ObservedCount(kSpectrum, 1, TMode::OrMore), 2000.0);
  EXPECT_EQ(ObservedCount(kSpectrum, 0, TMode::OrMore), 2000.0);
  EXPECT_EQ(ObservedCount(kSpectrum, 6, TMode::OrMore), 200.0);
  EXPECT_EQ(ObservedCount(kSpectrum, 6, TMode::Exactly), 0.0);
  EXPECT_EQ(ObservedCount(kSpectrum, 7, TMode::OrLess), 1880.0);
  EXPECT_EQ(ObservedCount(kSpectrum, 151, TMode::OrMore), 0.0);
  EXPECT_EQ(GrownFrequency(kSpectrum, 1.0, 200, TMode::OrMore), std::optional<double>(7));
  EXPECT_EQ(GrownFrequency(kSpectrum, 1.0, 201, TMode::OrMore), std::optional<double>(5));
  EXPECT_EQ(GrownFrequency(kSpectrum, 2.0, 120, TMode::OrMore), std::optional<double>(20));
  EXPECT_EQ(GrownFrequency(kSpectrum, 2.0, 121, TMode::OrMore), std::optional<double>(10));
  EXPECT_EQ(GrownFrequency(kSpectrum, 1.0, 80, TMode::Exactly), std::optional<double>(7));
  EXPECT_EQ(GrownFrequency(kSpectrum, 1.0, 1000, TMode::OrLess), std::optional<double>(1));
  EXPECT_EQ(GrownFrequency(kSpectrum, 1.0, 999, TMode::OrLess), std::nullopt);
  EXPECT_EQ(GrownFrequency(kSpectrum, 1.0, 2000, TMode::OrLess), std::nullopt);
  EXPECT_EQ(GrownFrequency(kSpectrum, 1.0, 1999, TMode::OrLess), std::optional<double>(149));
}

// One progress for the three calculations: each reports its share of the run's whole, so the
// strip moves on from one to the next instead of starting again.
TEST(FittedForecastTest, ProgressRunsOnceThroughTheThreeCalculations) {
  const TSolverCall call{TSolverKind::ChcePocetTypu, 1e8,    2e6, 1e6,
                         1e8 + 3.0 * kChunkSteps,    kEmpty, 1,   TMode::OrMore};
  TRecordingContext context;
  ForecastWithFit(call, Fit(0.7, 0.6, 0.8), {kSpectrum}, std::nullopt, context);
  ASSERT_GE(context.Reports.size(), 6u);
  for (std::size_t i = 0; i < context.Reports.size(); ++i) {
    EXPECT_EQ(context.Reports[i].Expected, 3 * TPhase::kPhaseUnits) << i;
    if (i > 0) {
      EXPECT_GE(context.Reports[i].Done, context.Reports[i - 1].Done) << i;
    }
  }
  EXPECT_LT(context.Reports.front().Done, TPhase::kPhaseUnits);
  EXPECT_GE(context.Reports.back().Done, 2 * TPhase::kPhaseUnits);
}

TEST(PhaseTest, ShareOfTheWholeRun) {
  constexpr std::uint64_t kUnits = TPhase::kPhaseUnits;
  const struct {
    TPhase phase;
    std::uint64_t done, expected;
    TPhaseProgress progress;
  } cases[] = {
      {{0, 1}, 7, 9, {7, 9}},  // alone: its own steps
      {{0, 1}, 7, 0, {7, 0}},
      {{1, 2}, 1, 4, {kUnits + kUnits / 4, 2 * kUnits}},
      {{2, 3}, 5, 0, {2 * kUnits, 3 * kUnits}},  // unknown: the phase's start
      {{0, 2}, 12, 10, {0, 2 * kUnits}},         // past its estimate: the phase's start
      {{1, 2}, 9007199254740992, 9007199254740992, {2 * kUnits, 2 * kUnits}},
  };
  for (const auto& c : cases) {
    const TPhaseProgress progress = c.phase.Of(c.done, c.expected);
    EXPECT_EQ(progress.Done, c.progress.Done) << c.phase.Index << " " << c.done;
    EXPECT_EQ(progress.Expected, c.progress.Expected) << c.phase.Index << " " << c.done;
  }
}

TEST(FittedForecastTest, CancelStopsIt) {
  const TSolverCall call{TSolverKind::ChcePocetTypu, 1e8, 2e6, 1e6, 1e9, kEmpty, 1, TMode::OrMore};
  TRecordingContext context;
  context.CancelAfterReports = 1;
  EXPECT_THROW(ForecastWithFit(call, Fit(0.7, 0.6, 0.8), {kSpectrum}, std::nullopt, context),
               TCancelled);
}

}  // namespace
}  // namespace quorsel
