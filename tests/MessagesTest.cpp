// The one test that pins the texts: every message of the command and of the solvers' notices,
// every floating-point error and every message of a count with its exit status, exactly as the
// program has always written them (typos included). The other tests name the message they expect by
// its code.
#include "command/Messages.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "command/Calculate.h"
#include "command/CountText.h"
#include "model/Solvers.h"

namespace quorsel {
namespace {

// Each row pairs a message code with its whole text. These sentences carry no figure, so unlike
// the notices below they need no number format.
struct TCommandTextCase {
  const char* name;
  TCommandMessage message;
  const char* text;
};

class CommandTextTest : public ::testing::TestWithParam<TCommandTextCase> {};

TEST_P(CommandTextTest, IsTheProgramsText) {
  EXPECT_EQ(MessageText(GetParam().message), GetParam().text);
}

// Adjacent literals join with nothing between them, so the space at the end of a piece belongs to
// the expected text. QuiteSmall has two spaces after "results." and the comparison holds the
// program to both. ValuesIn takes the vector, whose element type lets the rows be bare braces.
INSTANTIATE_TEST_SUITE_P(
    Messages, CommandTextTest,
    ::testing::ValuesIn(std::vector<TCommandTextCase>{
        {"NotPositive", TCommandMessage::NotPositive,
         "Number of tokens, types and hapax legomena must be greater than 0."},
        {"TypesAboveTokens", TCommandMessage::TypesAboveTokens,
         "The number of types cannot be greater than the number of tokens."},
        {"HapaxAboveTypes", TCommandMessage::HapaxAboveTypes,
         "The number of hapax legomena cannot be greater than the number of all types."},
        {"TooSmall", TCommandMessage::TooSmall,
         "Your current corpus is too small to use this algorithm. It gives reasonable results "
         "for 10 M corpora and larger and reliable results for 100 M corpora and larger."},
        {"QuiteSmall", TCommandMessage::QuiteSmall,
         "Your current corpus is quite small and this algorithm cannot give you reliable results.  "
         "For reliable results you need at least 100 M tokens"},
        {"NotTwoPlanned", TCommandMessage::NotTwoPlanned, "Exactly two boxes should be filled."},
        {"NoPlannedSize", TCommandMessage::NoPlannedSize,
         "A spectrum needs the size of the planned corpus in tokens."},
        {"GrowthExponentOutOfRange", TCommandMessage::GrowthExponentOutOfRange,
         "The growth exponent must be a number above 0 and at most 1."},
    }),
    test::CaseName<TCommandTextCase>);

// The two formats differ in the decimal separator. Using both shows that a figure is written
// through the format it is given and not with a fixed point.
const TNumberFormat kPoint{"."};
const TNumberFormat kComma{","};

struct TNoticeTextCase {
  const char* name;
  // A reason with an optional figure. Rows that give the reason alone expect a sentence that does
  // not use the notice's figure, and there the format makes no difference.
  TNotice notice;
  TNumberFormat format;
  const char* text;
};

class NoticeTextTest : public ::testing::TestWithParam<TNoticeTextCase> {};

TEST_P(NoticeTextTest, IsTheProgramsText) {
  EXPECT_EQ(MessageText(GetParam().notice, GetParam().format), GetParam().text);
}

// The cap is expected in plain digits, without an exponent or group separators. The 12345.5 row
// shows that the sentence takes its figure from the notice and not from kGrowthCap. Fractions are
// treated by reason: FrequencyBeyondTokens keeps the one in 2000.1, while FewerTypesInAll drops
// the one in 2828427.1247, as a count of types is whole.
INSTANTIATE_TEST_SUITE_P(
    Notices, NoticeTextTest,
    ::testing::ValuesIn(std::vector<TNoticeTextCase>{
        {"PlannedBelowCurrent", TNotice{TReason::PlannedBelowCurrent}, kPoint,
         "The current corpus contains more tokens than the planned one. You cannot have less "
         "tokens after upgrading your corpus."},
        {"TypesBeyondCap", TNotice{TReason::TypesBeyondCap, kGrowthCap}, kPoint,
         "Demanded number ot types you will never reach, the corpora would consist of more than "
         "10000000000 tokens."},
        {"TypesBeyondCapFigureInTheUsersFormat", TNotice{TReason::TypesBeyondCap, 12345.5}, kComma,
         "Demanded number ot types you will never reach, the corpora would consist of more than "
         "12345,5 tokens."},
        {"EndlessGrowth", TNotice{TReason::EndlessGrowth}, kPoint,
         "The planned corpus is too large to calculate: from 9007199254740992 tokens on, one more "
         "token no longer changes the size of a corpus, so the calculation would never end."},
        {"NoFrequency", TNotice{TReason::NoFrequency}, kPoint,
         "No frequency satisfies this condition in the planned corpus, however high it is. Change "
         "the number of types or the mode."},
        {"FrequencyBeyondRange", TNotice{TReason::FrequencyBeyondRange}, kPoint,
         "The frequency would be higher than 2147483647, the highest this calculator can compute. "
         "Change the number of types or the mode."},
        {"FrequencyBeyondTokens", TNotice{TReason::FrequencyBeyondTokens, 140338064000}, kPoint,
         "No corpus of the planned size holds these types so often: they need at least "
         "140338064000 tokens."},
        {"FrequencyBeyondTokensInTheUsersFormat", TNotice{TReason::FrequencyBeyondTokens, 2000.1},
         kComma,
         "No corpus of the planned size holds these types so often: they need at least 2000,1 "
         "tokens."},
        {"FewerTypesInAllAreWhole", TNotice{TReason::FewerTypesInAll, 2828427.1247}, kPoint,
         "The planned corpus has only 2828427 types in all, fewer than asked for."},
    }),
    test::CaseName<TNoticeTextCase>);

// The sentences of the fitted growth exponent, the figures in the user's format.
// The sentence a window adds after a message that a grouped figure caused, for each box.
TEST(GroupedFigureTextTest, NamesEachBox) {
  // The ending shared by all boxes. It starts with the comma because the figure stands directly
  // before it.
  const std::string said =
      ", which is not a number to it: numbers are written without group "
      "separators.";
  EXPECT_EQ(GroupedFigureText(TBox::LabelStaryTokenu, "1,000"),
            "The current corpus's tokens box holds 1,000" + said);
  EXPECT_EQ(GroupedFigureText(TBox::LabelStaryTypu, "1,000"),
            "The current corpus's types box holds 1,000" + said);
  EXPECT_EQ(GroupedFigureText(TBox::LabelStaryHapaxu, "1,000"),
            "The current corpus's hapax legomena box holds 1,000" + said);
  // The figure is passed as text and repeated as typed, whichever separator groups it: points
  // here, commas in the other calls.
  EXPECT_EQ(GroupedFigureText(TBox::LabelNovyTokenu, "150.000.000"),
            "The planned corpus's tokens box holds 150.000.000" + said);
  EXPECT_EQ(GroupedFigureText(TBox::LabelNovyTypu, "1,000"),
            "The planned corpus's types box holds 1,000" + said);
  EXPECT_EQ(GroupedFigureText(TBox::LabeKolikrat, "1,000"), "The times box holds 1,000" + said);
}

TEST(FitTextTest, IsTheProgramsText) {
  // The refusal's figure means something different for each reason: a number of tokens here, the
  // fitted exponent in the next call, where the format's comma shows.
  EXPECT_EQ(FitRefusalText({TFitReason::TooFewTokens, 199}, kPoint),
            "No growth exponent can be fitted to 199 tokens: a fit needs at least 200.");
  EXPECT_EQ(FitRefusalText({TFitReason::ExponentOutOfRange, 2.00001}, kComma),
            "No growth exponent fitted: the types grew with an exponent of 2,00001, and only one "
            "above 0 and at most 1 can grow a corpus.");
  TGrowthFit fit;
  // Just the quarters are set. The sentence must find their least and greatest itself, 0.5 and
  // 0.72, which are neither the first nor the last of the four.
  fit.Quarters = {0.55, 0.5, 0.72, 0.6};
  EXPECT_EQ(FitQuartersText(fit, kComma),
            "The quarters of the fitted range grew with exponents from 0,5 to 0,72.");
  // No fit is passed: the 0,15 is the fixed limit on the spread between quarters, written in the
  // caller's format.
  EXPECT_EQ(UnevenGrowthText(kComma),
            "The corpus grew unevenly: the exponents of its quarters differ by more than 0,15, so "
            "the fitted forecast is uncertain.");
}

// The window's sentences of a fitted forecast, its figures as the window writes them.
TEST(FitTextTest, ForecastAndSummaryAreTheProgramsText) {
  // Stands in for the window's number writer. A point goes before digit i when the digits from i
  // on are a multiple of three, and i > 0 keeps one from leading the text: 6927 has three digits
  // left at i = 1 and gives 6.927, while 1234567 gets points at i = 1 and i = 4. The cast cuts off
  // any fraction, so the forecasts below use whole values.
  const auto grouped = [](double value) {
    const std::string digits = std::to_string(static_cast<long long>(value));
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
      if (i > 0 && (digits.size() - i) % 3 == 0) text += '.';
      text += digits[i];
    }
    return text;
  };
  // The current corpus's figures of 1 and the planned size of 2 tokens never show in the
  // sentences. The 300 types and the 2 times do, depending on which quantity is asked for: this
  // first question is for types, so its text leaves out the 300.
  TSolverCall call{TSolverKind::ChcePocetTypu, 1, 1, 1, 2, 300, 2, TMode::Exactly};
  // The forecast and the call are changed in place from one expectation to the next, so each check
  // also depends on what the earlier ones left set. Moving or inserting a block changes the texts
  // after it.
  TFittedForecast forecast;
  forecast.Exponent = 0.547244;
  forecast.Value = 6927;
  forecast.Low = 5100;
  forecast.High = 9800;
  EXPECT_EQ(FittedForecastText(forecast, call, kComma, grouped),
            "Fitted to this corpus's growth (exponent 0,547244): 6.927 types that occur exactly 2 "
            "times; likely between 5.100 and 9.800.");
  // Asking for tokens turns the sentence round: the answer is now a size, and the 300 types, the 2
  // times and the mode become the condition. With kPoint the exponent reads 0.9 while the value
  // reads 1.234.567, because the exponent goes through the format and the value through the
  // grouping function.
  call.Solver = TSolverKind::ChcePocetTokenu;
  call.mód = TMode::OrMore;
  forecast.Exponent = 0.9;
  forecast.Value = 1234567;
  // An open band is told by an empty High together with NoUpperEnd. Low still holds 5100 from the
  // first forecast and becomes "5.100 or more".
  forecast.High.reset();
  forecast.NoUpperEnd = true;
  EXPECT_EQ(FittedForecastText(forecast, call, kPoint, grouped),
            "Fitted to this corpus's growth (exponent 0.9): 1.234.567 tokens until 300 types occur "
            "2 times or more; likely 5.100 or more, with no upper end.");
  // Without a lower end the band is left out altogether, even though NoUpperEnd is still true.
  forecast.Low.reset();
  EXPECT_EQ(FittedForecastText(forecast, call, kPoint, grouped),
            "Fitted to this corpus's growth (exponent 0.9): 1.234.567 tokens until 300 types occur "
            "2 times or more.");
  // One time, not "1 times".
  call.novykolikrat = 1;
  EXPECT_EQ(FittedForecastText(forecast, call, kPoint, grouped),
            "Fitted to this corpus's growth (exponent 0.9): 1.234.567 tokens until 300 types occur "
            "1 time or more.");
  call.novykolikrat = 2;
  // For a frequency question the answer itself is the number of times, so neither the 2 in the
  // call nor its mode appears in the text.
  call.Solver = TSolverKind::ChceFrekvenci;
  call.mód = TMode::OrLess;
  // Starting afresh clears the NoUpperEnd left from the token forecast, so that the band below has
  // two ends again.
  forecast = {};
  forecast.Exponent = 0.5;
  forecast.Value = 12;
  forecast.Low = 11;
  forecast.High = 14;
  EXPECT_EQ(FittedForecastText(forecast, call, kPoint, grouped),
            "Fitted to this corpus's growth (exponent 0.5): 12 times: the frequency that 300 types "
            "reach; likely between 11 and 14.");
  // An empty value means no answer, and the band goes with it although Low and High still hold 11
  // and 14.
  forecast.Value.reset();
  EXPECT_EQ(FittedForecastText(forecast, call, kPoint, grouped),
            "Fitted to this corpus's growth (exponent 0.5): no answer.");

