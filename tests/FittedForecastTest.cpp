// The second answer of a calculation from a counted corpus: each of its figures is the single
// calculation of the same question with that exponent, to the bit, and the band's ends are in
// order whichever way the question grows.
#include "command/FittedForecast.h"

#include <gtest/gtest.h>

#include "SolverCases.h"
#include "TestSupport.h"

namespace quorsel {
namespace {

using test::kEmpty;
using test::SameDouble;
using test::TRecordingContext;

TGrowthFit Fit(double exponent, double low, double high) {
  TGrowthFit fit;
  fit.Exponent = exponent;
  fit.Quarters = {low, high, exponent, exponent};
  fit.Low = low;
  fit.High = high;
  return fit;
}

double SolvedWith(TSolverCall call, double exponent) {
  call.GrowthExponent = exponent;
  TRecordingContext context;
  return Solve(call, context);
}

struct TForecastCase {
  const char* name;
  TSolverCall call;
};

class FittedForecastTest : public ::testing::TestWithParam<TForecastCase> {};

TEST_P(FittedForecastTest, EachFigureIsTheCalculationWithItsExponent) {
  const TSolverCall& call = GetParam().call;
  const TGrowthFit fit = Fit(0.71, 0.64, 0.83);
  TRecordingContext context;
  TGrowthPath path;
  const TFittedForecast forecast = ForecastWithFit(call, fit, context, &path, 11);
  EXPECT_TRUE(SameDouble(forecast.Exponent, 0.71));
  ASSERT_TRUE(forecast.Value && forecast.Low && forecast.High);
  EXPECT_TRUE(SameDouble(*forecast.Value, SolvedWith(call, 0.71)));
  const double low = SolvedWith(call, 0.64), high = SolvedWith(call, 0.83);
  EXPECT_TRUE(SameDouble(*forecast.Low, std::min(low, high)));
  EXPECT_TRUE(SameDouble(*forecast.High, std::max(low, high)));
  EXPECT_LE(*forecast.Low, *forecast.Value);
  EXPECT_GE(*forecast.High, *forecast.Value);
  // The recorded path is that of the fitted growth.
  TSolverCall fitted = call;
  fitted.GrowthExponent = 0.71;
  TGrowthPath expected;
  TRecordingContext pathContext;
  SolveAlongPath(fitted, 11, pathContext, expected);
  ASSERT_EQ(path.Points.size(), expected.Points.size());
  EXPECT_TRUE(SameDouble(path.Points.back().Types, expected.Points.back().Types));
  // The model's answer has said what there is to say: the fitted ones say nothing.
  EXPECT_TRUE(context.Notices.empty());
}

// The current corpus of 10000 tokens, 2000 types and 1000 hapax legomena, a corpus's exponent
// of about 0.7 fitted to it.
INSTANTIATE_TEST_SUITE_P(
    Questions, FittedForecastTest,
    ::testing::Values(
        TForecastCase{"Types",
                      {TSolverKind::ChcePocetTypu, 1e4, 2e3, 1e3, 50000, kEmpty, 1, TMode::OrMore}},
        // Steeper growth reaches the types sooner: the band's ends come from the other quarter.
        TForecastCase{
            "Tokens",
            {TSolverKind::ChcePocetTokenu, 1e4, 2e3, 1e3, kEmpty, 4000, 1, TMode::OrMore}},
        TForecastCase{"Frequency",
                      {TSolverKind::ChceFrekvenci, 1e4, 2e3, 1e3, 80000, 100, 0, TMode::OrMore}},
        TForecastCase{
            "SmallerPlanWithItsNotice",
            {TSolverKind::ChcePocetTypu, 1e4, 2e3, 1e3, 9000, kEmpty, 2, TMode::Exactly}}),
    test::CaseName<TForecastCase>);

TEST(FittedForecastTest, TokensBandFromTheSteeperQuarterUp) {
  const TSolverCall call{
      TSolverKind::ChcePocetTokenu, 1e4, 2e3, 1e3, kEmpty, 4000, 1, TMode::OrMore};
  TRecordingContext context;
  const TFittedForecast forecast = ForecastWithFit(call, Fit(0.71, 0.64, 0.83), context);
  EXPECT_TRUE(SameDouble(*forecast.Low, SolvedWith(call, 0.83)));
  EXPECT_TRUE(SameDouble(*forecast.High, SolvedWith(call, 0.64)));
}

// A calculation that gives no answer with an exponent leaves that figure out, and the band
// without one of its ends is no band.
TEST(FittedForecastTest, NoAnswerLeavesItsFigureOut) {
  const TSolverCall endless{
      TSolverKind::ChcePocetTypu, 1e8, 1e6, 5e5, 1e17, kEmpty, 1, TMode::OrMore};
  TRecordingContext context;
  const TFittedForecast none = ForecastWithFit(endless, Fit(0.7, 0.6, 0.8), context);
  EXPECT_FALSE(none.Value);
  EXPECT_FALSE(none.Low);
  EXPECT_FALSE(none.High);
  // A quarter with no growth: more types are not reached before the growth cap, so there is no
  // band.
  const TSolverCall tokens{
      TSolverKind::ChcePocetTokenu, 9999999000, 2e3, 1e3, kEmpty, 2000.0000001, 1, TMode::OrMore};
  const TFittedForecast unbounded = ForecastWithFit(tokens, Fit(0.7, 0.0, 0.8), context);
  EXPECT_TRUE(unbounded.Value);
  EXPECT_FALSE(unbounded.Low);
  EXPECT_TRUE(context.Notices.empty());
}

// One progress for the three calculations: each reports its share of the run's whole, so the
// strip moves on from one to the next instead of starting again.
TEST(FittedForecastTest, ProgressRunsOnceThroughTheThreeCalculations) {
  const TSolverCall call{TSolverKind::ChcePocetTypu, 1e8,    2e6, 1e6,
                         1e8 + 3.0 * kChunkSteps,    kEmpty, 1,   TMode::OrMore};
  TRecordingContext context;
  ForecastWithFit(call, Fit(0.7, 0.6, 0.8), context);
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
  EXPECT_THROW(ForecastWithFit(call, Fit(0.7, 0.6, 0.8), context), TCancelled);
}

}  // namespace
}  // namespace quorsel
