/*
 * Runs the three solvers on tables of inputs and on a few direct calls, and checks what they
 * return, what they throw and what they tell their context. Solve picks the solver for a table row
 * by which planned value is NaN. Each test makes its own recording context, which collects notices
 * and progress reports while the solver runs, so the checks on them come after the solver has
 * returned or thrown. Three exception types are told apart: no result, a floating-point fault and
 * a cancel.
 */
#include "model/Solvers.h"

#include <gtest/gtest.h>

#include <cmath>

#include "SolverCases.h"
#include "TestSupport.h"

namespace quorsel {
namespace {

using test::kEmpty;
using test::kNoTimes;
using test::SameDouble;
using test::TRecordingContext;
using test::TSolverCase;

double Solve(const TSolverCase& c, TSolverContext& context) {
  if (std::isnan(c.plannedTokens)) {
    return ChcePocetTokenu(c.tokens, c.types, c.hapax, c.plannedTypes, c.times, c.mód, context);
  }
  if (std::isnan(c.plannedTypes)) {
    return ChcePocetTypu(c.tokens, c.types, c.hapax, c.plannedTokens, c.times, c.mód, context);
  }
  return ChceFrekvenci(c.tokens, c.types, c.hapax, c.plannedTokens, c.plannedTypes, c.mód, context);
}

class SolverCaseTest : public ::testing::TestWithParam<TSolverCase> {};

TEST_P(SolverCaseTest, ResultAndMessages) {
  const TSolverCase& c = GetParam();
  TRecordingContext context;
  // Compares bit patterns, so 0.0 and -0.0 differ and a NaN equals a NaN of the same bits, which
  // == would reject.
  EXPECT_TRUE(SameDouble(Solve(c, context), c.result));
  std::vector<TNotice> expected = c.remarks;
  // The optional notice is expected ahead of the remarks; the vector comparison below checks order
  // and number as well as content.
  if (c.notice) expected.insert(expected.begin(), *c.notice);
  EXPECT_EQ(context.Notices, expected);
}

INSTANTIATE_TEST_SUITE_P(WorkedExamples, SolverCaseTest, ::testing::ValuesIn(test::SolverCases()),
                         test::CaseName<TSolverCase>);

// Inputs whose calculation can never end, or whose answer lies beyond the frequency range: the
// solver says why and gives no result.
struct TNoResultCase {
  // Ends the test's name, so within a suite it must be unique and made of characters GoogleTest
  // accepts there.
  const char* name;
  TSolverCase input;  // result and notice unused
  TReason why;
};

// Instantiated twice below, under the prefixes Bounds and SlowBounds, so a test filter can leave
// the long search out.
class NoResultTest : public ::testing::TestWithParam<TNoResultCase> {};

TEST_P(NoResultTest, StopsWithAMessage) {
  const TNoResultCase& c = GetParam();
  // Declared outside the try block so that the reports outlive the exception and can be counted
  // after it.
  TRecordingContext context;
  try {
    Solve(c.input, context);
    // FAIL returns from the test, so the step check below runs only after the expected exception.
    FAIL() << "a result";
  } catch (const TNoResult& stop) {
    EXPECT_EQ(stop.Notice(), TNotice{c.why});
  }
  // The loop stops at its bound, not by running on: by the end of the 32-bit frequency range at
  // the latest. (A loop that never stops is caught by the test's time-out.)
  const std::uint64_t steps = context.Reports.empty() ? 0 : context.Reports.back().Done;
  // 2^31 is 2147483648, one above the largest signed 32-bit value. No report at all counts as 0
  // steps.
  EXPECT_LE(steps, std::uint64_t{1} << 31) << steps << " steps";
}

TSolverCase Input(double tokens, double types, double hapax, double plannedTokens,
                  double plannedTypes, std::int32_t times, TMode mód) {
  // Filled by position, so the order must follow the members of TSolverCase.
  return {"", tokens, types, hapax, plannedTokens, plannedTypes, times, mód, 0, std::nullopt};
}

// Above 2^53, about 9.007e15, neighbouring doubles are at least 2 apart: 1e16 + 1 rounds back to
// 1e16, so a count raised by one stays where it is. The second row starts at 1e8, where adding one
// still works, but its target of 1e17 lies past that point.
INSTANTIATE_TEST_SUITE_P(
    Bounds, NoResultTest,
    ::testing::Values(
        TNoResultCase{"TypesGrowthStuckAbove2To53",
                      Input(1e16, 1e3, 1e3, 1e16, kEmpty, 1, TMode::OrMore),
                      TReason::EndlessGrowth},
        TNoResultCase{"TypesGrowthWouldPass2To53",
                      Input(1e8, 1e6, 5e5, 1e17, kEmpty, 1, TMode::OrMore), TReason::EndlessGrowth},
        TNoResultCase{"FreqGrowthStuckAbove2To53",
                      Input(2e16, 1e3, 1e3, 3e16, 5, kNoTimes, TMode::OrMore),
                      TReason::EndlessGrowth},
        TNoResultCase{"ExactlyAllHapaxNearerZero",
                      Input(100, 100, 100, 1, 10, kNoTimes, TMode::Exactly), TReason::NoFrequency},
        TNoResultCase{"ExactlyTargetZero", Input(1e4, 2e3, 1e3, 1, 0, kNoTimes, TMode::Exactly),
                      TReason::NoFrequency},
        TNoResultCase{"ExactlyTargetNegative",
                      Input(1e4, 2e3, 1e3, 1, -3, kNoTimes, TMode::Exactly), TReason::NoFrequency},
        TNoResultCase{"OrMoreAllHapaxBelowTolerance",
                      Input(100, 100, 100, 1, 0.05, kNoTimes, TMode::OrMore), TReason::NoFrequency},
        TNoResultCase{"OrLessAllHapaxAboveTypes",
                      Input(100, 100, 100, 1, 200, kNoTimes, TMode::OrLess), TReason::NoFrequency}),
    [](const ::testing::TestParamInfo<TNoResultCase>& row) { return std::string(row.param.name); });

// A search through every frequency up to 2147483647: some 16 seconds in a Release build.
INSTANTIATE_TEST_SUITE_P(
    SlowBounds, NoResultTest,
    ::testing::Values(TNoResultCase{"OrMoreTooFewTypesPassesRange",
                                    Input(1e4, 2e3, 1e3, 1, 0.05, kNoTimes, TMode::OrMore),
                                    TReason::FrequencyBeyondRange}),
    [](const ::testing::TestParamInfo<TNoResultCase>& row) { return std::string(row.param.name); });

// Floating-point faults end the calculation with the error of the first faulting operation.
struct TFaultCase {
  const char* name;
  TSolverCase input;
  TFloatFault fault;
  // Notices shown before the fault struck; the test compares their number, not their content.
  std::size_t noticesBefore;
};

class SolverFaultTest : public ::testing::TestWithParam<TFaultCase> {};

TEST_P(SolverFaultTest, RaisesTheFirstFault) {
  const TFaultCase& c = GetParam();
  TRecordingContext context;
  try {
    Solve(c.input, context);
    FAIL() << "no fault";
  } catch (const TFloatError& error) {
    EXPECT_EQ(error.Fault(), c.fault) << error.what();
  }
  EXPECT_EQ(context.Notices.size(), c.noticesBefore);
}

// The largest double is about 1.8e308 and the smallest above zero about 4.9e-324. So 1e308 -
// (-1e308) overflows, and 1e-300 / 1e300 gives 0. 1e19 exceeds the largest 64-bit signed integer,
// about 9.22e18.
INSTANTIATE_TEST_SUITE_P(
    Faults, SolverFaultTest,
    ::testing::Values(
        // A count that overflows at the first step is the overflow, not the endless growth.
        TFaultCase{"OverflowAtFirstStepOfHugeCorpus",
                   Input(1e200, 1e200, 1e200, 1e200, kEmpty, 1, TMode::OrMore),
                   TFloatFault::Overflow, 0},
        // A tiny corpus rounds N + 1 to 1, and 1 - a is 0 when every type is a hapax.
        TFaultCase{"DivisionByZeroInGrowth",
                   Input(1e-300, 1e-300, 1e-300, 5, kEmpty, 1, TMode::OrMore),
                   TFloatFault::DivisionByZero, 0},
        TFaultCase{"ZeroByZeroInGrowth",
                   Input(1e-300, 1e-300, 1e-300, 5, kEmpty, 2, TMode::Exactly),
                   TFloatFault::Invalid, 0},
        TFaultCase{"RoundingAboveInt64IsInvalid",
                   Input(1e19, 1e19, 1e19, 1, kEmpty, 1, TMode::OrMore), TFloatFault::Invalid, 1},
        // The hapax share underflows to 0, and the type count at the planned size is h / a.
        TFaultCase{"ShareUnderflowDividesByZero",
                   Input(1e300, 1e300, 1e-300, 1, 5, kNoTimes, TMode::OrMore),
                   TFloatFault::DivisionByZero, 0},
        TFaultCase{"DistanceOverflowBeforeEndlessSearch",
                   Input(1e308, 1e308, 1e308, 1, -1e308, kNoTimes, TMode::Exactly),
                   TFloatFault::Overflow, 0}),
    [](const ::testing::TestParamInfo<TFaultCase>& row) { return std::string(row.param.name); });

TEST(SolverProgressTest, ReportsGrowingProgressWithAnExpectedTotal) {
  TRecordingContext context;
  ChcePocetTypu(1e8, 2e6, 1e6, 1e8 + 5.0 * kChunkSteps, 1, TMode::OrMore, context);
  // Stops the test here if reports are lacking, since back() on an empty vector is undefined; four
  // reports give the loop at least three pairs to compare.
  ASSERT_GE(context.Reports.size(), 4u);
  for (std::size_t i = 1; i < context.Reports.size(); ++i) {
    EXPECT_GT(context.Reports[i].Done, context.Reports[i - 1].Done);
  }
  // The plan lies 5 * kChunkSteps tokens above the corpus, and the expected total is one more than
  // that difference.
  EXPECT_EQ(context.Reports.back().Expected, 5 * kChunkSteps + 1);
}

// Here the number of tokens is the answer itself, so the total can only be estimated. The last
// estimate must come within 1% of the tokens really added, the result less the starting 1e8.
TEST(SolverProgressTest, EstimatesTheTokensNeeded) {
  TRecordingContext context;
  const double tokens = ChcePocetTokenu(1e8, 2e6, 1e6, 2.1e6, 1, TMode::OrMore, context);
  ASSERT_FALSE(context.Reports.empty());
  const double steps = tokens - 1e8;
  const auto expected = static_cast<double>(context.Reports.back().Expected);
  EXPECT_NEAR(expected / steps, 1.0, 0.01);
}

TEST(SolverCancelTest, CancelStopsBetweenChunks) {
  TRecordingContext context;
  context.CancelAfterReports = 2;
  // The target of 1e9 types is far above the 2e6 at the start, which leaves the run long enough to
  // be cancelled.
  EXPECT_THROW(ChcePocetTokenu(1e8, 2e6, 1e6, 1e9, 1, TMode::OrMore, context), TCancelled);
  // The context asks to cancel from its second report on, so a third would show that the solver
  // went on regardless.
  EXPECT_EQ(context.Reports.size(), 2u);
  EXPECT_TRUE(context.Notices.empty());
}

TEST(SolverCancelTest, CancelReachesTheFrequencySearch) {
  TRecordingContext context;
  context.CancelAfterReports = 1;
  // The same input as the SlowBounds row, which searches the whole frequency range; cancelling at
  // the first report spares that time. Running to the end would throw TNoResult instead and fail
  // the check.
  EXPECT_THROW(ChceFrekvenci(1e4, 2e3, 1e3, 1, 0.05, TMode::OrMore, context), TCancelled);
}

}  // namespace
}  // namespace quorsel
