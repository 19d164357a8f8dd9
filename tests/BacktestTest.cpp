// The backtest's fractions, as written and as prefixes of a corpus, its table, and its
// predictions against single calculations of the same figures.
#include "command/Backtest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "TestSupport.h"
#include "command/TextWindow.h"

namespace quorsel {
namespace {

std::vector<TFraction> Fractions(std::string_view list) {
  auto parsed = ParseFractions(list);
  const auto* error = std::get_if<std::string>(&parsed);
  EXPECT_EQ(error, nullptr) << (error ? *error : "");
  return error ? std::vector<TFraction>{} : std::get<std::vector<TFraction>>(parsed);
}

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

// The double a single Calculate command gives for these box texts.
double Single(const std::array<std::string, 6>& boxes, TMode mode) {
  TTextWindow window;
  window.Type(boxes);
  window.ModeIndex = static_cast<int>(mode);
  const std::optional<TSolveOrder> order = PrepareCalculation(window, window.Format());
  EXPECT_TRUE(order);
  return order ? RunSolver(*order, window).value_or(-1.0) : -1.0;
}

TEST(BacktestTest, AnswersAreSingleCalculationsAndErrorsFollowFromThem) {
  const TCorpusFigures whole{200000000, 3000000, 1400000};
  const std::vector<TFraction> fractions = Fractions("0.1,0.5");
  const std::vector<TCorpusFigures> prefixes = {{20000000, 900000, 500000},
                                                {100000000, 2000000, 1000000}};
  TBatchSettings settings;
  settings.Jobs = 2;
  TBatchMonitor monitor;
  const auto rows = RunBacktest(whole, fractions, prefixes, settings, monitor);
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const TBacktestRow& row = (*rows)[i];
    const std::string tokens = std::to_string(prefixes[i].Tokens);
    const std::string types = std::to_string(prefixes[i].Types);
    const std::string hapax = std::to_string(prefixes[i].Hapax);
    const double predicted[] = {
        Single({tokens, types, hapax, "200000000", "", "1"}, TMode::OrMore),
        Single({tokens, types, hapax, "200000000", "", "1"}, TMode::Exactly),
        Single({tokens, types, hapax, "", "3000000", "1"}, TMode::OrMore)};
    const TBacktestAnswer* answers[] = {&row.Types, &row.Hapax, &row.Tokens};
    const std::uint64_t observed[] = {whole.Types, whole.Hapax, whole.Tokens};
    for (std::size_t q = 0; q < 3; ++q) {
      EXPECT_EQ(answers[q]->Predicted, FormatGeneral(predicted[q], {})) << i << " " << q;
      EXPECT_EQ(answers[q]->Observed, observed[q]);
      const double figure = static_cast<double>(observed[q]);
      ASSERT_TRUE(answers[q]->ErrorPercent);
      EXPECT_TRUE(
          test::SameDouble(*answers[q]->ErrorPercent, (predicted[q] - figure) / figure * 100.0));
    }
    EXPECT_EQ(row.Prefix, prefixes[i]);
    EXPECT_EQ(row.Fraction.Text(), i == 0 ? "0.1" : "0.5");
  }
  // 20 million tokens bring the second warning only; 100 million none.
  EXPECT_EQ((*rows)[0].Messages.size(), 1u);
  EXPECT_TRUE((*rows)[1].Messages.empty());
  const std::string table = BacktestTable(*rows);
  EXPECT_EQ(table.substr(0, table.find('\n')),
            "fraction,tokens,types,hapax,predicted-types,observed-types,types-error,"
            "predicted-hapax,observed-hapax,hapax-error,predicted-tokens,observed-tokens,"
            "tokens-error,messages");
  EXPECT_NE(table.find("\n0.5,100000000,2000000,1000000," + (*rows)[1].Types.Predicted +
                       ",3000000," + PercentText(*(*rows)[1].Types.ErrorPercent) + ","),
            std::string::npos)
      << table;
}

// A whole figure of 0 (no hapax legomena) has no error in per cent: the field stays empty.
TEST(BacktestTest, NoErrorAgainstAFigureOfZero) {
  TBatchSettings settings;
  TBatchMonitor monitor;
  const auto rows =
      RunBacktest({1000, 100, 0}, Fractions("0.5"), {{500, 80, 30}}, settings, monitor);
  ASSERT_TRUE(rows);
  EXPECT_FALSE((*rows)[0].Hapax.Predicted.empty());
  EXPECT_FALSE((*rows)[0].Hapax.ErrorPercent);
  EXPECT_TRUE((*rows)[0].Types.ErrorPercent);
  const std::string table = BacktestTable(*rows);
  EXPECT_NE(table.find("," + (*rows)[0].Hapax.Predicted + ",0,,"), std::string::npos) << table;
}

}  // namespace
}  // namespace quorsel
