// quorsel-cli --count: counts the corpus files of the command line and prints the figures as
// options of a calculation, or with --curve the figures of its prefixes, or with --check the
// model's answers from its prefixes beside the whole corpus. Messages go to standard error.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "cli/Options.h"
#include "command/GrowthFit.h"
#include "corpus/CorpusCount.h"
#include "numbers/NumberText.h"

// Writes `text` to standard output, keeping the reason of the first write that fails for the
// program's last message (cli/main.cpp).
void Print(const char* text);

namespace quorsel {

// Returns the exit status. `interrupted` is set by the program's Ctrl-C handler; `format` is
// the one the answers of --check are written in.
int RunCount(const TCliOptions& options, const TNumberFormat& format, bool showProgress,
             const std::atomic<bool>& interrupted);

// What a calculation from the files of --corpus takes of their count: the figures, the growth
// exponent fitted to them (or why there is none) and the frequency spectrum.
struct TCountedCorpus {
  TCorpusFigures Whole;
  TFitOutcome Fit;
  std::vector<TSpectrumCount> Spectrum;
};

// Counts the files of --corpus in reading order, with the count's warnings; the exit status
// when the count did not succeed, having said why.
std::variant<TCountedCorpus, int> CountForCalculation(const TCliOptions& options,
                                                      const TNumberFormat& format,
                                                      bool showProgress,
                                                      const std::atomic<bool>& interrupted);

class TCorpusOrder;
class TTypeTable;

// What the printing of --count reads of a corpus counted in reading order: its figures, those of
// its prefixes and its spectrum, from a count on this machine or from the shares of a count on
// many.
class TOrderedFigures {
 public:
  virtual ~TOrderedFigures() = default;
  virtual TCorpusFigures Whole() const = 0;
  // As TCorpusOrder::FiguresAt.
  virtual std::vector<TCorpusFigures> FiguresAt(std::span<const std::uint64_t> sizes) const = 0;
  virtual std::vector<TSpectrumCount> Spectrum() const = 0;
};

// Prints what --count prints of a corpus counted as `result` says (its figures; with --curve,
// --check, --fit or --spectrum, from `figures`); returns the exit status.
int PrintCounted(const TOrderedFigures& figures, const TCountResult& result,
                 const TCliOptions& options, const TNumberFormat& format,
                 const std::atomic<bool>& interrupted);

// The prefix sizes whose figures PrintCounted asks of a corpus of `tokens` tokens for the
// options, in the order asked.
std::vector<std::uint64_t> PrefixSizesAsked(const TCliOptions& options, std::uint64_t tokens);

// Counts `files` as the options say, into `order` when there is one, or else into `types` when
// given; the exit status when the count did not succeed, having said why.
std::optional<int> CountFiles(const std::vector<std::string>& files, const TCliOptions& options,
                              bool showProgress, const std::atomic<bool>& interrupted,
                              TCountResult& result, TCorpusOrder* order,
                              TTypeTable* types = nullptr);

// The steps of a count on many machines (cli/PartialsCommand.cpp): --partials, --merge-part,
// --combine. Each returns the exit status.
int RunShardStep(const TCliOptions& options, bool showProgress,
                 const std::atomic<bool>& interrupted);
int RunMergeStep(const TCliOptions& options);
int RunCombineStep(const TCliOptions& options, const TNumberFormat& format,
                   const std::atomic<bool>& interrupted);

}  // namespace quorsel
