/*
 * Runs the Calculate command against a text-only window and checks the outcome, the order of the
 * messages, the number of writes and the text left in the boxes. Each test fills the boxes raw,
 * passes the same window as both arguments of Calculate, then reads the results back from that
 * window. The cases follow the command's own order: the current corpus is validated, size warnings
 * are added, two of three planned figures are required, and the solver fills the third. Further
 * tests call the grouped-figure lookup, the box text rule and the clock text directly, without the
 * command.
 */
#include "command/Calculate.h"
#include "command/TextWindow.h"

#include <gtest/gtest.h>

#include <array>

#include "TestSupport.h"
#include "command/BoxText.h"
#include "command/ClockText.h"
#include "model/FloatArithmetic.h"

namespace quorsel {
namespace {

// The messages by their codes; the texts are pinned in MessagesTest.
const std::string kNotPositive = MessageText(TCommandMessage::NotPositive);
const std::string kTypesAboveTokens = MessageText(TCommandMessage::TypesAboveTokens);
const std::string kHapaxAboveTypes = MessageText(TCommandMessage::HapaxAboveTypes);
const std::string kTooSmall = MessageText(TCommandMessage::TooSmall);
const std::string kQuiteSmall = MessageText(TCommandMessage::QuiteSmall);
const std::string kTwoBoxes = MessageText(TCommandMessage::NotTwoPlanned);

// The default number format suits the tests whose window is built without a format; ResultTest
// formats its remarks with the window's own format instead.
std::string Said(TReason reason) { return MessageText(TNotice{reason}, TNumberFormat{}); }

// The plain-text window of the front ends, with the current and planned boxes filled raw (as
// typed, before the box rule); its message list shows the order of all messages.
class TFakeWindow : public TTextWindow {
 public:
  using TTextWindow::TTextWindow;

