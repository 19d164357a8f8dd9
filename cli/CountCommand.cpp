/*
 * Counts corpus files and either prints the one table or option line that was asked for, or hands
 * the counted figures to a calculation. Both entry points first make waiting reads interruptible,
 * then go through CountFiles, whose empty optional means "carry on" and whose number is an exit
 * status to return at once. PrintCounted then picks the form of the output and reads the figures
 * through TOrderedFigures, so it does not depend on how they were counted. Tables and option lines
 * go to standard output; progress, warnings and refusals go to standard error, so the output can
 * be piped.
 */
#include "cli/CountCommand.h"

#include "cli/ProgressLine.h"

#ifndef _WIN32
#include <signal.h>
#endif

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <exception>
#include <string>
#include <variant>

#include "cli/Complaint.h"
#include "cli/EscapedError.h"
#include "command/Backtest.h"
#include "command/CountText.h"
#include "command/GrowthFit.h"
#include "command/Messages.h"
#include "command/Tables.h"
#include "corpus/Occurrences.h"

namespace quorsel {

namespace {

// Draws bytes read, speed and time left on standard error, at most ten times a second.
class TCountProgress : public TCountObserver {
 public:
  TCountProgress(bool show, const std::atomic<bool>& interrupted)
      : line_(show), interrupted_(interrupted) {}

  void Progress(std::uint64_t done, std::uint64_t total) override {
    // Empty when no drawing is due, so the call ends before any text is built.
    const std::optional<double> seconds = line_.Due();
    if (!seconds) return;
    line_.Draw(ProgressText(TProgressUnit::Bytes, {done, total, *seconds, done}));
  }

  bool CancelRequested() override { return interrupted_.load(); }

  void Clear() { line_.Clear(); }

 private:
  TProgressLine line_;
  // A reference, so that a flag set during the count is seen the next time cancellation is asked
  // about; the flag must outlive this object.
  const std::atomic<bool>& interrupted_;
};

// Ctrl-C, SIGTERM and SIGHUP must also end a read that waits for a terminal or a pipe, so their
// handler no longer restarts interrupted reads.
void InterruptReads() {
#ifndef _WIN32
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction action;
    // Reads the installed action and writes it back with one flag changed, so the handler and its
    // mask stay as they were. It must therefore run after the handlers are installed: a later
    // sigaction would bring its own flags.
    if (sigaction(signal, nullptr, &action) == 0) {
      // Without SA_RESTART a blocked read fails with EINTR once the handler has returned, instead
      // of going back to waiting.
      action.sa_flags &= ~SA_RESTART;
      sigaction(signal, &action, nullptr);
    }
  }
#endif
}

void WarnOfZeros(const TCountResult& result) {
  for (const std::string& line : ZeroFigureWarnings(result)) Warn(line);
}

// The backtest's calculations can be cancelled; their progress is not drawn.
class TCheckMonitor : public TBatchMonitor {
 public:
  explicit TCheckMonitor(const std::atomic<bool>& interrupted) : interrupted_(interrupted) {}
  bool CancelRequested() override { return interrupted_.load(); }

