// The command line of quorsel-cli: what the user typed into each box, the mode, and whether to
// show progress; or, with --count, the corpus files to count. Standard library, the model's
// mode and the corpus formats.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "command/Backtest.h"
#include "corpus/CorpusCount.h"
#include "model/GrowthModel.h"

namespace quorsel {

enum class TProgressChoice { Auto, On, Off };

struct TCliOptions {
  // The box texts in the order of TBox, as typed (before the box normaliser).
  std::array<std::string, 6> Boxes;
  std::array<bool, 6> BoxGiven{};
  TMode Mode = TMode::OrMore;
  // --growth-exponent=B as typed: every growth step with B in place of the hapax share (with
  // --batch, for the rows without a growth-exponent column of their own).
  std::optional<std::string> GrowthExponent;
  TProgressChoice Progress = TProgressChoice::Auto;
  // --batch=FILE: the rows of a CSV file ("-" for standard input), each one calculation.
  std::optional<std::string> Batch;
  // --jobs=N: threads for a batch or a count; 0 for one per hardware thread.
  unsigned Jobs = 0;
  // --curve=POINTS: the path of the calculation instead of its result; with --count, the
  // corpus's own growth.
  std::optional<std::size_t> CurvePoints;
  // --spectrum=M: the spectrum of the planned corpus for frequencies 1 to M.
  std::optional<std::size_t> SpectrumRows;
  bool Help = false;
  bool Version = false;
  // --count: the files to count ("-" is standard input), in which format, and whether to
  // normalise and fold case.
  bool Count = false;
  TInputFormat InputFormat = TInputFormat::Text;
  bool FoldCase = false;
  bool Normalize = false;
  std::vector<std::string> Files;
  // --check: the backtest of the counted corpus, from its prefixes at these fractions
  // (--check-at).
  bool Check = false;
  std::vector<TFraction> CheckAt;
  // --fit: the figures with the growth exponent fitted to the corpus's own growth.
  bool Fit = false;
  // --spectrum with --count and no value: the counted corpus's frequency spectrum.
  bool CountSpectrum = false;
  // --corpus=FILE, once for each file: a calculation whose current corpus is these files,
  // counted, in place of the boxes of the current corpus; it adds the fitted forecast and its
  // range.
  std::vector<std::string> CorpusFiles;
  // --csv: the answers of a calculation with --corpus as a CSV table.
  bool Csv = false;
  // A count on many machines, in three steps. --partials=DIR with --parts=P: the files are one
  // shard of the corpus, counted into P part files in DIR. --merge-part=K with --share=FILE:
  // the files are the shards' folders in the corpus's order, whose part K is merged into the
  // share FILE. --combine: the files are the shares of every part, added up and printed as
  // --count prints the whole corpus.
  std::optional<std::string> Partials;
  std::optional<std::uint32_t> Parts;
  std::optional<std::uint32_t> MergePart;
  std::optional<std::string> Share;
  bool Combine = false;
};

// What is wrong with a command line, in a short sentence.
struct TUsageError {
  std::string What;
};

std::variant<TCliOptions, TUsageError> ParseCommandLine(const std::vector<std::string>& args);

extern const char* const kUsageText;
// Made from the table of options that the parser reads, so that it names each option the
// parser knows, and no other.
extern const std::string kHelpText;

// The name of every option ("--tokens"), each once, in the order of the help.
std::vector<std::string_view> OptionNames();

}  // namespace quorsel
