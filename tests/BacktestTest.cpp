// The backtest's fractions, as written and as prefixes of a corpus, its table, and its
// predictions against single calculations of the same figures.
#include "command/Backtest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "TestSupport.h"
#include "command/Messages.h"
#include "command/TextWindow.h"

namespace quorsel {
namespace {

// Parses a list that the test expects to be valid. A parse error fails the test with the parser's
// message and gives an empty list, so std::get is not called on the wrong alternative.
std::vector<TFraction> Fractions(std::string_view list) {
  auto parsed = ParseFractions(list);
  const auto* error = std::get_if<std::string>(&parsed);
  EXPECT_EQ(error, nullptr) << (error ? *error : "");
  return error ? std::vector<TFraction>{} : std::get<std::vector<TFraction>>(parsed);
}

// Pairs each written decimal with its normalized text and with the prefix it takes of a token
// count, rounded down: 0.25 of 7 is 1.75 and gives 1, 0.05 of 99 is 4.95 and gives 4. The cases
// with 18 decimals use 2^53 tokens, where the exact product lies less than 0.01 from a whole
// number and double arithmetic would lose the difference.
TEST(BacktestTest, FractionsAreTheDecimalsWritten) {
  const struct {
    const char* text;
    const char* shown;
    std::uint64_t tokens;
    std::uint64_t prefix;
  } cases[] = {
      {"0.1", "0.1", 10, 1},
      {"0.3", "0.3", 10, 3},  // 0.3 as a double times 10 is 3.0000000000000004
      {"0.7", "0.7", 100, 70},
      {".25", "0.25", 7, 1},
      {"0.50", "0.5", 9, 4},
      {"0.05", "0.05", 99, 4},
      {"0.999999999999999999", "0.999999999999999999", 9007199254740992, 9007199254740991},
      {"0.000000000000000001", "0.000000000000000001", 9007199254740992, 0},
  };
  for (const auto& c : cases) {
    const std::vector<TFraction> fractions = Fractions(c.text);
    ASSERT_EQ(fractions.size(), 1u) << c.text;
    EXPECT_EQ(fractions[0].Text(), c.shown);
    EXPECT_EQ(fractions[0].Of(c.tokens), c.prefix) << c.text;
  }
  EXPECT_EQ(Fractions(kDefaultCheckFractions).size(), 3u);
  // The list keeps its order, so index 2 is 0.5, and half of 11 rounds down to 5.
  EXPECT_EQ(Fractions("0.1,0.25,0.5")[2].Of(11), 5u);
}

TEST(BacktestTest, PercentHasTwoFixedDecimals) {
  const struct {
    double percent;
    const char* text;
  } cases[] = {{0.0, "0.00"},
               {-3.254, "-3.25"},
               {20.1, "20.10"},
               {1234567.891, "1234567.89"},
               {0.125, "0.12"}};  // 0.125 is exact: ties round to even
  for (const auto& c : cases) EXPECT_EQ(PercentText(c.percent), c.text) << c.percent;
}

// The double a single Calculate command gives for these box texts (and growth exponent).
double Single(const std::array<std::string, 6>& boxes, TMode mode,
              const std::string& exponent = "") {
  // The texts go through the same preparation and solver as a typed calculation, so the expected
  // values do not come from the backtest's own code.
  TTextWindow window;
  window.Type(boxes);
  window.ModeIndex = static_cast<int>(mode);
  window.GrowthExponent = exponent;
  const std::optional<TSolveOrder> order = PrepareCalculation(window, window.Format());
  EXPECT_TRUE(order);
  // -1.0 marks a calculation without a result; as no size or count is negative, it cannot pass for
  // an answer.
  return order ? RunSolver(*order, window).value_or(-1.0) : -1.0;
}

TEST(BacktestTest, AnswersAreSingleCalculationsAndErrorsFollowFromThem) {
  // Prefixes on both sides of 100 million tokens, where the warning of a quite small corpus
  // ends, and close to the whole: each calculation grows a few million tokens.
  const TCorpusFigures whole{104000000, 2040000, 1020000};
  const std::vector<TFraction> fractions = Fractions("0.95,0.975");
  const std::vector<TCorpusFigures> prefixes = {{98800000, 1976000, 988000},
                                                {101400000, 2028000, 1014000}};
  // The first prefix has a fit, the second none; the fit's exponent is written in the settings'
  // format for the calculations, which read it back to the same double.
  TGrowthFit fit;
  fit.Exponent = 0.712345;
  const std::vector<TFitOutcome> fits = {fit, TFitRefusal{TFitReason::ExponentOutOfRange, 1.2}};
  TBatchSettings settings;
  settings.Jobs = 2;
  settings.Format = {","};
  TBatchMonitor monitor;
  const auto rows = RunBacktest(whole, fractions, prefixes, fits, settings, monitor);
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const TBacktestRow& row = (*rows)[i];
    const std::string tokens = std::to_string(prefixes[i].Tokens);
    const std::string types = std::to_string(prefixes[i].Types);
    const std::string hapax = std::to_string(prefixes[i].Hapax);
    const std::array<std::string, 6> typesQuestion = {
        tokens, types, hapax, std::to_string(whole.Tokens), "", "1"};
    const std::array<std::string, 6> tokensQuestion = {
        tokens, types, hapax, "", std::to_string(whole.Types), "1"};
    const double predicted[] = {Single(typesQuestion, TMode::OrMore),
                                Single(typesQuestion, TMode::Exactly),
                                Single(tokensQuestion, TMode::OrMore),
                                Single(typesQuestion, TMode::OrMore, "0.712345"),
                                Single(typesQuestion, TMode::Exactly, "0.712345"),
                                Single(tokensQuestion, TMode::OrMore, "0.712345")};
    const TBacktestAnswer* answers[] = {&row.Types,       &row.Hapax,       &row.Tokens,
                                        &row.FittedTypes, &row.FittedHapax, &row.FittedTokens};
    const std::uint64_t observed[] = {whole.Types, whole.Hapax, whole.Tokens};
    for (std::size_t q = 0; q < 6; ++q) {
      EXPECT_EQ(answers[q]->Observed, observed[q % 3]);
      if (q >= 3 && i == 1) {  // no fit
        EXPECT_EQ(answers[q]->Predicted, "") << q;
        EXPECT_FALSE(answers[q]->ErrorPercent) << q;
        continue;
      }
      EXPECT_EQ(answers[q]->Predicted, FormatGeneral(predicted[q], {})) << i << " " << q;
      const double figure = static_cast<double>(observed[q % 3]);
      ASSERT_TRUE(answers[q]->ErrorPercent);
      EXPECT_TRUE(
          test::SameDouble(*answers[q]->ErrorPercent, (predicted[q] - figure) / figure * 100.0));
    }
    // The fitted exponent makes a forecast of its own.
    if (i == 0) {
      EXPECT_NE(row.FittedTypes.Predicted, row.Types.Predicted);
    }
    EXPECT_EQ(row.Prefix, prefixes[i]);
    EXPECT_EQ(row.Fraction.Text(), i == 0 ? "0.95" : "0.975");
  }
  ASSERT_TRUE((*rows)[0].FittedExponent);
  EXPECT_TRUE(test::SameDouble(*(*rows)[0].FittedExponent, 0.712345));
  EXPECT_FALSE((*rows)[1].FittedExponent);
  // 98.8 million tokens bring the second warning only, once for all six calculations; 101.4
  // million none, and the reason of the missing fit.
  EXPECT_EQ((*rows)[0].Messages,
            std::vector<std::string>{MessageText(TCommandMessage::QuiteSmall)});
  EXPECT_EQ((*rows)[1].Messages, std::vector<std::string>{FitRefusalText(
                                     TFitRefusal{TFitReason::ExponentOutOfRange, 1.2}, {","})});
  const std::string table = BacktestTable(*rows);
  EXPECT_EQ(table.substr(0, table.find('\n')),
            "fraction,tokens,types,hapax,predicted-types,observed-types,types-error,"
            "predicted-hapax,observed-hapax,hapax-error,predicted-tokens,observed-tokens,"
            "tokens-error,fitted-exponent,fitted-types,fitted-types-error,fitted-hapax,"
            "fitted-hapax-error,fitted-tokens,fitted-tokens-error,types-range-low,"
            "types-range-high,types-range-held,hapax-range-low,hapax-range-high,hapax-range-held,"
            "tokens-range-low,tokens-range-high,tokens-range-held,messages");
  const TBacktestRow& first = (*rows)[0];
  EXPECT_NE(table.find(
                ",0.712345," + first.FittedTypes.Predicted + "," +
                PercentText(*first.FittedTypes.ErrorPercent) + "," + first.FittedHapax.Predicted +
                "," + PercentText(*first.FittedHapax.ErrorPercent) + "," +
                first.FittedTokens.Predicted + "," + PercentText(*first.FittedTokens.ErrorPercent) +
                "," + first.TypesRange->Low + "," + first.TypesRange->High + ","),
            std::string::npos)
      << table;
  EXPECT_NE(table.find("\n0.975,101400000,2028000,1014000," + (*rows)[1].Types.Predicted +
                       ",2040000," + PercentText(*(*rows)[1].Types.ErrorPercent) + ","),
            std::string::npos)
      << table;
  EXPECT_NE(
      table.find(PercentText(*(*rows)[1].Tokens.ErrorPercent) + ",,,,,,,,,,,,,,,,,\"No growth"),
      std::string::npos)
      << table;
}

// Each range runs from the least to the greatest of the model's answer and the single
// calculations with the range's exponents, b - s and b + s taken into [0, 1]: s from the types'
// quarters for the types and the tokens, from the hapax legomena's too for the hapax legomena.
// Below 0 the prefix's count stays as it is, and the whole's types are then never reached.
TEST(BacktestTest, RangesAreTheLeastAndGreatestOfTheirCalculations) {
  const TCorpusFigures whole{2000000, 120000, 60000};
  const TCorpusFigures prefix{200000, 30000, 16000};
  TGrowthFit fit;
  // The share is 0.533333: the model's answer is one end of the types' and the tokens' ranges.
  fit.Exponent = 0.7;
  fit.Quarters = {0.68, 0.7, 0.71, 0.72};     // s = 0.04
  fit.HapaxQuarters = {0.2, 0.5, 0.6, 0.95};  // s = 0.75: b - s below 0, b + s above 1
  TBatchSettings settings;
  TBatchMonitor monitor;
  const auto rows = RunBacktest(whole, Fractions("0.1"), {prefix}, {fit}, settings, monitor);
  ASSERT_TRUE(rows);
  const TBacktestRow& row = (*rows)[0];
  const std::array<std::string, 6> typesQuestion = {"200000", "30000", "16000", "2000000", "", "1"};
  const std::array<std::string, 6> tokensQuestion = {"200000", "30000", "16000", "", "120000", "1"};
  const auto range = [](std::initializer_list<double> answers) {
    return std::pair{std::min(answers), std::max(answers)};
  };
  const auto types =
      range({Single(typesQuestion, TMode::OrMore), Single(typesQuestion, TMode::OrMore, "0.66"),
             Single(typesQuestion, TMode::OrMore, "0.74")});
  const auto tokens =
      range({Single(tokensQuestion, TMode::OrMore), Single(tokensQuestion, TMode::OrMore, "0.66"),
             Single(tokensQuestion, TMode::OrMore, "0.74")});
  const auto hapax = range(
      {Single(typesQuestion, TMode::Exactly), 16000.0, Single(typesQuestion, TMode::Exactly, "1")});
  const struct {
    const std::optional<TBacktestRange>& range;
    std::pair<double, double> expected;
    std::uint64_t observed;
  } cases[] = {{row.TypesRange, types, whole.Types},
               {row.HapaxRange, hapax, whole.Hapax},
               {row.TokensRange, tokens, whole.Tokens}};
  for (const auto& c : cases) {
    ASSERT_TRUE(c.range);
    EXPECT_EQ(c.range->Low, FormatGeneral(c.expected.first, {}));
    EXPECT_EQ(c.range->High, FormatGeneral(c.expected.second, {}));
    const auto observed = static_cast<double>(c.observed);
    EXPECT_EQ(c.range->Held, c.expected.first <= observed && observed <= c.expected.second);
  }
  EXPECT_TRUE(row.HapaxRange->Range.Low && *row.HapaxRange->Range.Low <= 16000.0);

  // With the types' quarters as wide, the tokens' lower exponent is 0: no upper end.
  fit.Quarters = fit.HapaxQuarters;
  const auto open = RunBacktest(whole, Fractions("0.1"), {prefix}, {fit}, settings, monitor);
  ASSERT_TRUE(open);
  const TBacktestRow& wide = (*open)[0];
  EXPECT_TRUE(wide.TokensRange->Range.NoUpperEnd);
  EXPECT_EQ(wide.TokensRange->High, "");
  EXPECT_EQ(wide.TokensRange->Low,
            FormatGeneral(std::min(Single(tokensQuestion, TMode::OrMore),
                                   Single(tokensQuestion, TMode::OrMore, "1")),
                          {}));
  EXPECT_TRUE(wide.TokensRange->Held);
  // The table says why the field is empty; the row's messages are the calculations' own.
  const std::string table = BacktestTable(*open);
  EXPECT_NE(table.find("," + wide.TokensRange->Low + ",,yes," + wide.Messages[0]),
            std::string::npos)
      << table;
  EXPECT_TRUE(table.ends_with(" | " + NoUpperEndText() + "\n")) << table;
  EXPECT_EQ(std::find(wide.Messages.begin(), wide.Messages.end(), NoUpperEndText()),
            wide.Messages.end());
  EXPECT_EQ(wide.TypesRange->Low, "30000");
}

// The fits of the prefixes, each on the figures of its own second half.
TEST(BacktestTest, EachPrefixIsFittedOnItsOwnCurve) {
  // Records the sizes of each request in order, so the test can tell which curve belongs to which
  // prefix.
  std::vector<std::vector<std::uint64_t>> asked;
  const auto figuresAt = [&](const std::vector<std::uint64_t>& sizes) {
    asked.push_back(sizes);
    std::vector<TCorpusFigures> figures;
    for (const std::uint64_t n : sizes) {
      // The types are the square root of the tokens, rounded down, which is growth with exponent
      // 0.5. The hapax count is left at 0.
      figures.push_back({n, static_cast<std::uint64_t>(std::sqrt(static_cast<double>(n))), 0});
    }
    return figures;
  };
  const std::vector<TFitOutcome> fits = PrefixFits({150, 1000, 400000}, figuresAt);
  // Figures are requested for the prefix of 150 tokens too, although its fit is refused below.
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[1], FitCurveSizes(1000));
  EXPECT_EQ(asked[2], FitCurveSizes(400000));
  ASSERT_EQ(fits.size(), 3u);
  EXPECT_TRUE(std::holds_alternative<TFitRefusal>(fits[0]));
  ASSERT_TRUE(std::holds_alternative<TGrowthFit>(fits[2]));
  // The tolerance allows for the whole-number type counts: 400000 tokens give 632 types, not
  // 632.46.
  EXPECT_NEAR(std::get<TGrowthFit>(fits[2]).Exponent, 0.5, 1e-3);
}

