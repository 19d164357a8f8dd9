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
#include "command/ClockText.h"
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
    const std::optional<double> seconds = line_.Due();
    if (!seconds) return;
    const double rate = *seconds > 0.0 ? static_cast<double>(done) / *seconds : 0.0;
    const double megabytes = static_cast<double>(done) / 1e6;
    char line[128];
    if (total > 0 && done <= total && rate > 0.0) {
      std::snprintf(line, sizeof line, "%.0f of %.0f MB  %.1f MB/s  %s left", megabytes,
                    static_cast<double>(total) / 1e6, rate / 1e6,
                    ClockText(static_cast<double>(total - done) / rate).c_str());
    } else {
      std::snprintf(line, sizeof line, "%.0f MB  %.1f MB/s", megabytes, rate / 1e6);
    }
    line_.Draw(line);
  }

  bool CancelRequested() override { return interrupted_.load(); }

  void Clear() { line_.Clear(); }

 private:
  TProgressLine line_;
  const std::atomic<bool>& interrupted_;
};

// Ctrl-C, SIGTERM and SIGHUP must also end a read that waits for a terminal or a pipe, so their
// handler no longer restarts interrupted reads.
void InterruptReads() {
#ifndef _WIN32
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction action;
    if (sigaction(signal, nullptr, &action) == 0) {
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
int PrintCurve(const TCorpusOrder& order, std::size_t points, unsigned jobs) {
  const std::vector<std::uint64_t> sizes = CurveSizes(order.Whole().Tokens, points);
  Print(CountCurveTable(order.FiguresAt(sizes, jobs)).c_str());
  return 0;
}

// The counted corpus's frequency spectrum.
int PrintSpectrum(const TCorpusOrder& order) {
  std::string table = "times,types\n";
  for (const TSpectrumCount& row : order.Spectrum()) {
    table += std::to_string(row.Times) + ',' + std::to_string(row.Types) + '\n';
  }
  std::fputs(table.c_str(), stdout);
  return 0;
}

// The figures with the growth exponent fitted to the corpus's growth, as options of a
// calculation; the quarters' exponents and the warning of uneven growth on standard error.
int PrintFit(const TCorpusOrder& order, const TCountResult& result, const TNumberFormat& format,
             unsigned jobs) {
  const TFitOutcome outcome = FitGrowth(order.FiguresAt(FitCurveSizes(order.Whole().Tokens), jobs));
  // The window's sentences, one a line, as a calculation's messages are.
  if (const auto* refusal = std::get_if<TFitRefusal>(&outcome)) {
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
int PrintCheck(const TCorpusOrder& order, const TCliOptions& options, const TNumberFormat& format,
               const std::atomic<bool>& interrupted) {
  const TCorpusFigures whole = order.Whole();
  if (whole.Tokens == 0) {
    Complain("the corpus has no tokens, so it has no prefix to check");
    return 1;
  }
  std::vector<std::uint64_t> sizes;
  for (const TFraction& fraction : options.CheckAt) {
    sizes.push_back(fraction.Of(whole.Tokens));
    if (sizes.back() == 0) {
      Complain("the prefix at " + fraction.Text() + " of the corpus's " +
               std::to_string(whole.Tokens) + " tokens has no tokens; check at a larger fraction");
      return 1;
    }
  }
  TBatchSettings settings;
  settings.Format = format;
  TCheckMonitor monitor(interrupted);
  const std::vector<TFitOutcome> fits = PrefixFits(
      sizes,
      [&](const std::vector<std::uint64_t>& at) { return order.FiguresAt(at, options.Jobs); });
  const std::optional<std::vector<TBacktestRow>> rows = RunBacktest(
      whole, options.CheckAt, order.FiguresAt(sizes, options.Jobs), fits, settings, monitor);
  if (!rows) return 130;
  Print(BacktestTable(*rows).c_str());
  return 0;
}

// Counts `files` as the options say, in reading order when there is an order to fill; the exit
// status when the count did not succeed, having said why.
std::optional<int> CountFiles(const std::vector<std::string>& files, const TCliOptions& options,
                              bool showProgress, const std::atomic<bool>& interrupted,
                              TCountResult& result, TCorpusOrder* order) {
  TCountSettings settings;
  settings.Format = options.InputFormat;
  settings.FoldCase = options.FoldCase;
  settings.Normalize = options.Normalize;
  settings.Threads = options.Jobs;
  TCountProgress progress(showProgress, interrupted);
  try {
    result = CountCorpus(files, settings, progress, order);
  } catch (...) {
    // Bad input has statuses of its own; whatever escapes is the program's fault.
    progress.Clear();
    const TEscapedError report = ReportEscapedError(std::current_exception());
    std::fprintf(stderr, "%s\n", report.Text.c_str());
    return report.Status;
  }
  progress.Clear();
  if (interrupted.load()) return 130;

  const TCountMessage problem = CountProblem(result, files);
  if (result.Status != TCountStatus::Counted) {
    if (!problem.Text.empty()) Complain(problem.Text);
    return problem.Status;
  }
  for (const std::string& line : ReplacementWarnings(result, files)) Warn(line);
  return std::nullopt;
}

}  // namespace

int RunCount(const TCliOptions& options, const TNumberFormat& format, bool showProgress,
             const std::atomic<bool>& interrupted) {
  InterruptReads();
  std::vector<std::string> files = options.Files;
  if (files.empty()) files.push_back("-");
  TCountResult result;
  const bool inOrder = options.CurvePoints || options.Check || options.Fit || options.CountSpectrum;
  TCorpusOrder order;
  if (const std::optional<int> status = CountFiles(files, options, showProgress, interrupted,
                                                   result, inOrder ? &order : nullptr)) {
    return *status;
  }
  try {
    if (options.CurvePoints) return PrintCurve(order, *options.CurvePoints, options.Jobs);
    if (options.Check) return PrintCheck(order, options, format, interrupted);
    if (options.Fit) return PrintFit(order, result, format, options.Jobs);
    if (options.CountSpectrum) return PrintSpectrum(order);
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