  TGrowthFit fit;
  fit.Exponent = 0.61;
  // The quarters spread over 0.65 - 0.58 = 0.07, within the limit of 0.15, and Low and High equal
  // their ends. The summary is therefore the first sentence alone.
  fit.Quarters = {0.6, 0.58, 0.65, 0.62};
  fit.Low = 0.58;
  fit.High = 0.65;
  EXPECT_EQ(FitSummaryText(fit, kComma),
            "Fitted to this corpus's growth: exponent 0,61, its quarters 0,58 to 0,65.");
  // One quarter lowered to 0.45 makes the spread 0.2, above 0.15, which adds the warning of uneven
  // growth. Low is moved along by hand, since nothing here recomputes it from the quarters.
  fit.Quarters = {0.45, 0.58, 0.65, 0.62};
  fit.Low = 0.45;
  EXPECT_EQ(FitSummaryText(fit, kPoint),
            "Fitted to this corpus's growth: exponent 0.61, its quarters 0.45 to 0.65. It grew "
            "unevenly: a forecast with it is uncertain.");
  // A quarter steeper than 1 is said as the band takes it.
  fit.Quarters = {0.488182, 0.58, 1.18099, 0.62};
  // High is 1 while the greatest quarter is 1.18099. That difference between band and quarters
  // brings the last sentence, which the case before lacks because its band ends where its quarters
  // do.
  fit.Low = 0.488182;
  fit.High = 1.0;
  EXPECT_EQ(FitSummaryText(fit, kComma),
            "Fitted to this corpus's growth: exponent 0,61, its quarters 0,488182 to 1,18099. It "
            "grew unevenly: a forecast with it is uncertain. A forecast's band grows with "
            "exponents from 0,488182 to 1, as none grows a corpus outside 0 to 1.");
  // The summary also takes a refusal in place of a fit, and then gives the same sentence as
  // FitRefusalText.
  EXPECT_EQ(FitSummaryText(TFitRefusal{TFitReason::TooFewTokens, 150}, kPoint),
            "No growth exponent can be fitted to 150 tokens: a fit needs at least 200.");
  EXPECT_EQ(UnorderedCountText(),
            "A frequency list has no order, so no growth exponent can be fitted to it: a "
            "calculation from its figures gives the model's answer alone.");
}

struct TFaultTextCase {
  const char* name;
  TFloatFault fault;
  const char* text;    // the error's message
  const char* report;  // the default error report of it
};

class FaultTextTest : public ::testing::TestWithParam<TFaultTextCase> {};

TEST_P(FaultTextTest, IsTheProgramsText) {
  EXPECT_EQ(FaultText(GetParam().fault), GetParam().text);
  // The report is built from the fault's text, not from the fault. None of the three texts ends in
  // a full stop, so each report is its text with one added.
  EXPECT_EQ(ErrorReportText(FaultText(GetParam().fault)), GetParam().report);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FaultTextTest,
    ::testing::Values(TFaultTextCase{"Invalid", TFloatFault::Invalid,
                                     "Invalid floating point operation",
                                     "Invalid floating point operation."},
                      TFaultTextCase{"DivisionByZero", TFloatFault::DivisionByZero,
                                     "Floating point division by zero",
                                     "Floating point division by zero."},
                      TFaultTextCase{"Overflow", TFloatFault::Overflow, "Floating point overflow",
                                     "Floating point overflow."}),
    test::CaseName<TFaultTextCase>);

// The last character's code decides: a stop is added when it is above that of '.', which is 46. So
// '?' at 63 gets one, as letters do, while ',' at 44 and '.' itself do not. An empty text has no
// last character and stays empty.
TEST(ErrorReportTextTest, FullStopRule) {
  EXPECT_EQ(ErrorReportText("Done."), "Done.");
  EXPECT_EQ(ErrorReportText("Why?"), "Why?.");   // '?' is above '.': gets a full stop
  EXPECT_EQ(ErrorReportText("a, b,"), "a, b,");  // ',' is below '.'
  EXPECT_EQ(ErrorReportText(""), "");
}

// Each status of a count: its sentence, with the file's name where it has one, and the command
// line's exit status.
struct TCountTextCase {
  const char* name;
  TCountResult result;
  // A string and not a pointer, because some rows are put together from std::strerror, whose
  // buffer a later call may overwrite. The row keeps its own copy.
  std::string text;  // the system's reasons as this system's C library words them
  int status;
};

class CountTextTest : public ::testing::TestWithParam<TCountTextCase> {};

TEST_P(CountTextTest, IsTheProgramsTextAndStatus) {
  // A result names its file by its index in this list, so the names must be in the order they were
  // counted. The name "-" is worded as "standard input".
  const std::vector<std::string> files = {"a.txt", "-", "c.tsv"};
  const TCountMessage message = CountProblem(GetParam().result, files);
  EXPECT_EQ(message.Text, GetParam().text);
  EXPECT_EQ(message.Status, GetParam().status);
  EXPECT_EQ(CountProblemText(GetParam().result, files), GetParam().text);
}

// Builds a result for any status, Counted included. Arguments that a status does not use are
// passed as 0, and the fields not set here keep their defaults.
TCountResult Failed(TCountStatus status, std::size_t file, std::uint64_t line, int error) {
  TCountResult result;
  result.Status = status;
  result.File = file;
  result.Line = line;
  result.SystemError = error;
  return result;
}

INSTANTIATE_TEST_SUITE_P(
    Counts, CountTextTest,
    ::testing::ValuesIn(std::vector<TCountTextCase>{
        {"Counted", Failed(TCountStatus::Counted, 0, 0, 0), "", 0},
        {"CannotOpen", Failed(TCountStatus::CannotOpen, 0, 0, ENOENT),
         std::string("a.txt: ") + std::strerror(ENOENT), 2},
        {"CannotReadStandardInput", Failed(TCountStatus::CannotRead, 1, 0, EIO),
         std::string("standard input: ") + std::strerror(EIO), 2},
        {"MalformedLineOfTheThirdFile", Failed(TCountStatus::MalformedLine, 2, 17, 0),
         "c.tsv:17: not a frequency-list line (an item, a tab and a whole count from 1 to "
         "9007199254740992)",
         1},
        {"TooManyTokens", Failed(TCountStatus::TooManyTokens, 2, 0, 0),
         "the counts add up to more than 9007199254740992", 1},
        {"Cancelled", Failed(TCountStatus::Cancelled, 0, 0, 0), "", 130}}),
    test::CaseName<TCountTextCase>);

// The warnings of counted figures: the invalid UTF-8 first, then each figure of 0, one a line.
TEST(CountWarningTest, IsTheProgramsText) {
  // Types and Hapax are left at their default of 0, which is what brings the two warnings of zero
  // figures.
  TCountResult result;
  result.Tokens = 3;
  // A single byte checks the singular "1 byte", and file index 1 checks that "-" is worded as
  // standard input here too.
  result.ReplacedBytes = 1;
  result.FirstReplacedFile = 1;
  result.FirstReplacedOffset = 40;
  const std::vector<std::string> files = {"a.txt", "-"};
  const std::string replaced =
      "1 byte of invalid UTF-8 counted as U+FFFD, the first at byte offset 40 of standard input";
  const std::string noTypes = "the corpus has no types; a calculation reads --types=0 as 1";
  const std::string noHapax =
      "the corpus has no hapax legomena; a calculation reads --hapax=0 as 1";
  // The two groups of warnings are checked apart first, then joined, so that a failure shows
  // whether a wording or the order is wrong.
  EXPECT_EQ(ReplacementWarnings(result, files), std::vector<std::string>{replaced});
  EXPECT_EQ(ZeroFigureWarnings(result), (std::vector<std::string>{noTypes, noHapax}));
  EXPECT_EQ(CountWarnings(result, files), (std::vector<std::string>{replaced, noTypes, noHapax}));
  // The window names its boxes, not the command line's options.
  EXPECT_EQ(CountWarningText(result, files),
            replaced +
                "\nthe corpus has no types; the current corpus's types box reads 0 as 1"
                "\nthe corpus has no hapax legomena; the current corpus's hapax legomena box "
                "reads 0 as 1");

  // Figures above 0 silence both zero warnings. What remains is a single line without a line
  // break, now in the plural and with file 0 named, while the offset of 40 is kept from above.
  result.Types = 2;
  result.Hapax = 1;
  result.ReplacedBytes = 5;
  result.FirstReplacedFile = 0;
  EXPECT_EQ(CountWarningText(result, files),
            "5 bytes of invalid UTF-8 counted as U+FFFD, the first at byte offset 40 of a.txt");
  // The number of replaced bytes alone decides whether there is a warning: the first file and
  // offset are still set, yet the text is empty.
  result.ReplacedBytes = 0;
  EXPECT_EQ(CountWarningText(result, files), "");
}

// A context of the command shows a notice in words, its figure in the context's format.
class TTextRecorder : public TMessageContext {
 public:
  using TMessageContext::TMessageContext;
  // Keeps the texts in the order they arrive. ShowRemark is not overridden here, so remarks reach
  // this list as well.
  void ShowMessage(const std::string& text) override { texts.push_back(text); }
  std::vector<std::string> texts;
};

TEST(MessageContextTest, WordsANoticeInItsFormat) {
  TTextRecorder context(kComma);
  // The notice is sent through the solvers' interface, the way a solver sends it, and must still
  // reach the command's wording.
  TSolverContext& solverSide = context;
  solverSide.ShowNotice({TReason::TypesBeyondCap, 0.25});
  solverSide.ShowNotice({TReason::NoFrequency});
  EXPECT_EQ(context.texts,
            (std::vector<std::string>{MessageText({TReason::TypesBeyondCap, 0.25}, kComma),
                                      MessageText({TReason::NoFrequency}, kComma)}));
  // The comparison above has MessageText on both sides, so it would also hold if the format were
  // ignored there. Looking for the figure with its comma settles that.
  EXPECT_NE(context.texts[0].find(" 0,25 tokens."), std::string::npos) << context.texts[0];
}

// A remark on an answer is a message where messages come as they are, and goes apart where a
// front end shows it beside the answer.
class TRemarkRecorder : public TTextRecorder {
 public:
  using TTextRecorder::TTextRecorder;
  // Catches remarks before they are passed on as messages, so they do not appear in texts too.
  void ShowRemark(const std::string& text) override { remarks.push_back(text); }
  std::vector<std::string> remarks;
};

TEST(MessageContextTest, RemarksOnAnAnswerGoApartWhereAFrontEndShowsThemSo) {
  // These two reasons accompany an answer, and so count as remarks. PlannedBelowCurrent, sent
  // between them below, is an ordinary message.
  const TNotice remarks[] = {{TReason::FrequencyBeyondTokens, 5000},
                             {TReason::FewerTypesInAll, 2000}};
  TTextRecorder plain(kPoint);
  TRemarkRecorder apart(kPoint);
  // The casts give both pointers one type, without which the braced list could not be deduced.
  // Calling through the base also makes the virtual functions choose where a text goes.
  for (TMessageContext* context :
       {static_cast<TMessageContext*>(&plain), static_cast<TMessageContext*>(&apart)}) {
    context->ShowNotice(remarks[0]);
    context->ShowNotice({TReason::PlannedBelowCurrent});
    context->ShowNotice(remarks[1]);
  }
  const std::string said[] = {MessageText(remarks[0], kPoint),
                              MessageText({TReason::PlannedBelowCurrent}, kPoint),
                              MessageText(remarks[1], kPoint)};
  // The plain recorder holds all three in the order sent. The other splits them without loss or
  // repetition: the middle one among its messages, the outer two among its remarks, still in
  // order.
  EXPECT_EQ(plain.texts, (std::vector<std::string>{said[0], said[1], said[2]}));
  EXPECT_EQ(apart.texts, std::vector<std::string>{said[1]});
  EXPECT_EQ(apart.remarks, (std::vector<std::string>{said[0], said[2]}));
}

}  // namespace
}  // namespace quorsel
