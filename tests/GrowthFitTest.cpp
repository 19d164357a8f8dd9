// The fitted growth exponent on corpora whose growth is made to order: the figures at the fit's
// sizes come from a function of the size, and the slope is recomputed here from its definition.
#include "command/GrowthFit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "TestSupport.h"
#include "numbers/NumberText.h"

namespace quorsel {
namespace {

using test::SameDouble;

// The figures of a corpus of `tokens` tokens along the fit's curve, with `types(n)` types among
// the first n tokens; the fit takes its last 101.
std::vector<TCorpusFigures> Figures(std::uint64_t tokens,
                                    const std::function<double(double)>& types) {
  std::vector<TCorpusFigures> figures;
  for (const std::uint64_t n : FitCurveSizes(tokens)) {
    const double count = n == 0 ? 0.0 : types(static_cast<double>(n));
    figures.push_back({n, static_cast<std::uint64_t>(count), 0});
  }
  return figures;
}

// The slope of the definition over the points `from` to `to` of the fit's 101 (the last of the
// curve's figures), written out; 0 where the types do not change.
double DefinedSlope(const std::vector<TCorpusFigures>& curve, std::size_t from, std::size_t to) {
  const std::vector<TCorpusFigures> figures(curve.end() - kFitPoints, curve.end());
  if (figures[from].Types == figures[to].Types) return 0.0;
  double sx = 0.0, sy = 0.0;
  for (std::size_t i = from; i <= to; ++i) {
    sx += std::log(static_cast<double>(figures[i].Tokens));
    sy += std::log(static_cast<double>(figures[i].Types));
  }
  const double n = static_cast<double>(to - from + 1);
  double sxy = 0.0, sxx = 0.0;
  for (std::size_t i = from; i <= to; ++i) {
    const double dx = std::log(static_cast<double>(figures[i].Tokens)) - sx / n;
    sxy += dx * (std::log(static_cast<double>(figures[i].Types)) - sy / n);
    sxx += dx * dx;
  }
  return sxy / sxx;
}

// The curve's second half is the fit's sizes, floor(N (100 + i) / 200).
TEST(FitSizesTest, SecondHalfInHundredthsOfAHalf) {
  const std::vector<std::uint64_t> sizes = FitCurveSizes(1001);
  ASSERT_EQ(sizes.size(), kFitCurvePoints);
  for (std::size_t j = 0; j < kFitCurvePoints; ++j) EXPECT_EQ(sizes[j], 1001 * j / 200) << j;
  for (std::size_t i = 0; i < kFitPoints; ++i) {
    EXPECT_EQ(sizes[100 + i], 1001 * (100 + i) / 200) << i;
  }
  EXPECT_EQ(FitCurveSizes(200)[100], 100u);
  EXPECT_EQ(FitCurveSizes(200)[137], 137u);
  // The largest corpus the count allows, without the product overflowing.
  const std::uint64_t most = std::uint64_t{1} << 53;
  EXPECT_EQ(FitCurveSizes(most)[100], most / 2);
  EXPECT_EQ(FitCurveSizes(most)[150], most / 4 * 3);
  EXPECT_EQ(FitCurveSizes(most).back(), most);
}

struct TRoundCase {
  const char* name;
  double value;
  double rounded;
};

class RoundToSixDigitsTest : public ::testing::TestWithParam<TRoundCase> {};

TEST_P(RoundToSixDigitsTest, IsTheDoubleOfTheSixDigits) {
  EXPECT_TRUE(SameDouble(RoundToSixDigits(GetParam().value), GetParam().rounded));
}

INSTANTIATE_TEST_SUITE_P(Values, RoundToSixDigitsTest,
                         ::testing::Values(TRoundCase{"Down", 0.72345649999, 0.723456},
                                           TRoundCase{"Up", 0.72345650001, 0.723457},
                                           TRoundCase{"AlreadySix", 0.7, 0.7},
                                           TRoundCase{"CarryToOne", 0.9999995, 1.0},
                                           TRoundCase{"JustBelowOne", 0.99999949, 0.999999},
                                           TRoundCase{"Small", 1.23456789e-7, 1.23457e-7},
                                           TRoundCase{"AboveOne", 1.0000051, 1.00001},
                                           TRoundCase{"Negative", -0.0123456789, -0.0123457},
                                           TRoundCase{"Zero", 0.0, 0.0}),
                         test::CaseName<TRoundCase>);

// The number printed is the number used: its text in either decimal format reads back to it,
// as --growth-exponent and the boxes read numbers.
TEST(RoundToSixDigitsTest, PrintedTextReadsBackToTheSameDouble) {
  std::uint64_t seed = 99;
  for (int i = 0; i < 20000; ++i) {
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    const double b = static_cast<double>(seed >> 11) / 9007199254740992.0;
    const double rounded = RoundToSixDigits(b);
    for (const TNumberFormat& format : {TNumberFormat{"."}, TNumberFormat{","}}) {
      const std::string text = FormatGeneral(rounded, format);
      EXPECT_LE(text.size(), std::string("0.000123456").size()) << text;
      const std::optional<double> read = TextToDouble(text, format);
      ASSERT_TRUE(read) << text;
      ASSERT_TRUE(SameDouble(*read, rounded)) << text;
    }
  }
}

// A corpus whose types grow as a power of its size: b is that power, recomputed to the bit.
struct TKnownGrowthCase {
  const char* name;
  std::uint64_t tokens;
  double power;
};

class KnownGrowthTest : public ::testing::TestWithParam<TKnownGrowthCase> {};

TEST_P(KnownGrowthTest, ExponentIsThePowerOfTheGrowth) {
  const TKnownGrowthCase& c = GetParam();
  // Some tenth of the tokens are types at the end, so that whole numbers of types follow the
  // power closely.
  const double scale = std::pow(static_cast<double>(c.tokens), 1.0 - c.power) / 10.0;
  const auto figures = Figures(c.tokens, [&](double n) { return scale * std::pow(n, c.power); });
  const TFitOutcome outcome = FitGrowth(figures);
  ASSERT_TRUE(std::holds_alternative<TGrowthFit>(outcome));
  const TGrowthFit& fit = std::get<TGrowthFit>(outcome);
  EXPECT_TRUE(SameDouble(fit.Exponent, RoundToSixDigits(DefinedSlope(figures, 0, 100))));
  EXPECT_NEAR(fit.Exponent, c.power, 1e-4);
  for (std::size_t q = 0; q < 4; ++q) {
    EXPECT_TRUE(
        SameDouble(fit.Quarters[q], RoundToSixDigits(DefinedSlope(figures, 25 * q, 25 * q + 25))))
        << q;
  }
  EXPECT_FALSE(fit.Uneven());
  EXPECT_LE(fit.Low, fit.Exponent + 1e-3);
  EXPECT_GE(fit.High, fit.Exponent - 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Powers, KnownGrowthTest,
                         ::testing::Values(TKnownGrowthCase{"Half", 1000000, 0.5},
                                           TKnownGrowthCase{"RunningTextLike", 5700000, 0.73},
                                           TKnownGrowthCase{"Steep", 20000000, 0.95},
                                           TKnownGrowthCase{"Shallow", 300000, 0.21}),
                         test::CaseName<TKnownGrowthCase>);

// Every token a new type: both logarithms are the same numbers, and b is 1 exactly.
TEST(GrowthFitTest, EveryTokenNewIsExponentOne) {
  const TFitOutcome outcome = FitGrowth(Figures(200, [](double n) { return n; }));
  ASSERT_TRUE(std::holds_alternative<TGrowthFit>(outcome));
  const TGrowthFit& fit = std::get<TGrowthFit>(outcome);
  EXPECT_TRUE(SameDouble(fit.Exponent, 1.0));
  EXPECT_TRUE(SameDouble(fit.Low, 1.0));
  EXPECT_TRUE(SameDouble(fit.High, 1.0));
}

// Growth that changes from quarter to quarter: each quarter's slope is its own power, the band
// runs from the least to the greatest, a quarter outside (0, 1] counts as the nearest end.
struct TQuarterCase {
  const char* name;
  std::array<double, 4> powers;  // the growth's power in each quarter of the fitted half
  double low;
  double high;
  bool uneven;
};

class QuarterTest : public ::testing::TestWithParam<TQuarterCase> {};

TEST_P(QuarterTest, BandFromTheQuarters) {
  const TQuarterCase& c = GetParam();
  constexpr std::uint64_t kTokens = 4000000;
  // Continuous piecewise powers: the types at the start of each quarter carry on from the
  // quarter before.
  const auto types = [&](double n) {
    double at = kTokens / 2.0, count = 50000.0;
    for (std::size_t q = 0; q < 4; ++q) {
      const double end = kTokens / 2.0 * (1.0 + static_cast<double>(q + 1) / 4.0);
      if (n <= end || q == 3) return count * std::pow(n / at, c.powers[q]);
      count *= std::pow(end / at, c.powers[q]);
      at = end;
    }
    return count;
  };
  const auto figures = Figures(kTokens, types);
  const TFitOutcome outcome = FitGrowth(figures);
  ASSERT_TRUE(std::holds_alternative<TGrowthFit>(outcome));
  const TGrowthFit& fit = std::get<TGrowthFit>(outcome);
  for (std::size_t q = 0; q < 4; ++q) {
    EXPECT_NEAR(fit.Quarters[q], c.powers[q], 0.01) << q;
    EXPECT_TRUE(
        SameDouble(fit.Quarters[q], RoundToSixDigits(DefinedSlope(figures, 25 * q, 25 * q + 25))));
  }
  EXPECT_NEAR(fit.Low, c.low, 0.01);
  EXPECT_NEAR(fit.High, c.high, 0.01);
  EXPECT_GE(fit.Low, 0.0);
  EXPECT_LE(fit.High, 1.0);
  EXPECT_EQ(fit.Uneven(), c.uneven);
}

INSTANTIATE_TEST_SUITE_P(
    Growths, QuarterTest,
    ::testing::Values(TQuarterCase{"EvenGrowth", {0.7, 0.72, 0.69, 0.71}, 0.69, 0.72, false},
                      TQuarterCase{"JustEven", {0.6, 0.6, 0.6, 0.74}, 0.6, 0.74, false},
                      TQuarterCase{"NewTopicLate", {0.5, 0.5, 0.5, 0.9}, 0.5, 0.9, true},
                      TQuarterCase{"BurstAboveOneTakenAsOne", {0.4, 1.2, 0.4, 0.4}, 0.4, 1.0, true},
                      TQuarterCase{"NoGrowthTakenAsZero", {0.8, 0.0, 0.8, 0.8}, 0.0, 0.8, true}),
    test::CaseName<TQuarterCase>);

// The refusals, and what they say.
TEST(GrowthFitTest, TooFewTokensForDistinctSizes) {
  const TFitOutcome few = FitGrowth(Figures(199, [](double n) { return n; }));
  ASSERT_TRUE(std::holds_alternative<TFitRefusal>(few));
  EXPECT_EQ(std::get<TFitRefusal>(few).Reason, TFitReason::TooFewTokens);
  EXPECT_TRUE(SameDouble(std::get<TFitRefusal>(few).Figure, 199.0));
  const TFitOutcome none = FitGrowth(Figures(0, [](double) { return 0.0; }));
  ASSERT_TRUE(std::holds_alternative<TFitRefusal>(none));
  EXPECT_EQ(std::get<TFitRefusal>(none).Reason, TFitReason::TooFewTokens);
}

struct TOutOfRangeCase {
  const char* name;
  std::function<double(double)> types;
};

class OutOfRangeTest : public ::testing::TestWithParam<TOutOfRangeCase> {};

TEST_P(OutOfRangeTest, NoExponentOutsideZeroToOne) {
  const auto figures = Figures(100000, GetParam().types);
  const TFitOutcome outcome = FitGrowth(figures);
  ASSERT_TRUE(std::holds_alternative<TFitRefusal>(outcome));
  const TFitRefusal& refusal = std::get<TFitRefusal>(outcome);
  EXPECT_EQ(refusal.Reason, TFitReason::ExponentOutOfRange);
  EXPECT_TRUE(SameDouble(refusal.Figure, RoundToSixDigits(DefinedSlope(figures, 0, 100))));
}

INSTANTIATE_TEST_SUITE_P(
    Growths, OutOfRangeTest,
    ::testing::Values(TOutOfRangeCase{"FasterThanTheTokens", [](double n) { return n * n / 1e5; }},
                      TOutOfRangeCase{"FiguresThatFall", [](double n) { return 1e9 / n; }}),
    test::CaseName<TOutOfRangeCase>);

// No new types: 0, not the trace of rounding that the sums about a mean of 101 equal logarithms
// leave (which may lie above 0).
TEST(GrowthFitTest, NoNewTypesIsExponentZero) {
  for (const double types : {700.0, 1.0, 123456.0}) {
    const TFitOutcome outcome = FitGrowth(Figures(100000, [&](double) { return types; }));
    ASSERT_TRUE(std::holds_alternative<TFitRefusal>(outcome));
    EXPECT_TRUE(SameDouble(std::get<TFitRefusal>(outcome).Figure, 0.0)) << types;
  }
}

// The range is that of the rounded b: a slope a little above 1 that rounds to 1 is 1, one that
// rounds to 1.00001 is none. Figures of 10^12 tokens, whose types read the power to 7 digits.
TEST(GrowthFitTest, RangeHoldsForTheRoundedExponent) {
  const auto slopeOf = [](double power) {
    return FitGrowth(
        Figures(1000000000000, [power](double n) { return 0.5 * std::pow(n, power); }));
  };
  const TFitOutcome roundsToOne = slopeOf(1.0000004);
  ASSERT_TRUE(std::holds_alternative<TGrowthFit>(roundsToOne));
  EXPECT_TRUE(SameDouble(std::get<TGrowthFit>(roundsToOne).Exponent, 1.0));
  const TFitOutcome above = slopeOf(1.0000096);
  ASSERT_TRUE(std::holds_alternative<TFitRefusal>(above));
  EXPECT_TRUE(SameDouble(std::get<TFitRefusal>(above).Figure, 1.00001));
}

// Uneven: the quarters differ by more than 0.15, as decimals.
TEST(GrowthFitTest, UnevenWhenTheQuartersDifferByMoreThanTheSpread) {
  TGrowthFit fit;
  fit.Exponent = 0.61;
  fit.Quarters = {0.55, 0.5, 0.72, 0.6};
  EXPECT_TRUE(fit.Uneven());
  // 0.65 - 0.5 is 0.15000000000000002 in doubles; the quarters differ by 0.15, not more.
  fit.Quarters = {0.55, 0.5, 0.65, 0.6};
  EXPECT_FALSE(fit.Uneven());
  fit.Quarters = {0.55, 0.5, 0.650001, 0.6};
  EXPECT_TRUE(fit.Uneven());
}

// The fit needs the 201 figures of its curve.
TEST(GrowthFitTest, WrongNumberOfFiguresIsAFaultOfTheCaller) {
  std::vector<TCorpusFigures> figures = Figures(1000, [](double n) { return n; });
  figures.pop_back();
  EXPECT_THROW(FitGrowth(figures), std::invalid_argument);
}

}  // namespace
}  // namespace quorsel
