// quorsel-cli --count through the real binary: small corpora in each format with their figures
// worked out by hand, the bad-input cases, and the count as options of a calculation.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <sstream>
#include <thread>

#include "CorpusFolder.h"
#include "Fifo.h"
#include "Fortunes.h"
#include "ProcessRun.h"
#include "TestSupport.h"
#include "TimeLimit.h"
#include "command/GrowthFit.h"

namespace quorsel {
namespace {

using test::Lines;
using TRun = test::TProcessResult;

const std::string kNoHapax =
    "quorsel-cli: warning: the corpus has no hapax legomena; a calculation reads --hapax=0 as 1";

TRun RunCli(const std::vector<std::string>& args, const std::string& input = test::kNoInput) {
  return test::RunProcess(QUORSEL_CLI_PATH, args, input);
}

using test::TCorpusFolder;

struct TFile {
  const char* name;
  std::string bytes;
};

struct TCountCase {
  const char* name;
  const char* format;
  std::vector<TFile> files;
  const char* counts;        // standard output as it is
  const char* foldedCounts;  // with --fold-case
};

class CountCaseTest : public ::testing::TestWithParam<TCountCase> {};

TEST_P(CountCaseTest, FiguresWorkedOutByHand) {
  const TCountCase& c = GetParam();
  TCorpusFolder folder;
  std::vector<std::string> args = {"--count", std::string("--input-format=") + c.format};
  for (const TFile& file : c.files) args.push_back(folder.Write(file.name, file.bytes));
  const TRun exact = RunCli(args);
  EXPECT_EQ(exact.Status, 0) << exact.Err;
  EXPECT_EQ(exact.Out, std::string(c.counts) + "\n");
  // Nothing but the warnings of figures that are 0 (ZeroFiguresAreWarnedOf checks those).
  for (const std::string& line : Lines(exact.Err)) {
    EXPECT_EQ(line.rfind("quorsel-cli: warning: the corpus has no ", 0), 0u) << line;
  }
  args.push_back("--fold-case");
  const TRun folded = RunCli(args);
  EXPECT_EQ(folded.Status, 0) << folded.Err;
  EXPECT_EQ(folded.Out, std::string(c.foldedCounts) + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Formats, CountCaseTest,
    ::testing::Values(
        // The, cat, saw, the, Cat; folded: the ×2, cat ×2, saw.
        TCountCase{"TextWordsDifferingInCase",
                   "text",
                   {{"a.txt", "The cat saw the Cat.\n"}},
                   "--tokens=5 --types=5 --hapax=5",
                   "--tokens=5 --types=3 --hapax=1"},
        // beta once in each file is one type that occurs twice.
        TCountCase{"TextWordInTwoFiles",
                   "text",
                   {{"a.txt", "alpha beta"}, {"b.txt", "beta gamma\n"}},
                   "--tokens=4 --types=3 --hapax=2",
                   "--tokens=4 --types=3 --hapax=2"},
        // Punctuation and spaces are no tokens; 3.14 and a_b are one word each (UAX #29).
        TCountCase{"TextPunctuationNumbersCrLfAndMark",
                   "text",
                   {{"a.txt", "\xEF\xBB\xBF\"One,\" two -- 3.14 a_b!\r\nTwo?\r\n"}},
                   "--tokens=5 --types=5 --hapax=5",
                   "--tokens=5 --types=4 --hapax=3"},
        // Příliš žluťoučký kůň úpěl ďábelské ódy, Žluťoučký: 7 words; folded, žluťoučký ×2.
        TCountCase{"TextCzech",
                   "text",
                   {{"cs.txt",
                     "P\u0159\u00edli\u0161 \u017elu\u0165ou\u010dk\u00fd k\u016f\u0148 "
                     "\u00fap\u011bl \u010f\u00e1belsk\u00e9 \u00f3dy. "
                     "\u017dlu\u0165ou\u010dk\u00fd!\n"}},
                   "--tokens=7 --types=7 --hapax=7",
                   "--tokens=7 --types=6 --hapax=5"},
        // λόγος and ΛΌΓΟΣ: case folding, unlike lowering, also makes the final sigma σ.
        TCountCase{"TextGreekFinalSigma",
                   "text",
                   {{"el.txt", "\u03bb\u03cc\u03b3\u03bf\u03c2 \u039b\u038c\u0393\u039f\u03a3\n"}},
                   "--tokens=2 --types=2 --hapax=2",
                   "--tokens=2 --types=1 --hapax=0"},
        // 私は学生です。: 私 / は / 学生 / です by ICU's dictionary; the full stop is no token.
        TCountCase{"TextJapaneseWithoutSpaces",
                   "text",
                   {{"ja.txt", "\u79c1\u306f\u5b66\u751f\u3067\u3059\u3002\n"}},
                   "--tokens=4 --types=4 --hapax=4",
                   "--tokens=4 --types=4 --hapax=4"},
        // The, cat, the: the tags, the empty line and the other columns are no tokens; the mark
        // is not part of The.
        TCountCase{"VerticalTagsColumnsCrLfAndMark",
                   "vertical",
                   {{"a.vert",
                     "\xEF\xBB\xBFThe\tDT\r\n<doc id=\"1\">\r\ncat\tNN\r\n\r\nthe\r\n</doc>\r\n"}},
                   "--tokens=3 --types=3 --hapax=3",
                   "--tokens=3 --types=2 --hapax=1"},
        // A mark at the start of every file is skipped, the second's too: "beta" with a mark in
        // front would be a type of its own.
        TCountCase{"VerticalMarkAtTheStartOfTheSecondFile",
                   "vertical",
                   {{"a.vert",
                     "\xEF\xBB\xBF"
                     "alpha\nbeta\n"},
                    {"b.vert",
                     "\xEF\xBB\xBF"
                     "beta\n"}},
                   "--tokens=3 --types=2 --hapax=1",
                   "--tokens=3 --types=2 --hapax=1"},
        TCountCase{"FrequencyListMarkAtTheStartOfTheSecondFile",
                   "frequency-list",
                   {{"a.tsv", "alpha\t1\nbeta\t1\n"},
                    {"b.tsv",
                     "\xEF\xBB\xBF"
                     "beta\t2\r\n"}},
                   "--tokens=4 --types=2 --hapax=1",
                   "--tokens=4 --types=2 --hapax=1"},
        TCountCase{"VerticalWordInTwoFiles",
                   "vertical",
                   {{"a.vert", "alpha\nbeta"}, {"b.vert", "beta\ngamma\n"}},
                   "--tokens=4 --types=3 --hapax=2",
                   "--tokens=4 --types=3 --hapax=2"},
        // the 3 + 2, The 1, cat 1; folded: the 6, cat 1.
        TCountCase{"FrequencyListRepeatedItemsAndCase",
                   "frequency-list",
                   {{"a.tsv", "\xEF\xBB\xBFthe\t3\nThe\t1\r\ncat\t1\n\nthe\t2\n"}},
                   "--tokens=7 --types=3 --hapax=2",
                   "--tokens=7 --types=2 --hapax=1"},
        TCountCase{"FrequencyListItemInTwoFilesAndLargestCount",
                   "frequency-list",
                   {{"a.tsv", "beta\t1\nalpha\t9007199254740990\n"}, {"b.tsv", "beta\t1\n"}},
                   "--tokens=9007199254740992 --types=2 --hapax=0",
                   "--tokens=9007199254740992 --types=2 --hapax=0"},
        TCountCase{"EmptyFile",
                   "text",
                   {{"a.txt", ""}},
                   "--tokens=0 --types=0 --hapax=0",
                   "--tokens=0 --types=0 --hapax=0"}),
    test::CaseName<TCountCase>);

// One corpus written three ways: as running text, as a vertical file with its punctuation
// left out, and as its frequency list.
TEST(CountTest, TextVerticalAndFrequencyListAgree) {
  TCorpusFolder folder;
  const std::string text = folder.Write(
      "corpus.txt",
      "The dog saw the cat. The dog ran!\r\n\u017dlu\u0165ou\u010dk\u00fd k\u016f\u0148, "
      "\u017elu\u0165ou\u010dk\u00fd \u03bb\u03cc\u03b3\u03bf\u03c2 "
      "\u79c1\u306f\u5b66\u751f\u3067\u3059\u3002\n");
  const std::string vertical = folder.Write("corpus.vert",
                                            "<doc>\nThe\ndog\nsaw\nthe\ncat\nThe\ndog\nran\n</"
                                            "doc>\n<doc>\n\u017dlu\u0165ou\u010dk\u00fd\n"
                                            "k\u016f\u0148\n\u017elu\u0165ou\u010dk\u00fd\n\u03bb"
                                            "\u03cc\u03b3\u03bf\u03c2\n\u79c1\n\u306f\n"
                                            "\u5b66\u751f\n\u3067\u3059\n</doc>\n");
  const std::string list = folder.Write(
      "corpus.tsv",
      "The\t2\ndog\t2\nsaw\t1\nthe\t1\ncat\t1\nran\t1\n\u017dlu\u0165ou\u010dk\u00fd\t1\n"
      "k\u016f\u0148\t1\n\u017elu\u0165ou\u010dk\u00fd\t1\n\u03bb\u03cc\u03b3\u03bf\u03c2\t1\n"
      "\u79c1\t1\n\u306f\t1\n\u5b66\u751f\t1\n\u3067\u3059\t1\n");
  // 16 tokens; The and dog twice, 12 other types once. Folded: the ×3, dog ×2, žluťoučký ×2.
  for (const auto& [fold, expected] :
       {std::pair<const char*, const char*>{"--no-progress", "--tokens=16 --types=14 --hapax=12\n"},
        {"--fold-case", "--tokens=16 --types=12 --hapax=9\n"}}) {
    for (const auto& [format, file] :
         {std::pair{"text", text}, {"vertical", vertical}, {"frequency-list", list}}) {
      const TRun run = RunCli({"--count", std::string("--input-format=") + format, fold, file});
      EXPECT_EQ(run.Status, 0) << run.Err;
      EXPECT_EQ(run.Out, expected) << format << " " << fold;
    }
  }
}

TEST(CountTest, InvalidUtf8IsCountedAsReplacementWithOneWarning) {
  TCorpusFolder folder;
  const std::string good = folder.Write("good.txt", "ok\n");
  // \xE2\x82 is a character cut short (one replacement of 2 bytes), \xFF is never UTF-8.
  const std::string bad = folder.Write("bad.txt",
                                       "\xEF\xBB\xBFok x\xE2\x82 y ab\xFF"
                                       "cd\n");
  const TRun run = RunCli({"--count", good, bad});
  EXPECT_EQ(run.Status, 0);
  // ok ×2, x, y, ab, cd: the replacement characters split words and are no words themselves.
  EXPECT_EQ(run.Out, "--tokens=6 --types=5 --hapax=4\n");
  EXPECT_EQ(Lines(run.Err),
            std::vector<std::string>{"quorsel-cli: warning: 3 bytes of invalid UTF-8 counted as "
                                     "U+FFFD, the first at byte offset 7 of " +
                                     bad});

  // In a vertical file the replacement stays inside the token: a\uFFFD\uFFFDb twice is one type.
  const std::string vertical = folder.Write("bad.vert",
                                            "a\xC0\xAF"
                                            "b\ta\xC0\xAF"
                                            "b\na\xC0\xAF"
                                            "b\n");
  const TRun lines = RunCli({"--count", "--input-format=vertical", vertical});
  EXPECT_EQ(lines.Status, 0);
  EXPECT_EQ(lines.Out, "--tokens=2 --types=1 --hapax=0\n");
  EXPECT_EQ(Lines(lines.Err),
            (std::vector<std::string>{"quorsel-cli: warning: 4 bytes of invalid UTF-8 counted as "
                                      "U+FFFD, the first at byte offset 1 of " +
                                          vertical,
                                      kNoHapax}));

  // One byte is one byte.
  const std::string one = folder.Write("one.txt",
                                       "ab\xFF"
                                       "cd ef\n");
  const TRun single = RunCli({"--count", one});
  EXPECT_EQ(single.Out, "--tokens=3 --types=3 --hapax=3\n");
  EXPECT_EQ(Lines(single.Err),
            std::vector<std::string>{"quorsel-cli: warning: 1 byte of invalid UTF-8 counted as "
                                     "U+FFFD, the first at byte offset 2 of " +
                                     one});
}

// A figure of 0 is read as 1 by a calculation (the boxes turn 0 into 1): the count says so,
// figures and status unchanged, for a pipeline into a calculation.
TEST(CountTest, ZeroFiguresAreWarnedOf) {
  TCorpusFolder folder;
  const struct {
    const char* format;
    std::string bytes;
    const char* figures;
    std::vector<std::string> warnings;
  } cases[] = {
      {"text",
       "",
       "--tokens=0 --types=0 --hapax=0",
       {"quorsel-cli: warning: the corpus has no tokens; a calculation reads --tokens=0 as 1",
        "quorsel-cli: warning: the corpus has no types; a calculation reads --types=0 as 1",
        kNoHapax}},
      // A frequency list cut at a minimum count of 2.
      {"frequency-list", "the\t7\ncat\t2\n", "--tokens=9 --types=2 --hapax=0", {kNoHapax}},
      {"text", "the cat the\n", "--tokens=3 --types=2 --hapax=1", {}},
  };
  for (const auto& c : cases) {
    const std::string file = folder.Write("corpus", c.bytes);
    const TRun run = RunCli({"--count", std::string("--input-format=") + c.format, file});
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Out, std::string(c.figures) + "\n");
    EXPECT_EQ(Lines(run.Err), c.warnings) << c.figures;
  }
}

struct TBadInput {
  const char* name;
  const char* format;
  std::string bytes;  // a second file after a good one
  int status;
  std::string message;  // after "quorsel-cli: <path>"
};

class CountBadInputTest : public ::testing::TestWithParam<TBadInput> {};

TEST_P(CountBadInputTest, MessageStatusAndNothingOnStandardOutput) {
  const TBadInput& c = GetParam();
  TCorpusFolder folder;
  const std::string good = folder.Write("good", "a\t1\n");
  const std::string bad = folder.Write("bad", c.bytes);
  const TRun run = RunCli({"--count", std::string("--input-format=") + c.format, good, bad});
  EXPECT_EQ(run.Status, c.status);
  EXPECT_EQ(run.Out, "");
  EXPECT_EQ(Lines(run.Err), std::vector<std::string>{"quorsel-cli: " + bad + c.message});
}

const char* const kNotAListLine =
    ": not a frequency-list line (an item, a tab and a whole count from 1 to 9007199254740992)";

INSTANTIATE_TEST_SUITE_P(
    FrequencyLists, CountBadInputTest,
    ::testing::Values(
        TBadInput{"NoTab", "frequency-list", "a\t1\nb\t2\nc 3\n", 1,
                  std::string(":3") + kNotAListLine},
        TBadInput{"CountZero", "frequency-list", "a\t0\n", 1, std::string(":1") + kNotAListLine},
        TBadInput{"CountNegative", "frequency-list", "a\t1\r\nb\t-1\r\n", 1,
                  std::string(":2") + kNotAListLine},
        TBadInput{"CountNotWhole", "frequency-list", "a\t1.5\n", 1,
                  std::string(":1") + kNotAListLine},
        TBadInput{"CountBeyondTwoToThe53", "frequency-list", "a\t9007199254740993\n", 1,
                  std::string(":1") + kNotAListLine},
        TBadInput{"EmptyItem", "frequency-list", "\t5\n", 1, std::string(":1") + kNotAListLine},
        TBadInput{"FaultAfterEmptyLines", "frequency-list", "\n\nthe\n", 1,
                  std::string(":3") + kNotAListLine}),
    test::CaseName<TBadInput>);

TEST(CountTest, FileThatCannotBeReadNamesTheSystemsReason) {
  TCorpusFolder folder;
  const std::string good = folder.Write("good.txt", "a b\n");
  const std::string missing = folder.Path("missing.txt");
  for (const auto& [file, reason] :
       {std::pair{missing, "No such file or directory"}, {folder.Path(""), "Is a directory"}}) {
    const TRun run = RunCli({"--count", good, file});
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(Lines(run.Err), std::vector<std::string>{"quorsel-cli: " + file + ": " + reason});
  }
}

// A corpus of many files is read one file after another: 5,000 of them count under a limit of 256
// open files, to the figures of the same text in one file.
TEST(CountTest, ManyFilesCountUnderALowOpenFileLimit) {
  TCorpusFolder folder;
  std::vector<std::string> args = {"--count"};
  std::string whole;
  for (int i = 0; i < 5000; ++i) {
    const std::string number = std::to_string(i);
    const std::string text =
        "shared w" + std::to_string(i % 700) + " once" + number + (i % 3 == 0 ? "\r\n" : "\n");
    args.push_back(folder.Write(number + ".txt", text));
    whole += text;
  }
  const TRun one = RunCli({"--count", folder.Write("whole.txt", whole)});
  ASSERT_EQ(one.Status, 0) << one.Err;
  EXPECT_EQ(one.Out, "--tokens=15000 --types=5701 --hapax=5000\n");
  args.insert(args.begin(), {"-c", "ulimit -n 256 && exec \"$0\" \"$@\"", QUORSEL_CLI_PATH});
  const TRun many = test::RunProcess("/bin/sh", args);
  EXPECT_EQ(many.Status, 0) << many.Err.substr(0, 200);
  EXPECT_EQ(many.Err, "");
  EXPECT_EQ(many.Out, one.Out);
}

// --normalize goes with every format and with --curve; an item of a frequency list that
// becomes another adds its count to it.
TEST(CountTest, NormalizeInEveryFormat) {
  TCorpusFolder folder;
  const std::string text = folder.Write("n.txt", "Caf\u00e9 cafe\u0301 caf\u00e9 t\u00e9\n");
  const std::string vertical =
      folder.Write("n.vert", "<s>\nCaf\u00e9\ncafe\u0301\ncaf\u00e9\nt\u00e9\n</s>\n");
  const std::string list = folder.Write("n.tsv",
                                        "Caf\u00e9\t1\ncafe\u0301\t1\ncaf\u00e9\t1\n"
                                        "t\u00e9\t1\n");
  for (const auto& [format, file] :
       {std::pair{"text", text}, {"vertical", vertical}, {"frequency-list", list}}) {
    const std::string formatOption = std::string("--input-format=") + format;
    for (const auto& [options, expected] :
         {std::pair<std::vector<std::string>, const char*>{{}, "--tokens=4 --types=4 --hapax=4\n"},
          {{"--normalize"}, "--tokens=4 --types=3 --hapax=2\n"},
          {{"--normalize", "--fold-case"}, "--tokens=4 --types=2 --hapax=1\n"}}) {
      std::vector<std::string> args = {"--count", formatOption};
      args.insert(args.end(), options.begin(), options.end());
      args.push_back(file);
      const TRun run = RunCli(args);
      EXPECT_EQ(run.Status, 0) << run.Err;
      EXPECT_EQ(run.Out, expected) << format << " " << options.size();
    }
  }
  const TRun curve = RunCli({"--count", "--normalize", "--curve=2", text});
  EXPECT_EQ(curve.Status, 0) << curve.Err;
  EXPECT_EQ(curve.Out, test::PlatformLines("tokens,types,hapax\n0,0,0\n4,3,2\n"));
  const TRun help = RunCli({"--help"});
  EXPECT_NE(help.Out.find("  --normalize "), std::string::npos);
}

TEST(CountTest, CommandLinesThatAreNotUnderstood) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--count", "--tokens=5", "a.txt"},
        {"--planned-tokens=5", "--count"},
        {"--fold-case", "a.txt"},
        {"--normalize", "a.txt"},
        {"--input-format=vertical"},
        {"--count", "--input-format=xml", "a.txt"}}) {
    const TRun run = RunCli(args);
    EXPECT_EQ(run.Status, 2) << args[0] << " " << args[1];
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err.rfind("quorsel-cli: ", 0), 0u) << run.Err;
  }
}