 private:
  const std::atomic<bool>& interrupted_;
};

// The growth curve of the counted corpus.
int PrintCurve(const TOrderedFigures& order, std::size_t points) {
  const std::vector<std::uint64_t> sizes = CurveSizes(order.Whole().Tokens, points);
  Print(CountCurveTable(order.FiguresAt(sizes)).c_str());
  return 0;
}

// The counted corpus's frequency spectrum.
int PrintSpectrum(const TOrderedFigures& order) {
  // One row for each spectrum entry: 5 types that occur once give "1,5". An empty spectrum leaves
  // the header alone.
  std::string table = "times,types\n";
  for (const TSpectrumCount& row : order.Spectrum()) {
    table += std::to_string(row.Times) + ',' + std::to_string(row.Types) + '\n';
  }
  std::fputs(table.c_str(), stdout);
  return 0;
}

// The figures with the growth exponent fitted to the corpus's growth, as options of a
// calculation; the quarters' exponents and the warning of uneven growth on standard error.
int PrintFit(const TOrderedFigures& order, const TCountResult& result,
             const TNumberFormat& format) {
  const TFitOutcome outcome = FitGrowth(order.FiguresAt(FitCurveSizes(order.Whole().Tokens)));
  // The window's sentences, one a line, as a calculation's messages are.
  if (const auto* refusal = std::get_if<TFitRefusal>(&outcome)) {
    // Returns before anything reaches standard output, so whoever takes that output as options
    // gets either the full set or nothing.
    std::fprintf(stderr, "%s\n", FitRefusalText(*refusal, format).c_str());
    return 1;
  }
  const TGrowthFit& fit = std::get<TGrowthFit>(outcome);
  WarnOfZeros(result);
  std::fprintf(stderr, "%s\n", FitQuartersText(fit, format).c_str());
  if (fit.Uneven()) std::fprintf(stderr, "%s\n", UnevenGrowthText(format).c_str());
  std::printf("--tokens=%" PRIu64 " --types=%" PRIu64 " --hapax=%" PRIu64 " --growth-exponent=%s\n",
              result.Tokens, result.Types, result.Hapax,
              FormatGeneral(fit.Exponent, format).c_str());
  return 0;
}

// The backtest from the prefixes at the fractions of --check-at.
int PrintCheck(const TOrderedFigures& order, const TCliOptions& options,
               const TNumberFormat& format, const std::atomic<bool>& interrupted) {
  const TCorpusFigures whole = order.Whole();
  // Checked before the loop, since every fraction of an empty corpus would be empty too and the
  // message would blame the fraction.
  if (whole.Tokens == 0) {
    Complain("the corpus has no tokens, so it has no prefix to check");
    return 1;
  }
  std::vector<std::uint64_t> sizes;
  for (const TFraction& fraction : options.CheckAt) {
    sizes.push_back(fraction.Of(whole.Tokens));
    // The first fraction that comes to no tokens ends the command, before any fit or calculation
    // has started.
    if (sizes.back() == 0) {
      Complain("the prefix at " + fraction.Text() + " of the corpus's " +
               std::to_string(whole.Tokens) + " tokens has no tokens; check at a larger fraction");
      return 1;
    }
  }
  TBatchSettings settings;
  settings.Format = format;
  TCheckMonitor monitor(interrupted);
  // The sizes are in the order of CheckAt, which RunBacktest gets beside them, so the two must
  // stay parallel. The callback lets the fits ask for further prefixes, whose sizes follow from
  // each prefix's own size.
  const std::vector<TFitOutcome> fits =
      PrefixFits(sizes, [&](const std::vector<std::uint64_t>& at) { return order.FiguresAt(at); });
  const std::optional<std::vector<TBacktestRow>> rows =
      RunBacktest(whole, options.CheckAt, order.FiguresAt(sizes), fits, settings, monitor);
  // No rows means the run was cancelled; 130 is 128 plus 2, the shell's status for a program ended
  // by SIGINT.
  if (!rows) return 130;
  Print(BacktestTable(*rows).c_str());
  return 0;
}

// A count on this machine as the printing reads it.
class TCountedOrder : public TOrderedFigures {
 public:
  // Keeps only a reference to the order, which must outlive this object.
  TCountedOrder(const TCorpusOrder& order, unsigned jobs) : order_(order), jobs_(jobs) {}
  TCorpusFigures Whole() const override { return order_.Whole(); }
  std::vector<TCorpusFigures> FiguresAt(std::span<const std::uint64_t> sizes) const override {
    return order_.FiguresAt(sizes, jobs_);
  }
  std::vector<TSpectrumCount> Spectrum() const override { return order_.Spectrum(); }

 private:
  const TCorpusOrder& order_;
  unsigned jobs_;  // threads for the figures, 0: one per hardware thread
};

}  // namespace

// Returns nothing when `result` is ready to use, otherwise the exit status, with any message
// already written. `order` may be null when no prefixes or spectrum are wanted. Exceptions from
// the count end here as a status.
std::optional<int> CountFiles(const std::vector<std::string>& files, const TCliOptions& options,
                              bool showProgress, const std::atomic<bool>& interrupted,
                              TCountResult& result, TCorpusOrder* order, TTypeTable* types) {
  TCountSettings settings;
  settings.Format = options.InputFormat;
  settings.FoldCase = options.FoldCase;
  settings.Normalize = options.Normalize;
  settings.Threads = options.Jobs;
  TCountProgress progress(showProgress, interrupted);
  try {
    result = CountCorpus(files, settings, progress, order, types);
  } catch (...) {
    // Bad input has statuses of its own; whatever escapes is the program's fault.
    progress.Clear();
    const TEscapedError report = ReportEscapedError(std::current_exception());
    std::fprintf(stderr, "%s\n", report.Text.c_str());
    return report.Status;
  }
  // The progress line goes first, so that the messages below do not run into it.
  progress.Clear();
  // Asked before the result is looked at, so an interrupted count is not reported as bad input.
  if (interrupted.load()) return 130;

  const TCountMessage problem = CountProblem(result, files);
  if (result.Status != TCountStatus::Counted) {
    // A problem without text still ends the command, silently, with its status.
    if (!problem.Text.empty()) Complain(problem.Text);
    return problem.Status;
  }
  for (const std::string& line : ReplacementWarnings(result, files)) Warn(line);
  return std::nullopt;
}