// A whole figure of 0 (no hapax legomena) has no error in per cent: the field stays empty.
TEST(BacktestTest, NoErrorAgainstAFigureOfZero) {
  TBatchSettings settings;
  TBatchMonitor monitor;
  TGrowthFit fit;
  fit.Exponent = 0.6;
  // The whole corpus has 0 hapax legomena but 100 types, so within one row the hapax error would
  // divide by zero while the types error is defined.
  const auto rows =
      RunBacktest({1000, 100, 0}, Fractions("0.5"), {{500, 80, 30}}, {fit}, settings, monitor);
  ASSERT_TRUE(rows);
  // Only the error is dropped; the prediction itself stays, with and without the fitted exponent.
  EXPECT_FALSE((*rows)[0].Hapax.Predicted.empty());
  EXPECT_FALSE((*rows)[0].Hapax.ErrorPercent);
  EXPECT_TRUE((*rows)[0].Types.ErrorPercent);
  EXPECT_FALSE((*rows)[0].FittedHapax.Predicted.empty());
  EXPECT_FALSE((*rows)[0].FittedHapax.ErrorPercent);
  const std::string table = BacktestTable(*rows);
  // The observed 0 is written as a figure, and the empty error field after it shows as two
  // adjacent commas. The fitted half has no observed column, so there the empty field follows the
  // prediction directly.
  EXPECT_NE(table.find("," + (*rows)[0].Hapax.Predicted + ",0,,"), std::string::npos) << table;
  EXPECT_NE(table.find("," + (*rows)[0].FittedHapax.Predicted + ",,"), std::string::npos) << table;
}