TEST(CountTest, StandardInputAsDashOrNoFile) {
  TCorpusFolder folder;
  const std::string corpus = folder.Write("in.txt", "one two two\n");
  const std::string file = folder.Write("file.txt", "three\n");
  const TRun dash = RunCli({"--count", file, "-"}, corpus);
  EXPECT_EQ(dash.Out, "--tokens=4 --types=3 --hapax=2\n");
  const TRun none = RunCli({"--count"}, corpus);
  EXPECT_EQ(none.Out, "--tokens=3 --types=2 --hapax=1\n");
  const TRun empty = RunCli({"--count"});  // standard input is /dev/null
  EXPECT_EQ(empty.Status, 0);
  EXPECT_EQ(empty.Out, "--tokens=0 --types=0 --hapax=0\n");
}

// A parent that leaves the pipe of standard input non-blocking and writes its data late, a part
// at a time: the count waits for each part, as it does on any pipe, and counts them all.
TEST(CountTest, NonBlockingStandardInputIsWaitedFor) {
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
  ASSERT_EQ(fcntl(ends[0], F_SETFL, fcntl(ends[0], F_GETFL) | O_NONBLOCK), 0);
  test::TProcess cli(QUORSEL_CLI_PATH, {"--count"}, ends[0]);
  close(ends[0]);
  // A program that has ended early makes a write fail, which must not end the test.
  const auto kept = signal(SIGPIPE, SIG_IGN);
  for (const std::string part : {"one ", "two ", "two\n"}) {
    EXPECT_EQ(::write(ends[1], part.data(), part.size()), static_cast<ssize_t>(part.size()));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
  }
  close(ends[1]);
  signal(SIGPIPE, kept);
  const TRun run = cli.Wait();
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Out, "--tokens=3 --types=2 --hapax=1\n");
  EXPECT_EQ(run.Err, "");
}