int RunCount(const TCliOptions& options, const TNumberFormat& format, bool showProgress,
             const std::atomic<bool>& interrupted) {
  InterruptReads();
  if (options.Partials) return RunShardStep(options, showProgress, interrupted);
  if (options.MergePart) return RunMergeStep(options);
  if (options.Combine) return RunCombineStep(options, format, interrupted);
  std::vector<std::string> files = options.Files;
  // "-" is the conventional name for standard input.
  if (files.empty()) files.push_back("-");
  TCountResult result;
  // These are the options for which PrintCounted reads the figures. One added there must be added
  // here too, or it would print from an order that was never filled.
  const bool inOrder = options.CurvePoints || options.Check || options.Fit || options.CountSpectrum;
  TCorpusOrder order;
  if (const std::optional<int> status = CountFiles(files, options, showProgress, interrupted,
                                                   result, inOrder ? &order : nullptr)) {
    return *status;
  }
  // The temporary lives until PrintCounted returns, and `order` outlives it.
  return PrintCounted(TCountedOrder(order, options.Jobs), result, options, format, interrupted);
}

// The first option set wins, in the order tested; with none set, only `result` is read and the
// plain option line is printed.
int PrintCounted(const TOrderedFigures& figures, const TCountResult& result,
                 const TCliOptions& options, const TNumberFormat& format,
                 const std::atomic<bool>& interrupted) {
  try {
    if (options.CurvePoints) return PrintCurve(figures, *options.CurvePoints);
    if (options.Check) return PrintCheck(figures, options, format, interrupted);
    if (options.Fit) return PrintFit(figures, result, format);
    if (options.CountSpectrum) return PrintSpectrum(figures);
  } catch (...) {
    const TEscapedError report = ReportEscapedError(std::current_exception());
    std::fprintf(stderr, "%s\n", report.Text.c_str());
    return report.Status;
  }
  WarnOfZeros(result);
  std::printf("--tokens=%" PRIu64 " --types=%" PRIu64 " --hapax=%" PRIu64 "\n", result.Tokens,
              result.Types, result.Hapax);
  return 0;
}

// For a check, each prefix size is followed by the sizes of its fit: half of 1000 tokens gives
// 500, then FitCurveSizes(500). The list is neither sorted nor rid of duplicates, and it is empty
// for a plain count or a spectrum, which need no prefixes.
std::vector<std::uint64_t> PrefixSizesAsked(const TCliOptions& options, std::uint64_t tokens) {
  // As the printing above asks them: the curve's points, the fit's sizes, or each fraction of
  // the check with the sizes of the fit from its prefix.
  if (options.CurvePoints) return CurveSizes(tokens, *options.CurvePoints);
  if (options.Fit) return FitCurveSizes(tokens);
  std::vector<std::uint64_t> sizes;
  if (options.Check) {
    for (const TFraction& fraction : options.CheckAt) {
      const std::uint64_t size = fraction.Of(tokens);
      sizes.push_back(size);
      for (const std::uint64_t at : FitCurveSizes(size)) sizes.push_back(at);
    }
  }
  return sizes;
}

// Gives the counted corpus or, when the count failed or was interrupted, the exit status. The
// order is always filled here, since the fit and the spectrum both need it.
std::variant<TCountedCorpus, int> CountForCalculation(const TCliOptions& options,
                                                      const TNumberFormat& format,
                                                      bool showProgress,
                                                      const std::atomic<bool>& interrupted) {
  InterruptReads();
  TCountResult result;
  TCorpusOrder order;
  if (const std::optional<int> status =
          CountFiles(options.CorpusFiles, options, showProgress, interrupted, result, &order)) {
    return *status;
  }
  try {
    TCountedCorpus counted{
        order.Whole(),
        FitGrowth(order.FiguresAt(FitCurveSizes(order.Whole().Tokens), options.Jobs)),
        order.Spectrum()};
    // Unlike in PrintFit, a refused fit does not end the command: the refusal is written out and
    // also stays in Fit, where the caller must expect it.
    if (const auto* refusal = std::get_if<TFitRefusal>(&counted.Fit)) {
      std::fprintf(stderr, "%s\n", FitRefusalText(*refusal, format).c_str());
    }
    return counted;
  } catch (...) {
    const TEscapedError report = ReportEscapedError(std::current_exception());
    std::fprintf(stderr, "%s\n", report.Text.c_str());
    return report.Status;
  }
}

}  // namespace quorsel
