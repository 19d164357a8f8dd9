// Calculations that grow with a growth exponent B in place of the hapax share, against the model
// written out here as a plain loop: the classes of the current corpus from the share, every
// growth step N + 1 over N + 1 - B, the frequency search from the share. Every result to the
// bit, through the command, the batch's lanes, the path and the spectrum.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "command/Batch.h"
#include "command/BoxText.h"
#include "command/Calculate.h"
#include "command/TextWindow.h"
#include "model/GrowthPath.h"

namespace quorsel {
namespace {

using test::SameDouble;
using test::TRecordingContext;

constexpr double kCap = 1e10;

// The count that (n, mode) selects in the current corpus, one class after another.
double PlainSelected(double types, double hapax, double a, std::int32_t n, TMode mode) {
  double term = hapax, sum = hapax;
  const std::int32_t last = mode == TMode::OrMore ? n - 1 : n;
  for (std::int32_t k = 2; k <= last; ++k) {
    term = DalsiTrida(term, k, a);
    sum = sum + term;
  }
  if (mode == TMode::Exactly) return term;
  if (mode == TMode::OrLess) return sum;
  return n <= 1 ? types : types - sum;
}

// The frequency that `target` types reach in a planned corpus of h hapax legomena and share a.
std::int32_t PlainSearch(double h, double a, double target, TMode mode) {
  std::int32_t k = 1;
  double term = h, sum = h;
  if (mode == TMode::OrMore) {
    const double types = h / a;
    while (types - sum > target - 0.1) {
      term = DalsiTrida(term, ++k, a);
      sum = sum + term;
    }
    return k;
  }
  if (mode == TMode::Exactly) {
    double previous = h;
    while (std::fabs(target - previous) >= std::fabs(target - term)) {
      previous = term;
      term = DalsiTrida(term, ++k, a);
    }
    return k - 1;
  }
  while (target > sum) {
    term = DalsiTrida(term, ++k, a);
    sum = sum + term;
  }
  return k - 1;
}

// The answer of the call, every growth step with the exponent b.
double PlainAnswer(const TSolverCall& call, double b) {
  const double a = call.StaryHapaxu / call.StaryTypu;
  double N = call.StaryTokenu;
  if (call.Solver == TSolverKind::ChceFrekvenci) {
    double h = call.StaryHapaxu;
    while (call.novytokenu >= N) KrokRustu(N, h, b);
    return PlainSearch(h, a, call.novytypu, call.mód);
  }
  double c = PlainSelected(call.StaryTypu, call.StaryHapaxu, a, call.novykolikrat, call.mód);
  if (call.Solver == TSolverKind::ChcePocetTypu) {
    while (call.novytokenu >= N) KrokRustu(N, c, b);
    return std::nearbyint(c);  // halfway cases to the even neighbour, as the solver rounds
  }
  while (call.novytypu > c && N < kCap) KrokRustu(N, c, b);
  return N;
}

struct TExponentCase {
  const char* name;
  std::array<std::string, 6> boxes;
  TMode mode;
  const char* exponent;
  double b;  // the exponent's value
};

// Two corpora: one of share 0.5, whose planned types h / a are exact, and one of a share that
// no binary fraction holds. The three questions in the three modes each.
const TExponentCase kCases[] = {
    {"TypesOrMore", {"10000", "2000", "1000", "20000", "", "1"}, TMode::OrMore, "0.73", 0.73},
    {"TypesExactly", {"10000", "2000", "1000", "20000", "", "2"}, TMode::Exactly, "0.73", 0.73},
    {"TypesOrLess", {"10000", "2000", "1000", "20000", "", "3"}, TMode::OrLess, "0.73", 0.73},
    {"TokensOrMore", {"10000", "2000", "1000", "", "2600", "1"}, TMode::OrMore, "0.73", 0.73},
    {"TokensExactly", {"10000", "2000", "1000", "", "300", "2"}, TMode::Exactly, "0.73", 0.73},
    {"TokensOrLess", {"10000", "2000", "1000", "", "1800", "3"}, TMode::OrLess, "0.73", 0.73},
    {"FrequencyOrMore", {"10000", "2000", "1000", "20000", "10", ""}, TMode::OrMore, "0.73", 0.73},
    {"FrequencyExactly",
     {"10000", "2000", "1000", "20000", "10", ""},
     TMode::Exactly,
     "0.73",
     0.73},
    {"FrequencyOrLess",
     {"10000", "2000", "1000", "20000", "2500", ""},
     TMode::OrLess,
     "0.73",
     0.73},
    {"OddShareTypesExactly",
     {"10000000", "200000", "71234", "13000000", "", "2"},
     TMode::Exactly,
     "0.912345",
     0.912345},
    {"OddShareTokensOrMore",
     {"10000000", "200000", "71234", "", "110000", "4"},
     TMode::OrMore,
     "0.31",
     0.31},
    {"ExponentOneGrowsWithTheSize",
     {"10000", "2000", "1000", "20000", "", "1"},
     TMode::OrMore,
     "1",
     1.0},
    {"TinyExponentAlmostNoGrowth",
     {"10000", "2000", "1000", "20000", "", "1"},
     TMode::OrMore,
     "1E-6",
     1e-6},
};

TTextWindow WindowOf(const TExponentCase& c) {
  TTextWindow window;
  window.Type(c.boxes);
  window.ModeIndex = static_cast<int>(c.mode);
  window.GrowthExponent = c.exponent;
  return window;
}

class GrowthExponentTest : public ::testing::TestWithParam<TExponentCase> {};

TEST_P(GrowthExponentTest, CalculationIsThePlainLoopWithTheExponent) {
  const TExponentCase& c = GetParam();
  TTextWindow window = WindowOf(c);
  const std::optional<TSolveOrder> order = PrepareCalculation(window, window.Format());
  ASSERT_TRUE(order);
  ASSERT_TRUE(order->Call.GrowthExponent);
  EXPECT_TRUE(SameDouble(*order->Call.GrowthExponent, c.b));
  TRecordingContext context;
  const std::optional<double> result = RunSolver(*order, context);
  ASSERT_TRUE(result);
  const double plain = PlainAnswer(order->Call, c.b);
  EXPECT_TRUE(SameDouble(*result, plain));
  // The exponent does change the answer: the model's own is another one.
  if (c.b != 1e-6) {
    EXPECT_NE(*result, PlainAnswer(order->Call, order->Call.StaryHapaxu / order->Call.StaryTypu));
  }
  // The command writes that answer, as its box takes it.
  TTextWindow written = WindowOf(c);
  ASSERT_EQ(Calculate(written, written), TCalculateOutcome::Written);
  EXPECT_EQ(written.Result, NormalizedBoxText(FormatGeneral(plain, TNumberFormat{})));
}

TEST_P(GrowthExponentTest, PathRecordsTheSameGrowth) {
  const TExponentCase& c = GetParam();
  TTextWindow window = WindowOf(c);
  const std::optional<TSolveOrder> order = PrepareCalculation(window, window.Format());
  ASSERT_TRUE(order);
  TRecordingContext context;
  TGrowthPath path;
  const double result = SolveAlongPath(order->Call, 5, context, path);
  EXPECT_TRUE(SameDouble(result, PlainAnswer(order->Call, c.b)));
  // The last point is the plain loop's types chain after every step.
  double N = order->Call.StaryTokenu, types = order->Call.StaryTypu;
  for (std::uint64_t i = 0; i < path.Steps; ++i) KrokRustu(N, types, c.b);
  EXPECT_TRUE(SameDouble(path.Points.back().Tokens, N));
  EXPECT_TRUE(SameDouble(path.Points.back().Types, types));
}

INSTANTIATE_TEST_SUITE_P(Questions, GrowthExponentTest, ::testing::ValuesIn(kCases),
                         test::CaseName<TExponentCase>);

// The lanes of a batch give each row the single calculation's bits, rows with an exponent and
// rows without side by side.
TEST(GrowthExponentBatchTest, LanesGiveTheSingleCalculationsBits) {
  std::vector<TBatchRow> rows;
  for (const TExponentCase& c : kCases) {
    rows.push_back({c.boxes, c.mode, c.exponent});
    rows.push_back({c.boxes, c.mode, ""});
  }
  for (unsigned jobs : {1u, 3u}) {
    TBatchSettings settings;
    settings.Jobs = jobs;
    settings.GrowthExponent = "0.5";  // plays no part in rows given as texts
    TBatchMonitor monitor;
    const auto results = RunBatchRows(rows, settings, monitor);
    ASSERT_TRUE(results);
    ASSERT_EQ(results->size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      TTextWindow window;
      window.Type(rows[i].Boxes);
      window.ModeIndex = static_cast<int>(rows[i].Mode);
      window.GrowthExponent = rows[i].GrowthExponent;
      const std::optional<TSolveOrder> order = PrepareCalculation(window, window.Format());
      ASSERT_TRUE(order);
      TRecordingContext context;
      const double single = *RunSolver(*order, context);
      ASSERT_TRUE((*results)[i].Value) << i << ": " << (*results)[i].Status;
      EXPECT_TRUE(SameDouble(*(*results)[i].Value, single)) << "row " << i << ", " << jobs;
      if (!rows[i].GrowthExponent.empty()) {
        EXPECT_TRUE(SameDouble(single, PlainAnswer(order->Call, kCases[i / 2].b))) << i;
      }
    }
  }
}

// A file's growth-exponent column, and the setting (the command line's option) for the rows
// that leave it empty or have none.
TEST(GrowthExponentBatchTest, ColumnAndItsDefault) {
  std::istringstream in(
      "planned-tokens,growth-exponent\n"
      "20000,0.6\n"
      "20000,\n"
      "20000,1.5\n"
      "20000,0\n");
  std::ostringstream out;
  TBatchSettings settings;
  settings.Boxes = {"10000", "2000", "1000", "", "", "1"};
  settings.GrowthExponent = "0.8";
  TBatchMonitor monitor;
  ASSERT_EQ(RunBatch(in, out, settings, monitor), TBatchOutcome::Done);
  const TSolverCall call{TSolverKind::ChcePocetTypu, 1e4, 2e3, 1e3, 20000, 0, 1, TMode::OrMore};
  const std::string small =
      MessageText(TCommandMessage::TooSmall) + " | " + MessageText(TCommandMessage::QuiteSmall);
  const std::string wrong = MessageText(TCommandMessage::GrowthExponentOutOfRange);
  EXPECT_EQ(out.str(),
            "planned-tokens,growth-exponent,result,status,messages\n"
            "20000,0.6," +
                FormatGeneral(PlainAnswer(call, 0.6), {}) + ",ok," + small +
                "\n"
                "20000,," +
                FormatGeneral(PlainAnswer(call, 0.8), {}) + ",ok," + small +
                "\n"
                "20000,1.5,,stopped," +
                wrong +
                "\n"
                "20000,0,,stopped," +
                wrong + "\n");
}

// The spectrum of the planned corpus: its hapax count grown with the exponent, its classes from
// the share.
TEST(GrowthExponentSpectrumTest, HapaxGrownWithTheExponentClassesWithTheShare) {
  const double b = 0.81;
  TRecordingContext context;
  const std::vector<TSpectrumRow> rows = PlannedSpectrum(1e7, 2e5, 71234, 12e6, 6, context, b);
  double N = 1e7, h = 71234;
  while (12e6 >= N) KrokRustu(N, h, b);
  const std::vector<TSpectrumRow> plain = SpectrumFromHapax(h, 71234 / 2e5, 6);
  ASSERT_EQ(rows.size(), plain.size());
  for (std::size_t k = 0; k < rows.size(); ++k) {
    EXPECT_TRUE(SameDouble(rows[k].Exactly, plain[k].Exactly)) << k;
    EXPECT_TRUE(SameDouble(rows[k].OrLess, plain[k].OrLess)) << k;
    EXPECT_TRUE(SameDouble(rows[k].OrMore, plain[k].OrMore)) << k;
  }
  // The command's spectrum reads the exponent from its text.
  TTextWindow window;
  window.Type({"10000000", "200000", "71234", "12000000", "", ""});
  window.GrowthExponent = "0.81";
  const auto commanded = CalculateSpectrum(window, window, 6);
  ASSERT_TRUE(commanded);
  EXPECT_TRUE(SameDouble((*commanded)[3].OrMore, plain[3].OrMore));

  // The token question's spectrum, taken from its path, is the one of the size it found.
  const TSolverCall tokens{
      TSolverKind::ChcePocetTokenu, 1e7, 2e5, 71234, 0, 230000, 1, TMode::OrMore, b};
  TGrowthPath path;
  const double found = SolveAlongPath(tokens, 2, context, path);
  const std::vector<TSpectrumRow> atFound = PlannedSpectrum(1e7, 2e5, 71234, found, 6, context, b);
  const std::vector<TSpectrumRow> fromPath = PathSpectrum(tokens, path, 6);
  for (std::size_t k = 0; k < rows.size(); ++k) {
    EXPECT_TRUE(SameDouble(fromPath[k].Exactly, atFound[k].Exactly)) << k;
  }
}

struct TExponentTextCase {
  const char* name;
  const char* text;
  TNumberFormat format;
  std::optional<double> value;
};

class GrowthExponentTextTest : public ::testing::TestWithParam<TExponentTextCase> {};

TEST_P(GrowthExponentTextTest, ReadAsTheBoxesReadNumbers) {
  const TExponentTextCase& c = GetParam();
  const std::optional<double> value = GrowthExponentOf(c.text, c.format);
  ASSERT_EQ(value.has_value(), c.value.has_value());
  if (value) {
    EXPECT_TRUE(SameDouble(*value, *c.value));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, GrowthExponentTextTest,
    ::testing::Values(TExponentTextCase{"Point", "0.75", {"."}, 0.75},
                      TExponentTextCase{"CommaOfTheFormat", "0,75", {","}, 0.75},
                      TExponentTextCase{"PointInACommaFormat", "0.75", {","}, std::nullopt},
                      TExponentTextCase{"SpacesAndExponent", " 75E-2 ", {"."}, 0.75},
                      TExponentTextCase{"One", "1", {"."}, 1.0},
                      TExponentTextCase{"AboveOne", "1.000001", {"."}, std::nullopt},
                      TExponentTextCase{"Zero", "0", {"."}, std::nullopt},
                      TExponentTextCase{"SmallestPositive", "4.9E-324", {"."}, 4.9e-324},
                      TExponentTextCase{"Negative", "-0.5", {"."}, std::nullopt},
                      TExponentTextCase{"NotANumber", "half", {"."}, std::nullopt}),
    test::CaseName<TExponentTextCase>);

// A wrong exponent is said first and alone: no warning about the corpus before it.
TEST(GrowthExponentTextTest, WrongExponentStopsBeforeAnyWarning) {
  TTextWindow window;
  window.Type({"10000", "2000", "1000", "20000", "", "1"});
  window.GrowthExponent = "2";
  EXPECT_EQ(Calculate(window, window), TCalculateOutcome::Stopped);
  EXPECT_EQ(window.Messages,
            std::vector<std::string>{MessageText(TCommandMessage::GrowthExponentOutOfRange)});
  EXPECT_EQ(window.Writes, 0);
  EXPECT_FALSE(CalculateSpectrum(window, window, 3));
}

}  // namespace
}  // namespace quorsel