// quorsel-cli $(quorsel-cli --count corpus) --planned-tokens=... --times=2
TEST(CountTest, CountIsTheOptionsOfACalculation) {
  TCorpusFolder folder;
  std::string text;
  for (int i = 0; i < 200; ++i) {
    text += 'w';
    text += std::to_string(i % 50 < 25 ? i : i % 25);
    text += ' ';
  }
  const std::string corpus = folder.Write("corpus.txt", text);
  const TRun count = RunCli({"--count", corpus});
  ASSERT_EQ(count.Status, 0);
  ASSERT_EQ(count.Out, "--tokens=200 --types=100 --hapax=75\n");
  std::vector<std::string> args;
  std::istringstream words(count.Out);
  for (std::string word; words >> word;) args.push_back(word);
  args.push_back("--planned-tokens=400");
  args.push_back("--times=2");
  const TRun piped = RunCli(args);
  const TRun typed =
      RunCli({"--tokens=200", "--types=100", "--hapax=75", "--planned-tokens=400", "--times=2"});
  EXPECT_EQ(piped.Status, 0) << piped.Err;
  EXPECT_FALSE(piped.Out.empty());
  EXPECT_EQ(piped.Out, typed.Out);
}

TEST(CountTest, ProgressIsDrawnAndCleared) {
  TCorpusFolder folder;
  const std::string corpus = folder.Write("a.txt", "a b c\n");
  const TRun run = RunCli({"--count", "--progress", corpus});
  EXPECT_EQ(run.Status, 0);
  EXPECT_NE(run.Err.find("MB/s"), std::string::npos) << run.Err;
  ASSERT_FALSE(run.Err.empty());
  EXPECT_EQ(run.Err.back(), '\r');
  EXPECT_EQ(run.Err.find('\n'), std::string::npos);
}

// Memory that runs out on the counting threads is reported as the program's own fault, with its
// status, not as a crash: 3 million types do not fit in 100 MB of address space (a tiny count needs
// some 70 MB). Two threads, as threads for every core need more address space than that to start.
TEST(CountTest, OutOfMemoryIsAnInternalError) {
  if (kUnderAddressSanitizer) {
    GTEST_SKIP() << "AddressSanitizer needs more address space than the limit leaves";
  }
  TCorpusFolder folder;
  std::string words;
  for (int i = 0; i < 3000000; ++i) {
    words += 'w';
    words += std::to_string(i);
    words += '\n';
  }
  const std::string corpus = folder.Write("many.vert", words);
  const TRun run = test::RunProcess(
      "/bin/sh",
      {"-c", "ulimit -v 100000 && exec \"$0\" --count --jobs=2 --input-format=vertical \"$1\"",
       QUORSEL_CLI_PATH, corpus});
  EXPECT_EQ(run.Status, 70) << run.Err;
  EXPECT_FALSE(run.Signalled);
  EXPECT_EQ(run.Out, "");
  EXPECT_EQ(Lines(run.Err), std::vector<std::string>{"quorsel-cli: internal error: out of memory"});
}

// The figures of the first n tokens for every n, worked out token by token.
std::vector<std::string> ByHand(const std::vector<std::string>& tokens) {
  std::vector<std::string> rows = {"0,0,0"};
  std::map<std::string, int> seen;
  std::uint64_t hapax = 0;
  for (const std::string& token : tokens) {
    const int count = ++seen[token];
    if (count == 1) ++hapax;
    if (count == 2) --hapax;
    rows.push_back(std::to_string(rows.size()) + "," + std::to_string(seen.size()) + "," +
                   std::to_string(hapax));
  }
  return rows;
}

