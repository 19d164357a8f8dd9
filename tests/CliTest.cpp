// Runs quorsel-cli as a script would and checks its output streams and exit status.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <future>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifndef _WIN32
#include "Fifo.h"
#endif
#include "ProcessRun.h"
#include "SolverCases.h"
#include "TestSupport.h"
#include "cli/Options.h"
#include "command/BoxText.h"
#include "command/Calculate.h"
#include "command/Csv.h"
#include "command/Messages.h"
#include "command/Tables.h"
#include "command/TextWindow.h"
#include "files/Utf8Path.h"
#include "numbers/NumberText.h"

namespace quorsel {
namespace {

using test::Lines;
using test::PlatformLines;

// Runs the program to its end and returns its status and both streams. Tests that must act while
// it runs use test::TProcess instead.
test::TProcessResult RunCli(const std::vector<std::string>& args) {
  return test::RunProcess(QUORSEL_CLI_PATH, args);
}

// A folder of one test's own under the system's temporary folder, removed with its files: two
// runs of the suite at once never write into each other's files.
class TScratchFolder {
 public:
  TScratchFolder() {
    std::random_device seed;
    do {
      path_ = std::filesystem::temp_directory_path() /
              ("quorsel-cli-test-" + std::to_string(seed()) + std::to_string(seed()));
    } while (!std::filesystem::create_directory(path_));
  }
  ~TScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TScratchFolder(const TScratchFolder&) = delete;
  TScratchFolder& operator=(const TScratchFolder&) = delete;

  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// Expected for a current corpus below 10^7 tokens, where the next message follows it.
const char* const kTooSmall =
    "Your current corpus is too small to use this algorithm. It gives reasonable results for 10 M "
    "corpora and larger and reliable results for 100 M corpora and larger.";
// Expected below 10^8 tokens. The comparisons are exact, so the two spaces before "For" and the
// missing full stop at the end count.
const char* const kQuiteSmall =
    "Your current corpus is quite small and this algorithm cannot give you reliable results.  For "
    "reliable results you need at least 100 M tokens";

class CliSolverCaseTest : public ::testing::TestWithParam<test::TSolverCase> {};

TEST_P(CliSolverCaseTest, PrintsWhatTheBoxWouldShow) {
  const test::TSolverCase& c = GetParam();
  std::vector<std::string> args = {
      "--tokens=" + test::Shortest(c.tokens), "--types=" + test::Shortest(c.types),
      "--hapax=" + test::Shortest(c.hapax), "--mode=" + std::to_string(static_cast<int>(c.mód))};
  if (!std::isnan(c.plannedTokens))
    args.push_back("--planned-tokens=" + test::Shortest(c.plannedTokens));
  if (!std::isnan(c.plannedTypes))
    args.push_back("--planned-types=" + test::Shortest(c.plannedTypes));
  if (c.times != test::kNoTimes) args.push_back("--times=" + std::to_string(c.times));

  const test::TProcessResult run = RunCli(args);
  // The growth cap printed is no size at which the types are reached: a status of its own.
  const bool capped = c.notice == test::kCapNotice;
  EXPECT_EQ(run.Status, capped ? 4 : 0) << run.Err;
  EXPECT_EQ(run.Out,
            PlatformLines(NormalizedBoxText(FormatGeneral(c.result, TNumberFormat{})) + "\n"));
  std::vector<std::string> messages;
  if (c.tokens < 1e7) messages.push_back(kTooSmall);
  if (c.tokens < 1e8) messages.push_back(kQuiteSmall);
  if (c.notice) messages.push_back(MessageText(*c.notice, TNumberFormat{}));
  for (const TNotice& remark : c.remarks) messages.push_back(MessageText(remark, TNumberFormat{}));
  EXPECT_EQ(Lines(run.Err), messages);
}

INSTANTIATE_TEST_SUITE_P(WorkedExamples, CliSolverCaseTest,
                         ::testing::ValuesIn(test::SolverCases()),
                         test::CaseName<test::TSolverCase>);

// With both errLine and errPrefix null, standard error is not checked, so a warning about a small
// corpus does not need to be repeated in each case.
struct TCliCase {
  const char* name;
  std::vector<std::string> args;
  int status;
  const char* out;        // exact standard output
  const char* errLine;    // a line standard error must hold exactly, or nullptr
  const char* errPrefix;  // or a text it must begin with
};

class CliStatusTest : public ::testing::TestWithParam<TCliCase> {};

TEST_P(CliStatusTest, OutputAndStatus) {
  const TCliCase& c = GetParam();
  const test::TProcessResult run = RunCli(c.args);
  EXPECT_EQ(run.Status, c.status) << run.Err;
  EXPECT_EQ(run.Out, PlatformLines(c.out));
  const std::vector<std::string> lines = Lines(run.Err);
  if (c.errLine) {
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.errLine), lines.end()) << run.Err;
  }
  if (c.errPrefix) {
    EXPECT_EQ(run.Err.rfind(PlatformLines(c.errPrefix), 0), 0u) << run.Err;
  }
}

// At 10 million tokens this corpus gets the second size warning but not the first. It also mixes
// both ways of giving a value, after "=" and as an argument of its own.
const std::vector<std::string> kCorpusC = {"--tokens=10000000", "--types", "200000",
                                           "--hapax=100000"};

// Appends to a copy, so the shared corpus stays as it is for the next case.
std::vector<std::string> C(std::vector<std::string> more) {
  std::vector<std::string> args = kCorpusC;
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

INSTANTIATE_TEST_SUITE_P(
    Interface, CliStatusTest,
    ::testing::Values(
        TCliCase{"NoOptionsIsEmptyBoxes",
                 {},
                 1,
                 "",
                 "Number of tokens, types and hapax legomena must be greater than 0.",
                 nullptr},
        TCliCase{"ValidationMessage",
                 {"--tokens=5", "--types=6", "--hapax=1"},
                 1,
                 "",
                 "The number of types cannot be greater than the number of tokens.",
                 nullptr},
        TCliCase{"NotExactlyTwo", C({"--planned-tokens=11000000"}), 1, "",
                 "Exactly two boxes should be filled.", nullptr},
        TCliCase{"SeparateValueArguments", C({"--planned-tokens", "11000000", "--times", "1"}), 0,
                 "209762\n", nullptr, nullptr},
        TCliCase{"ValueBeginningWithMinusIsNormalised",
                 C({"--planned-tokens=11000000", "--times", "-10", "--mode", "or less"}), 0,
                 "172802\n", nullptr, nullptr},
        TCliCase{"MinusZeroBecomesOne", C({"--planned-tokens=11000000", "--times=-0"}), 0,
                 "209762\n", nullptr, nullptr},
        TCliCase{"ModeWord", C({"--planned-tokens=11000000", "--times=2", "--mode=exactly"}), 0,
                 "26220\n", nullptr, nullptr},
        TCliCase{"ModeDashed", C({"--planned-tokens=11000000", "--times=10", "--mode=or-less"}), 0,
                 "172802\n", nullptr, nullptr},
        TCliCase{"ModeDigit", C({"--planned-tokens=11000000", "--times=10", "--mode=0"}), 0,
                 "38905\n", nullptr, nullptr},
        TCliCase{"FrequencyZeroShowsAsOne",
                 C({"--planned-tokens=11000000", "--planned-types=104880", "--mode=or less"}), 0,
                 "1\n", nullptr, nullptr},
        TCliCase{"HexFrequency", C({"--planned-tokens=11000000", "--times=$A", "--mode=2"}), 0,
                 "172802\n", nullptr, nullptr},
        TCliCase{"TrailingSpaceLeavesFrequencyEmpty",
                 C({"--planned-tokens=11000000", "--planned-types=100", "--times=1 "}), 0,
                 "1403369\n", nullptr, nullptr},
        TCliCase{"FrequencyPastRangeIsEmpty",
                 C({"--planned-tokens=11000000", "--planned-types=100", "--times=2147483648"}), 0,
                 "1403369\n", nullptr, nullptr},
        TCliCase{"SpacesAroundDouble", C({"--planned-tokens=  11000000  ", "--times=1"}), 0,
                 "209762\n", nullptr, nullptr},
        TCliCase{
            "CommaIsNotThePointOfTheCLocale", C({"--planned-tokens=11000000,5", "--times=1"}), 1,
            "", "Exactly two boxes should be filled.",
            "quorsel-cli: --planned-tokens: cannot read '11000000,5' as a finite number with the "
            "decimal point '.'\n"},
        // The option that does not read is named with its text, before the window's own message
        // that does not say which.
        TCliCase{
            "CurrentFigureOutOfRangeIsNamed",
            {"--tokens=1e309", "--types=2000000", "--hapax=1000000", "--planned-tokens=1e9",
             "--times=1"},
            1,
            "",
            "Number of tokens, types and hapax legomena must be greater than 0.",
            "quorsel-cli: --tokens: cannot read '1e309' as a finite number with the decimal point "
            "'.'\n"},
        TCliCase{
            "CurrentFigureNotANumberIsNamed",
            {"--tokens=100000000", "--types=nan", "--hapax=1000000", "--planned-tokens=1e9",
             "--times=1"},
            1,
            "",
            "Number of tokens, types and hapax legomena must be greater than 0.",
            "quorsel-cli: --types: cannot read 'nan' as a finite number with the decimal point "
            "'.'\n"},
        TCliCase{
            "CurrentFigureWithACommaIsNamed", C({"--hapax=1,5e5", "--planned-tokens=1e9"}), 1, "",
            "Number of tokens, types and hapax legomena must be greater than 0.",
            "quorsel-cli: --hapax: cannot read '1,5e5' as a finite number with the decimal point "
            "'.'\n"},
        TCliCase{"FrequencyNotAWholeNumberIsNamed", C({"--planned-tokens=11000000", "--times=1.5"}),
                 1, "", "Exactly two boxes should be filled.",
                 "quorsel-cli: --times: cannot read '1.5' as a whole number from -2147483648 to "
                 "2147483647\n"},
        // A whole number beyond the box's 32 bits is no typo of its form: the range is named.
        TCliCase{"FrequencyBeyondItsRangeIsNamed",
                 C({"--planned-tokens=11000000", "--times=3000000000"}), 1, "",
                 "Exactly two boxes should be filled.",
                 "quorsel-cli: --times: cannot read '3000000000' as a whole number from "
                 "-2147483648 to 2147483647\n"},
        // Three given, one not read: the calculation goes on with that box as the empty one, and
        // says so.
        TCliCase{
            "UnreadPlannedFigureIsTakenAsTheEmptyBox",
            C({"--planned-tokens=1,5e7", "--planned-types=26000", "--times=2", "--mode=exactly"}),
            0, "10816001\n",
            "quorsel-cli: warning: --planned-tokens: cannot read '1,5e7' as a finite number with "
            "the "
            "decimal point '.', so it was taken as the empty box and calculated",
            nullptr},
        // A current corpus that the window's checks stop at is no calculation, so nothing was
        // taken as the empty box.
        TCliCase{"UnreadPlannedFigureBesideAWrongCorpusIsNoWarning",
                 C({"--hapax=300000", "--planned-tokens=1,5e7", "--planned-types=26000",
                    "--times=2", "--mode=exactly"}),
                 1, "", nullptr,
                 "quorsel-cli: --planned-tokens: cannot read '1,5e7' as a finite number with the "
                 "decimal point '.'\nThe number of hapax legomena cannot be greater than the "
                 "number of all types.\n"},
        TCliCase{"PlannedFiguresThatAllReadAreNotNamed",
                 C({"--planned-tokens=11000000", "--times=1", "--planned-types="}), 0, "209762\n",
                 nullptr, "Your current corpus is quite small"},
        TCliCase{
            "WrongGrowthExponentStillComesFirst",
            C({"--tokens=1e309", "--planned-tokens=11000000", "--times=1", "--growth-exponent=2"}),
            1, "", nullptr, "The growth exponent must be a number above 0 and at most 1.\n"},
        TCliCase{"OverflowIsExitThree",
                 {"--tokens=1E200", "--types=1E200", "--hapax=1E200", "--planned-tokens=1E200",
                  "--times=1"},
                 3,
                 "",
                 "Floating point overflow.",
                 nullptr},
        TCliCase{"EndlessGrowthIsExitOne",
                 {"--tokens=100000000", "--types=1000000", "--hapax=500000",
                  "--planned-tokens=1E17", "--times=1"},
                 1,
                 "",
                 nullptr,
                 "The planned corpus is too large"},
        TCliCase{"UnknownMode", C({"--mode=sometimes"}), 2, "", nullptr, "quorsel-cli: "},
        TCliCase{"UnknownOption", {"--colour"}, 2, "", nullptr, "quorsel-cli: "},
        TCliCase{"MissingValue", {"--times"}, 2, "", nullptr, "quorsel-cli: "},
        TCliCase{"PositionalArgument", {"100"}, 2, "", nullptr, "quorsel-cli: "},
        TCliCase{"FlagWithValue", {"--progress=yes"}, 2, "", nullptr, "quorsel-cli: "},
        TCliCase{"VersionOfTheProject",
                 {"--version"},
                 0,
                 "quorsel-cli " QUORSEL_VERSION "\n",
                 nullptr,
                 nullptr},
        // Curves and spectra: tables of the shortest doubles that read back (worked out apart
        // with another language's shortest printing), messages as usual.
        TCliCase{"CurveOfTheTypeQuestion",
                 C({"--planned-tokens=10000002", "--times=2", "--mode=exactly", "--curve=3"}), 0,
                 "tokens,types,hapax,selected\n"
                 "1e+07,2e+05,1e+05,25000\n"
                 "10000001,200000.0099999995,100000.00499999976,25000.00124999994\n"
                 "10000003,200000.02999999703,100000.01499999852,25000.00374999963\n",
                 "Your current corpus is quite small and this algorithm cannot give you reliable "
                 "results.  For reliable results you need at least 100 M tokens",
                 nullptr},
        TCliCase{"CurveOfTheFrequencyQuestionHasNoSelected",
                 C({"--planned-tokens=10000000", "--planned-types=9", "--curve=2"}), 0,
                 "tokens,types,hapax\n1e+07,2e+05,1e+05\n"
                 "10000001,200000.0099999995,100000.00499999976\n",
                 nullptr, nullptr},
        TCliCase{"CurveOfAStoppedCalculationIsNoTable", C({"--times=2", "--curve=10"}), 1, "",
                 "Exactly two boxes should be filled.", nullptr},
        TCliCase{"Spectrum", C({"--planned-tokens=10000000", "--spectrum=2"}), 0,
                 "times,exactly,or-less,or-more\n"
                 "1,100000.00499999976,100000.00499999976,200000.0099999995\n"
                 "2,25000.00124999994,125000.0062499997,100000.00499999976\n",
                 nullptr, nullptr},
        TCliCase{"SpectrumValidatesTheCurrentCorpus",
                 {"--tokens=5", "--types=6", "--hapax=1", "--planned-tokens=9", "--spectrum=2"},
                 1,
                 "",
                 "The number of types cannot be greater than the number of tokens.",
                 nullptr},
        TCliCase{"SpectrumNeedsPlannedTokens", C({"--spectrum=3"}), 2, "", nullptr,
                 "quorsel-cli: --spectrum needs --planned-tokens"},
        TCliCase{"CurveOfOnePoint", C({"--curve=1"}), 2, "", nullptr, "quorsel-cli: --curve"},
        TCliCase{"SpectrumPastTheRange", C({"--planned-tokens=1e8", "--spectrum=1000001"}), 2, "",
                 nullptr, "quorsel-cli: --spectrum"},
        TCliCase{"CurveAndSpectrumExcludeEachOther",
                 C({"--planned-tokens=1e8", "--spectrum=3", "--curve=3"}), 2, "", nullptr,
                 "quorsel-cli: --batch, --curve and --spectrum exclude each other"},
        TCliCase{"JobsWithoutBatch", C({"--jobs=2"}), 2, "", nullptr, "quorsel-cli: --jobs"},
        TCliCase{"BatchFileMissingSaysWhy",
                 {"--batch=/nonexistent/rows.csv"},
                 2,
                 "",
                 "quorsel-cli: cannot read '/nonexistent/rows.csv': No such file or directory",
                 nullptr},
        TCliCase{"CountWithCurveOfAFrequencyList",
                 {"--count", "--curve=3", "--input-format=frequency-list", "-"},
                 2,
                 "",
                 nullptr,
                 "quorsel-cli: --curve needs the reading order of the tokens, and a frequency list "
                 "has none"},
        TCliCase{"CountWithMode",
                 {"--count", "--mode=exactly", "-"},
                 2,
                 "",
                 nullptr,
                 "quorsel-cli: --count cannot be combined with --mode"},
        TCliCase{"GrowthExponentOutOfRangeStopsFirst",
                 C({"--planned-tokens=11000000", "--times=1", "--growth-exponent=1.5"}), 1, "",
                 "The growth exponent must be a number above 0 and at most 1.", nullptr},
        TCliCase{"GrowthExponentEmpty", C({"--planned-tokens=11000000", "--growth-exponent="}), 2,
                 "", nullptr, "quorsel-cli: --growth-exponent needs a number"},
        TCliCase{"CountWithGrowthExponent",
                 {"--count", "--growth-exponent=0.5", "-"},
                 2,
                 "",
                 nullptr,
                 "quorsel-cli: --count cannot be combined with --growth-exponent"},
        TCliCase{"CountWithSpectrumNamesTheExclusion",
                 {"--count", "--spectrum=5", "-"},
                 2,
                 "",
                 nullptr,
                 "quorsel-cli: --count cannot be combined with --spectrum"}),
    test::CaseName<TCliCase>);

// The same texts as a batch row and as a single run give the same result and messages.
TEST(CliTest, BatchRowsAreSingleRuns) {
  const std::vector<std::vector<std::string>> rows = {
      {"150000000", "", "2", "exactly"},
      {"", "2100000", "1", "or more"},
      {"110000000", "100", "", "or less"},
      {"1E17", "", "1", "or more"},
  };
  const TScratchFolder scratch;
  const std::string path = scratch.File("batch-rows.csv");
  {
    std::ofstream file(path);
    file << "planned-tokens,planned-types,times,mode\n";
    for (const auto& row : rows)
      file << row[0] << ',' << row[1] << ',' << row[2] << ',' << row[3] << '\n';
  }
  const std::vector<std::string> corpus = {"--tokens=100000000", "--types=2000000",
                                           "--hapax=1000000"};
  std::vector<std::string> args = corpus;
  args.insert(args.end(), {"--batch=" + path, "--jobs=2"});
  const test::TProcessResult batch = RunCli(args);
  ASSERT_EQ(batch.Status, 0) << batch.Err;
  const std::vector<std::string> lines = Lines(batch.Out);
  ASSERT_EQ(lines.size(), rows.size() + 1);
  EXPECT_EQ(lines[0], "planned-tokens,planned-types,times,mode,result,status,messages");
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::vector<std::string> single = corpus;
    single.insert(single.end(), {"--planned-tokens=" + rows[i][0], "--planned-types=" + rows[i][1],
                                 "--times=" + rows[i][2], "--mode=" + rows[i][3]});
    const test::TProcessResult run = RunCli(single);
    const std::string result = run.Status == 0 ? Lines(run.Out).at(0) : "";
    std::string messages;
    for (const std::string& line : Lines(run.Err))
      messages += (messages.empty() ? "" : " | ") + line;
    const std::string status = run.Status == 0 ? "ok" : "stopped";
    std::vector<std::string> fields = rows[i];
    fields.insert(fields.end(), {result, status, messages});
    EXPECT_EQ(lines[i + 1] + '\n', CsvLine(fields, ',')) << i;
  }
}

// --growth-exponent reaches every calculation of the command line: the result, the curve, the
// spectrum and the rows of a batch without a growth-exponent field of their own print what the
// command gives with that exponent.
TEST(CliTest, GrowthExponentReachesEveryCalculation) {
  const std::array<std::string, 6> boxes = {"10000000", "200000", "100000", "11000000", "", "2"};
  TTextWindow window;
  window.Type(boxes);
  window.ModeIndex = static_cast<int>(TMode::Exactly);
  window.GrowthExponent = "0.8";
  ASSERT_EQ(Calculate(window, window), TCalculateOutcome::Written);
  TTextWindow pathWindow;
  pathWindow.Type(boxes);
  pathWindow.ModeIndex = static_cast<int>(TMode::Exactly);
  pathWindow.GrowthExponent = "0.8";
  TGrowthPath path;
  ASSERT_EQ(Calculate(pathWindow, pathWindow, &path, 4), TCalculateOutcome::Written);
  const std::optional<std::vector<TSpectrumRow>> spectrum =
      CalculateSpectrum(pathWindow, pathWindow, 3);
  ASSERT_TRUE(spectrum);
  // The exponent changes what is printed: the model's own answer is another one.
  ASSERT_NE(window.Result, "26220");

  const std::vector<std::string> question =
      C({"--planned-tokens=11000000", "--times=2", "--mode=exactly", "--growth-exponent=0.8"});
  const test::TProcessResult single = RunCli(question);
  EXPECT_EQ(single.Out, PlatformLines(window.Result + "\n")) << single.Err;
  std::vector<std::string> curve = question;
  curve.push_back("--curve=4");
  EXPECT_EQ(RunCli(curve).Out, PlatformLines(PathTable(path)));
  EXPECT_EQ(RunCli(C({"--planned-tokens=11000000", "--spectrum=3", "--growth-exponent=0.8"})).Out,
            PlatformLines(SpectrumTable(*spectrum)));

  const TScratchFolder scratch;
  const std::string file = scratch.File("growth-exponent.csv");
  {
    std::ofstream rows(file);
    rows << "planned-tokens,growth-exponent\n11000000,\n11000000,0.8\n11000000,0.5\n";
  }
  const test::TProcessResult batch =
      RunCli(C({"--times=2", "--mode=exactly", "--growth-exponent=0.8", "--batch=" + file}));
  const std::vector<std::string> lines = Lines(batch.Out);
  ASSERT_EQ(lines.size(), 4u) << batch.Err;
  EXPECT_EQ(lines[1].substr(0, lines[1].find(",ok")), "11000000,," + window.Result);
  EXPECT_EQ(lines[2].substr(0, lines[2].find(",ok")), "11000000,0.8," + window.Result);
  EXPECT_EQ(lines[3].substr(0, lines[3].find(",ok")), "11000000,0.5,26220");
}

TEST(CliTest, HelpDocumentsOptionsAndStatuses) {
  const test::TProcessResult run = RunCli({"--help"});
  EXPECT_EQ(run.Status, 0);
  // The spaces in "70   an internal" tie the number to its line in the list of statuses; a bare 70
  // could match anywhere.
  for (const char* word :
       {"--planned-tokens", "--mode", "--progress", "Exit status", "130", "70   an internal"}) {
    EXPECT_NE(run.Out.find(word), std::string::npos) << word;
  }
}

// The example at the end of --help prints the answer written below it, and that answer is a
// corpus grown beyond the current one.
TEST(CliTest, HelpExamplePrintsItsAnswerWithGrowth) {
  const std::string help = kHelpText;
  std::size_t at = help.find("\nExample:");
  ASSERT_NE(at, std::string::npos);
  // Searching on from the heading skips any earlier line of the help that also begins with the
  // program's name.
  at = help.find("\n  quorsel-cli ", at);
  ASSERT_NE(at, std::string::npos);
  std::istringstream lines(help.substr(at + 1));
  std::string line, command;
  // Joins lines that end in a backslash, as a shell would. The loop stops at the first line
  // without one, which is still part of the command and is added after the loop.
  while (std::getline(lines, line) && !line.empty() && line.back() == '\\') {
    command += line.substr(0, line.size() - 1);
  }
  command += line;
  std::string answer;
  // The reader now stands just behind the command, so the next line must be the answer; only its
  // indentation is taken off.
  ASSERT_TRUE(std::getline(lines, answer));
  answer.erase(0, answer.find_first_not_of(' '));
  std::istringstream words(command);
  std::vector<std::string> args;
  std::string tokens;
  // Words are split at white space alone, so the example in the help must not use quoted
  // arguments.
  for (std::string word; words >> word;) {
    if (word == "quorsel-cli") continue;
    // 9 is the length of "--tokens=", so what remains is the size of the current corpus.
    if (word.rfind("--tokens=", 0) == 0) tokens = word.substr(9);
    args.push_back(word);
  }
  ASSERT_FALSE(tokens.empty()) << command;
  const test::TProcessResult run = RunCli(args);
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(Lines(run.Out), std::vector<std::string>{answer}) << command;
  // Comparing the answer with the current tokens makes sense only while the example asks for a
  // corpus size.
  EXPECT_GT(std::stod(answer), std::stod(tokens)) << "the example shows no growth";
}

// A program that cannot start is an error of the test run, and nothing is signalled.
TEST(CliTest, ProgramThatCannotStartIsReported) {
  // The failure must come as an exception and not as a status, which a test could take for the
  // program's own.
  EXPECT_THROW(test::RunProcess(std::string(QUORSEL_CLI_PATH) + ".missing", {}),
               std::runtime_error);
}

// Text-mode output ends each line as the platform does: CR LF on Windows, written once.
TEST(CliTest, LinesEndAsThePlatformEndsThem) {
  const test::TProcessResult help = RunCli({"--help"});
  EXPECT_EQ(help.Out, PlatformLines(kHelpText));
  const test::TProcessResult message = RunCli(C({"--planned-tokens=11000000"}));
  // With 10 million tokens the size warning comes first, then the message that stops the
  // calculation; each must end in one platform line end.
  EXPECT_EQ(message.Err,
            PlatformLines(std::string(kQuiteSmall) + "\nExactly two boxes should be filled.\n"));
}

// About 2 * 10^8 steps: long enough to see progress drawn and to be interrupted.
const std::vector<std::string> kLongRun = {"--tokens=100000000", "--types=2000000",
                                           "--hapax=1000000", "--planned-tokens=300000000",
                                           "--times=1"};

TEST(CliTest, ProgressIsDrawnAndClearedOnStandardError) {
  std::vector<std::string> args = kLongRun;
  // Standard error is captured here and is no terminal, so progress has to be asked for, as
  // NoProgressWhenStandardErrorIsNotATerminal shows.
  args.push_back("--progress");
  const test::TProcessResult run = RunCli(args);
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_FALSE(run.Out.empty());
  EXPECT_NE(run.Err.find('%'), std::string::npos);
  EXPECT_NE(run.Err.find("left"), std::string::npos);
  // Cleared at the end: the last thing written returns the cursor over a blank line.
  ASSERT_FALSE(run.Err.empty());
  EXPECT_EQ(run.Err.back(), '\r');
  // Each drawing goes over the last by a carriage return. This also relies on the corpus having
  // exactly 10^8 tokens, since one token fewer would add a warning with a line end.
  EXPECT_EQ(run.Err.find('\n'), std::string::npos);
}

// The percentages drawn rise from 0 towards 100 as the calculation goes.
TEST(CliTest, ProgressPercentagesRiseWithTheSteps) {
  // 200 million steps: a second or more, several lines a tenth of a second apart.
  std::vector<std::string> args = kLongRun;
  args.push_back("--progress");
  const test::TProcessResult run = RunCli(args);
  ASSERT_EQ(run.Status, 0) << run.Err;
  std::vector<double> percentages;
  for (std::size_t at = run.Err.find('%'); at != std::string::npos;
       at = run.Err.find('%', at + 1)) {
    const std::size_t line = run.Err.rfind('\r', at);
    percentages.push_back(std::stod(run.Err.substr(line + 1, at - line - 1)));
  }
  ASSERT_GE(percentages.size(), 2u) << run.Err;
  for (std::size_t i = 0; i < percentages.size(); ++i) {
    EXPECT_GE(percentages[i], i == 0 ? 0.0 : percentages[i - 1]) << run.Err;
    EXPECT_LE(percentages[i], 100.0) << run.Err;
  }
  // The last line is drawn at most a tenth of a second before the end of a run of seconds.
  EXPECT_GE(percentages.back(), 50.0) << run.Err;
}

TEST(CliTest, NoProgressWhenStandardErrorIsNotATerminal) {
  const test::TProcessResult run = RunCli(kLongRun);
  EXPECT_EQ(run.Status, 0);
  // Empty means no size warning either, which holds because 10^8 tokens is the first size without
  // one.
  EXPECT_EQ(run.Err, "");
}

// Waits until `ready` holds for the program's output so far; false when the program ended first.
template <class TReady>
bool AwaitOutput(const test::TProcess& cli, TReady&& ready) {
  // 6000 pauses of 10 milliseconds give the program about a minute; false is returned only after
  // that.
  for (int i = 0; i < 6000; ++i) {  // a bound for a program that never writes, not a timing
    // Asked before the first pause, so output that is already there costs no waiting.
    if (ready(cli)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(CliTest, InterruptCancels) {
  std::vector<std::string> args = kLongRun;
  args[3] = "--planned-tokens=5000000000";  // far longer than the test waits
  args.push_back("--progress");
  test::TProcess cli(QUORSEL_CLI_PATH, args);
  // Progress shows that the calculation has begun, and with it the handling of Ctrl-C.
  ASSERT_TRUE(AwaitOutput(cli, [](const test::TProcess& p) { return !p.ErrSoFar().empty(); }));
  // An interrupt sent before the program handles it would simply kill it, which is why the test
  // first waits for output.
  cli.Interrupt();
  const test::TProcessResult run = cli.Wait();
  // 130 is 128 + 2, the status a shell reports for SIGINT, but here the program must return it
  // itself, as the next check shows.
  EXPECT_EQ(run.Status, 130);
  EXPECT_FALSE(run.Signalled);
  EXPECT_EQ(run.Out, "");
  // The program ended itself: it cleared its progress line (a killed one cannot).
  ASSERT_FALSE(run.Err.empty());
  EXPECT_EQ(run.Err.back(), '\r');
}

// Each row of a batch is written as soon as it and the rows before it are done: a script reads
// the first row while the second still grows, and Ctrl-C then leaves the rows done.
TEST(CliTest, BatchRowsAreWrittenAsTheyAreDoneAndKeptOnCtrlC) {
  const TScratchFolder scratch;
  const std::string path = scratch.File("batch-early.csv");
  std::ofstream(path) << "label,planned-tokens\nshort,110000000\nlong,9000000000\n";
  test::TProcess cli(QUORSEL_CLI_PATH, {"--tokens=100000000", "--types=2000000", "--hapax=1000000",
                                        "--times=1", "--batch=" + path});
  const bool firstRow =
      AwaitOutput(cli, [](const test::TProcess& p) { return Lines(p.OutSoFar()).size() >= 2; });
  cli.Interrupt();
  const test::TProcessResult run = cli.Wait();
  ASSERT_TRUE(firstRow) << run.Out;
  EXPECT_EQ(run.Status, 130);
  EXPECT_FALSE(run.Signalled);
  const std::string single = RunCli({"--tokens=100000000", "--types=2000000", "--hapax=1000000",
                                     "--times=1", "--planned-tokens=110000000"})
                                 .Out;
  EXPECT_EQ(run.Out,
            PlatformLines("label,planned-tokens,result,status,messages\nshort,110000000,") +
                single.substr(0, single.size() - PlatformLines("\n").size()) +
                PlatformLines(",ok,\n"));
}

#ifndef _WIN32
// SIGTERM (kill, timeout, systemd) and SIGHUP (a closed terminal) end a batch as Ctrl-C does:
// the rows done are written whole, and the status is 128 + the signal, the program ending itself.
TEST(CliTest, TermAndHangUpEndABatchAsCtrlCDoes) {
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("quorsel-batch-signal-" + std::to_string(getpid()) + ".csv"))
                               .string();
  // Many short rows before a long one: a signal while they are written finds rows half out.
  {
    std::ofstream file(path);
    file << "label,planned-tokens\n";
    for (int i = 0; i < 2000; ++i) file << "row " << i << "," << 100000001 + i << "\n";
    file << "long,9000000000\n";
  }
  for (const int signal : {SIGTERM, SIGHUP}) {
    test::TProcess cli(QUORSEL_CLI_PATH, {"--tokens=100000000", "--types=2000000",
                                          "--hapax=1000000", "--times=1", "--batch=" + path});
    const bool someRows =
        AwaitOutput(cli, [](const test::TProcess& p) { return Lines(p.OutSoFar()).size() >= 2; });
    cli.Signal(signal);
    const test::TProcessResult run = cli.Wait();
    ASSERT_TRUE(someRows) << signal;
    EXPECT_EQ(run.Status, 128 + signal) << run.Err;
    EXPECT_FALSE(run.Signalled) << signal;
    ASSERT_FALSE(run.Out.empty());
    EXPECT_EQ(run.Out.back(), '\n') << signal;
    std::istringstream in(run.Out);
    TCsvReader reader(in);
    std::vector<std::string> fields;
    ASSERT_TRUE(reader.ReadHeader(fields));
    std::size_t rows = 0;
    for (; reader.ReadRow(fields); ++rows) {
      ASSERT_EQ(fields.size(), 5u) << signal;
      EXPECT_EQ(fields[0], "row " + std::to_string(rows)) << signal;
      EXPECT_EQ(fields[3], "ok") << signal;
    }
    EXPECT_GE(rows, 1u) << signal;
    EXPECT_LE(rows, 2000u) << signal;
  }
  std::filesystem::remove(path);
}

// --jobs=15 under a limit of address space (`ulimit -v 800000`) runs the batch, whatever number
// of threads the system grants it, with the results of a run without the limit.
TEST(CliTest, BatchOfManyJobsRunsUnderAnAddressSpaceLimit) {
  if (kUnderAddressSanitizer) {
    GTEST_SKIP() << "AddressSanitizer needs more address space than the limit leaves";
  }
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("quorsel-batch-jobs-" + std::to_string(getpid()) + ".csv"))
                               .string();
  {
    std::ofstream file(path);
    file << "planned-tokens\n";
    for (int i = 0; i < 50; ++i) file << 100000001 + i * 1000 << "\n";
  }
  const std::string args =
      "--tokens=100000000 --types=2000000 --hapax=1000000 --times=1 --jobs=15 --batch=" + path;
  const test::TProcessResult free =
      test::RunProcess("/bin/sh", {"-c", "exec \"$0\" $1", QUORSEL_CLI_PATH, args});
  const test::TProcessResult limited = test::RunProcess(
      "/bin/sh", {"-c", "ulimit -v 800000 && exec \"$0\" $1", QUORSEL_CLI_PATH, args});
  std::filesystem::remove(path);
  EXPECT_EQ(free.Status, 0) << free.Err;
  EXPECT_EQ(Lines(free.Out).size(), 51u);
  EXPECT_EQ(limited.Status, 0) << limited.Err;
  EXPECT_EQ(limited.Err, "");
  EXPECT_EQ(limited.Out, free.Out);
}

// True once the process `pid` has `path` open, within a bound far beyond the time that takes.
bool AwaitOpenFile(int pid, const std::string& path) {
  const std::filesystem::path fds = "/proc/" + std::to_string(pid) + "/fd";
  for (int i = 0; i < 500; ++i) {
    std::error_code error;
    for (const auto& fd : std::filesystem::directory_iterator(fds, error)) {
      if (std::filesystem::read_symlink(fd.path(), error) == path) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

class CliFifoWithoutWriterTest : public ::testing::TestWithParam<int> {};

// A --batch FIFO that no writer has opened yet is opened at once, without waiting for one, so
// that Ctrl-C or SIGTERM ends the batch while no writer comes; a writer let in after a bound ends
// a program that waited in the open all the same.
TEST_P(CliFifoWithoutWriterTest, SignalEndsTheBatchWhileNoWriterCame) {
  test::TFifo fifo((std::filesystem::temp_directory_path() /
                    ("quorsel-batch-nowriter-" + std::to_string(getpid())))
                       .string());
  ASSERT_TRUE(fifo.Made());
  test::TProcess cli(QUORSEL_CLI_PATH, {"--tokens=100000000", "--types=2000000", "--hapax=1000000",
                                        "--times=1", "--batch=" + fifo.Path});
  const bool opened = AwaitOpenFile(cli.Pid(), fifo.Path);
  cli.Signal(GetParam());
  std::promise<void> ended;
  std::future<void> waited = ended.get_future();
  bool writerLetIn = false;
  std::thread bound([&] {
    if (waited.wait_for(std::chrono::seconds(10)) == std::future_status::ready) return;
    writerLetIn = true;
    fifo.ComeAndGo();
  });
  const test::TProcessResult run = cli.Wait();
  ended.set_value();
  bound.join();
  EXPECT_TRUE(opened) << "the FIFO was not opened while no writer came";
  EXPECT_FALSE(writerLetIn) << "the signal did not end the program while no writer came";
  EXPECT_EQ(run.Status, 128 + GetParam()) << run.Err;
  EXPECT_FALSE(run.Signalled);
  EXPECT_EQ(run.Out, "");
}

INSTANTIATE_TEST_SUITE_P(Signals, CliFifoWithoutWriterTest, ::testing::Values(SIGINT, SIGTERM),
                         [](const ::testing::TestParamInfo<int>& signal) {
                           return std::string(signal.param == SIGINT ? "CtrlC" : "Term");
                         });

// A reader that goes away (`| head -c 1`) ends the program quietly with SIGPIPE's status, as
// filters end, in every mode that writes much: no message, not the status of a full disk.
TEST(CliTest, ClosedPipeEndsQuietlyAsFiltersDo) {
  std::signal(SIGPIPE, SIG_DFL);  // a signal ignored here would be ignored by the program too
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("quorsel-batch-pipe-" + std::to_string(getpid()) + ".csv"))
                               .string();
  {
    std::ofstream file(path);
    file << "planned-tokens\n";
    for (int i = 0; i < 5000; ++i) file << 100000001 + i << "\n";
  }
  const std::string corpus = "--tokens=100000000 --types=2000000 --hapax=1000000 ";
  for (const std::string& args : {corpus + "--planned-tokens=200000000 --times=2 --curve=100000",
                                  corpus + "--times=1 --batch=" + path}) {
    const test::TProcessResult run = test::RunProcess(
        "/bin/sh", {"-c", "{ \"$0\" $1; echo \"status $?\" >&2; } | head -c 1 > /dev/null",
                    QUORSEL_CLI_PATH, args});
    EXPECT_EQ(run.Err, "status 141\n") << args;
  }
  std::filesystem::remove(path);
}
#endif

#ifdef QUORSEL_CLI_COUNTS
std::string Utf8(const std::filesystem::path& path) {
  const std::u8string name = path.u8string();
  return std::string(name.begin(), name.end());
}

// Files named in Czech and Japanese, with spaces, in a folder named in Czech, are counted and
// read as a batch whatever the system's code page holds; a missing one is named in its message
// as it was given.
TEST(CliTest, FileNamesInAnyScript) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() /
      Utf8Path("quorsel-n\u00e1zvy-" + std::to_string(std::random_device()()));
  std::filesystem::create_directories(folder);
  const auto write = [&](const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = folder / Utf8Path(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return Utf8(path);
  };
  const std::string czech = write("P\u0159\u00edli\u0161 \u017elu\u0165ou\u010dk\u00fd.txt",
                                  "k\u016f\u0148 p\u011bl k\u016f\u0148\n");
  const std::string japanese = write("\u8a9e.txt", "p\u011bl \u00f3dy\n");
  const test::TProcessResult count = RunCli({"--count", czech, japanese});
  EXPECT_EQ(count.Status, 0) << count.Err;
  EXPECT_EQ(count.Out, PlatformLines("--tokens=5 --types=3 --hapax=1\n"));

  const std::vector<std::string> corpus = {"--tokens=100000000", "--types=2000000",
                                           "--hapax=1000000", "--times=1"};
  const std::string rows = "planned-tokens\n110000000\n";
  const auto batch = [&](const std::string& file) {
    std::vector<std::string> args = corpus;
    args.push_back("--batch=" + file);
    return RunCli(args);
  };
  const test::TProcessResult named = batch(write("d\u00e1vka \u4e00\u62ec.csv", rows));
  const test::TProcessResult plain = batch(write("plain.csv", rows));
  EXPECT_EQ(named.Status, 0) << named.Err;
  EXPECT_EQ(Lines(named.Out).size(), 2u);
  EXPECT_EQ(named.Out, plain.Out);

  const std::string missing = Utf8(folder / Utf8Path("chyb\u00ed \u7121\u3044.txt"));
  const test::TProcessResult none = RunCli({"--count", missing});
  EXPECT_EQ(none.Status, 2);
  EXPECT_EQ(none.Err, PlatformLines("quorsel-cli: " + missing + ": No such file or directory\n"));
  std::filesystem::remove_all(folder);
}

// A corpus on standard input is counted byte for byte as the same file named: a Ctrl-Z (0x1A),
// which a text stream on Windows reads as the end, is a byte like any other, and CR LF stays two.
TEST(CliTest, CorpusOnStandardInputIsCountedAsTheSameFileNamed) {
  const TScratchFolder folder;
  const struct {
    const char* format;
    std::string bytes;
    const char* figures;
  } cases[] = {
      {"text", "one\x1A two two\r\nthree\r\n", "--tokens=4 --types=3 --hapax=2\n"},
      {"vertical", "a\r\n\x1A\r\nb\r\na\r\n", "--tokens=4 --types=3 --hapax=2\n"},
      {"frequency-list", "a\t2\r\n\x1A\t1\r\nb\t3\r\n", "--tokens=6 --types=3 --hapax=1\n"},
  };
  for (const auto& c : cases) {
    const std::string file = folder.File(std::string("corpus-") + c.format);
    std::ofstream(file, std::ios::binary) << c.bytes;
    const std::string format = std::string("--input-format=") + c.format;
    const test::TProcessResult named = RunCli({"--count", format, file});
    const test::TProcessResult piped =
        test::RunProcess(QUORSEL_CLI_PATH, {"--count", format, "-"}, file);
    EXPECT_EQ(named.Status, 0) << c.format << ": " << named.Err;
    EXPECT_EQ(named.Out, PlatformLines(c.figures)) << c.format;
    EXPECT_EQ(piped.Status, 0) << c.format << ": " << piped.Err;
    EXPECT_EQ(piped.Out, PlatformLines(c.figures)) << c.format;
  }
}
#endif

// A batch file of old Mac line ends (CR alone) is read as one of LF; a quote never closed ends
// the batch with status 2 and the line it opened in, after the rows before it.
TEST(CliTest, BatchFileOfCrEndsAndOfAnUnclosedQuote) {
  const std::string path =
      (std::filesystem::temp_directory_path() /
       ("quorsel-batch-ends-" + std::to_string(std::random_device()()) + ".csv"))
          .string();
  const std::vector<std::string> corpus = {"--tokens=100000000", "--types=2000000",
                                           "--hapax=1000000", "--times=1", "--batch=" + path};
  const std::string single =
      Lines(RunCli({"--tokens=100000000", "--types=2000000", "--hapax=1000000", "--times=1",
                    "--planned-tokens=110000000"})
                .Out)
          .at(0);
  const std::string header = "label,planned-tokens,result,status,messages\n";
  const struct {
    const char* text;
    int status;
    std::string out;
    std::string err;
  } cases[] = {
      {"label,planned-tokens\ra,110000000\rb,110000000\r", 0,
       header + "a,110000000," + single + ",ok,\nb,110000000," + single + ",ok,\n", ""},
      {"label,planned-tokens\na,110000000\n\"b,110000000\nc,110000000\n", 2,
       header + "a,110000000," + single + ",ok,\n",
       "quorsel-cli: " + path + ": a quote opened in line 3 is never closed\n"},
  };
  for (const auto& c : cases) {
    std::ofstream(path, std::ios::binary) << c.text;
    const test::TProcessResult run = RunCli(corpus);
    EXPECT_EQ(run.Status, c.status) << c.text;
    EXPECT_EQ(run.Out, PlatformLines(c.out)) << c.text;
    EXPECT_EQ(run.Err, PlatformLines(c.err)) << c.text;
  }
  std::filesystem::remove(path);
}

#ifndef _WIN32
// A FIFO the test writes to. It is held open for reading and writing, so that the program's
// reading end opens at once and its input never ends while the FIFO is open; closing it ends the
// input.
class TOpenFifo {
 public:
  TOpenFifo()
      : path_((std::filesystem::temp_directory_path() /
               ("quorsel-batch-fifo-" + std::to_string(getpid())))
                  .string()) {
    std::filesystem::remove(path_);
    if (mkfifo(path_.c_str(), 0600) != 0) throw std::runtime_error("mkfifo " + path_);
    fd_ = open(path_.c_str(), O_RDWR | O_CLOEXEC);
    if (fd_ < 0) throw std::runtime_error("open " + path_);
  }
  ~TOpenFifo() {
    Close();
    std::filesystem::remove(path_);
  }
  TOpenFifo(const TOpenFifo&) = delete;
  TOpenFifo& operator=(const TOpenFifo&) = delete;

  const std::string& Path() const { return path_; }
  void Write(const std::string& text) {
    for (std::size_t at = 0; at < text.size();) {
      const ssize_t wrote = ::write(fd_, text.data() + at, text.size() - at);
      if (wrote <= 0) throw std::runtime_error("write " + path_);
      at += static_cast<std::size_t>(wrote);
    }
  }
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  std::string path_;
  int fd_ = -1;
};

// Waits for the program; if it has not ended after a bound far beyond the time it needs, ends its
// input, so that a program that does not end by itself ends all the same. `inputEnded` tells
// which it was.
test::TProcessResult WaitEndingInput(test::TProcess& cli, TOpenFifo& fifo, bool& inputEnded) {
  // The promise serves as a timer that can be cut short: the thread wakes either when it is
  // fulfilled or after ten seconds.
  std::promise<void> ended;
  std::future<void> waited = ended.get_future();
  inputEnded = false;
  std::thread bound([&] {
    if (waited.wait_for(std::chrono::seconds(10)) == std::future_status::ready) return;
    // Written by the thread and read by the caller only after join, so the plain bool needs no
    // lock.
    inputEnded = true;
    fifo.Close();
  });
  test::TProcessResult run = cli.Wait();
  // Must come before join, or each run would wait out the full ten seconds.
  ended.set_value();
  bound.join();
  return run;
}

struct TWaitingBatchCase {
  const char* name;
  bool standardInput;  // --batch=- reading the FIFO, or --batch=FIFO
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const TWaitingBatchCase& c, std::ostream* out) { *out << c.name; }

class CliWaitingBatchTest : public ::testing::TestWithParam<TWaitingBatchCase> {};

// A row is written as soon as it is done while the input waits for the next one, and Ctrl-C
// then ends the program at once with the rows done written, the input still open. The file has
// a byte-order mark, CR LF and a quoted line break.
TEST_P(CliWaitingBatchTest, RowsAreWrittenAndCtrlCEndsWhileTheInputWaits) {
  const std::vector<std::string> corpus = {"--tokens=100000000", "--types=2000000",
                                           "--hapax=1000000", "--times=1"};
  auto single = [&](const std::string& planned) {
    std::vector<std::string> args = corpus;
    args.push_back("--planned-tokens=" + planned);
    return Lines(RunCli(args).Out).at(0);
  };
  // CsvLine quotes the first field because of its line break, and the CR LF inside must come out
  // as it went in, while the rows themselves end in a plain line feed.
  const std::string expectedFirst =
      "label,planned-tokens,result,status,messages\n" +
      CsvLine({"first\r\nrow", "110000000", single("110000000"), "ok", ""}, ',');
  const std::string expectedBoth =
      expectedFirst + CsvLine({"second", "120000000", single("120000000"), "ok", ""}, ',');

  TOpenFifo fifo;
  // The row is complete with its closing CR LF, but the FIFO stays open, so the program cannot yet
  // know whether more will follow.
  fifo.Write("\xEF\xBB\xBFlabel,planned-tokens\r\n\"first\r\nrow\",110000000\r\n");
  std::vector<std::string> args = corpus;
  args.push_back("--batch=" + (GetParam().standardInput ? "-" : fifo.Path()));
  test::TProcess cli(QUORSEL_CLI_PATH, args,
                     GetParam().standardInput ? fifo.Path() : test::kNoInput);
  auto wrote = [](const std::string& text) {
    // Compares only the length, which is enough to stop waiting; the text itself is compared at
    // the end. The string is captured by value because the lambda outlives the call.
    return [text](const test::TProcess& p) { return p.OutSoFar().size() >= text.size(); };
  };
  // The second line is written only once the first row's result has come.
  const bool first = AwaitOutput(cli, wrote(expectedFirst));
  // Taken before the second row is sent, so it can hold nothing but the header and the first row.
  const std::string outFirst = cli.OutSoFar();
  bool second = false;
  if (first) {
    fifo.Write("second,120000000\r\n");
    second = AwaitOutput(cli, wrote(expectedBoth));
  }
  // Interrupted whatever came before, and the checks follow only after the program has ended, so a
  // failure leaves no process waiting on the FIFO.
  cli.Interrupt();
  bool inputEnded = false;
  const test::TProcessResult run = WaitEndingInput(cli, fifo, inputEnded);
  EXPECT_TRUE(first);
  EXPECT_EQ(outFirst, PlatformLines(expectedFirst));
  EXPECT_TRUE(second);
  EXPECT_FALSE(inputEnded) << "Ctrl-C did not end the program while its input was open";
  EXPECT_EQ(run.Status, 130) << run.Err;
  EXPECT_FALSE(run.Signalled);
  EXPECT_EQ(run.Out, PlatformLines(expectedBoth));
}

// Runs the same test with the FIFO as standard input and as a named file, since the program opens
// the two in different ways.
INSTANTIATE_TEST_SUITE_P(Inputs, CliWaitingBatchTest,
                         ::testing::Values(TWaitingBatchCase{"StandardInput", true},
                                           TWaitingBatchCase{"NamedFifo", false}),
                         test::CaseName<TWaitingBatchCase>);

// A full disk is an error in every mode, never a silent success.
TEST(CliTest, WritingToAFullDiskFails) {
  const TScratchFolder scratch;
  const std::string path = scratch.File("batch-full.csv");
  std::ofstream(path) << "planned-tokens\n110000000\n";
  const std::string count = scratch.File("count-full.txt");
  std::ofstream(count) << "a b a\n";
  const std::string corpus = "--tokens=100000000 --types=2000000 --hapax=1000000 ";
  for (const std::string& args :
       {corpus + "--planned-tokens=110000000 --times=1",
        corpus + "--planned-tokens=110000000 --times=1 --curve=5",
        corpus + "--planned-tokens=110000000 --spectrum=5", corpus + "--times=1 --batch=" + path,
        // The growth cap, printed with a status of its own, is written out all the same.
        std::string(
            "--tokens=9999999990 --types=1000 --hapax=500 --planned-types=1000.5 --times=1"),
        "--count " + count, "--count --curve=1000 " + count, std::string("--help"),
        std::string("--version")}) {
    const test::TProcessResult run =
        test::RunProcess("/bin/sh", {"-c", "exec \"$0\" $1 > /dev/full", QUORSEL_CLI_PATH, args});
    EXPECT_EQ(run.Status, 2) << args;
    EXPECT_FALSE(run.Signalled) << args;
    EXPECT_EQ(Lines(run.Err).back(),
              "quorsel-cli: cannot write standard output: No space left on device")
        << args;
  }
}

// A batch of the file `rows` under a file-size limit of 2 blocks of 512 bytes, its output sent
// to `out` by the shell's `redirect` (">" or ">>"). SIGXFSZ is left at its default, which ends a
// program that does not ignore it.
test::TProcessResult BatchUnderAFileLimit(const std::string& rows, const std::string& out,
                                          const std::string& redirect) {
  return test::RunProcess(
      "/bin/sh",
      {"-c", "trap - XFSZ; ulimit -f 2; exec \"$0\" $1 " + redirect + " \"$2\"", QUORSEL_CLI_PATH,
       "--tokens=100000000 --types=2000000 --hapax=1000000 --times=1 --batch=" + rows, out});
}

// The bytes of the file at `path`.
std::string FileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A batch whose output file reaches the file-size limit (what a full disk does to it, without a
// file system of its own) ends with the reason and status 2, the file cut back to its last whole
// row: every line has all its fields.
TEST(CliTest, BatchOutputCutByAFileSizeLimitEndsInAWholeRow) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("quorsel-limit-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string rows = (folder / "rows.csv").string();
  const std::string out = (folder / "out.csv").string();
  {
    std::ofstream file(rows);
    file << "label,planned-tokens\n";
    for (int i = 0; i < 200; ++i) file << "row " << i << "," << 100000001 + i << "\n";
  }
  // Some 25 rows of 200 fit.
  const test::TProcessResult run = BatchUnderAFileLimit(rows, out, ">");
  const std::string written = FileText(out);
  std::filesystem::remove_all(folder);
  EXPECT_EQ(run.Status, 2) << run.Err;
  EXPECT_EQ(run.Err, "quorsel-cli: cannot write standard output: File too large\n");
  ASSERT_FALSE(written.empty());
  EXPECT_LE(written.size(), 1024u);
  EXPECT_EQ(written.back(), '\n') << written;
  std::istringstream in(written);
  TCsvReader reader(in);
  std::vector<std::string> fields;
  ASSERT_TRUE(reader.ReadHeader(fields));
  std::size_t count = 0;
  for (; reader.ReadRow(fields); ++count) {
    ASSERT_EQ(fields.size(), 5u) << written;
    EXPECT_EQ(fields[0], "row " + std::to_string(count));
    EXPECT_EQ(fields[3], "ok");
  }
  EXPECT_GT(count, 0u) << written;
}

// Appended to (`>>`), an output file whose limit the header already crosses keeps all it held
// before: the cut-back goes to the file's end, not to the offset of a file just opened, 0.
TEST(CliTest, BatchAppendedToAFileAtItsLimitKeepsWhatTheFileHeld) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("quorsel-append-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string rows = (folder / "rows.csv").string();
  const std::string out = (folder / "out.csv").string();
  std::ofstream(rows) << "label,planned-tokens\nrow 0,100000001\n";
  const std::string before = std::string(999, 'x') + "\n";
  std::ofstream(out, std::ios::binary) << before;
  const test::TProcessResult run = BatchUnderAFileLimit(rows, out, ">>");
  const std::string written = FileText(out);
  std::filesystem::remove_all(folder);
  EXPECT_EQ(run.Status, 2) << run.Err;
  EXPECT_EQ(run.Err, "quorsel-cli: cannot write standard output: File too large\n");
  EXPECT_EQ(written, before);
}
#endif

}  // namespace
}  // namespace quorsel
