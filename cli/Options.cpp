/*
 * Turns the arguments into a TCliOptions or a single usage error, and builds the help from the
 * same table. ParseCommandLine looks each name up in kOptions, hands the value to that row's
 * setter and remembers the first option that belongs to one command alone; a setter judges its
 * value by itself. CheckCombination then weighs the options against each other once all are read,
 * so their order on the command line does not decide whether they are accepted. OptionsHelp and
 * OptionNames walk the same rows, so a row's place in the table is also its place in --help.
 */
#include "cli/Options.h"

#include "command/BoxText.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string_view>

namespace quorsel {

// The usage lines, written once for the short usage text and the help.
#define QUORSEL_USAGE_LINES                                                                 \
  "usage: quorsel-cli [--tokens=TEXT] [--types=TEXT] [--hapax=TEXT]\n"                      \
  "                   [--planned-tokens=TEXT] [--planned-types=TEXT] [--times=TEXT]\n"      \
  "                   [--mode=MODE] [--growth-exponent=B] [--progress | --no-progress]\n"   \
  "                   [--help] [--version]\n"                                               \
  "       quorsel-cli --batch=FILE [--jobs=N] [box options as defaults]\n"                  \
  "       quorsel-cli --curve=POINTS [box options]\n"                                       \
  "       quorsel-cli --corpus=FILE... [--csv] [--input-format=FORMAT] [--normalize]\n"     \
  "                   [--fold-case] [planned box options] [--mode=MODE]\n"                  \
  "       quorsel-cli --spectrum=M --tokens=.. --types=.. --hapax=.. --planned-tokens=..\n" \
  "       quorsel-cli --count [--input-format=FORMAT] [--normalize] [--fold-case]\n"        \
  "                           [--progress] [--jobs=N] FILE...\n"                            \
  "       quorsel-cli --count --curve=POINTS [--input-format=FORMAT] [--normalize]\n"       \
  "                           [--fold-case] [--jobs=N] FILE...\n"                           \
  "       quorsel-cli --count --check [--check-at=LIST] [--input-format=FORMAT]\n"          \
  "                           [--jobs=N] FILE...\n"                                         \
  "       quorsel-cli --count --fit [--input-format=FORMAT] [--normalize] [--fold-case]\n"  \
  "                           [--jobs=N] FILE...\n"                                         \
  "       quorsel-cli --count --spectrum [--input-format=FORMAT] [--normalize]\n"           \
  "                           [--fold-case] [--jobs=N] FILE...\n"                           \
  "       quorsel-cli --count [count options] --partials=DIR --parts=P FILE...\n"           \
  "       quorsel-cli --count [count options] --merge-part=K --share=FILE DIR...\n"         \
  "       quorsel-cli --count [count options] --combine SHARE...\n"

// The usage lines are a macro because adjacent string literals join at compile time: the same text
// is a plain constant here and one piece of the longer literal in kHelpText.
const char* const kUsageText = QUORSEL_USAGE_LINES;

namespace {

// Matches the whole text and its case: "Text" or an empty value gives nullopt, which
// SetInputFormat turns into the error.
std::optional<TInputFormat> ParseInputFormat(std::string_view text) {
  if (text == "text") return TInputFormat::Text;
  if (text == "vertical") return TInputFormat::Vertical;
  if (text == "frequency-list") return TInputFormat::FrequencyList;
  return std::nullopt;
}

// A whole number from `low` to `high`, in decimal digits only.
std::optional<std::size_t> ParseCount(std::string_view text, std::size_t low, std::size_t high) {
  // Nine digits reach at most 999999999, which fits even a 32-bit size_t, so the sum below cannot
  // wrap round into the allowed range. Leading zeros count towards the nine: "007" is read as 7,
  // while ten characters are refused whatever their value.
  if (text.empty() || text.size() > 9) return std::nullopt;
  std::size_t value = 0;
  for (const char digit : text) {
    // A sign, a space or a decimal point is refused here, so "+4" and "1e3" are not counts.
    if (digit < '0' || digit > '9') return std::nullopt;
    // Shifts the digits read so far one place left and adds the next: "128" goes through 1 and 12
    // to 128.
    value = value * 10 + static_cast<std::size_t>(digit - '0');
  }
  if (value < low || value > high) return std::nullopt;
  return value;
}

// Which command an option belongs to: a calculation (and its batch, curve and spectrum), the
// count, or both.
enum class TOptionUse { Calculation, Count, Any };

// The groups of options in --help, each under its heading, in the order of kGroupHeadings.
enum class THelpGroup {
  CurrentCorpus,
  PlannedCorpus,
  CountedCorpus,
  ManyFigures,
  Counting,
  ManyMachines,
  Output
};

// Indexed by the value of THelpGroup, so a heading has to stand at the position of its enumerator.
constexpr std::string_view kGroupHeadings[] = {
    "The current corpus:",
    "The planned corpus: give exactly two of the three, the third is calculated.",
    "The current corpus counted (in place of --tokens, --types and --hapax):",
    "Many figures at once (these three exclude each other):",
    "Counting a corpus:",
    "Counting on many machines (the same count options at each step):",
    "Output:",
};
// Output has to stay the last enumerator, because its value plus one (6 + 1 = 7) stands for the
// number of groups. A heading added or dropped without its enumerator then fails to compile
// instead of shifting the others or being read past the end.
static_assert(std::size(kGroupHeadings) == static_cast<std::size_t>(THelpGroup::Output) + 1);

// What an option does with its value (an empty view for an option without one); a text when the
// value is not understood.
using TApply = std::optional<std::string> (*)(TCliOptions&, std::string_view);

// An option as the parser reads it and as --help shows it.
struct TOptionRule {
  // Includes the two dashes, since FindOption compares it with everything before the '='. It may
  // occur in two rows, as --curve and --spectrum do, when the second row has no Apply.
  std::string_view Name;
  // What --help calls the value ("TEXT" in --tokens=TEXT); empty for an option without one.
  std::string_view Value;
  // Rows of one group have to stand together in kOptions: OptionsHelp prints the heading whenever
  // the group changes, so a stray row would print it twice.
  THelpGroup Group;
  // ParseCommandLine remembers the first Calculation and the first Count option for the conflict
  // rules. An option marked Any is not remembered, so a limit on it needs a rule of its own in
  // CheckCombination, as --jobs has.
  TOptionUse Use;
  // Null in a row that only shows in --help what an option of an earlier row means with --count
  // (ParseCommandLine reads --spectrum without a value itself).
  TApply Apply;
  // The help's lines after the option, without their indentation.
  std::string_view Help;

