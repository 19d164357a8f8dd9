/*
 * Checks how text becomes a double or a 32-bit integer, and how a double becomes text. Each suite
 * is a table: its TEST_P body runs once for each row. The two readers give an empty optional for
 * text they refuse, so their rows carry a flag beside the expected value. Doubles are read and
 * written with a TNumberFormat that holds the decimal separator, while integers are read without
 * one. The last test derives such a format from a decimal point string.
 */
#include "numbers/NumberText.h"

#include <gtest/gtest.h>

#include <limits>

#include "TestSupport.h"

namespace quorsel {
namespace {

using test::SameDouble;

const TNumberFormat kPoint{"."};
const TNumberFormat kComma{","};

struct TDoubleCase {
  const char* name;
  const char* text;
  // The separator is a string because it can be longer than one byte, as in "MultiByteSeparator".
  // The text of that row is split before its 5, since a hex escape takes every hex digit that
  // follows and would swallow the 5.
  TNumberFormat format;
  bool converts;
  // Read only when converts is true; rows that must fail put 0 here.
  double value;
};

class TextToDoubleTest : public ::testing::TestWithParam<TDoubleCase> {};

TEST_P(TextToDoubleTest, ConvertsOrFails) {
  const TDoubleCase& c = GetParam();
  const std::optional<double> value = TextToDouble(c.text, c.format);
  // This has to be an ASSERT: it leaves the test on a mismatch, so an empty optional is never
  // dereferenced below.
  ASSERT_EQ(value.has_value(), c.converts) << '"' << c.text << '"';
  if (c.converts) {
    // With == the values -0.0 and 0.0 would count as equal, yet "- " is expected to give the first
    // and "+  " the second.
    EXPECT_TRUE(SameDouble(*value, c.value)) << '"' << c.text << '"';
  }
}

// The smallest positive double, about 4.94e-324. The text "5e-324" is nearer to it than to any
// other double.
const double kMinSubnormal = std::numeric_limits<double>::denorm_min();

// Two limits act separately. The value may not exceed 1.7e308 in size, although a double reaches
// about 1.797e308. The power of ten, after subtracting the fraction digits, may not pass 631 in
// size: "1e-631" gives 0, while "0.5e-631" is 5 times ten to the -632 and fails. That second limit
// holds even for a zero, so "0e632" fails, whereas "1e-400" is within it and simply underflows to
// 0. Digits may be missing around a separator or an exponent, but a lone sign fails unless a space
// follows it.
INSTANTIATE_TEST_SUITE_P(
    Grammar, TextToDoubleTest,
    ::testing::Values(
        TDoubleCase{"Whole", "10000", kPoint, true, 10000.0},
        TDoubleCase{"PointFraction", "1.5", kPoint, true, 1.5},
        TDoubleCase{"CommaIsNotAPointSeparator", "1,5", kPoint, false, 0},
        TDoubleCase{"CommaSeparator", "1,5", kComma, true, 1.5},
        TDoubleCase{"PointIsNotACommaSeparator", "1.5", kComma, false, 0},
        TDoubleCase{"SpacesAround", "   2000.5  ", kPoint, true, 2000.5},
        TDoubleCase{"TabIsNotASpace", "\t5", kPoint, false, 0},
        TDoubleCase{"SpaceInside", "10 000", kPoint, false, 0},
        TDoubleCase{"Empty", "", kPoint, false, 0},
        TDoubleCase{"OnlySpaces", "   ", kPoint, false, 0},
        TDoubleCase{"LoneSign", "-", kPoint, false, 0},
        TDoubleCase{"SignThenSpacesIsNegativeZero", "- ", kPoint, true, -0.0},
        TDoubleCase{"PlusThenSpaces", "+  ", kPoint, true, 0.0},
        TDoubleCase{"SignNotDirectlyBeforeDigits", "- 5", kPoint, false, 0},
        TDoubleCase{"Negative", "-5", kPoint, true, -5.0},
        TDoubleCase{"SpaceThenNegative", " -5", kPoint, true, -5.0},
        TDoubleCase{"OnlySeparator", ".", kPoint, true, 0.0},
        TDoubleCase{"OnlyExponent", "E", kPoint, true, 0.0},
        TDoubleCase{"ExponentWithoutDigitsCountsAsZero", "5e", kPoint, true, 5.0},
        TDoubleCase{"ExponentSignWithoutDigits", "5E-", kPoint, true, 5.0},
        TDoubleCase{"Exponent", "1.5e3", kPoint, true, 1500.0},
        TDoubleCase{"NegativeExponent", "25E-1", kPoint, true, 2.5},
        TDoubleCase{"LeadingZeros", "000123", kPoint, true, 123.0},
        TDoubleCase{"TrailingPoint", "7.", kPoint, true, 7.0},
        TDoubleCase{"LeadingPoint", ".25", kPoint, true, 0.25},
        TDoubleCase{"NearestDouble", "1000.1", kPoint, true, 1000.1},
        TDoubleCase{"ManyDigitsRoundCorrectly", "0.1000000000000000055511151231257827", kPoint,
                    true, 0.1},
        TDoubleCase{"Hexadecimal", "0x10", kPoint, false, 0},
        TDoubleCase{"DollarHexadecimal", "$10", kPoint, false, 0},
        TDoubleCase{"Infinity", "INF", kPoint, false, 0},
        TDoubleCase{"NotANumber", "NAN", kPoint, false, 0},
        TDoubleCase{"ThousandsMark", "1,000.5", kPoint, false, 0},
        TDoubleCase{"LargestAccepted", "1.7e308", kPoint, true, 1.7e308},
        TDoubleCase{"AboveLimit", "1.7000001e308", kPoint, false, 0},
        TDoubleCase{"BelowNegativeLimit", "-1.7000001e308", kPoint, false, 0},
        TDoubleCase{"Overflow", "1e309", kPoint, false, 0},
        TDoubleCase{"UnderflowToSubnormal", "5e-324", kPoint, true, kMinSubnormal},
        TDoubleCase{"UnderflowToZero", "1e-400", kPoint, true, 0.0},
        TDoubleCase{"PowerAtBound", "1e-631", kPoint, true, 0.0},
        TDoubleCase{"PowerBeyondBound", "1e-632", kPoint, false, 0},
        TDoubleCase{"PowerBoundCountsFractionDigits", "0.5e-631", kPoint, false, 0},
        TDoubleCase{"ZeroWithHugePower", "0e632", kPoint, false, 0},
        TDoubleCase{"ExponentSaturatesAt1024", "1e99999999999999999999", kPoint, false, 0},
        TDoubleCase{"SaturatedExponentFailsThePowerBound", "1e-99999", kPoint, false, 0},
        TDoubleCase{"WholeNumberScaledDown", "10000000000000000000000e-22", kPoint, true, 1.0},
        TDoubleCase{"MultiByteSeparator",
                    "1\xD9\xAB"
                    "5",
                    TNumberFormat{"\xD9\xAB"}, true, 1.5}),
    test::CaseName<TDoubleCase>);

struct TIntCase {
  const char* name;
  const char* text;
  bool converts;
  // Signed even for hexadecimal text, whose 32 bits are taken as they are: $FFFFFFFF is -1.
  std::int32_t value;
};

class TextToInt32Test : public ::testing::TestWithParam<TIntCase> {};

// No format is passed: a whole number has no separator, and "1.5" fails.
TEST_P(TextToInt32Test, ConvertsOrFails) {
  const TIntCase& c = GetParam();
  const std::optional<std::int32_t> value = TextToInt32(c.text);
  ASSERT_EQ(value.has_value(), c.converts) << '"' << c.text << '"';
  if (c.converts) {
    EXPECT_EQ(*value, c.value) << '"' << c.text << '"';
  }
}

// Spaces may lead but not trail, unlike in the reader of doubles. Hexadecimal text takes no sign
// and at most eight digits after its leading zeros: "$000000001" has one that counts and gives 1,
// "$100000000" has nine and fails. A prefix without digits fails for "$" and "x" but gives 0 for
// "0x". The smallest value is written as -2147483647 - 1 because 2147483648 does not fit a 32-bit
// int, even before the minus is applied.
INSTANTIATE_TEST_SUITE_P(
    Grammar, TextToInt32Test,
    ::testing::Values(
        TIntCase{"Decimal", "42", true, 42}, TIntCase{"LeadingSpaces", "  42", true, 42},
        TIntCase{"TrailingSpacesFail", "42 ", false, 0}, TIntCase{"Negative", "-7", true, -7},
        TIntCase{"Plus", "+7", true, 7}, TIntCase{"Largest", "2147483647", true, 2147483647},
        TIntCase{"PastLargest", "2147483648", false, 0},
        TIntCase{"Smallest", "-2147483648", true, -2147483647 - 1},
        TIntCase{"PastSmallest", "-2147483649", false, 0},
        TIntCase{"LongLeadingZeros", "000000000000002147483647", true, 2147483647},
        TIntCase{"FractionFails", "1.5", false, 0}, TIntCase{"Empty", "", false, 0},
        TIntCase{"OnlySpaces", "  ", false, 0}, TIntCase{"LoneSign", "-", false, 0},
        TIntCase{"DollarHex", "$10", true, 16}, TIntCase{"XHex", "x1F", true, 31},
        TIntCase{"UpperXHex", "XfF", true, 255}, TIntCase{"ZeroXHex", "0x10", true, 16},
        TIntCase{"ZeroXAloneIsZero", "0x", true, 0},
        TIntCase{"UpperZeroXAloneIsZero", "0X", true, 0},
        TIntCase{"DollarAloneFails", "$", false, 0}, TIntCase{"XAloneFails", "x", false, 0},
        TIntCase{"EightFsAreMinusOne", "$FFFFFFFF", true, -1},
        TIntCase{"HexHighBitIsNegative", "0x80000000", true, -2147483647 - 1},
        TIntCase{"NineSignificantHexDigitsFail", "$100000000", false, 0},
        TIntCase{"HexLeadingZerosAreNotSignificant", "$000000001", true, 1},
        TIntCase{"SignBeforeHexFails", "-$10", false, 0},
        TIntCase{"SignBeforeZeroXFails", "-0x10", false, 0},
        TIntCase{"BadHexDigit", "$1G", false, 0}, TIntCase{"SpacesBeforeHex", "  $A", true, 10}),
    test::CaseName<TIntCase>);

struct TFormatCase {
  const char* name;
  double value;
  TNumberFormat format;
  const char* text;
};

class FormatGeneralTest : public ::testing::TestWithParam<TFormatCase> {};

// On a failure the value is also printed through test::Hex, as a decimal print could hide the last
// bits that decide the rounding.
TEST_P(FormatGeneralTest, Writes) {
  const TFormatCase& c = GetParam();
  EXPECT_EQ(FormatGeneral(c.value, c.format), c.text) << test::Hex(c.value);
}

// Up to 15 significant digits are kept and trailing zeros dropped: 2828.4801556003968 rounds to
// 2828.48015560040 and is written 2828.4801556004. Values from 0.0001 to below 1e15 are written
// plainly, others with an E and an exponent without plus sign or padding. A carry can lengthen the
// number: 99999.99999999999 becomes 100000, and 9999999999999999 becomes 1E16, not 1E15.
INSTANTIATE_TEST_SUITE_P(
    GeneralFormat, FormatGeneralTest,
    ::testing::Values(
        TFormatCase{"Zero", 0.0, kPoint, "0"},
        TFormatCase{"Whole", 10000000000.0, kPoint, "10000000000"},
        TFormatCase{"KeepsFraction", 10000000000.5, kPoint, "10000000000.5"},
        TFormatCase{"CommaSeparator", 2.5, kComma, "2,5"},
        TFormatCase{"Negative", -2.5, kPoint, "-2.5"},
        TFormatCase{"FifteenDigitsFromShortest", 0.1, kPoint, "0.1"},
        TFormatCase{"RoundsAtSixteenthDigit", 2828.4801556003968, kPoint, "2828.4801556004"},
        TFormatCase{"SmallPlain", 0.0001, kPoint, "0.0001"},
        TFormatCase{"BelowPlainRange", 0.00001, kPoint, "1E-5"},
        TFormatCase{"SmallScientificWithDigits", 0.000015, kPoint, "1.5E-5"},
        TFormatCase{"LargestPlain", 999999999999999.0, kPoint, "999999999999999"},
        TFormatCase{"TenToTheFifteenth", 1e15, kPoint, "1E15"},
        TFormatCase{"CarryIntoNextPower", 9999999999999999.0, kPoint, "1E16"},
        TFormatCase{"CarryKeepsPlain", 99999.99999999999, kPoint, "100000"},
        TFormatCase{"ScientificSeparator", 1.25e20, kComma, "1,25E20"},
        TFormatCase{"TwoToThe53", 9007199254740992.0, kPoint, "9.00719925474099E15"},
        // 0.3 is 0.299999999999999988898 to 21 digits: 18 digits give
        // 0.299999999999999989, whose 16th digit carries.
        TFormatCase{"EighteenDigitExpansion", 0.3, kPoint, "0.3"},
        // Rounded once to 15 digits these read ...520E-44 and ...726E15 (a tie to even). The 18
        // digits of the first stage turn 4.395807378265204999...E-44 into ...5205000, whose 16th
        // digit 5 then carries; the tie 7158387235157265 carries the same way.
        TFormatCase{"TwoStageRoundingCarriesTiny", 4.395807378265205e-44, kPoint,
                    "4.39580737826521E-44"},
        TFormatCase{"TwoStageRoundingCarriesTie", 7158387235157265.0, kPoint,
                    "7.15838723515727E15"},
        TFormatCase{"Subnormal", 4.9406564584124654e-324, kPoint, "4.94065645841247E-324"}),
    test::CaseName<TFormatCase>);

// "First character" means a whole UTF-8 character, not a byte: D9 AB is one character of two bytes
// and is kept complete, while ".," is cut to its point. An empty or incomplete string falls back
// to ".", so the resulting format has a usable separator in these cases too.
TEST(NumberFormatTest, TakesFirstCharacterOfDecimalPoint) {
  EXPECT_EQ(NumberFormatFromDecimalPoint(",").DecimalSeparator, ",");
  EXPECT_EQ(NumberFormatFromDecimalPoint("\xD9\xAB").DecimalSeparator, "\xD9\xAB");
  EXPECT_EQ(NumberFormatFromDecimalPoint(".,").DecimalSeparator, ".");
  EXPECT_EQ(NumberFormatFromDecimalPoint("").DecimalSeparator, ".");
  EXPECT_EQ(NumberFormatFromDecimalPoint("\xD9").DecimalSeparator, ".");  // cut sequence
}

}  // namespace
}  // namespace quorsel
