// The chart's axes without a window: round steps, the short form of numbers, and which labels
// fit an axis, measured by a fake font of 8 pixels a character and lines 12 pixels high, so that
// every fit is exact.
#include <gtest/gtest.h>

#include <QLocale>

#include <bit>
#include <cctype>
#include <cstdint>
#include <ios>
#include <sstream>
#include <string>
#include <vector>

#include "ui/CHART/ChartAxes.h"

namespace quorsel::chart {
namespace {

// Each character measures the same, so a label of n characters is 8n pixels wide and the room it
// needs can be worked out by hand.
constexpr double kCharWidth = 8.0;

// Describes an axis of the given length with the fake font. The width goes by the count of UTF-16
// units, which for the plain labels used here is the count of characters.
TAxisRoom Room(double pixels, bool horizontal = true) {
  return {pixels, horizontal,
          [](const QString& text) { return kCharWidth * static_cast<double>(text.size()); }, 12.0};
}

TRange RangeOf(double min, double max) {
  TRange range;
  range.Cover(min);
  range.Cover(max);
  return range;
}

// Keeps the texts in tick order and drops the values, so a comparison checks the wording, the
// order and the count of the labels at once.
std::vector<std::string> Labels(const TScale& scale) {
  std::vector<std::string> labels;
  for (const TTick& tick : scale.Ticks) labels.push_back(tick.Text.toStdString());
  return labels;
}

// Hexadecimal floating point shows the exact binary value, so a failure in the last bit can be
// seen where two decimal printouts would look alike.
std::string Hex(double value) {
  std::ostringstream text;
  text << std::hexfloat << value;
  return text.str();
}

// Stricter than ==, since 0.0 and -0.0 differ here. The round steps must be the very doubles that
// the literals give, not values near them.
bool SameBits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// A case's name as GoogleTest takes it: letters, digits and underscores.
struct {
  // A template over the parameter info, so one object names the cases of any suite whose parameter
  // has a Name.
  template <class TInfo>
  std::string operator()(const TInfo& one) const {
    std::string name = one.param.Name;
    for (char& c : name) {
      // "steps of 10 too close, 20 fit" becomes "steps_of_10_too_close__20_fit". Two names that
      // differ only in punctuation would become the same, so they must differ in a letter or
      // digit. The cast is needed because isalnum is undefined for a negative char.
      if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
  }
} NameOf;

// Every test runs in English unless it sets another locale; the default is put back after it.
class ChartAxes : public ::testing::Test {
 protected:
  void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
  void TearDown() override { QLocale::setDefault(before_); }

