/*
 * Pins the growth arithmetic to exact doubles on small corpora whose values can be worked out by
 * hand. The first tests walk from one frequency class to the next with DalsiTrida, then check
 * PocetVeTride, which answers a condition on those same classes. The growth tests move a size and
 * a count together through KrokRustu, and the last groups cover the checked operations and the
 * rounding, whose bad results must surface as TFloatError. Where SameDouble compares, a reordered
 * but algebraically equal formula can fail.
 */
#include "model/GrowthModel.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

namespace quorsel {
namespace {

using test::SameDouble;

// Each result feeds the next call, so an error in one class carries into the later ones. The value
// for k is the previous one times ((k - a) - 1) / k: 1000 * 0.5 / 2 = 250, then 250 * 1.5 / 3 =
// 125.
TEST(DalsiTridaTest, ClassesOfHalfShare) {
  const double a = PodilHapaxu(1000.0, 2000.0);
  // Fatal, because the expected classes below hold only for a share of 0.5.
  ASSERT_TRUE(SameDouble(a, 0.5));
  const double expected[] = {250.0, 125.0, 78.125, 54.6875};
  double x = 1000.0;
  for (std::int32_t k = 2; k <= 5; ++k) {
    x = DalsiTrida(x, k, a);
    EXPECT_TRUE(SameDouble(x, expected[k - 2])) << "k = " << k;
  }
}

TEST(DalsiTridaTest, FactorIsFormedAsKMinusAThenMinusOne) {
  // (2 - 0.1) - 1 is 0.8999999999999999; (2 - 1) - 0.1 would give 0.45 in the end.
  const double a = PodilHapaxu(1.0, 10.0);
  EXPECT_TRUE(SameDouble(DalsiTrida(1.0, 2, a), 0.44999999999999996));
}

// With a share of 1 the factor for k = 2 is (2 - 1) - 1 = 0. For k = 3 it is 1, so there the zero
// has to come from the previous class.
TEST(DalsiTridaTest, EveryHapaxMakesLaterClassesZero) {
  EXPECT_TRUE(SameDouble(DalsiTrida(100.0, 2, 1.0), 0.0));
  EXPECT_TRUE(SameDouble(DalsiTrida(0.0, 3, 1.0), 0.0));
}

struct TClassCountCase {
  const char* name;
  std::int32_t n;
  TMode mód;
  // Not rounded to whole types: OrMore10 expects 370.941162109375.
  double count;
};

class PocetVeTrideTest : public ::testing::TestWithParam<TClassCountCase> {};

TEST_P(PocetVeTrideTest, CountOfCondition) {
  const TClassCountCase& c = GetParam();
  test::TRecordingContext context;
  TPacer pacer(context);
  // The share must agree with the two counts, 1000 / 2000 = 0.5, for the table's sums to hold.
  EXPECT_TRUE(SameDouble(PocetVeTride(2000.0, 1000.0, 0.5, c.n, c.mód, pacer), c.count));
}

// OrLess 3 adds the classes up to 3, 1000 + 250 + 125 = 1375, while OrMore 3 takes away only those
// below 3, 2000 - 1000 - 250 = 750. Both include class 3 itself. Zero gives the same count as 1 in
// each mode, and so does -3 where it is listed.
INSTANTIATE_TEST_SUITE_P(
    HalfShareCorpus, PocetVeTrideTest,
    ::testing::Values(TClassCountCase{"OrMoreNegative", -3, TMode::OrMore, 2000},
                      TClassCountCase{"OrMore0", 0, TMode::OrMore, 2000},
                      TClassCountCase{"OrMore1", 1, TMode::OrMore, 2000},
                      TClassCountCase{"OrMore2", 2, TMode::OrMore, 1000},
                      TClassCountCase{"OrMore3", 3, TMode::OrMore, 750},
                      TClassCountCase{"OrMore5", 5, TMode::OrMore, 546.875},
                      TClassCountCase{"OrMore10", 10, TMode::OrMore, 370.941162109375},
                      TClassCountCase{"ExactlyNegative", -3, TMode::Exactly, 1000},
                      TClassCountCase{"Exactly0", 0, TMode::Exactly, 1000},
                      TClassCountCase{"Exactly1", 1, TMode::Exactly, 1000},
                      TClassCountCase{"Exactly2", 2, TMode::Exactly, 250},
                      TClassCountCase{"Exactly3", 3, TMode::Exactly, 125},
                      TClassCountCase{"Exactly5", 5, TMode::Exactly, 54.6875},
                      TClassCountCase{"Exactly10", 10, TMode::Exactly, 18.54705810546875},
                      TClassCountCase{"OrLess0", 0, TMode::OrLess, 1000},
                      TClassCountCase{"OrLess1", 1, TMode::OrLess, 1000},
                      TClassCountCase{"OrLess2", 2, TMode::OrLess, 1250},
                      TClassCountCase{"OrLess3", 3, TMode::OrLess, 1375},
                      TClassCountCase{"OrLess5", 5, TMode::OrLess, 1507.8125},
                      TClassCountCase{"OrLess10", 10, TMode::OrLess, 1647.6058959960938}),
    test::CaseName<TClassCountCase>);

TEST(PocetVeTrideTest, OrMoreSubtractsFromTheTypesGiven) {
  // V - H with V itself: a type count that is not H / a shows which one is used.
  test::TRecordingContext context;
  TPacer pacer(context);
  // 2001 - 1000 = 1001; starting from 1000 / 0.5 = 2000 types would give 1000.
  EXPECT_TRUE(SameDouble(PocetVeTride(2001.0, 1000.0, 0.5, 2, TMode::OrMore, pacer), 1001.0));
}

// All 100 types sit in class 1, so OrLess 7 still adds up to 100 while the other two conditions
// find nothing.
TEST(PocetVeTrideTest, EveryHapaxSelectsNothingFromTwoOn) {
  test::TRecordingContext context;
  TPacer pacer(context);
  EXPECT_TRUE(SameDouble(PocetVeTride(100.0, 100.0, 1.0, 2, TMode::OrMore, pacer), 0.0));
  EXPECT_TRUE(SameDouble(PocetVeTride(100.0, 100.0, 1.0, 7, TMode::Exactly, pacer), 0.0));
  EXPECT_TRUE(SameDouble(PocetVeTride(100.0, 100.0, 1.0, 7, TMode::OrLess, pacer), 100.0));
}

TEST(PocetVeTrideTest, LongWalkReportsProgressBetweenChunks) {
  test::TRecordingContext context;
  TPacer pacer(context);
  // Long enough to cross two chunk boundaries; a report after the last chunk as well would make
  // three.
  const std::int32_t n = 3 * static_cast<std::int32_t>(kChunkSteps);
  const double count = PocetVeTride(2000.0, 1000.0, 0.5, n, TMode::Exactly, pacer);
  // The classes shrink roughly as k to the power -1.5, too slowly to underflow to zero this far
  // out.
  EXPECT_GT(count, 0.0);
  ASSERT_EQ(context.Reports.size(), 2u);  // between the three chunks
  EXPECT_EQ(context.Reports[0].Done, kChunkSteps);
  EXPECT_EQ(context.Reports[1].Done, 2 * kChunkSteps);
}

// The expected count is 2000 * 10001 / 10000.5, the new size over the new size less the exponent.
TEST(KrokRustuTest, OneStep) {
  double N = 10000.0, c = 2000.0;
  KrokRustu(N, c, 0.5);
  EXPECT_TRUE(SameDouble(N, 10001.0));
  EXPECT_TRUE(SameDouble(c, 2000.09999500025));
}

// The result lies near 2000 * sqrt(2.0001) = 2828.498 but is not equal to it, so replacing the
// steps by the power law would fail here.
TEST(KrokRustuTest, TenThousandAndOneSteps) {
  double N = 10000.0, c = 2000.0;
  for (int i = 0; i < 10001; ++i) KrokRustu(N, c, 0.5);
  EXPECT_TRUE(SameDouble(N, 20001.0));
  EXPECT_TRUE(SameDouble(c, 2828.4801556003968));
}

// With exponent 1 the count rises in the ratio of the sizes, so a count that starts equal to the
// size must stay equal to it: both go from 100 to 201.
TEST(KrokRustuTest, EveryHapaxGrowsWithTheSize) {
  double N = 100.0, c = 100.0;
  for (int i = 0; i < 101; ++i) KrokRustu(N, c, 1.0);
  EXPECT_TRUE(SameDouble(N, 201.0));
  EXPECT_TRUE(SameDouble(c, 201.0));
}

struct TFaultCase {
  const char* name;
  double (*operation)(double, double);
  double x;
  double y;
  // A TFloatFault cast to int, so that a negative number can mark the cases that must not throw.
  int fault;  // -1: none
};

class CheckedOpsTest : public ::testing::TestWithParam<TFaultCase> {};

TEST_P(CheckedOpsTest, ReportsTheFirstFaultOnly) {
  const TFaultCase& c = GetParam();
  // Split off first, because the try block below fails as soon as the operation returns.
  if (c.fault < 0) {
    EXPECT_NO_THROW(c.operation(c.x, c.y));
    return;
  }
  try {
    c.operation(c.x, c.y);
    FAIL() << "no fault";
  } catch (const TFloatError& error) {
    EXPECT_EQ(static_cast<int>(error.Fault()), c.fault);
  }
}

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr int kInvalid = static_cast<int>(TFloatFault::Invalid);
constexpr int kByZero = static_cast<int>(TFloatFault::DivisionByZero);
constexpr int kOverflow = static_cast<int>(TFloatFault::Overflow);

// An infinite or NaN result is no fault when an operand already was one: infinity / 0 passes, 1 /
// 0 does not. 0 / 0 counts as Invalid rather than DivisionByZero, and 1e-200 * 1e-200 may drop to
// zero unreported.
INSTANTIATE_TEST_SUITE_P(
    Faults, CheckedOpsTest,
    ::testing::Values(TFaultCase{"MulOverflow", TCheckedOps::Mul, 1e200, 1e200, kOverflow},
                      TFaultCase{"AddOverflow", TCheckedOps::Add, 1.7e308, 1.7e308, kOverflow},
                      TFaultCase{"SubOverflow", TCheckedOps::Sub, -1.7e308, 1.7e308, kOverflow},
                      TFaultCase{"DivOverflow", TCheckedOps::Div, 1e300, 1e-300, kOverflow},
                      TFaultCase{"DivByZero", TCheckedOps::Div, 1.0, 0.0, kByZero},
                      TFaultCase{"ZeroByZero", TCheckedOps::Div, 0.0, 0.0, kInvalid},
                      TFaultCase{"InfMinusInf", TCheckedOps::Sub, kInf, kInf, kInvalid},
                      TFaultCase{"ZeroTimesInf", TCheckedOps::Mul, 0.0, kInf, kInvalid},
                      TFaultCase{"InfTimesFinite", TCheckedOps::Mul, kInf, 2.0, -1},
                      TFaultCase{"InfByZero", TCheckedOps::Div, kInf, 0.0, -1},
                      TFaultCase{"NaNPropagates", TCheckedOps::Add, kNaN, 1.0, -1},
                      TFaultCase{"UnderflowIsSilent", TCheckedOps::Mul, 1e-200, 1e-200, -1}),
    test::CaseName<TFaultCase>);

TEST(RoundToInt64Test, HalfwayGoesToEven) {
  EXPECT_EQ(RoundToInt64(353.5600194500496), 354);
  EXPECT_EQ(RoundToInt64(2.5), 2);
  EXPECT_EQ(RoundToInt64(3.5), 4);
  // This is 2^63 - 1024, the largest double below 2^63, and so the last one that fits.
  EXPECT_EQ(RoundToInt64(9223372036854774784.0), 9223372036854774784);
}

// 2^63 is one more than the largest int64, and C++ leaves the plain conversion of such a value
// undefined.
TEST(RoundToInt64Test, OutsideTheRangeIsInvalid) {
  EXPECT_THROW(RoundToInt64(9223372036854775808.0), TFloatError);
  EXPECT_THROW(RoundToInt64(1e19), TFloatError);
}

}  // namespace
}  // namespace quorsel