// A corpus of three files: CR LF line ends, a byte-order mark at the start of the second, and a
// third that is one line of 20000 words. Its tokens in reading order are written out beside it.
struct TCurveCorpus {
  std::vector<std::string> textFiles;
  std::vector<std::string> verticalFiles;
  std::vector<std::string> tokens;
};

TCurveCorpus CurveCorpus(const TCorpusFolder& folder) {
  TCurveCorpus corpus;
  corpus.textFiles = {folder.Write("a.txt", "The cat saw the dog.\r\nThe dog, the cat!\r\n"),
                      folder.Write("b.txt",
                                   "\xEF\xBB\xBF"
                                   "cat and \u017elu\u0165ou\u010dk\u00fd dog\r\n")};
  corpus.verticalFiles = {
      folder.Write("a.vert",
                   "<s>\r\nThe\tDT\r\ncat\r\nsaw\r\nthe\r\ndog\r\nThe\r\ndog\r\nthe\r\n"
                   "cat\r\n</s>\r\n"),
      folder.Write("b.vert",
                   "\xEF\xBB\xBF"
                   "cat\nand\n\u017elu\u0165ou\u010dk\u00fd\ndog\n")};
  corpus.tokens = {"The", "cat", "saw", "the", "dog", "The",
                   "dog", "the", "cat", "cat", "and", "\u017elu\u0165ou\u010dk\u00fd",
                   "dog"};
  std::string line;
  std::string column;
  for (int i = 0; i < 20000; ++i) {
    std::string word = "w";
    word += std::to_string(i % 7 == 0 ? i : i % 1000);
    line += word;
    line += ' ';
    column += word;
    column += '\n';
    corpus.tokens.push_back(word);
  }
  corpus.textFiles.push_back(folder.Write("c.txt", line));
  corpus.verticalFiles.push_back(folder.Write("c.vert", column));
  return corpus;
}

// --count --curve against the count token by token, in both formats that have an order, with
// fewer points than tokens, exactly one a token, and more (sizes repeat, as the formula has it).
TEST(CountCurveTest, RowsAreTheFiguresOfEachPrefix) {
  TCorpusFolder folder;
  const TCurveCorpus corpus = CurveCorpus(folder);
  const std::vector<std::string> byHand = ByHand(corpus.tokens);
  const std::uint64_t tokens = corpus.tokens.size();
  for (const std::uint64_t points :
       {std::uint64_t{2}, std::uint64_t{7}, std::uint64_t{1001}, tokens + 1, 3 * tokens + 5}) {
    std::vector<std::string> expected = {"tokens,types,hapax"};
    for (std::uint64_t i = 0; i < points; ++i)
      expected.push_back(byHand[i * tokens / (points - 1)]);
    for (const auto& [format, files] :
         {std::pair{"text", corpus.textFiles}, {"vertical", corpus.verticalFiles}}) {
      std::vector<std::string> args = {"--count", "--curve=" + std::to_string(points),
                                       std::string("--input-format=") + format};
      args.insert(args.end(), files.begin(), files.end());
      const TRun run = RunCli(args);
      EXPECT_EQ(run.Status, 0) << run.Err;
      EXPECT_EQ(run.Err, "");
      ASSERT_EQ(Lines(run.Out).size(), points + 1) << format << " " << points;
      EXPECT_EQ(Lines(run.Out), expected) << format << " " << points;
    }
  }
}

TEST(CountCurveTest, EmptyCorpusHasOnlyTheEmptyPrefix) {
  const TRun run = RunCli({"--count", "--curve=3"});
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Out, "tokens,types,hapax\n0,0,0\n0,0,0\n0,0,0\n");
}

// --count --spectrum against a recount of each token's type, in both formats that keep an order,
// also with the case folded.
TEST(CountSpectrumTest, RowsAreTheRecountOfEachFrequency) {
  TCorpusFolder folder;
  const TCurveCorpus corpus = CurveCorpus(folder);
  for (const bool fold : {false, true}) {
    std::map<std::string, std::uint64_t> times;
    for (const std::string& token : corpus.tokens) {
      ++times[fold && token == "The" ? std::string("the") : token];
    }
    std::map<std::uint64_t, std::uint64_t> types;
    for (const auto& [type, count] : times) ++types[count];
    std::vector<std::string> expected = {"times,types"};
    for (const auto& [count, n] : types) {
      expected.push_back(std::to_string(count) + "," + std::to_string(n));
    }
    ASSERT_GT(expected.size(), 4u);
    for (const auto& [format, files] :
         {std::pair{"text", corpus.textFiles}, {"vertical", corpus.verticalFiles}}) {
      std::vector<std::string> args = {std::string("--input-format=") + format, "--spectrum",
                                       "--count"};
      if (fold) args.push_back("--fold-case");
      args.insert(args.end(), files.begin(), files.end());
      const TRun run = RunCli(args);
      EXPECT_EQ(run.Status, 0) << run.Err;
      EXPECT_EQ(run.Err, "");
      EXPECT_EQ(Lines(run.Out), expected) << format << " " << fold;
    }
  }
}

TEST(CountSpectrumTest, UsageErrorsNameWhatIsWrong) {
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--count", "--spectrum", "--input-format=frequency-list"},
       "--spectrum with --count is not for a frequency list"},
      {{"--count", "--spectrum", "--fit"},
       "--spectrum, --fit, --check and --curve exclude each other"},
      {{"--count", "--spectrum=5"}, "--count cannot be combined with --spectrum"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back("corpus.txt");
    const TRun run = RunCli(args);
    EXPECT_EQ(run.Status, 2) << c.message;
    EXPECT_EQ(run.Out, "");
    ASSERT_FALSE(Lines(run.Err).empty());
    EXPECT_EQ(Lines(run.Err)[0], "quorsel-cli: " + c.message);
  }
}

// The fields of a CSV line without quotes.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, ',')) fields.push_back(field);
  if (!line.empty() && line.back() == ',') fields.push_back("");
  return fields;
}

const std::vector<std::string> kCheckHeader = {"fraction",
                                               "tokens",
                                               "types",
                                               "hapax",
                                               "predicted-types",
                                               "observed-types",
                                               "types-error",
                                               "predicted-hapax",
                                               "observed-hapax",
                                               "hapax-error",
                                               "predicted-tokens",
                                               "observed-tokens",
                                               "tokens-error",
                                               "fitted-exponent",
                                               "fitted-types",
                                               "fitted-types-error",
                                               "fitted-hapax",
                                               "fitted-hapax-error",
                                               "fitted-tokens",
                                               "fitted-tokens-error",
                                               "types-range-low",
                                               "types-range-high",
                                               "types-range-held",
                                               "hapax-range-low",
                                               "hapax-range-high",
                                               "hapax-range-held",
                                               "tokens-range-low",
                                               "tokens-range-high",
                                               "tokens-range-held",
                                               "messages"};