  // Boxes 0 to 2 hold the current corpus. Assigning them directly leaves Writes at 0, so the count
  // covers what Calculate itself writes.
  void Current(const char* tokens, const char* types, const char* hapax) {
    Boxes[0] = tokens;
    Boxes[1] = types;
    Boxes[2] = hapax;
  }
  // Boxes 3 to 5 hold the planned figures. Calculate needs one of them empty or unreadable, and
  // that is the box it fills; an earlier result in Boxes[4] is cleared by passing "" here.
  void Planned(const char* tokens, const char* types, const char* times) {
    Boxes[3] = tokens;
    Boxes[4] = types;
    Boxes[5] = times;
  }
};

// The planned boxes are empty too, yet one message is expected: a current figure that is not
// positive ends the command before the planned boxes are counted.
TEST(CalculateTest, AllBoxesEmpty) {
  TFakeWindow window;
  EXPECT_EQ(Calculate(window, window), TCalculateOutcome::Stopped);
  EXPECT_EQ(window.Messages, std::vector<std::string>{kNotPositive});
  EXPECT_EQ(window.Writes, 0);
}

struct TValidationCase {
  const char* name;
  const char* tokens;
  const char* types;
  const char* hapax;
  std::vector<std::string> messages;
};

class ValidationTest : public ::testing::TestWithParam<TValidationCase> {};

// A single planned figure makes each case stop, even one with a valid corpus. A final kTwoBoxes
// therefore shows that the current figures passed their checks, and a list without it shows that
// one of them ended the command.
TEST_P(ValidationTest, StopsWithItsMessage) {
  const TValidationCase& c = GetParam();
  TFakeWindow window;
  window.Current(c.tokens, c.types, c.hapax);
  window.Planned("200000000", "", "");  // one planned figure only
  EXPECT_EQ(Calculate(window, window), TCalculateOutcome::Stopped);
  EXPECT_EQ(window.Messages, c.messages);
  EXPECT_EQ(window.Writes, 0);
}

// The limits are tested at their edges. Types equal to tokens and hapax equal to types pass; one
// more in either place stops the command. 9999999 tokens bring both warnings, 10000000 only the
// second and 100000000 neither. Warnings do not stop the command, so kTwoBoxes still follows them.
// The text " -5" has to be refused here because the box rule leaves a minus after a space alone.
INSTANTIATE_TEST_SUITE_P(
    CurrentCorpus, ValidationTest,
    ::testing::Values(
        TValidationCase{"TokensEmpty", "", "5", "5", {kNotPositive}},
        TValidationCase{"HapaxNotANumber", "5", "5", "five", {kNotPositive}},
        TValidationCase{"TypesZero", "5", "0", "0", {kNotPositive}},
        TValidationCase{"NegativeAfterSpace", " -5", "5", "5", {kNotPositive}},
        TValidationCase{"TypesAboveTokens", "100000000", "100000001", "5", {kTypesAboveTokens}},
        TValidationCase{"HapaxAboveTypes", "100000000", "5", "6", {kHapaxAboveTypes}},
        TValidationCase{
            "EqualValuesPassNoWarning", "100000000", "100000000", "100000000", {kTwoBoxes}},
        TValidationCase{
            "TenMillionOnlySecondWarning", "10000000", "5", "5", {kQuiteSmall, kTwoBoxes}},
        TValidationCase{"BelowTenMillionBothWarnings",
                        "9999999",
                        "5",
                        "5",
                        {kTooSmall, kQuiteSmall, kTwoBoxes}}),
    test::CaseName<TValidationCase>);

struct TGroupedCase {
  const char* name;
  // In the order of the window's boxes: current tokens, types and hapax, then planned tokens,
  // types and times.
  std::array<const char*, 6> boxes;
  const char* decimalSeparator;
  TCommandMessage message;
  // Empty when the message should go out without naming a box.
  std::optional<TBox> box;  // the box named after the message
};

class GroupedFigureTest : public ::testing::TestWithParam<TGroupedCase> {};

// A figure that the box cannot read because it is written in groups, as the result area writes
// figures, is named; a figure that is wrong otherwise, or one the message is not about, is not.
TEST_P(GroupedFigureTest, NamesTheBoxWhoseGroupsCausedTheMessage) {
  const TGroupedCase& c = GetParam();
  TFakeWindow window;
  for (std::size_t i = 0; i < 6; ++i) window.Boxes[i] = c.boxes[i];
  // The message is handed in rather than produced by Calculate, so a case can pair any boxes with
  // any message, as "AnotherMessage" does.
  const std::optional<TBox> box =
      GroupedFigureBox(window, c.message, TNumberFormat{c.decimalSeparator});
  EXPECT_EQ(box, c.box);
}

constexpr auto kPlanned = TCommandMessage::NotTwoPlanned;
constexpr auto kCurrent = TCommandMessage::NotPositive;
// A grouped figure has groups of three after the first, with one kind of separator that differs
// from the decimal one. Under a decimal comma "2.100.000,5" qualifies, decimals included. Under a
// decimal point "150.000" does not, because its point is the decimal separator. "1,50,00,000"
// fails on its groups of two, and "150,000.000.000" has points after its decimal comma. In the
// narrow-space case the escape takes exactly four hex digits, so the zeros after 202F are ordinary
// text.
INSTANTIATE_TEST_SUITE_P(
    Figures, GroupedFigureTest,
    ::testing::Values(TGroupedCase{"PlannedTokensWithCommas",
                                   {"100000000", "2000000", "1000000", "150,000,000", "", "2"},
                                   ".",
                                   kPlanned,
                                   TBox::LabelNovyTokenu},
                      TGroupedCase{"GermanPointsWithDecimals",
                                   {"100000000", "2000000", "1000000", "", "2.100.000,5", "1"},
                                   ",",
                                   kPlanned,
                                   TBox::LabelNovyTypu},
                      TGroupedCase{"TimesWithASpace",
                                   {"100000000", "2000000", "1000000", "150000000", "", "1 000"},
                                   ".",
                                   kPlanned,
                                   TBox::LabeKolikrat},
                      TGroupedCase{
                          "NarrowNoBreakSpace",
                          {"100000000", "2000000", "1000000", "150\u202F000\u202F000", "", "2"},
                          ".",
                          kPlanned,
                          TBox::LabelNovyTokenu},
                      TGroupedCase{"CurrentHapaxAfterTwoThatRead",
                                   {"100000000", "2000000", "1,000,000", "", "", ""},
                                   ".",
                                   kCurrent,
                                   TBox::LabelStaryHapaxu},
                      // The message comes from the first box that does not read: an empty one says
                      // nothing of the grouped figure after it.
                      TGroupedCase{"CurrentEmptyBeforeAGroupedOne",
                                   {"", "2,000,000", "1000000", "", "", ""},
                                   ".",
                                   kCurrent,
                                   std::nullopt},
                      TGroupedCase{"DecimalSeparatorOfTheLocaleIsNoGroup",
                                   {"100000000", "2000000", "1000000", "150.000", "", "2.000"},
                                   ".",
                                   kPlanned,
                                   std::nullopt},
                      TGroupedCase{"GroupsOfTwoAreNoGroups",
                                   {"100000000", "2000000", "1000000", "1,50,00,000", "", "2"},
                                   ".",
                                   kPlanned,
                                   std::nullopt},
                      TGroupedCase{"MixedSeparators",
                                   {"100000000", "2000000", "1000000", "150,000.000.000", "", "2"},
                                   ",",
                                   kPlanned,
                                   std::nullopt},
                      TGroupedCase{"AWord",
                                   {"100000000", "2000000", "1000000", "many", "", "2"},
                                   ".",
                                   kPlanned,
                                   std::nullopt},
                      TGroupedCase{"AnotherMessage",
                                   {"100000000", "2000000", "1000000", "150,000,000", "", "2"},
                                   ".",
                                   TCommandMessage::TypesAboveTokens,
                                   std::nullopt}),
    test::CaseName<TGroupedCase>);

// Three planned figures give the same message as one, since there is no box left to fill.
TEST(CalculateTest, AllThreePlannedFilledAfterBothWarnings) {
  TFakeWindow window;
  window.Current("5000000", "200000", "100000");
  window.Planned("6000000", "100", "2");
  EXPECT_EQ(Calculate(window, window), TCalculateOutcome::Stopped);
  EXPECT_EQ(window.Messages, (std::vector<std::string>{kTooSmall, kQuiteSmall, kTwoBoxes}));
}

// The first result, 209762, lands in the types box, so the second click finds all three planned
// boxes filled. Messages accumulate in the window and are cleared in between, so that the second
// list stands alone.
TEST(CalculateTest, SecondClickAfterAResultNeedsABoxCleared) {
  TFakeWindow window;
  window.Current("10000000", "200000", "100000");
  window.Planned("11000000", "", "1");
  ASSERT_EQ(Calculate(window, window), TCalculateOutcome::Written);
  EXPECT_EQ(window.Boxes[4], "209762");
  window.Messages.clear();
  EXPECT_EQ(Calculate(window, window), TCalculateOutcome::Stopped);
  EXPECT_EQ(window.Messages, (std::vector<std::string>{kQuiteSmall, kTwoBoxes}));
}

struct TResultCase {
  const char* name;
  TNumberFormat format;
  const char* plannedTokens;
  const char* plannedTypes;
  const char* times;
  // Index into the mode list: 0 counts types that occur the given number of times or more, 1
  // exactly that often, 2 at most that often.
  int mode;
  // The box that counts as empty and receives the result; it may hold unreadable text beforehand.
  TBox target;
  const char* text;
  // The solver's remarks on a frequency answer, after the warning about the small corpus.
  std::vector<TNotice> remarks = {};
};

class ResultTest : public ::testing::TestWithParam<TResultCase> {};

// Corpus C: 10000000 tokens (only the second warning), 200000 types, 100000 hapax legomena.
TEST_P(ResultTest, WritesTheEmptyBox) {
  const TResultCase& c = GetParam();
  TFakeWindow window(c.format);
  window.Current("10000000", "200000", "100000");
  window.Planned(c.plannedTokens, c.plannedTypes, c.times);
  window.ModeIndex = c.mode;
  // A failure prints the window's last message, which tells why the command stopped. The check for
  // an empty list is needed because back() on an empty vector is undefined.
  ASSERT_EQ(Calculate(window, window), TCalculateOutcome::Written)
      << (window.Messages.empty() ? "" : window.Messages.back());
  std::vector<std::string> messages = {kQuiteSmall};
  // Remarks can carry figures, so they are formatted with the case's separator, as the window
  // would show them.
  for (const TNotice& remark : c.remarks) messages.push_back(MessageText(remark, c.format));
  EXPECT_EQ(window.Messages, messages);
  EXPECT_EQ(window.Writes, 1);
  EXPECT_EQ(window.Text(c.target), c.text);
}

const TNumberFormat kPoint{"."};
const TNumberFormat kComma{","};

// 100 types reaching 1403369 times or more need 140336900 tokens, above the 11000000 planned.
const std::vector<TNotice> kBeyondTokens = {{TReason::FrequencyBeyondTokens, 1403369.0 * 100}};

// The expected figures fit types growing with the square root of the tokens, the exponent being
// hapax over types, 0.5: 200000 * sqrt(1.1) = 209761.8, shown as 209762. One eighth of these occur
// exactly twice, hence 26220. Text that does not convert makes its box the empty one and is
// overwritten: "lots", "1.5", "1 " with its trailing space, or 2147483648, one above the largest
// signed 32-bit integer. "$A" is read as hexadecimal 10. In the last case about 104881 types occur
// once, just above the target of 104880, so the answer is 0 and shows as 1.
INSTANTIATE_TEST_SUITE_P(
    Boxes, ResultTest,
    ::testing::Values(
        TResultCase{"Types", kPoint, "11000000", "", "1", 0, TBox::LabelNovyTypu, "209762"},
        TResultCase{"Tokens", kPoint, "", "210000", "1", 0, TBox::LabelNovyTokenu, "11025001"},
        TResultCase{"Frequency", kPoint, "11000000", "100", "", 0, TBox::LabeKolikrat, "1403369",
                    kBeyondTokens},
        TResultCase{"ModeIndexChoosesExactly", kPoint, "11000000", "", "2", 1, TBox::LabelNovyTypu,
                    "26220"},
        TResultCase{"SpacesAroundDouble", kPoint, "  11000000 ", "", "1", 0, TBox::LabelNovyTypu,
                    "209762"},
        TResultCase{"LeadingSpacesInFrequency", kPoint, "11000000", "", "  1", 0,
                    TBox::LabelNovyTypu, "209762"},
        TResultCase{"TrailingSpaceMakesFrequencyEmpty", kPoint, "11000000", "100", "1 ", 0,
                    TBox::LabeKolikrat, "1403369", kBeyondTokens},
        TResultCase{"FractionalFrequencyCountsAsEmpty", kPoint, "11000000", "100", "1.5", 0,
                    TBox::LabeKolikrat, "1403369", kBeyondTokens},
        TResultCase{"LettersAreReplaced", kPoint, "11000000", "lots", "1", 0, TBox::LabelNovyTypu,
                    "209762"},
        TResultCase{"HexFrequency", kPoint, "11000000", "", "$A", 2, TBox::LabelNovyTypu, "172802"},
        TResultCase{"FrequencyOutOfRangeIsEmpty", kPoint, "11000000", "100", "2147483648", 0,
                    TBox::LabeKolikrat, "1403369", kBeyondTokens},
        TResultCase{"CommaSeparatorReads", kComma, "11000000", "", "1", 0, TBox::LabelNovyTypu,
                    "209762"},
        TResultCase{"PointIsNotACommaSeparator", kComma, "11000000", "100.5", "1", 0,
                    TBox::LabelNovyTypu, "209762"},
        TResultCase{"ZeroFrequencyShowsAsOne", kPoint, "11000000", "104880", "", 2,
                    TBox::LabeKolikrat, "1"}),
    test::CaseName<TResultCase>);

// Corpus A planned at 1 token: 1000 types occur twice or more, so a target of 1000.1 (less the
// tolerance, exactly 1000) gives 1 and 1000.05 gives 2.
struct TSeparatorCase {
  const char* name;
  TNumberFormat format;
  const char* plannedTypes;
  const char* times;  // the result, or "" when the types did not convert
};

class SeparatorTest : public ::testing::TestWithParam<TSeparatorCase> {};

// The outcome of Calculate is not checked here because it differs by case: a figure with the wrong
// separator leaves one planned figure, so the command stops with kTwoBoxes and the times box stays
// empty. That message is looked up with back() because the two size warnings precede it.
TEST_P(SeparatorTest, ReadsTheFormatsSeparatorOnly) {
  const TSeparatorCase& c = GetParam();
  TFakeWindow window(c.format);
  window.Current("10000", "2000", "1000");
  window.Planned("1", c.plannedTypes, "");
  Calculate(window, window);
  EXPECT_EQ(window.Boxes[5], c.times);
  if (*c.times == '\0') {
    EXPECT_EQ(window.Messages.back(), kTwoBoxes);
  }
}

// With the format's own separator, 1000.05 less the tolerance of 0.1 is 999.95, which the 1000
// types occurring twice exceed, so the answer is 2. At 1000.1 the remainder is exactly 1000, which
// they do not exceed, so it is 1.
INSTANTIATE_TEST_SUITE_P(Decimal, SeparatorTest,
                         ::testing::Values(TSeparatorCase{"PointTenth", kPoint, "1000.1", "1"},
                                           TSeparatorCase{"PointTwentieth", kPoint, "1000.05", "2"},
                                           TSeparatorCase{"CommaUnderPoint", kPoint, "1000,1", ""},
                                           TSeparatorCase{"CommaTenth", kComma, "1000,1", "1"},
                                           TSeparatorCase{"CommaTwentieth", kComma, "1000,05", "2"},
                                           TSeparatorCase{"PointUnderComma", kComma, "1000.1", ""}),
                         test::CaseName<TSeparatorCase>);

// A plan of 9999 tokens lies below the current 10000. This is a remark, not a stop: the result is
// still written, and it is the current 2000 types rather than a smaller number. The size is
// asserted first so that reading the third message cannot run past the list.
TEST(CalculateTest, SolverMessageComesAfterTheWarnings) {
  TFakeWindow window;
  window.Current("10000", "2000", "1000");
  window.Planned("9999", "", "1");
  ASSERT_EQ(Calculate(window, window), TCalculateOutcome::Written);
  ASSERT_EQ(window.Messages.size(), 3u);
  EXPECT_EQ(window.Messages[2], Said(TReason::PlannedBelowCurrent));
  EXPECT_EQ(window.Boxes[4], "2000");
}

// Here the solver's message does stop the command, unlike the remark on a plan below the current
// corpus. With 100000000 current tokens no size warning comes before it.
TEST(CalculateTest, EndlessCalculationStopsWithoutWriting) {
  TFakeWindow window;
  window.Current("100000000", "1000000", "500000");
  window.Planned("1E17", "", "1");
  EXPECT_EQ(Calculate(window, window), TCalculateOutcome::Stopped);
  EXPECT_EQ(window.Messages, std::vector<std::string>{Said(TReason::EndlessGrowth)});
  EXPECT_EQ(window.Writes, 0);
}

// Equal figures pass the validation, so the overflow arises after it. Calculate lets the exception
// through to its caller instead of turning it into a message. A try block is used because the test
// also checks which fault the error carries.
TEST(CalculateTest, FloatingPointErrorEscapesWithoutWriting) {
  TFakeWindow window;
  window.Current("1E200", "1E200", "1E200");
  window.Planned("1E200", "", "1");
  try {
    Calculate(window, window);
    FAIL() << "no error";
  } catch (const TFloatError& error) {
    EXPECT_EQ(error.Fault(), TFloatFault::Overflow);
  }
  EXPECT_EQ(window.Writes, 0);
  EXPECT_EQ(window.Boxes[4], "");
}

// The list's index is read by its low 8 bits; an index the list does not have is a fault of the
// program, never taken for one of the modes.
TEST(CalculateTest, ModeComesFromTheListIndexOnly) {
  TFakeWindow window;
  window.Current("100000000", "2000000", "1000000");
  window.Planned("150000000", "", "2");
  // 257 has the low 8 bits 00000001, so it selects index 1. The result confirms the mode: 2000000
  // * sqrt(1.5) is about 2449490 types, and one eighth of them, 306186, occur exactly twice.
  window.ModeIndex = 256 + 1;  // "exactly"
  ASSERT_EQ(Calculate(window, window), TCalculateOutcome::Written);
  EXPECT_EQ(window.Boxes[4], "306186");

  // 3 is the first index past the three modes and 255 the largest value of 8 bits; -1 has the same
  // low 8 bits as 255.
  for (const int index : {3, 255, -1}) {
    // Empties the types box, which the successful run above has filled. Otherwise three planned
    // figures would stand there and the command would stop with a message before it reached the
    // mode.
    window.Planned("150000000", "", "2");
    window.ModeIndex = index;
    // The successful run counted one write, so the count starts again before each index.
    window.Writes = 0;
    EXPECT_THROW(Calculate(window, window), std::logic_error) << index;
    EXPECT_EQ(window.Writes, 0);
  }
}

struct TNormaliserCase {
  const char* name;
  const char* typed;
  const char* shown;
};

class NormaliserTest : public ::testing::TestWithParam<TNormaliserCase> {};

// Rewrites are applied until none fits: "--5" becomes "-5", then "5", and "-0" becomes "0", then
// "1". Only a minus in first place is dropped, and only a text that is exactly "0" turns into "1";
// other spellings of zero, such as "00" or "+0", stay for Calculate to judge.
TEST_P(NormaliserTest, ChainOfRewrites) {
  EXPECT_EQ(NormalizedBoxText(GetParam().typed), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Box, NormaliserTest,
                         ::testing::Values(TNormaliserCase{"Empty", "", ""},
                                           TNormaliserCase{"LoneMinus", "-", ""},
                                           TNormaliserCase{"TwoMinusesAndFive", "--5", "5"},
                                           TNormaliserCase{"Zero", "0", "1"},
                                           TNormaliserCase{"MinusZero", "-0", "1"},
                                           TNormaliserCase{"PlusZeroStays", "+0", "+0"},
                                           TNormaliserCase{"DoubleZeroStays", "00", "00"},
                                           TNormaliserCase{"ZeroPointZeroStays", "0.0", "0.0"},
                                           TNormaliserCase{"SpaceZeroStays", " 0", " 0"},
                                           TNormaliserCase{"SpaceMinusStays", " -5", " -5"},
                                           TNormaliserCase{"MinusInsideStays", "5-", "5-"}),
                         test::CaseName<TNormaliserCase>);

// A single step removes one minus or replaces a lone "0". The empty optional means that no rewrite
// fits, which is what ends the chain; "1" has to give it, or the replacement of "0" would never
// settle.
TEST(NormaliserTest, OneRewriteAtATime) {
  EXPECT_EQ(NormaliserRewrite("--0"), "-0");
  EXPECT_EQ(NormaliserRewrite("0"), "1");
  EXPECT_EQ(NormaliserRewrite("1"), std::nullopt);
  EXPECT_EQ(NormaliserRewrite(""), std::nullopt);
}

}  // namespace
}  // namespace quorsel

namespace quorsel {
namespace {

// Minutes are unpadded until an hour is reached, then take two digits: 3725 seconds are 3600 + 2 *
// 60 + 5, hence "1:02:05". Seconds have two digits throughout, and the fraction of .4 is dropped,
// so 3599.4 stays below the hour.
TEST(ClockTextTest, MinutesThenHours) {
  EXPECT_EQ(ClockText(0.0), "0:00");
  EXPECT_EQ(ClockText(61.4), "1:01");
  EXPECT_EQ(ClockText(3599.4), "59:59");
  EXPECT_EQ(ClockText(3725.0), "1:02:05");
}

}  // namespace
}  // namespace quorsel