// A prefix whose types never reach the whole corpus's before the growth cap: the cap is no
// prediction of the tokens, so their fields stay empty and the cap's message says why.
TEST(BacktestTest, GrowthCapIsNoPredictedSize) {
  TBatchSettings settings;
  settings.Jobs = 2;
  TBatchMonitor monitor;
  TGrowthFit fit;
  fit.Exponent = 0.5;
  const TCorpusFigures whole{9999001000, 1000000000, 500000};
  const auto rows = RunBacktest(whole, Fractions("0.5"), {{9999000000, 2000000, 1000000}}, {fit},
                                settings, monitor);
  ASSERT_TRUE(rows);
  const TBacktestRow& row = (*rows)[0];
  for (const TBacktestAnswer* tokens : {&row.Tokens, &row.FittedTokens}) {
    EXPECT_EQ(tokens->Predicted, "");
    EXPECT_FALSE(tokens->Value);
    EXPECT_FALSE(tokens->ErrorPercent);
    EXPECT_EQ(tokens->Observed, whole.Tokens);
  }
  // The other questions reach their planned size and are predictions as ever.
  EXPECT_FALSE(row.Types.Predicted.empty());
  EXPECT_TRUE(row.Types.ErrorPercent);
  const std::string cap = MessageText({TReason::TypesBeyondCap, kGrowthCap}, settings.Format);
  EXPECT_EQ(std::count(row.Messages.begin(), row.Messages.end(), cap), 1);
  const std::string table = BacktestTable(*rows);
  EXPECT_NE(table.find(",," + std::to_string(whole.Tokens) + ",,"), std::string::npos) << table;
}

}  // namespace
}  // namespace quorsel