  // The parser and the help both ask this, so an option shown with a value is also one that
  // demands a value, and one shown without refuses it.
  constexpr bool TakesValue() const { return !Value.empty(); }
};

// Stores the text unread, even when it is empty; BoxGiven is what tells a box given as empty from
// an option left out. The index follows the rows of kOptions: 0 to 2 are the tokens, types and
// hapax of the current corpus, 3 to 5 the planned tokens, planned types and times. Given twice,
// the later text replaces the earlier.
template <std::size_t Box>
std::optional<std::string> SetBox(TCliOptions& options, std::string_view value) {
  options.Boxes[Box] = std::string(value);
  options.BoxGiven[Box] = true;
  return std::nullopt;
}

// The member is a template argument, so each flag gets a plain function of the type TApply without
// a setter written for it. The value goes unused: the parser has already refused one for these
// options.
template <bool TCliOptions::*Flag>
std::optional<std::string> SetFlag(TCliOptions& options, std::string_view) {
  options.*Flag = true;
  return std::nullopt;
}

// Both progress options write the same field, so the later one on the command line wins and the
// pair is no conflict.
template <TProgressChoice Choice>
std::optional<std::string> SetProgress(TCliOptions& options, std::string_view) {
  options.Progress = Choice;
  return std::nullopt;
}

// The mode is translated while parsing, so an unknown word is a usage error before any calculation
// starts, and options.Mode changes only when the word is known.
std::optional<std::string> SetMode(TCliOptions& options, std::string_view value) {
  const std::optional<TMode> mode = ModeOfText(std::string(value));
  if (!mode) return "unknown mode '" + std::string(value) + "'";
  options.Mode = *mode;
  return std::nullopt;
}

// Checks only that there is some text. The number stays as written, so its range is not judged
// here: "--growth-exponent=7" passes the parser.
std::optional<std::string> SetGrowthExponent(TCliOptions& options, std::string_view value) {
  if (value.empty()) return "--growth-exponent needs a number";
  options.GrowthExponent = std::string(value);
  return std::nullopt;
}

// Only an empty name is refused here; whether the file can be opened is not tried during parsing.
std::optional<std::string> SetBatch(TCliOptions& options, std::string_view value) {
  if (value.empty()) return "--batch needs a file name";
  options.Batch = std::string(value);
  return std::nullopt;
}

// Zero is outside the range on purpose of the field: Jobs == 0 means that the option was not
// given, and CheckCombination relies on that.
std::optional<std::string> SetJobs(TCliOptions& options, std::string_view value) {
  const std::optional<std::size_t> jobs = ParseCount(value, 1, 1024);
  if (!jobs) return "--jobs takes a number of threads from 1 to 1024";
  options.Jobs = static_cast<unsigned>(*jobs);
  return std::nullopt;
}

// Two is the least because a table of the prefixes divides by POINTS - 1, as the help gives it. A
// refused value leaves CurvePoints empty, and the returned text ends the parsing.
std::optional<std::string> SetCurve(TCliOptions& options, std::string_view value) {
  options.CurvePoints = ParseCount(value, 2, 1000000);
  if (!options.CurvePoints) return "--curve takes from 2 to 1000000 points";
  return std::nullopt;
}

// Serves --spectrum=M of a calculation. The bare --spectrum of a count does not come here, because
// ParseCommandLine handles it before looking up a rule.
std::optional<std::string> SetSpectrum(TCliOptions& options, std::string_view value) {
  options.SpectrumRows = ParseCount(value, 1, 1000000);
  if (!options.SpectrumRows) return "--spectrum takes from 1 to 1000000 frequencies";
  return std::nullopt;
}

std::optional<std::string> SetInputFormat(TCliOptions& options, std::string_view value) {
  const std::optional<TInputFormat> format = ParseInputFormat(value);
  if (!format) return "unknown input format '" + std::string(value) + "'";
  options.InputFormat = *format;
  return std::nullopt;
}

// ParseFractions yields either the list or the text of its complaint; the complaint is passed on
// as it is and CheckAt stays untouched.
std::optional<std::string> SetCheckAt(TCliOptions& options, std::string_view value) {
  auto fractions = ParseFractions(value);
  if (auto* error = std::get_if<std::string>(&fractions)) return std::move(*error);
  options.CheckAt = std::get<std::vector<TFraction>>(std::move(fractions));
  return std::nullopt;
}

// Appends where the other setters that take a value replace: the option may be repeated, and the
// order of the files is the reading order of the corpus.
std::optional<std::string> SetCorpus(TCliOptions& options, std::string_view value) {
  if (value.empty()) return "--corpus needs a file name";
  options.CorpusFiles.emplace_back(value);
  return std::nullopt;
}

std::optional<std::string> SetPartials(TCliOptions& options, std::string_view value) {
  if (value.empty()) return "--partials needs a folder";
  options.Partials = std::string(value);
  return std::nullopt;
}

// The highest part number that --merge-part takes, 65535, is one below the highest count here,
// because parts are numbered from 0. The two ranges have to change together.
std::optional<std::string> SetParts(TCliOptions& options, std::string_view value) {
  const std::optional<std::size_t> parts = ParseCount(value, 1, 65536);
  if (!parts) return "--parts takes from 1 to 65536 parts";
  options.Parts = static_cast<std::uint32_t>(*parts);
  return std::nullopt;
}

// Only the fixed range is checked. The number of parts really written cannot be compared here,
// since --parts requires --partials and that excludes --merge-part. Part 0 is valid, so the
// optional, not the number, tells whether the option was given.
std::optional<std::string> SetMergePart(TCliOptions& options, std::string_view value) {
  const std::optional<std::size_t> part = ParseCount(value, 0, 65535);
  if (!part) return "--merge-part takes a part from 0 to 65535";
  options.MergePart = static_cast<std::uint32_t>(*part);
  return std::nullopt;
}

std::optional<std::string> SetShare(TCliOptions& options, std::string_view value) {
  if (value.empty()) return "--share needs a file name";
  options.Share = std::string(value);
  return std::nullopt;
}

// Every option, in the order of --help.
constexpr TOptionRule kOptions[] = {
    {"--tokens", "TEXT", THelpGroup::CurrentCorpus, TOptionUse::Calculation, SetBox<0>,
     "its tokens"},
    {"--types", "TEXT", THelpGroup::CurrentCorpus, TOptionUse::Calculation, SetBox<1>, "its types"},
    {"--hapax", "TEXT", THelpGroup::CurrentCorpus, TOptionUse::Calculation, SetBox<2>,
     "its hapax legomena (types that occur once)"},
    {"--planned-tokens", "TEXT", THelpGroup::PlannedCorpus, TOptionUse::Calculation, SetBox<3>,
     "its size in tokens"},
    {"--planned-types", "TEXT", THelpGroup::PlannedCorpus, TOptionUse::Calculation, SetBox<4>,
     "a number of types that occur --times times"},
    {"--times", "TEXT", THelpGroup::PlannedCorpus, TOptionUse::Calculation, SetBox<5>,
     "a frequency (a whole number; $10, x10 and 0x10 are hexadecimal)"},
    {"--mode", "MODE", THelpGroup::PlannedCorpus, TOptionUse::Calculation, SetMode,
     "how --times is meant: 'or more' (the default), 'exactly' or\n"
     "'or less'; also or-more, or-less, 0, 1, 2"},
    {"--growth-exponent", "B", THelpGroup::PlannedCorpus, TOptionUse::Calculation,
     SetGrowthExponent,
     "grow with the exponent B (above 0, at most 1, read as the boxes\n"
     "read numbers) in place of the hapax share: N + 1 over N + 1 - B\n"
     "each token; the classes of the current corpus still come from\n"
     "the hapax share"},
    {"--corpus", "FILE", THelpGroup::CountedCorpus, TOptionUse::Calculation, SetCorpus,
     "count FILE ('-': standard input) as the current corpus, in\n"
     "reading order, with --input-format (text or vertical),\n"
     "--normalize and --fold-case as --count reads them; once for\n"
     "each file. After the model's answer come two lines: the\n"
     "forecast grown with the corpus's own growth exponent from its\n"
     "own count of the types asked for, and the range, from the\n"
     "least to the greatest of the model's answer and the forecasts\n"
     "grown with the exponent minus and plus the spread of its\n"
     "quarters, taken into 0 to 1"},
    {"--csv", "", THelpGroup::CountedCorpus, TOptionUse::Calculation, SetFlag<&TCliOptions::Csv>,
     "with --corpus: the answers as a CSV table result,\n"
     "fitted-exponent,fitted,range-low,range-high,messages"},
    {"--batch", "FILE", THelpGroup::ManyFigures, TOptionUse::Calculation, SetBatch,
     "one calculation for each row of a CSV file ('-': standard\n"
     "input) whose header names the columns tokens, types, hapax,\n"
     "planned-tokens, planned-types, times, mode, growth-exponent\n"
     "(any order, any subset; other columns are copied). Box options\n"
     "and --growth-exponent fill the columns the file lacks and its\n"
     "empty growth-exponent fields. Writes every row with the columns\n"
     "result, status (ok, unreached, stopped, error, invalid) and\n"
     "messages."},
    {"--jobs", "N", THelpGroup::ManyFigures, TOptionUse::Any, SetJobs,
     "threads for --batch or --count (default: one per hardware\n"
     "thread)"},
    {"--curve", "POINTS", THelpGroup::ManyFigures, TOptionUse::Any, SetCurve,
     "instead of the result, a CSV table of tokens, types, hapax and\n"
     "the selected count along the calculation's growth, at most\n"
     "POINTS rows (2 to 1000000), each growth step once"},
    {"--spectrum", "M", THelpGroup::ManyFigures, TOptionUse::Calculation, SetSpectrum,
     "the planned corpus's spectrum for frequencies 1 to M (1 to\n"
     "1000000): types that occur exactly, or less, or more times;\n"
     "needs the current corpus and --planned-tokens"},
    {"--count", "", THelpGroup::Counting, TOptionUse::Any, SetFlag<&TCliOptions::Count>,
     "read the FILEs ('-' is standard input; none: standard input) as\n"
     "one corpus and print --tokens=N --types=V --hapax=H"},
    {"--input-format", "FORMAT", THelpGroup::Counting, TOptionUse::Count, SetInputFormat,
     "text (the default: UTF-8 running text, words by Unicode's rules),\n"
     "vertical (one token per line, its first tab-separated field;\n"
     "lines beginning with '<' are tags) or frequency-list (item, tab,\n"
     "count on each line)"},
    {"--normalize", "", THelpGroup::Counting, TOptionUse::Count, SetFlag<&TCliOptions::Normalize>,
     "compare types in Unicode normalisation form C, so that a letter\n"
     "with a combining accent and the same letter precomposed are one\n"
     "type (before --fold-case); in a frequency list, items that\n"
     "become equal add up"},
    {"--fold-case", "", THelpGroup::Counting, TOptionUse::Count, SetFlag<&TCliOptions::FoldCase>,
     "compare types after Unicode case folding"},
    {"--curve", "POINTS", THelpGroup::Counting, TOptionUse::Any, nullptr,
     "with --count: instead of the figures, a CSV table of tokens,\n"
     "types and hapax of the first n tokens in reading order (the\n"
     "files in the order given), n = floor(i * N / (POINTS - 1)) for\n"
     "i = 0 .. POINTS - 1 (2 to 1000000; sizes repeat when POINTS - 1\n"
     "exceeds the N tokens); not for a frequency list"},
    {"--check", "", THelpGroup::Counting, TOptionUse::Count, SetFlag<&TCliOptions::Check>,
     "with --count: a CSV table that asks the model, from the prefix\n"
     "at each fraction of --check-at, for the whole corpus's types\n"
     "(--times=1), hapax legomena (--times=1 --mode=exactly) and\n"
     "tokens (--planned-types=V --times=1), beside what it has, with\n"
     "the error in per cent; not for a frequency list or with --curve"},
    {"--check-at", "LIST", THelpGroup::Counting, TOptionUse::Count, SetCheckAt,
     "the fractions for --check, rising, each strictly between 0 and 1\n"
     "(default 0.1,0.25,0.5)"},
    {"--fit", "", THelpGroup::Counting, TOptionUse::Count, SetFlag<&TCliOptions::Fit>,
     "with --count: the figures and --growth-exponent=B, the slope of\n"
     "the logarithm of the types over the logarithm of the tokens in\n"
     "the corpus's second half in reading order (101 sizes, rounded to\n"
     "6 digits); on standard error the exponents of its quarters, which\n"
     "bound the forecast, and a warning when they differ by more than\n"
     "0.15. Needs 200 tokens and a B above 0 and at most 1; not for a\n"
     "frequency list"},
    {"--spectrum", "", THelpGroup::Counting, TOptionUse::Count, nullptr,
     "with --count and no value: instead of the figures, the corpus's\n"
     "frequency spectrum, a CSV table times,types with a row for each\n"
     "number of occurrences that a type has, increasing; not for a\n"
     "frequency list"},
    {"--partials", "DIR", THelpGroup::ManyMachines, TOptionUse::Count, SetPartials,
     "with --parts: count the FILEs as one shard of the corpus into P\n"
     "part files in DIR, each type in the part its hash picks"},
    {"--parts", "P", THelpGroup::ManyMachines, TOptionUse::Count, SetParts,
     "the number of parts (1 to 65536)"},
    {"--merge-part", "K", THelpGroup::ManyMachines, TOptionUse::Count, SetMergePart,
     "with --share: merge part K (from 0) of the shards whose DIRs\n"
     "are given, in the corpus's order, into the share FILE"},
    {"--share", "FILE", THelpGroup::ManyMachines, TOptionUse::Count, SetShare,
     "where --merge-part writes its share of the figures"},
    {"--combine", "", THelpGroup::ManyMachines, TOptionUse::Count, SetFlag<&TCliOptions::Combine>,
     "add up the shares of every part and print what --count prints\n"
     "for the whole corpus"},
    {"--progress", "", THelpGroup::Output, TOptionUse::Any, SetProgress<TProgressChoice::On>,
     "show progress on standard error even when it is not a terminal"},
    {"--no-progress", "", THelpGroup::Output, TOptionUse::Any, SetProgress<TProgressChoice::Off>,
     "never show progress"},
    {"--help", "", THelpGroup::Output, TOptionUse::Any, SetFlag<&TCliOptions::Help>,
     "show this text"},
    {"--version", "", THelpGroup::Output, TOptionUse::Any, SetFlag<&TCliOptions::Version>,
     "show the version"},
};

// The column at which the help's text of every option begins, two spaces after the longest
// option and value.
constexpr std::size_t kHelpColumn = 25;

// Adds up the indentation of 2, the name, '=' with the value's name, and 2 spaces. The longest
// rows, such as --input-format=FORMAT with 21 characters, come to 2 + 21 + 2 = 25 and just fit.
constexpr bool EveryOptionFitsBeforeTheHelpColumn() {
  for (const TOptionRule& rule : kOptions) {
    const std::size_t width =
        rule.Name.size() + (rule.TakesValue() ? 1 + rule.Value.size() : std::size_t{0});
    if (2 + width + 2 > kHelpColumn) return false;
  }
  return true;
}
// OptionsHelp resizes each option to the column, which would silently cut off a longer one; the
// build fails instead.
static_assert(EveryOptionFitsBeforeTheHelpColumn());

// Goes through the rows once and writes a heading where a group begins, then the option padded to
// kHelpColumn, then its help text. It includes the rows without an Apply, so --curve and
// --spectrum show up under both of their groups.
std::string OptionsHelp() {
  std::string text;
  std::optional<THelpGroup> group;
  for (const TOptionRule& rule : kOptions) {
    // The empty optional differs from every group, so the first row gets its heading too.
    if (rule.Group != group) {
      group = rule.Group;
      text += kGroupHeadings[static_cast<std::size_t>(rule.Group)];
      text += '\n';
    }
    std::string option = "  " + std::string(rule.Name);
    if (rule.TakesValue()) (option += '=') += rule.Value;
    option.resize(kHelpColumn, ' ');
    text += option;
    for (const char c : rule.Help) {
      text += c;
      // A line break inside a help text is followed by the full indentation, so continuation lines
      // begin under the first. The break after the last line is added below without it, which is
      // why the texts in kOptions do not end in '\n'.
      if (c == '\n') text.append(kHelpColumn, ' ');
    }
    text += '\n';
  }
  return text;
}

// Names have to match in full; there are no abbreviations. Asking for Apply as well guarantees
// that the caller can call it on the row it gets. The pointer leads into the constant table and
// stays valid; null means an unknown option.
const TOptionRule* FindOption(std::string_view name) {
  for (const TOptionRule& rule : kOptions) {
    if (rule.Name == name && rule.Apply) return &rule;
  }
  return nullptr;
}

}  // namespace

// Built when the program starts, since OptionsHelp assembles a string at run time; the tables it
// reads are constant expressions and so are ready by then. An initialiser of a global in another
// source file must not use this text, because the order between files is not fixed.
const std::string kHelpText =
    "quorsel-cli: plan the size of a text corpus from the one you have.\n"
    "\n" QUORSEL_USAGE_LINES "\n" +
    OptionsHelp() +
    "\n"
    "Every option also takes its TEXT as the next argument (--times -5). Each TEXT is what you\n"
    "would type into the matching box of the window, and is treated the same way: a leading\n"
    "'-' is dropped and '0' becomes '1'. An option left out is an empty box. Numbers use the\n"
    "decimal point of the locale (LC_NUMERIC); the separator is never a thousands mark.\n"
    "\n"
    "The result, as the window would show it in the empty box, goes to standard output. Every\n"
    "message and warning the window would show goes to standard error, one line each.\n"
    "Progress (percentage, steps per second, time left) is drawn on standard error when it is\n"
    "a terminal; Ctrl-C cancels the calculation.\n"
    "\n"
    "With --count, a file that cannot be read ends the count with status 2, a malformed\n"
    "frequency-list line with status 1; invalid UTF-8 is counted as U+FFFD with a warning.\n"
    "A figure of 0 (no hapax legomena in a frequency list cut at a minimum count, an empty\n"
    "corpus) comes with a warning: a calculation reads 0 as 1.\n"
    "  quorsel-cli $(quorsel-cli --count corpus.txt) --planned-tokens=1e9 --times=2\n"
    "  quorsel-cli $(quorsel-cli --count --fit corpus.txt) --planned-tokens=1e9 --times=1\n"
    "With --check, a corpus without tokens or a prefix of no tokens ends with status 1; with\n"
    "--fit, a corpus that no exponent can be fitted to, saying why.\n"
    "\n"
    "Exit status:\n"
    "  0    the result was printed (with --batch: every row was processed, whatever its\n"
    "       status)\n"
    "  1    the calculation stopped with a message (invalid figures, not exactly two planned\n"
    "       figures, or a calculation that cannot end)\n"
    "  2    the command line was not understood, the batch file cannot be read, has no\n"
    "       known column or a quote never closed, a file to count cannot be read,\n"
    "       standard output cannot be written, or no thread could be started\n"
    "  3    a floating-point error ended the calculation (for example an overflow)\n"
    "  4    the result printed is the growth cap of 10000000000 tokens: the types asked for\n"
    "       are not reached before it (its message on standard error)\n"
    "  70   an internal error of the program (a fault to report, never a result)\n"
    "  129  ended by SIGHUP, as by Ctrl-C\n"
    "  130  cancelled with Ctrl-C\n"
    "  141  standard output is a pipe whose reader has gone (SIGPIPE, no message)\n"
    "  143  ended by SIGTERM, as by Ctrl-C\n"
    "\n"
    "Example: a corpus of 100 million tokens has 250000 types that occur exactly twice; how\n"
    "many tokens until 300000 do?\n"
    "  quorsel-cli --tokens=100000000 --types=2000000 --hapax=1000000 \\\n"
    "              --planned-types=300000 --times=2 --mode=exactly\n"
    "  144000001\n";

// Lists --curve and --spectrum once although each has two rows, in the order of their first rows.
// The views point at string literals in the table and so outlive the vector.
std::vector<std::string_view> OptionNames() {
  std::vector<std::string_view> names;
  for (const TOptionRule& rule : kOptions) {
    if (std::find(names.begin(), names.end(), rule.Name) == names.end()) {
      names.push_back(rule.Name);
    }
  }
  return names;
}

namespace {

// The rules between options, once every option is read.
std::optional<std::string> CheckCombination(const TCliOptions& options,
                                            const std::optional<std::string>& calculationOption,
                                            const std::optional<std::string>& countOption) {
  // Since --corpus is itself a calculation option, no later rule meets --count and --corpus
  // together. --curve and --jobs pass because they are marked Any: "--count --curve=10" is fine,
  // while "--count --tokens=5" ends here.
  if (options.Count && calculationOption) {
    return "--count cannot be combined with " + *calculationOption;
  }
  const bool fromCorpus = !options.CorpusFiles.empty();
  if (fromCorpus) {
    // The count's options that say how to read the files go with --corpus too.
    if (options.Check || options.Fit || options.CountSpectrum || !options.CheckAt.empty()) {
      return "--corpus takes --input-format, --normalize and --fold-case of the count's options";
    }
    // Boxes 0 to 2 are the figures that the count is to supply. Boxes 3 to 5 describe the planned
    // corpus and stay allowed.
    for (std::size_t box = 0; box < 3; ++box) {
      if (options.BoxGiven[box]) {
        return "--corpus counts the current corpus: it cannot be combined with " +
               std::string(box == 0   ? "--tokens"
                           : box == 1 ? "--types"
                                      : "--hapax");
      }
    }
    // All three can stand beside --corpus as far as the rule for --count is concerned, so they
    // need this one.
    if (options.Batch || options.CurvePoints || options.SpectrumRows) {
      return "--corpus goes with a single calculation, not with --batch, --curve or --spectrum";
    }
    if (options.GrowthExponent) return "--corpus and --growth-exponent exclude each other";
    // The growth exponent is fitted to prefixes of the corpus, and a list of items with their
    // counts does not tell which token came first.
    if (options.InputFormat == TInputFormat::FrequencyList) {
      return "--corpus needs the reading order of the tokens, and a frequency list has none";
    }
  }
  if (options.Csv && !fromCorpus) return "--csv goes with --corpus";
  // Without --count or --corpus there are no files to read: "--fold-case" alone ends with
  // "--fold-case needs --count". From here on --check and --fit imply --count, because the rules
  // for --corpus have already refused them.
  if (!options.Count && countOption && !fromCorpus) return *countOption + " needs --count";
  const bool frequencyList = options.InputFormat == TInputFormat::FrequencyList;
  if (options.Check && options.CurvePoints) return "--check and --curve exclude each other";
  if (options.Fit && (options.Check || options.CurvePoints)) {
    return "--fit, --check and --curve exclude each other";
  }
  // The rules above leave at most one of --check, --curve and --fit, so this one only has to keep
  // --spectrum apart from them. It concerns the count's spectrum; SpectrumRows of a calculation is
  // handled further down.
  if (options.CountSpectrum && (options.Check || options.CurvePoints || options.Fit)) {
    return "--spectrum, --fit, --check and --curve exclude each other";
  }
  if (options.Count && (options.Check || options.CurvePoints || options.Fit) && frequencyList) {
    // At most one of the three is set by now, so the chain names the option that was really given.
    return std::string(options.Check ? "--check"
                       : options.Fit ? "--fit"
                                     : "--curve") +
           " needs the reading order of the tokens, and a frequency list has none";
  }
  // The count that keeps each type's occurrences is the one in reading order.
  if (options.CountSpectrum && frequencyList) {
    return "--spectrum with --count is not for a frequency list";
  }
  if (!options.Check && !options.CheckAt.empty()) return "--check-at goes with --check";
  // The test is on being given, not on the value, so either option without the other is refused.
  if (options.Partials.has_value() != options.Parts.has_value()) {
    return "--partials and --parts go together";
  }
  if (options.MergePart.has_value() != options.Share.has_value()) {
    return "--merge-part and --share go together";
  }
  // Each optional or flag counts as 0 or 1, so a sum above 1 means that two steps were asked for
  // at once; a sum of 0 is a count on one machine.
  if (int{options.Partials.has_value()} + int{options.MergePart.has_value()} +
          int{options.Combine} >
      1) {
    return "--partials, --merge-part and --combine exclude each other";
  }
  // A count without files reads standard input, as the help says, but this step and --combine have
  // no such default and need at least one argument.
  if (options.MergePart && options.Files.empty()) return "--merge-part needs the shards' folders";
  if (options.Combine && options.Files.empty()) return "--combine needs the shares";
  // Only the commands under --count take bare arguments, so a stray one is reported and not
  // ignored: "--tokens 5 6" gives 5 to --tokens and complains about '6'. Files for --corpus have
  // to come through the option too.
  if (!options.Count && !options.Files.empty()) {
    return "unexpected argument '" + options.Files.front() + "'";
  }
  // Two calculation options do not trip the earlier rules, so a pair such as --batch with --curve
  // is caught only here.
  if (int{options.Batch.has_value()} + int{options.CurvePoints.has_value()} +
          int{options.SpectrumRows.has_value()} >
      1) {
    return "--batch, --curve and --spectrum exclude each other";
  }
  // --jobs is marked Any and so never sets countOption; without this rule it would be accepted for
  // a single calculation and do nothing that the user could see.
  if (options.Jobs != 0 && !options.Batch && !options.Count) {
    return "--jobs goes with --batch or --count";
  }
  // Box 3 is --planned-tokens. Only its presence is asked for: an empty text passes here.
  if (options.SpectrumRows && !options.BoxGiven[3]) return "--spectrum needs --planned-tokens";
  return std::nullopt;
}

}  // namespace

// Stops at the first error, so later arguments are not looked at and the message concerns the
// earliest mistake. The rules between options run only after every argument has been read without
// an error.
std::variant<TCliOptions, TUsageError> ParseCommandLine(const std::vector<std::string>& args) {
  TCliOptions options;
  // The first option of each command that the other command cannot take.
  std::optional<std::string> calculationOption;
  // Only the first name is kept, for the message: with "--count --tokens=5 --types=3" it names
  // --tokens.
  std::optional<std::string> countOption;
  // With --count, --spectrum has no value: the corpus's own spectrum.
  const auto end = std::find(args.begin(), args.end(), "--");
  // Needs a look ahead, because --spectrum may stand before the --count that changes its meaning.
  // The search ends at "--", after which "--count" would be the name of a file.
  const bool counting = std::find(args.begin(), end, "--count") != end;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Only the bare form is the count's. "--spectrum=5" goes on to the table as a calculation
    // option and is then refused beside --count.
    if (counting && arg == "--spectrum") {
      options.CountSpectrum = true;
      continue;
    }
    if (arg == "--") {  // the rest are files, even those beginning with a dash
      // The + 1 leaves out the "--" itself. Files named before it are kept, in front of these.
      options.Files.insert(options.Files.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                           args.end());
      break;
    }
    // A single dash does not make an option: "-" is kept as a file name, which stands for standard
    // input, and so is "-5" unless an option before it took it as its value.
    if (!arg.starts_with("--")) {
      options.Files.push_back(arg);
      continue;
    }
    const std::size_t equals = arg.find('=');
    // Splits at the first '=', so a value may contain further ones. Without any, find gives npos
    // and substr returns the whole argument.
    const std::string name = arg.substr(0, equals);
    // Tells "--times=", which has an empty value, from "--times", which has none yet and takes the
    // next argument.
    std::optional<std::string> value;
    if (equals != std::string::npos) value = arg.substr(equals + 1);

    const TOptionRule* rule = FindOption(name);
    if (!rule) return TUsageError{"unknown option '" + name + "'"};
    if (rule->TakesValue() && !value) {
      if (i + 1 == args.size()) return TUsageError{name + " needs a value"};
      // Takes the next argument whatever it looks like, so "--times -5" works and "--tokens
      // --types" makes "--types" the text of the box. Moving i on keeps the value from being read
      // again as an argument.
      value = args[++i];
    }
    if (!rule->TakesValue() && value) return TUsageError{name + " takes no value"};
    // value_or returns a temporary string that is gone once the setter has returned, so a setter
    // that keeps the text has to copy it, as SetBox does.
    if (std::optional<std::string> error = rule->Apply(options, value.value_or(""))) {
      return TUsageError{*error};
    }
    // For an option marked Any this refers to countOption, but the condition below keeps it from
    // being written.
    std::optional<std::string>& firstOfUse =
        rule->Use == TOptionUse::Calculation ? calculationOption : countOption;
    if (rule->Use != TOptionUse::Any && !firstOfUse) firstOfUse = name;
  }
  if (std::optional<std::string> error =
          CheckCombination(options, calculationOption, countOption)) {
    return TUsageError{*error};
  }
  // Filled in only after the loop, so a list from --check-at wins wherever it stands. std::get
  // throws when the variant holds an error text, so kDefaultCheckFractions has to be a list that
  // ParseFractions accepts.
  if (options.Check && options.CheckAt.empty()) {
    options.CheckAt = std::get<std::vector<TFraction>>(ParseFractions(kDefaultCheckFractions));
  }
  return options;
}

}  // namespace quorsel
