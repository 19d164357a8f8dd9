// quorsel-cli --count: counts the corpus files of the command line and prints the figures as
// options of a calculation, or with --curve the figures of its prefixes, or with --check the
// model's answers from its prefixes beside the whole corpus. Messages go to standard error.
#pragma once

#include <atomic>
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

}  // namespace quorsel