 private:
  // A default-constructed QLocale takes the current default. GoogleTest constructs the fixture
  // before it calls SetUp, so this holds the locale from before the change.
  QLocale before_;
};

// Round is what Rough must be rounded down to, and Next is the step that must follow Round.
struct TStepCase {
  const char* Name;
  double Rough;
  double Round;
  double Next;
};

class RoundSteps : public ::testing::TestWithParam<TStepCase> {};

TEST_P(RoundSteps, RoundDownToOneTwoOrFiveAndStepOn) {
  const TStepCase& c = GetParam();
  EXPECT_TRUE(SameBits(RoundStep(c.Rough), c.Round)) << Hex(RoundStep(c.Rough));
  // Starts from the expected Round and not from the result above, so a wrong RoundStep does not
  // also fail this check.
  EXPECT_TRUE(SameBits(NextRoundStep(c.Round), c.Next)) << Hex(NextRoundStep(c.Round));
}

// The pairs sit on both sides of each change: 1.99 still gives 1 and 2.0 gives 2. The power of ten
// is kept, so 12000 gives 10000 and then 20000.
INSTANTIATE_TEST_SUITE_P(
    Table, RoundSteps,
    ::testing::Values(TStepCase{"one", 1.0, 1.0, 2.0}, TStepCase{"below_two", 1.99, 1.0, 2.0},
                      TStepCase{"two", 2.0, 2.0, 5.0}, TStepCase{"below_five", 4.99, 2.0, 5.0},
                      TStepCase{"five", 5.0, 5.0, 10.0}, TStepCase{"below_ten", 9.99, 5.0, 10.0},
                      TStepCase{"thousands", 12000.0, 10000.0, 20000.0},
                      TStepCase{"a fraction", 0.3, 0.2, 0.5}),
    NameOf);

// There is no Name here, so GoogleTest numbers these cases by their place in the table.
struct TShortCase {
  const char* Locale;
  double Value;
  double Step;
  const char* Text;
};

// ChartAxes is already a test fixture, so the parameter comes in through WithParamInterface, and
// TearDown undoes the locale that each case sets.
class ShortNumbers : public ChartAxes, public ::testing::WithParamInterface<TShortCase> {};

TEST_P(ShortNumbers, UnitAndTheDecimalsThatTellLabelsApart) {
  const TShortCase& c = GetParam();
  QLocale::setDefault(QLocale(QString::fromLatin1(c.Locale)));
  EXPECT_EQ(ShortNumber(c.Value, c.Step).toStdString(), c.Text);
}

// The step decides the decimals: 2e8 is 0.0002T, so 100.0002e12 keeps four of them. Zeros at the
// end go: with steps of 2e5, 10.2e6 is "10.2M" but 11e6 is "11M".
INSTANTIATE_TEST_SUITE_P(
    Table, ShortNumbers,
    ::testing::Values(
        TShortCase{"en_US", 0.0, 1.0, "0"}, TShortCase{"en_US", 999.0, 1.0, "999"},
        TShortCase{"en_US", 500000.0, 100000.0, "500k"}, TShortCase{"en_US", 1.5e6, 5e5, "1.5M"},
        TShortCase{"en_US", 10.2e6, 2e5, "10.2M"}, TShortCase{"en_US", 11e6, 2e5, "11M"},
        TShortCase{"en_US", 1e9, 1e9, "1G"}, TShortCase{"en_US", 100.0002e12, 2e8, "100.0002T"},
        TShortCase{"en_US", -5000.0, 1000.0, "-5k"}, TShortCase{"en_US", 0.5, 0.5, "0.5"},
        TShortCase{"de_DE", 1.5e6, 5e5, "1,5M"}, TShortCase{"de_DE", 999.0, 1.0, "999"}));

// A linear axis hands the value through unchanged and a logarithmic one works in powers of ten.
// ValueAt must get the same third argument as Place: with 1.0, 1000 goes to 2 and 2 comes back as
// 1000.
TEST_F(ChartAxes, PlaceAndValueAtAreInverse) {
  EXPECT_TRUE(SameBits(Place(1000.0, false), 1000.0));
  EXPECT_TRUE(SameBits(Place(1000.0, true), 3.0));
  EXPECT_TRUE(SameBits(Place(1000.0, true, 1.0), 2.0));
  EXPECT_TRUE(SameBits(ValueAt(2.0, true, 1.0), 1000.0));
  EXPECT_TRUE(SameBits(ValueAt(-7.5, false), -7.5));
}

// Two labels "0" and "10" need (24 + 32) / 2 = 28 pixels between them: 8 a character, 8 of
// margins and the 8 of an "M" as a gap.
TEST_F(ChartAxes, FitIsExactAtTheRoomTheLabelsNeed) {
  const TScale scale{RangeOf(0.0, 10.0),
                     {{0.0, QStringLiteral("0")}, {10.0, QStringLiteral("10")}}};
  EXPECT_TRUE(Fits(scale, false, Room(28.0)));
  EXPECT_FALSE(Fits(scale, false, Room(27.9)));
  // Vertical labels need their line and the margins, 20 pixels, whatever their width.
  EXPECT_TRUE(Fits(scale, false, Room(20.0, false)));
  EXPECT_FALSE(Fits(scale, false, Room(19.9, false)));
  // A label repeated beside itself would show once.
  const TScale same{RangeOf(0.0, 10.0),
                    {{0.0, QStringLiteral("1k")}, {10.0, QStringLiteral("1k")}}};
  // 1000 pixels are far more than these widths need, so only the repeated text can make this
  // false.
  EXPECT_FALSE(Fits(same, false, Room(1000.0)));
  // On a logarithmic axis the room goes by the logarithms: 1 and 10 stand a whole axis apart.
  const TScale decades{RangeOf(1.0, 100.0),
                       {{1.0, QStringLiteral("1")}, {10.0, QStringLiteral("10")}}};
  // The range covers two decades, so 1 and 10 stand 56 / 2 = 28 pixels apart, just what their
  // labels need. Placed linearly they would be only about 5 pixels apart.
  EXPECT_TRUE(Fits(decades, true, Room(56.0)));
  EXPECT_FALSE(Fits(decades, true, Room(55.9)));
}

struct TScaleCase {
  const char* Name;
  double Min;
  double Max;
  TAxisKind Kind;
  double Pixels;
  std::vector<std::string> Labels;
};

class Scales : public ChartAxes, public ::testing::WithParamInterface<TScaleCase> {};

TEST_P(Scales, FinestRoundLabelsThatFit) {
  const TScaleCase& c = GetParam();
  const TScale scale = AxisScale(RangeOf(c.Min, c.Max), c.Kind, Room(c.Pixels));
  EXPECT_EQ(Labels(scale), c.Labels);
  // The range may be widened past the data but must not cut it off.
  EXPECT_TRUE(scale.Range.Min <= c.Min && c.Max <= scale.Range.Max);
  for (const TTick& tick : scale.Ticks) {
    EXPECT_TRUE(scale.Range.Min <= tick.Value && tick.Value <= scale.Range.Max) << Hex(tick.Value);
  }
}

// The second flag is false here, which lets the axis grow to round ends: 3 to 97 becomes 0 to 100.
constexpr TAxisKind kLinear{false, false, 1.0, TUnits::Any};
// With the second flag true the ends stay at 3 and 97, so the first round label inside is 20.
constexpr TAxisKind kExact{false, true, 1.0, TUnits::Any};
constexpr TAxisKind kExactWhole{false, true, 1.0, TUnits::Whole};
constexpr TAxisKind kLog{true, false, 1.0, TUnits::Any};
constexpr TAxisKind kLogWhole{true, true, 1.0, TUnits::Whole};

// For 10 to 11 million on 400 pixels, steps of 100k stand 40 pixels apart, but "10.1M" and "10.2M"
// need 56, so 200k is taken. For 10 to 1e6 on 100 pixels a decade has 20 pixels; every second one
// has 40, exactly what "1k" and "100k" need. A single value of 8 still gets an axis, from 7 to 9.
INSTANTIATE_TEST_SUITE_P(
    Table, Scales,
    ::testing::Values(
        // Steps of 10 stand 20 pixels apart, less than the 28 that "0" and "10" need.
        TScaleCase{"steps of 10 too close, 20 fit",
                   0.0,
                   100.0,
                   kLinear,
                   200.0,
                   {"0", "20", "40", "60", "80", "100"}},
        TScaleCase{"widened to round ends",
                   3.0,
                   97.0,
                   kLinear,
                   200.0,
                   {"0", "20", "40", "60", "80", "100"}},
        TScaleCase{"exact keeps its ends", 3.0, 97.0, kExact, 200.0, {"20", "40", "60", "80"}},
        TScaleCase{"no room still two labels", 0.0, 100.0, kLinear, 10.0, {"0", "100"}},
        TScaleCase{"no round value inside, the ends", 3.0, 4.0, kExact, 10.0, {"3", "4"}},
        TScaleCase{"millions in short form",
                   10e6,
                   11e6,
                   kExact,
                   400.0,
                   {"10M", "10.2M", "10.4M", "10.6M", "10.8M", "11M"}},
        TScaleCase{"fractions where any number goes",
                   0.0,
                   2.0,
                   kExact,
                   400.0,
                   {"0", "0.5", "1", "1.5", "2"}},
        TScaleCase{
            "whole units, no fractional label", 0.0, 2.0, kExactWhole, 400.0, {"0", "1", "2"}},
        TScaleCase{"an eight-token corpus",
                   0.0,
                   8.0,
                   kExactWhole,
                   400.0,
                   {"0", "1", "2", "3", "4", "5", "6", "7", "8"}},
        TScaleCase{"one value, whole units", 8.0, 8.0, kExactWhole, 400.0, {"7", "8", "9"}},
        TScaleCase{"log decades", 10.0, 1e6, kLog, 400.0, {"10", "100", "1k", "10k", "100k", "1M"}},
        TScaleCase{"log decades, every second", 10.0, 1e6, kLog, 100.0, {"10", "1k", "100k"}},
        TScaleCase{"log one, two, five", 1.0, 8.0, kLog, 400.0, {"1", "2", "5"}},
        TScaleCase{"log whole units below one", 0.3, 8.0, kLogWhole, 400.0, {"1", "2", "5"}}),
    NameOf);

}  // namespace
}  // namespace quorsel::chart