// What one row of --check must hold: its prefix's figures as --count gives them for a file of
// the prefix alone, each prediction the single calculation's output to the byte, and the error
// worked out from them; the fitted exponent as --count --fit gives it for that file, and the
// fitted predictions those of single calculations with it, or empty fields and the reason; each
// range the one a calculation from the prefix's file gives (--corpus), and held when the whole's
// figure lies in it.
void ExpectCheckRow(const std::vector<std::string>& row, const std::string& prefixFile,
                    const std::string& format, const std::string& whole) {
  ASSERT_EQ(row.size(), kCheckHeader.size());
  const TRun prefix = RunCli({"--count", "--input-format=" + format, prefixFile});
  ASSERT_EQ(prefix.Status, 0) << prefix.Err;
  EXPECT_EQ(prefix.Out, "--tokens=" + row[1] + " --types=" + row[2] + " --hapax=" + row[3] + "\n");
  std::istringstream wholeWords(whole);
  std::map<std::string, std::string> figure;
  for (std::string word; wholeWords >> word;) {
    figure[word.substr(2, word.find('=') - 2)] = word.substr(word.find('=') + 1);
  }
  const std::vector<std::string> current = {"--tokens=" + row[1], "--types=" + row[2],
                                            "--hapax=" + row[3]};
  const struct {
    std::vector<std::string> question;
    std::size_t column;
    std::size_t fittedColumn;
    std::string observed;
  } questions[] = {
      {{"--planned-tokens=" + figure["tokens"], "--times=1"}, 4, 14, figure["types"]},
      {{"--planned-tokens=" + figure["tokens"], "--times=1", "--mode=exactly"},
       7,
       16,
       figure["hapax"]},
      {{"--planned-types=" + figure["types"], "--times=1"}, 10, 18, figure["tokens"]},
  };
  std::vector<std::string> messages;
  const auto keep = [&](const std::string& err) {
    for (const std::string& message : Lines(err)) {
      if (std::find(messages.begin(), messages.end(), message) == messages.end()) {
        messages.push_back(message);
      }
    }
  };
  const auto expectAnswer = [&](const std::vector<std::string>& args, std::size_t column,
                                std::size_t errorColumn, const std::string& observed) {
    const TRun single = RunCli(args);
    ASSERT_EQ(single.Status, 0) << single.Err;
    EXPECT_EQ(row[column] + "\n", single.Out) << column;
    char percent[64];
    std::snprintf(percent, sizeof percent, "%.2f",
                  (std::stod(row[column]) - std::stod(observed)) / std::stod(observed) * 100);
    EXPECT_EQ(row[errorColumn], percent) << column;
    keep(single.Err);
  };
  for (const auto& q : questions) {
    std::vector<std::string> args = current;
    args.insert(args.end(), q.question.begin(), q.question.end());
    expectAnswer(args, q.column, q.column + 2, q.observed);
    EXPECT_EQ(row[q.column + 1], q.observed);
  }
  const TRun fit = RunCli({"--count", "--fit", "--input-format=" + format, prefixFile});
  if (fit.Status == 0) {
    const std::string exponent = fit.Out.substr(fit.Out.find("--growth-exponent=") + 18);
    EXPECT_EQ(row[13] + "\n", exponent);
    for (const auto& q : questions) {
      std::vector<std::string> args = current;
      args.insert(args.end(), q.question.begin(), q.question.end());
      args.push_back("--growth-exponent=" + row[13]);
      expectAnswer(args, q.fittedColumn, q.fittedColumn + 1, q.observed);
    }
    for (std::size_t i = 0; i < 3; ++i) {
      std::vector<std::string> args = {"--corpus=" + prefixFile, "--input-format=" + format,
                                       "--csv"};
      args.insert(args.end(), questions[i].question.begin(), questions[i].question.end());
      const TRun planned = RunCli(args);
      ASSERT_EQ(planned.Status, 0) << planned.Err;
      const std::vector<std::string> answer = Fields(Lines(planned.Out).at(1));
      const std::size_t column = 20 + 3 * i;
      EXPECT_EQ(row[column], answer.at(3)) << column;
      EXPECT_EQ(row[column + 1], answer.at(4)) << column;
      const double observed = std::stod(questions[i].observed);
      const bool held = !row[column].empty() && std::stod(row[column]) <= observed &&
                        (row[column + 1].empty() || observed <= std::stod(row[column + 1]));
      EXPECT_EQ(row[column + 2], held ? "yes" : "no") << column;
      if (row[column + 1].empty()) keep(answer.at(5));
    }
  } else {
    for (std::size_t column = 13; column < 29; ++column) EXPECT_EQ(row[column], "") << column;
    keep(fit.Err);
  }
  std::string joined;
  for (const std::string& message : messages) joined += (joined.empty() ? "" : " | ") + message;
  EXPECT_EQ(row[29], joined);
}

// --count --check: each prefix is the start of the corpus in reading order, the files in the
// order given, and its predictions those of single calculations.
TEST(CountCheckTest, PredictionsAreSingleCalculationsOfThePrefixesFigures) {
  TCorpusFolder folder;
  const TCurveCorpus corpus = CurveCorpus(folder);
  const std::uint64_t tokens = corpus.tokens.size();
  const TRun whole = RunCli({"--count", "--input-format=vertical", corpus.verticalFiles[0],
                             corpus.verticalFiles[1], corpus.verticalFiles[2]});
  ASSERT_EQ(whole.Status, 0);
  for (const auto& [format, files] :
       {std::pair{"text", corpus.textFiles}, {"vertical", corpus.verticalFiles}}) {
    std::vector<std::string> args = {"--count", "--check", "--check-at=0.0004,.25,0.5,0.999",
                                     std::string("--input-format=") + format};
    args.insert(args.end(), files.begin(), files.end());
    const TRun run = RunCli(args);
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Err, "");
    const std::vector<std::string> lines = Lines(run.Out);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(Fields(lines[0]), kCheckHeader);
    const char* const fractions[] = {"0.0004", "0.25", "0.5", "0.999"};
    const std::uint64_t sizes[] = {tokens * 4 / 10000, tokens / 4, tokens / 2, tokens * 999 / 1000};
    for (std::size_t i = 0; i < 4; ++i) {
      const std::vector<std::string> row = Fields(lines[i + 1]);
      ASSERT_FALSE(row.empty());
      EXPECT_EQ(row[0], fractions[i]);
      EXPECT_EQ(row[1], std::to_string(sizes[i]));
      std::string prefix;
      for (std::uint64_t t = 0; t < sizes[i]; ++t) prefix += corpus.tokens[t] + "\n";
      ExpectCheckRow(row, folder.Write("prefix.vert", prefix), "vertical", whole.Out);
    }
  }
}

using test::Fortunes;

TEST(CountCheckTest, FortunesAreCheckedSanely) {
  const std::vector<std::string> files = Fortunes();
  if (files.size() < 5) GTEST_SKIP() << "Debian's fortunes are not installed";
  std::vector<std::string> args = {"--count"};
  args.insert(args.end(), files.begin(), files.end());
  const TRun whole = RunCli(args);
  ASSERT_EQ(whole.Status, 0) << whole.Err;
  args.push_back("--check");
  const TRun run = RunCli(args);
  ASSERT_EQ(run.Status, 0) << run.Err;
  const std::vector<std::string> lines = Lines(run.Out);
  ASSERT_EQ(lines.size(), 4u) << run.Out;
  std::vector<std::uint64_t> prefixTypes;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string> row = Fields(lines[i]);
    ASSERT_EQ(row.size(), kCheckHeader.size()) << lines[i];
    EXPECT_EQ(whole.Out,
              "--tokens=" + row[11] + " --types=" + row[5] + " --hapax=" + row[8] + "\n");
    prefixTypes.push_back(std::stoull(row[2]));
    // Every question has an answer and an error, with the model's growth and the fitted one.
    for (const std::size_t column : {4u, 6u, 7u, 9u, 10u, 12u, 13u, 14u, 15u, 16u, 17u, 18u, 19u}) {
      EXPECT_FALSE(row[column].empty()) << column;
    }
    const TRun single = RunCli({"--tokens=" + row[1], "--types=" + row[2], "--hapax=" + row[3],
                                "--planned-types=" + row[5], "--times=1"});
    EXPECT_EQ(single.Out, row[10] + "\n");
  }
  EXPECT_TRUE(std::is_sorted(prefixTypes.begin(), prefixTypes.end()));
  EXPECT_LT(prefixTypes.back(), std::stoull(Fields(lines[1])[5]));
}

TEST(CountCheckTest, CorpusOrPrefixWithoutTokensEndsWithAMessage) {
  TCorpusFolder folder;
  const std::string few = folder.Write("few.txt", "one two three four five\n");
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--count", "--check"},
       "quorsel-cli: the corpus has no tokens, so it has no prefix to check"},
      {{"--count", "--check", few},
       "quorsel-cli: the prefix at 0.1 of the corpus's 5 tokens has no tokens; check at a larger "
       "fraction"},
      {{"--count", "--check", "--check-at=0.19,0.5", few},
       "quorsel-cli: the prefix at 0.19 of the corpus's 5 tokens has no tokens; check at a larger "
       "fraction"},
  };
  for (const auto& c : cases) {
    const TRun run = RunCli(c.args);
    EXPECT_EQ(run.Status, 1) << c.message;
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(Lines(run.Err), std::vector<std::string>{c.message});
  }
}

