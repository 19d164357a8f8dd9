// The path of a calculation and the spectrum of a planned corpus against a plain step-by-step
// computation written out here: every row, every bit.
#include "model/GrowthPath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "SolverCases.h"
#include "TestSupport.h"

namespace quorsel {
namespace {

using test::SameDouble;
using test::TRecordingContext;

// Every state of the growth, one chain at a time, from the size and count each starts with.
std::vector<double> Chain(double N, double c, double a, std::uint64_t steps, bool sizes) {
  std::vector<double> values{sizes ? N : c};
  for (std::uint64_t j = 0; j < steps; ++j) {
    KrokRustu(N, c, a);
    values.push_back(sizes ? N : c);
  }
  return values;
}

struct TPathCase {
  const char* name;
  TSolverCall call;
  std::size_t points;
  std::uint64_t steps;  // the growth steps, worked out by hand
};

class GrowthPathTest : public ::testing::TestWithParam<TPathCase> {};

TEST_P(GrowthPathTest, RowsAreTheChainsAfterTheirSteps) {
  const TPathCase& c = GetParam();
  TRecordingContext pathContext;
  TGrowthPath path;
  const double result = SolveAlongPath(c.call, c.points, pathContext, path);

  TRecordingContext plainContext;
  EXPECT_TRUE(SameDouble(result, Solve(c.call, plainContext)));
  EXPECT_EQ(pathContext.Notices, plainContext.Notices);
  ASSERT_EQ(path.Steps, c.steps);

  // The classes come from the share, the steps from the growth exponent when there is one.
  const double a = c.call.StaryHapaxu / c.call.StaryTypu;
  const double b = c.call.GrowthExponent.value_or(a);
  TPacer pacer(plainContext);
  const double selected =
      PocetVeTride(c.call.StaryTypu, c.call.StaryHapaxu, a, c.call.novykolikrat, c.call.mód, pacer);
  const double N = c.call.StaryTokenu;
  const std::vector<double> sizes = Chain(N, 0.0, b, c.steps, true);
  const std::vector<double> types = Chain(N, c.call.StaryTypu, b, c.steps, false);
  const std::vector<double> hapax = Chain(N, c.call.StaryHapaxu, b, c.steps, false);
  const std::vector<double> chosen = Chain(N, selected, b, c.steps, false);

  std::vector<std::uint64_t> expected;
  for (std::uint64_t i = 0; i < c.points; ++i) {
    const std::uint64_t j = i * c.steps / (c.points - 1);
    if (expected.empty() || expected.back() != j) expected.push_back(j);
  }
  ASSERT_EQ(path.Points.size(), expected.size());
  EXPECT_EQ(path.HasSelected, c.call.Solver != TSolverKind::ChceFrekvenci);
  for (std::size_t row = 0; row < expected.size(); ++row) {
    const std::uint64_t j = expected[row];
    const TPathPoint& point = path.Points[row];
    EXPECT_TRUE(SameDouble(point.Tokens, sizes[j])) << "row " << row;
    EXPECT_TRUE(SameDouble(point.Types, types[j])) << "row " << row;
    EXPECT_TRUE(SameDouble(point.Hapax, hapax[j])) << "row " << row;
    if (path.HasSelected) {
      EXPECT_TRUE(SameDouble(point.Selected, chosen[j])) << "row " << row;
    }
  }
  // The solver's own count ends where the result is taken.
  if (c.call.Solver == TSolverKind::ChcePocetTokenu) {
    EXPECT_TRUE(SameDouble(path.Points.back().Tokens, result));
  }
}

constexpr double kNone = 0.0;

INSTANTIATE_TEST_SUITE_P(
    SmallGrowths, GrowthPathTest,
    ::testing::Values(
        // Corpus A grown from 10000 to 20001 tokens: 10001 steps.
        TPathCase{"TypesExactlyTwo",
                  {TSolverKind::ChcePocetTypu, 1e4, 2e3, 1e3, 20000, kNone, 2, TMode::Exactly},
                  1001,
                  10001},
        TPathCase{"TypesMorePointsThanSteps",
                  {TSolverKind::ChcePocetTypu, 1e4, 2e3, 1e3, 10010, kNone, 3, TMode::OrLess},
                  100,
                  11},
        // 2500 types once or more are reached at 15626 tokens.
        TPathCase{"TokensOrMore",
                  {TSolverKind::ChcePocetTokenu, 1e4, 2e3, 1e3, kNone, 2500, 1, TMode::OrMore},
                  7,
                  5626},
        TPathCase{"TokensAlreadyReached",
                  {TSolverKind::ChcePocetTokenu, 1e4, 2e3, 1e3, kNone, 2000, 1, TMode::OrMore},
                  2,
                  0},
        // A fractional size crossing 2^13 = 8192 on the way.
        TPathCase{"FrequencyFractionalAcrossPowerOfTwo",
                  {TSolverKind::ChceFrekvenci, 7000.25, 2e3, 1e3, 9000.5, 100, 0, TMode::Exactly},
                  1001,
                  2001},
        TPathCase{"FrequencyTwoPoints",
                  {TSolverKind::ChceFrekvenci, 1e4, 2e3, 1e3, 12000, 10, 0, TMode::OrMore},
                  2,
                  2001},
        // With a growth exponent: the same steps to a planned size, fewer to a number of types
        // when the exponent is above the share (2500 types at the first size above
        // 10000 * 1.25^(1 / 0.73) = 13575.4 tokens).
        TPathCase{
            "TypesWithGrowthExponent",
            {TSolverKind::ChcePocetTypu, 1e4, 2e3, 1e3, 20000, kNone, 2, TMode::Exactly, 0.71},
            1001,
            10001},
        TPathCase{
            "TokensWithGrowthExponent",
            {TSolverKind::ChcePocetTokenu, 1e4, 2e3, 1e3, kNone, 2500, 1, TMode::OrMore, 0.73},
            7,
            3576},
        TPathCase{
            "FrequencyWithGrowthExponent",
            {TSolverKind::ChceFrekvenci, 7000.25, 2e3, 1e3, 9000.5, 100, 0, TMode::Exactly, 0.29},
            1001,
            2001}),
    test::CaseName<TPathCase>);

TEST(GrowthPathTest, LongGrowthKeepsEveryPointExact) {
  // Long enough for the saved states to thin out several times (about 2^22 steps, 16 at first).
  const TSolverCall call{
      TSolverKind::ChcePocetTypu, 1e6, 2e5, 1e5, 1e6 + 4200000, kNone, 3, TMode::OrMore};
  TRecordingContext context;
  TGrowthPath path;
  SolveAlongPath(call, 11, context, path, {64, 16});
  ASSERT_EQ(path.Steps, 4200001u);
  ASSERT_EQ(path.Points.size(), 11u);
  const double a = 0.5;
  double N = call.StaryTokenu, types = call.StaryTypu;
  std::uint64_t at = 0;
  for (std::size_t row = 0; row < path.Points.size(); ++row) {
    for (; at < row * path.Steps / 10; ++at) KrokRustu(N, types, a);
    EXPECT_TRUE(SameDouble(path.Points[row].Tokens, N)) << row;
    EXPECT_TRUE(SameDouble(path.Points[row].Types, types)) << row;
  }
}

TEST(GrowthPathTest, FaultOfTheSolversCountIsItsError) {
  // Every type a hapax legomenon in a corpus too small for one more token to change its size:
  // the first step divides by zero.
  const TSolverCall call{
      TSolverKind::ChcePocetTypu, 1e-300, 1e-300, 1e-300, 5, kNone, 1, TMode::OrMore};
  TRecordingContext context;
  TGrowthPath path;
  try {
    SolveAlongPath(call, 10, context, path);
    FAIL() << "no error";
  } catch (const TFloatError& error) {
    EXPECT_EQ(error.Fault(), TFloatFault::DivisionByZero);
  }
}

// The spectrum's values as the frequency search forms them, written out plainly.
TEST(SpectrumTest, ClassesSumsAndTheRest) {
  const double h = 1000.0, a = 0.5;
  const std::vector<TSpectrumRow> rows = SpectrumFromHapax(h, a, 40);
  ASSERT_EQ(rows.size(), 40u);
  double term = h, sum = h;
  const double types = h / a;
  for (std::int32_t k = 1; k <= 40; ++k) {
    const TSpectrumRow& row = rows[static_cast<std::size_t>(k - 1)];
    const double orMore = k == 1 ? types : types - sum;
    if (k > 1) {
      term = DalsiTrida(term, k, a);
      sum = sum + term;
    }
    EXPECT_TRUE(SameDouble(row.Exactly, term)) << k;
    EXPECT_TRUE(SameDouble(row.OrLess, sum)) << k;
    EXPECT_TRUE(SameDouble(row.OrMore, orMore)) << k;
  }
  // Corpus A's classes and "or more" counts.
  EXPECT_TRUE(SameDouble(rows[1].Exactly, 250.0));
  EXPECT_TRUE(SameDouble(rows[2].OrMore, 750.0));
  EXPECT_TRUE(SameDouble(rows[4].OrLess, 1507.8125));
}

TEST(SpectrumTest, PlannedCorpusAgreesWithTheFrequencySearch) {
  // Corpus C at 11000000 tokens: the hapax count at 11000001 tokens is 104880.88946514169.
  TRecordingContext context;
  const std::vector<TSpectrumRow> rows = PlannedSpectrum(1e7, 2e5, 1e5, 11000000, 3, context);
  EXPECT_TRUE(SameDouble(rows[0].Exactly, 104880.88946514169));
  // The path of the frequency question ends at the same hapax count; the token question's
  // spectrum is that of the size it found.
  const TSolverCall frequency{
      TSolverKind::ChceFrekvenci, 1e7, 2e5, 1e5, 11000000, 1000, 0, TMode::Exactly};
  TGrowthPath path;
  SolveAlongPath(frequency, 2, context, path);
  EXPECT_TRUE(SameDouble(PathSpectrum(frequency, path, 3)[2].OrMore, rows[2].OrMore));

  const TSolverCall tokens{
      TSolverKind::ChcePocetTokenu, 1e7, 2e5, 1e5, kNone, 26000, 2, TMode::Exactly};
  const double found = SolveAlongPath(tokens, 2, context, path);
  const std::vector<TSpectrumRow> atFound = PlannedSpectrum(1e7, 2e5, 1e5, found, 3, context);
  const std::vector<TSpectrumRow> fromPath = PathSpectrum(tokens, path, 3);
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_TRUE(SameDouble(fromPath[k].Exactly, atFound[k].Exactly)) << k;
    EXPECT_TRUE(SameDouble(fromPath[k].OrMore, atFound[k].OrMore)) << k;
  }
}

}  // namespace
}  // namespace quorsel