TEST(CountCheckTest, UsageErrorsNameWhatIsWrong) {
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--count", "--check", "--check-at=0.5,0.25"},
       "--check-at: '0.25' does not rise above the fraction before it"},
      {{"--count", "--check", "--check-at=0.5,0.50"},
       "--check-at: '0.50' does not rise above the fraction before it"},
      {{"--count", "--check", "--check-at=0.1,1"},
       "--check-at: '1' is not a fraction strictly between 0 and 1 (such as 0.25)"},
      {{"--count", "--check", "--check-at=0"},
       "--check-at: '0' is not a fraction strictly between 0 and 1 (such as 0.25)"},
      {{"--count", "--check", "--check-at=0.000"},
       "--check-at: '0.000' is not a fraction strictly between 0 and 1 (such as 0.25)"},
      {{"--count", "--check", "--check-at=0.1,,0.2"},
       "--check-at: '' is not a fraction strictly between 0 and 1 (such as 0.25)"},
      {{"--count", "--check", "--check-at=1e-1"},
       "--check-at: '1e-1' is not a fraction strictly between 0 and 1 (such as 0.25)"},
      {{"--count", "--check", "--check-at=-0.5"},
       "--check-at: '-0.5' is not a fraction strictly between 0 and 1 (such as 0.25)"},
      {{"--count", "--check", "--check-at=0.1234567890123456789"},
       "--check-at: '0.1234567890123456789' is not a fraction strictly between 0 and 1 (such as "
       "0.25)"},
      {{"--count", "--check-at=0.5"}, "--check-at goes with --check"},
      {{"--check"}, "--check needs --count"},
      {{"--count", "--check", "--curve=5"}, "--check and --curve exclude each other"},
      {{"--count", "--curve=5", "--input-format=frequency-list"},
       "--curve needs the reading order of the tokens, and a frequency list has none"},
      {{"--count", "--check", "--input-format=frequency-list"},
       "--check needs the reading order of the tokens, and a frequency list has none"},
      {{"--count", "--curve=1"}, "--curve takes from 2 to 1000000 points"},
      {{"--count", "--curve=1000001"}, "--curve takes from 2 to 1000000 points"},
      {{"--count", "--curve=5", "--spectrum=3"}, "--count cannot be combined with --spectrum"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back("corpus.txt");
    const TRun run = RunCli(args);
    EXPECT_EQ(run.Status, 2) << c.message;
    EXPECT_EQ(run.Out, "");
    ASSERT_FALSE(Lines(run.Err).empty());
    EXPECT_EQ(Lines(run.Err)[0], "quorsel-cli: " + c.message);
  }
}

// A corpus made to grow as `types` says: token p (from 1) is a new type when floor(types(p))
// passes floor(types(p - 1)), else one of the types seen so far, so that the first n tokens hold
// floor(types(n)) types (types must start at 1 or more and rise by at most 1 a token). Written
// as running text in three files, the first with CR LF line ends, the second after a byte-order
// mark, the third one line; and as a vertical file.
struct TGrownCorpus {
  std::vector<std::string> textFiles;
  std::string verticalFile;
};

TGrownCorpus GrownCorpus(const TCorpusFolder& folder, std::uint64_t tokens,
                         const std::function<double(double)>& types) {
  std::vector<std::string> words;
  std::uint64_t seen = 0;
  for (std::uint64_t p = 1; p <= tokens; ++p) {
    // Appended, not "t" + ...: GCC 12 warns wrongly of overlapping copies in that operator.
    std::string word = "t";
    word += std::to_string(static_cast<std::uint64_t>(types(static_cast<double>(p))) > seen
                               ? seen++
                               : p * 7919 % seen);
    words.push_back(word);
  }
  std::string texts[3] = {"", "\xEF\xBB\xBF", ""};
  std::string vertical;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::size_t part = i * 3 / words.size();
    texts[part] += words[i] + (part == 0 && i % 12 == 11 ? "\r\n"
                               : part == 1 && i % 9 == 8 ? "\n"
                                                         : " ");
    vertical += words[i] + "\n";
  }
  return {{folder.Write("a.txt", texts[0]), folder.Write("b.txt", texts[1]),
           folder.Write("c.txt", texts[2])},
          folder.Write("all.vert", vertical)};
}

// The slope of the definition, recomputed from --count --curve=201: its rows 100 to 200 are the
// figures of the fit's sizes, floor(N * i / 200).
double SlopeOfTheCurve(std::vector<std::string> args, std::size_t from = 0, std::size_t to = 100) {
  args.insert(args.begin(), {"--count", "--curve=201"});
  const TRun curve = RunCli(args);
  EXPECT_EQ(curve.Status, 0) << curve.Err;
  const std::vector<std::string> rows = Lines(curve.Out);
  EXPECT_EQ(rows.size(), 202u);
  if (rows.size() != 202u) return 0.0;
  std::vector<double> x, y;
  if (rows[101 + from].substr(rows[101 + from].find(',')) ==
      rows[101 + to].substr(rows[101 + to].find(','))) {
    return 0.0;  // no new types: the slope is 0 by definition
  }
  for (std::size_t i = from; i <= to; ++i) {
    std::istringstream row(rows[101 + i]);
    std::string tokens, types;
    std::getline(row, tokens, ',');
    std::getline(row, types, ',');
    x.push_back(std::log(std::stod(tokens)));
    y.push_back(std::log(std::stod(types)));
  }
  double sx = 0.0, sy = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) sx += x[i], sy += y[i];
  const double n = static_cast<double>(x.size());
  double sxy = 0.0, sxx = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    sxy += (x[i] - sx / n) * (y[i] - sy / n);
    sxx += (x[i] - sx / n) * (x[i] - sx / n);
  }
  return sxy / sxx;
}

std::string Shown(double value) { return test::Shortest(RoundToSixDigits(value)); }

// --count --fit on a corpus that grows as a known power of its size, in both formats with an
// order: the exponent is the power, the slope recomputed from the curve to its 6 digits, and
// the quarters' line names the least and greatest quarter.
TEST(CountFitTest, ExponentOfAKnownGrowthIsTheCurvesSlope) {
  TCorpusFolder folder;
  const std::uint64_t tokens = 120000;
  const TGrownCorpus corpus =
      GrownCorpus(folder, tokens, [](double n) { return std::min(n, 4.0 * std::pow(n, 0.62)); });
  std::vector<std::string> text = corpus.textFiles;
  const double slope = SlopeOfTheCurve(text);
  EXPECT_NEAR(slope, 0.62, 1e-3);
  std::string quarters[4];
  for (std::size_t q = 0; q < 4; ++q)
    quarters[q] = Shown(SlopeOfTheCurve(text, 25 * q, 25 * q + 25));
  const auto [least, greatest] =
      std::minmax_element(quarters, quarters + 4,
                          [](const auto& a, const auto& b) { return std::stod(a) < std::stod(b); });
  for (const auto& [format, files] : {std::pair{std::string("text"), corpus.textFiles},
                                      {std::string("vertical"), {corpus.verticalFile}}}) {
    std::vector<std::string> args = {"--count", "--fit", "--input-format=" + format};
    args.insert(args.end(), files.begin(), files.end());
    const TRun run = RunCli(args);
    EXPECT_EQ(run.Status, 0) << run.Err;
    const std::uint64_t types = static_cast<std::uint64_t>(4.0 * std::pow(120000.0, 0.62));
    EXPECT_EQ(run.Out.substr(0, run.Out.find(" --hapax")),
              "--tokens=120000 --types=" + std::to_string(types))
        << format;
    EXPECT_EQ(run.Out.substr(run.Out.find(" --growth-exponent")),
              " --growth-exponent=" + Shown(slope) + "\n")
        << format;
    EXPECT_EQ(Lines(run.Err), std::vector<std::string>{"The quarters of the fitted range grew with "
                                                       "exponents from " +
                                                       *least + " to " + *greatest + "."})
        << format;
  }
}

// The fortunes counted on 2, 3 and 8 threads print what one thread prints, byte for byte: the
// figures, the curve, the fit and the check, with folding and normalisation.
TEST(CountThreadsTest, FortunesGiveOneThreadsOutputOnAnyNumberOfThreads) {
  const std::vector<std::string> files = Fortunes();
  if (files.size() < 5) GTEST_SKIP() << "Debian's fortunes are not installed";
  const std::vector<std::vector<std::string>> variants = {
      {"--normalize", "--fold-case"}, {"--curve=1001", "--fold-case"}, {"--check"}};
  for (const std::vector<std::string>& variant : variants) {
    auto run = [&](const std::string& jobs) {
      std::vector<std::string> args = {"--count", "--jobs=" + jobs};
      args.insert(args.end(), variant.begin(), variant.end());
      args.insert(args.end(), files.begin(), files.end());
      return RunCli(args);
    };
    const TRun one = run("1");
    ASSERT_EQ(one.Status, 0) << one.Err;
    ASSERT_GT(one.Out.size(), 30u);
    for (const std::string jobs : {"2", "3", "8"}) {
      const TRun many = run(jobs);
      EXPECT_EQ(many.Status, 0) << jobs;
      EXPECT_EQ(many.Out, one.Out) << variant.front() << " on " << jobs << " threads";
      EXPECT_EQ(many.Err, one.Err) << variant.front() << " on " << jobs << " threads";
    }
  }
}

TEST(CountFitTest, FortunesExponentIsTheCurvesSlope) {
  const std::vector<std::string> files = Fortunes();
  if (files.size() < 5) GTEST_SKIP() << "Debian's fortunes are not installed";
  std::vector<std::string> args = {"--count", "--fit"};
  args.insert(args.end(), files.begin(), files.end());
  const TRun run = RunCli(args);
  ASSERT_EQ(run.Status, 0) << run.Err;
  const double slope = SlopeOfTheCurve(files);
  EXPECT_EQ(run.Out.substr(run.Out.find(" --growth-exponent")),
            " --growth-exponent=" + Shown(slope) + "\n");
  // Running text in its order grows faster than its hapax share says.
  const TRun plain = RunCli({"--count", files[0]});
  std::vector<std::string> all = {"--count"};
  all.insert(all.end(), files.begin(), files.end());
  const std::string figures = RunCli(all).Out;
  EXPECT_EQ(run.Out.substr(0, run.Out.find(" --growth-exponent")) + "\n", figures);
  const std::string types = figures.substr(figures.find("--types=") + 8);
  const std::string hapax = figures.substr(figures.find("--hapax=") + 8);
  EXPECT_GT(slope, std::stod(hapax) / std::stod(types));
  EXPECT_LT(slope, 1.0);
}

// The figures and the exponent are the options of a calculation: the command line's
// substitution grows with them.
TEST(CountFitTest, FitIsTheOptionsOfACalculation) {
  TCorpusFolder folder;
  const TGrownCorpus corpus =
      GrownCorpus(folder, 5000, [](double n) { return std::min(n, 2.0 * std::pow(n, 0.7)); });
  const TRun fit = RunCli({"--count", "--fit", "--input-format=vertical", corpus.verticalFile});
  ASSERT_EQ(fit.Status, 0) << fit.Err;
  std::vector<std::string> args;
  std::istringstream words(fit.Out);
  for (std::string word; words >> word;) args.push_back(word);
  ASSERT_EQ(args.size(), 4u);
  ASSERT_EQ(args[3].rfind("--growth-exponent=", 0), 0u);
  args.insert(args.end(), {"--planned-tokens=50000", "--times=1"});
  const TRun grown = RunCli(args);
  EXPECT_EQ(grown.Status, 0) << grown.Err;
  args.erase(args.begin() + 3);
  const TRun model = RunCli(args);
  EXPECT_EQ(model.Status, 0) << model.Err;
  EXPECT_NE(grown.Out, model.Out);
  EXPECT_GT(std::stod(grown.Out), std::stod(model.Out));
}

// A corpus whose growth slows in its fitted half and then takes up again, with a burst of new
// types in the last eighth: a warning that it grew unevenly. The smallest corpus that can be
// fitted: every token a new type, b = 1.
TEST(CountFitTest, UnevenGrowthIsWarnedOf) {
  TCorpusFolder folder;
  const double half = 40000.0, late = 70000.0;
  const TGrownCorpus corpus = GrownCorpus(folder, 80000, [&](double n) {
    if (n <= half) return std::max(1.0, n / 2.0);
    const double slow = half / 2.0 * std::pow(std::min(n, late) / half, 0.4);
    return n <= late ? slow : slow + 0.5 * (n - late);
  });
  const TRun run = RunCli({"--count", "--fit", "--input-format=vertical", corpus.verticalFile});
  EXPECT_EQ(run.Status, 0) << run.Err;
  ASSERT_EQ(Lines(run.Err).size(), 2u) << run.Err;
  EXPECT_EQ(Lines(run.Err)[1],
            "The corpus grew unevenly: the exponents of its quarters differ by more than 0.15, so "
            "the fitted forecast is uncertain.");

  std::string distinct;
  for (int i = 0; i < 200; ++i) (distinct += 'w') += std::to_string(i) + "\n";
  const TRun smallest =
      RunCli({"--count", "--fit", "--input-format=vertical", folder.Write("d.vert", distinct)});
  EXPECT_EQ(smallest.Status, 0) << smallest.Err;
  EXPECT_EQ(smallest.Out, "--tokens=200 --types=200 --hapax=200 --growth-exponent=1\n");
  EXPECT_EQ(Lines(smallest.Err),
            std::vector<std::string>{
                "The quarters of the fitted range grew with exponents from 1 to 1."});
}

TEST(CountFitTest, NoFitSaysWhyAndEndsWithStatusOne) {
  TCorpusFolder folder;
  std::string few, same;
  for (int i = 0; i < 199; ++i) (few += 'w') += std::to_string(i) + " ";
  for (int i = 0; i < 5000; ++i) {
    if (i < 100) (same += 'w') += std::to_string(i);
    same += i < 100 ? " " : "the ";
  }
  const struct {
    std::string file;
    std::string message;
  } cases[] = {
      {folder.Write("few.txt", few),
       "No growth exponent can be fitted to 199 tokens: a fit needs at least 200."},
      {"-", "No growth exponent can be fitted to 0 tokens: a fit needs at least 200."},
  };
  for (const auto& c : cases) {
    const TRun run = RunCli({"--count", "--fit", c.file});
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(Lines(run.Err), std::vector<std::string>{c.message});
  }
  // The second half brings no new type: the slope is 0.
  const TRun flat = RunCli({"--count", "--fit", folder.Write("same.txt", same)});
  EXPECT_EQ(flat.Status, 1);
  EXPECT_EQ(flat.Out, "");
  EXPECT_EQ(Lines(flat.Err), std::vector<std::string>{
                                 "No growth exponent fitted: the types grew with an exponent of "
                                 "0, and only one above 0 and at most 1 can grow a corpus."});
}

TEST(CountFitTest, UsageErrorsNameWhatIsWrong) {
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--count", "--fit", "--input-format=frequency-list"},
       "--fit needs the reading order of the tokens, and a frequency list has none"},
      {{"--count", "--fit", "--check"}, "--fit, --check and --curve exclude each other"},
      {{"--count", "--fit", "--curve=3"}, "--fit, --check and --curve exclude each other"},
      {{"--fit"}, "--fit needs --count"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back("corpus.txt");
    const TRun run = RunCli(args);
    EXPECT_EQ(run.Status, 2) << c.message;
    EXPECT_EQ(run.Out, "");
    ASSERT_FALSE(Lines(run.Err).empty());
    EXPECT_EQ(Lines(run.Err)[0], "quorsel-cli: " + c.message);
  }
}

// A calculation from corpus files: the model's answer is the one of the counted figures, to the
// byte; the fitted forecast and the range follow on two lines, or in CSV the same figures.
TEST(CorpusCalculationTest, ModelsAnswerThenTheFittedForecastAndItsRange) {
  TCorpusFolder folder;
  const TCurveCorpus corpus = CurveCorpus(folder);
  std::vector<std::string> count = {"--count", "--fit", "--input-format=vertical"};
  std::vector<std::string> sources = {"--input-format=vertical"};
  for (const std::string& file : corpus.verticalFiles) {
    count.push_back(file);
    sources.push_back("--corpus=" + file);
  }
  const TRun fit = RunCli(count);
  ASSERT_EQ(fit.Status, 0) << fit.Err;
  std::istringstream words(fit.Out);
  std::vector<std::string> figures;
  for (std::string word; words >> word;) figures.push_back(word);
  ASSERT_EQ(figures.size(), 4u);
  const std::string exponent = figures[3].substr(std::string("--growth-exponent=").size());
  figures.pop_back();
  const std::vector<std::vector<std::string>> questions = {
      {"--planned-tokens=100000", "--times=2", "--mode=exactly"},
      {"--planned-types=3000", "--times=1"},
      {"--planned-tokens=100000", "--planned-types=50"}};
  for (const std::vector<std::string>& question : questions) {
    std::vector<std::string> model = figures;
    model.insert(model.end(), question.begin(), question.end());
    const TRun single = RunCli(model);
    ASSERT_EQ(single.Status, 0) << single.Err;
    std::vector<std::string> args = sources;
    args.insert(args.end(), question.begin(), question.end());
    const TRun run = RunCli(args);
    ASSERT_EQ(run.Status, 0) << run.Err;
    const std::vector<std::string> lines = Lines(run.Out);
    ASSERT_EQ(lines.size(), 3u) << run.Out;
    EXPECT_EQ(lines[0] + "\n", single.Out);
    EXPECT_EQ(run.Err, single.Err);
    const std::string fitted = "fitted (growth exponent " + exponent + "): ";
    ASSERT_TRUE(lines[1].starts_with(fitted)) << lines[1];
    ASSERT_TRUE(lines[2].starts_with("range: ")) << lines[2];
    args.push_back("--csv");
    const TRun csv = RunCli(args);
    ASSERT_EQ(csv.Status, 0) << csv.Err;
    const std::vector<std::string> table = Lines(csv.Out);
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0], "result,fitted-exponent,fitted,range-low,range-high,messages");
    const std::vector<std::string> row = Fields(table[1]);
    ASSERT_EQ(row.size(), 6u) << table[1];
    EXPECT_EQ(row[0], lines[0]);
    EXPECT_EQ(row[1], exponent);
    EXPECT_EQ(fitted + row[2], lines[1]);
    EXPECT_EQ("range: " + row[3] + " to " + row[4], lines[2]);
    EXPECT_LE(std::stod(row[3]), std::stod(lines[0]));
    EXPECT_GE(std::stod(row[4]), std::stod(lines[0]));
  }
}

// A corpus too small for a fit gives the model's answer alone, and says why.
TEST(CorpusCalculationTest, NoFitGivesTheModelsAnswerAndTheReason) {
  TCorpusFolder folder;
  const std::string file = folder.Write("small.txt", "the cat saw the dog and the dog ran\n");
  const std::string reason =
      "No growth exponent can be fitted to 9 tokens: a fit needs at least 200.";
  const TRun run = RunCli({"--corpus=" + file, "--planned-tokens=1000", "--times=1"});
  EXPECT_EQ(run.Status, 0) << run.Err;
  const TRun single =
      RunCli({"--tokens=9", "--types=6", "--hapax=4", "--planned-tokens=1000", "--times=1"});
  EXPECT_EQ(run.Out, single.Out);
  EXPECT_EQ(Lines(run.Err).at(0), reason);
  const TRun csv = RunCli({"--corpus=" + file, "--planned-tokens=1000", "--times=1", "--csv"});
  EXPECT_EQ(csv.Status, 0) << csv.Err;
  EXPECT_EQ(Lines(csv.Out).at(1), Lines(single.Out).at(0) + ",,,,," + reason);
}

TEST(CorpusCalculationTest, UsageErrorsNameWhatIsWrong) {
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--corpus=a.txt", "--tokens=5"},
       "--corpus counts the current corpus: it cannot be combined with --tokens"},
      {{"--corpus=a.txt", "--fit"},
       "--corpus takes --input-format, --normalize and --fold-case of the count's options"},
      {{"--corpus=a.txt", "--batch=b.csv"},
       "--corpus goes with a single calculation, not with --batch, --curve or --spectrum"},
      {{"--corpus=a.txt", "--growth-exponent=0.5"},
       "--corpus and --growth-exponent exclude each other"},
      {{"--corpus=a.txt", "--input-format=frequency-list"},
       "--corpus needs the reading order of the tokens, and a frequency list has none"},
      {{"--count", "--corpus=a.txt"}, "--count cannot be combined with --corpus"},
      {{"--csv", "--tokens=5"}, "--csv goes with --corpus"},
      {{"--input-format=text", "--tokens=5"}, "--input-format needs --count"},
  };
  for (const auto& c : cases) {
    const TRun run = RunCli(c.args);
    EXPECT_EQ(run.Status, 2) << c.message;
    EXPECT_EQ(run.Out, "");
    ASSERT_FALSE(Lines(run.Err).empty());
    EXPECT_EQ(Lines(run.Err)[0], "quorsel-cli: " + c.message);
  }
}

// Ctrl-C ends the count even while it waits for input that does not come.
TEST(CountTest, InterruptWhileWaitingForInput) {
  TCorpusFolder folder;
  const std::string fifo = folder.Path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Opened for reading and writing, so that the program's reading end opens at once; the input
  // never ends while it is open.
  const int writer = open(fifo.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  test::TProcess cli(QUORSEL_CLI_PATH, {"--count", "--progress", "-"}, fifo);
  // More than one piece: the first is read and shown as progress, then the program waits.
  std::thread feed([writer] {
    const std::string words(std::size_t{3} << 20, 'w');
    for (std::size_t at = 0; at < words.size();) {
      const ssize_t wrote = ::write(writer, words.data() + at, words.size() - at);
      if (wrote <= 0) return;
      at += static_cast<std::size_t>(wrote);
    }
  });
  for (int i = 0; i < 6000 && cli.ErrSoFar().empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  {
    // A count that stops reading leaves the feed blocked in a write for ever.
    const test::TTimeLimit limit(
        "CountTest.InterruptWhileWaitingForInput: writing 3 MB to the "
        "count's standard input");
    feed.join();
  }
  cli.Interrupt();
  const TRun run = cli.Wait();
  close(writer);
  EXPECT_EQ(run.Status, 130);
  EXPECT_FALSE(run.Signalled);  // ended by itself, not by the signal
  EXPECT_EQ(run.Out, "");
}

// Ctrl-C ends a count of a FIFO within a second, with the status of an interrupted count and no
// message, whether the FIFO has no writer yet or one that writes nothing.
TEST(CountTest, InterruptWhileAFifoWaits) {
  for (const bool idleWriter : {false, true}) {
    TCorpusFolder folder;
    test::TFifo fifo(folder.Path("fifo"));
    ASSERT_TRUE(fifo.Made());
    if (idleWriter) fifo.OpenIdleWriter();
    test::TProcess cli(QUORSEL_CLI_PATH, {"--count", fifo.Path});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto interrupted = std::chrono::steady_clock::now();
    cli.Interrupt();
    // A program that goes on waiting is let go after two seconds, so that the test ends.
    std::promise<void> ended;
    std::thread rescue([&fifo, wait = ended.get_future()] {
      if (wait.wait_for(std::chrono::seconds(2)) != std::future_status::ready) fifo.ComeAndGo();
    });
    const TRun run = cli.Wait();
    const auto took = std::chrono::steady_clock::now() - interrupted;
    ended.set_value();
    rescue.join();
    EXPECT_LT(took, std::chrono::seconds(1)) << (idleWriter ? "idle writer" : "no writer");
    EXPECT_EQ(run.Status, 130);
    EXPECT_FALSE(run.Signalled);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err, "");
  }
}

// The largest resident size, in kilobytes, of quorsel-cli counting `file` on two threads, or -1.
// Each thread more holds a piece and the types it gathers, a few megabytes.
long PeakKilobytesOfCount(const std::string& file) {
  std::vector<std::string> args = {QUORSEL_CLI_PATH, "--count", "--jobs=2", file};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  // The child begins in the test's memory, and its peak is counted from there: the test's own
  // peak, of the tests run before, is set back to its present size.
  std::ofstream("/proc/self/clear_refs") << "5";
  pid_t pid = 0;
  const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return -1;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return -1;
  return usage.ru_maxrss;
}

// A line of 40 MB of Russian, a script the reader once could cut only at the line's end, is
// read a few pieces at a time. Held whole, it took three times the line; read in pieces, the
// count needs a few megabytes beyond what ICU and the program itself take.
TEST(CountTest, OneHugeLineIsReadInBoundedMemory) {
  TCorpusFolder folder;
  // The child's peak includes the test's present size, so the line is written a little at a time.
  const std::string huge = folder.Path("huge");
  {
    const char* const kWords[] = {"\u0441\u043b\u043e\u0432\u043e", "\u0434\u043e\u043c",
                                  "\u0451\u0436\u0438\u043a", "\u043c\u0438\u0440"};
    std::ofstream out(huge, std::ios::binary);
    std::string block;
    for (std::size_t i = 0, written = 0; written < (std::size_t{40} << 20); ++i) {
      block += kWords[i % 4];
      block += i % 5 == 0 ? "\u00a0" : " ";
      if (block.size() > 4096) {
        out << block;
        written += block.size();
        block.clear();
      }
    }
  }
  const long tiny =
      PeakKilobytesOfCount(folder.Write("tiny", "\u0434\u043e\u043c \u043c\u0438\u0440\n"));
  const long peak = PeakKilobytesOfCount(huge);
  ASSERT_GT(tiny, 0);
  ASSERT_GT(peak, 0);
  EXPECT_LT(peak, tiny + (24L << 10))
      << tiny << " kB for two words, " << peak << " kB for the line";
}

}  // namespace
}  // namespace quorsel
