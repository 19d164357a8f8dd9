// quorsel-cli: the Calculate command of the main window, run from a command line. The boxes are
// options, the messages go to standard error, the result to standard output.
#ifdef _WIN32
#include <io.h>
#include <windows.h>
#define QUORSEL_ISATTY(file) _isatty(_fileno(file))
#else
#include <unistd.h>
#define QUORSEL_ISATTY(file) isatty(fileno(file))
#endif

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <fstream>
#include <iostream>
#include <mutex>

#include "cli/BatchInput.h"
#include "cli/BatchOutput.h"
#include "cli/Complaint.h"
#include "cli/CountCommand.h"
#include "cli/EscapedError.h"
#include "cli/Options.h"
#include "cli/ProgressLine.h"
#include "cli/Version.h"
#include "command/Batch.h"
#include "command/BoxText.h"
#include "command/Calculate.h"
#include "command/FittedForecast.h"
#include "command/ForecastLines.h"
#include "command/Messages.h"
#include "command/Tables.h"
#include "command/TextWindow.h"
#include "files/Utf8Path.h"
#include "model/FloatArithmetic.h"

namespace {

using namespace quorsel;

constexpr const char* kCannotWrite = "cannot write standard output: ";

// The result printed is the growth cap: the types asked for were not reached before it, so it
// is no answer a script may take as one.
constexpr int kUnreachedStatus = 4;

// Set by Ctrl-C, SIGTERM or SIGHUP and read by every thread of a calculation, a batch or a count;
// the signal that set it first gives the exit status.
std::atomic<bool> interrupted{false};
std::atomic<int> interruptSignal{0};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "the signal handler sets them");

extern "C" void OnInterrupt(int signal) {
  int none = 0;
  interruptSignal.compare_exchange_strong(none, signal);
  interrupted.store(true);
}

// timeout, kill, systemd and job schedulers stop a program with SIGTERM, a closed terminal with
// SIGHUP: each ends it as Ctrl-C does, with every row done written whole.
void CatchInterrupt() {
  std::signal(SIGINT, OnInterrupt);
  std::signal(SIGTERM, OnInterrupt);
#ifdef SIGHUP
  std::signal(SIGHUP, OnInterrupt);
#endif
}

// The status of a run that a signal cancelled: 128 + the signal, as a shell reports a program
// that the signal ended.
int CancelledStatus() {
  const int signal = interruptSignal.load();
  return 128 + (signal != 0 ? signal : SIGINT);
}

// The boxes are the options' texts; messages and progress go to standard error.
class TCommandLineWindow : public TTextWindow {
 public:
  TCommandLineWindow(const TCliOptions& options, TNumberFormat format, bool showProgress)
      : TTextWindow(std::move(format)), progress_(showProgress) {
    Type(options.Boxes);
    ModeIndex = static_cast<int>(options.Mode);
    GrowthExponent = options.GrowthExponent.value_or("");
  }

  void ShowMessage(const std::string& text) override {
    ClearProgress();
    std::fprintf(stderr, "%s\n", text.c_str());
  }

  void Progress(std::uint64_t done, std::uint64_t expected) override {
    const std::optional<double> seconds = progress_.Due();
    if (!seconds) return;
    progress_.Draw(ProgressText(TProgressUnit::Steps, {done, expected, *seconds, done}));
  }

  bool CancelRequested() override { return interrupted.load(); }

  void ClearProgress() { progress_.Clear(); }

 private:
  TProgressLine progress_;
};

// Progress of a batch on standard error, drawn by whichever thread reports, at most ten times a
// second: rows done (of all, when known), steps per second, and the time left.
class TBatchProgress : public TBatchMonitor {
 public:
  explicit TBatchProgress(bool show) : line_(show) {}

  void Progress(std::uint64_t rowsDone, std::uint64_t rowsTotal, std::uint64_t steps) override {
    std::lock_guard lock(mutex_);
    const std::optional<double> seconds = line_.Due();
    if (!seconds) return;
    line_.Draw(ProgressText(TProgressUnit::Rows, {rowsDone, rowsTotal, *seconds, steps}));
  }

  bool CancelRequested() override { return interrupted.load(); }
  void StopReading() override { stopReading_.store(true); }

  // A read of the batch's input that waits gives up now.
  bool ReadingStopped() const { return interrupted.load() || stopReading_.load(); }

  void Clear() {
    std::lock_guard lock(mutex_);
    line_.Clear();
  }

 private:
  std::mutex mutex_;
  TProgressLine line_;
  std::atomic<bool> stopReading_{false};
};

// Names each box option whose text its box cannot read, with the text: the window's message
// ("...must be greater than 0.", "Exactly two boxes should be filled.") does not say which. A
// planned figure that does not read while the other two do is taken as the empty box and
// calculated; that is a warning, as the calculation goes on. Nothing while the growth exponent
// is wrong, whose message comes before any other.
void NameUnreadBoxes(const TCliOptions& options, const TTextWindow& window) {
  const TNumberFormat& format = window.Format();
  if (!window.GrowthExponent.empty() && !GrowthExponentOf(window.GrowthExponent, format)) return;
  std::array<bool, 6> reads{};
  for (std::size_t i = 0; i < reads.size(); ++i) {
    reads[i] = BoxReads(static_cast<TBox>(i), window.Boxes[i], format);
  }
  // A spectrum reads the current corpus and the planned tokens alone.
  const std::size_t read = options.SpectrumRows ? 4 : reads.size();
  // A planned figure is taken as the empty box only where the window's checks let the
  // calculation go on: a current corpus they stop at is calculated with nothing.
  TTextWindow trial(format);
  trial.Boxes = window.Boxes;
  trial.ModeIndex = window.ModeIndex;
  trial.GrowthExponent = window.GrowthExponent;
  const bool takenAsEmpty = !options.SpectrumRows && PrepareCalculation(trial, format).has_value();
  for (std::size_t i = 0; i < read; ++i) {
    if (!options.BoxGiven[i] || reads[i] || window.Boxes[i].empty()) continue;
    const std::string text =
        "--" + std::string(kBoxColumns[i]) + ": cannot read '" + options.Boxes[i] + "' as " +
        (static_cast<TBox>(i) == TBox::LabeKolikrat
             ? std::string("a whole number from -2147483648 to 2147483647")
             : "a finite number with the decimal point '" + format.DecimalSeparator + "'");
    if (i >= 3 && takenAsEmpty) {
      Warn(text + ", so it was taken as the empty box and calculated");
    } else {
      Complain(text);
    }
  }
}

int RunBatchCommand(const TCliOptions& options, const TNumberFormat& format, bool showProgress) {
  TBatchSettings settings;
  for (std::size_t i = 0; i < settings.Boxes.size(); ++i) settings.Boxes[i] = options.Boxes[i];
  settings.Mode = options.Mode;
  settings.GrowthExponent = options.GrowthExponent.value_or("");
  settings.Jobs = options.Jobs;
  settings.Format = format;

  const bool fromStdin = *options.Batch == "-";
  TBatchProgress progress(showProgress);
  errno = 0;
  TBatchInput in(*options.Batch, [&progress] { return progress.ReadingStopped(); });
  if (!in.IsOpen()) {
    // The reason of the failed open, which nothing after it has touched.
    const int reason = errno;
    Complain("cannot read '" + *options.Batch + "'" +
             (reason != 0 ? ": " + std::string(std::strerror(reason)) : std::string()));
    return 2;
  }
  // The rows are counted for progress in a file that can be read twice; a FIFO cannot.
  std::uint64_t rowsTotal = 0;
  std::error_code notRegular;
  if (showProgress && !fromStdin &&
      std::filesystem::is_regular_file(Utf8Path(*options.Batch), notRegular)) {
    std::ifstream file(Utf8Path(*options.Batch), std::ios::binary);
    rowsTotal = CountBatchRows(file);
  }

  try {
#ifdef _WIN32
    // Standard output in text mode, as every other mode writes it: a failed write may leave part
    // of a group of rows.
    std::ostream& out = std::cout;
#else
    // Nothing goes through stdout's buffer while the batch writes past it.
    std::fflush(stdout);
    // A file-size limit (ulimit -f) would end the program by SIGXFSZ in the middle of a row;
    // ignored, it fails the write with EFBIG, and the file is cut back as when a disk fills.
    std::signal(SIGXFSZ, SIG_IGN);
    TDescriptorOutput out(STDOUT_FILENO);
#endif
    const TBatchOutcome outcome = RunBatch(in, out, settings, progress, rowsTotal);
    progress.Clear();
    return outcome == TBatchOutcome::Cancelled ? CancelledStatus() : 0;
  } catch (const TBatchInputError& error) {
    progress.Clear();
    Complain((fromStdin ? std::string("standard input") : *options.Batch) + ": " + error.what());
    return 2;
  } catch (const TBatchOutputError& error) {
    progress.Clear();
    Complain(kCannotWrite + std::string(error.what()));
    return kOutputErrorStatus;
  } catch (...) {
    // Rows end their floating-point errors themselves; whatever escapes is the program's fault.
    progress.Clear();
    const TEscapedError report = ReportEscapedError(std::current_exception());
    std::fprintf(stderr, "%s\n", report.Text.c_str());
    return report.Status;
  }
}

}  // namespace

void Print(const char* text);

namespace {

// A calculation whose current corpus is the files of --corpus, counted: the model's answer as
// ever, then the fitted forecast and its range.
int RunCorpusCalculation(const TCliOptions& options, const TNumberFormat& format,
                         bool showProgress) {
  const std::variant<TCountedCorpus, int> counted =
      CountForCalculation(options, format, showProgress, interrupted);
  if (const int* status = std::get_if<int>(&counted)) return *status;
  const TCountedCorpus& corpus = std::get<TCountedCorpus>(counted);
  TCliOptions calculation = options;
  calculation.Boxes[0] = std::to_string(corpus.Whole.Tokens);
  calculation.Boxes[1] = std::to_string(corpus.Whole.Types);
  calculation.Boxes[2] = std::to_string(corpus.Whole.Hapax);
  TCommandLineWindow window(calculation, format, showProgress);
  try {
    const std::optional<TSolveOrder> order = PrepareCalculation(window, format);
    if (!order) return 1;
    const std::optional<double> result = RunSolver(*order, window);
    if (!result) {
      window.ClearProgress();
      return interrupted.load() ? 130 : 1;
    }
    WriteResult(window, order->Target, *result, format);
    std::optional<TFittedForecast> forecast;
    std::string noFit;
    if (const auto* fit = std::get_if<TGrowthFit>(&corpus.Fit)) {
      forecast = ForecastWithFit(order->Call, *fit, {corpus.Spectrum},
                                 ModelAnswer(order->Call, *result), window);
    } else {
      noFit = FitRefusalText(std::get<TFitRefusal>(corpus.Fit), format);
    }
    window.ClearProgress();
    const std::string text = options.Csv ? ForecastCsv(window.Result, forecast, noFit, format)
                                         : ForecastLines(window.Result, forecast, format);
    Print(text.c_str());
    return StoppedAtCap(order->Call, *result) ? kUnreachedStatus : 0;
  } catch (const TCancelled&) {
    window.ClearProgress();
    return 130;
  } catch (...) {
    window.ClearProgress();
    const TEscapedError report = ReportEscapedError(std::current_exception());
    std::fprintf(stderr, "%s\n", report.Text.c_str());
    return report.Status;
  }
}

}  // namespace

// The reason of the first failed write to standard output; 0 while none has failed.
int outputError = 0;

void Print(const char* text) {
  if (std::fputs(text, stdout) == EOF && outputError == 0) outputError = errno != 0 ? errno : EIO;
}

// Everything written to standard output must have reached it: a full disk is an error, never a
// silent success. A pipe whose reader has gone ends the program by SIGPIPE before this, quietly
// and with status 141, as filters end (see kOutputErrorStatus). A run that failed otherwise has
// said so already.
int FlushOutput(int status) {
  if (status != 0 && status != kUnreachedStatus) return status;
  errno = 0;
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return status;
  const int error = outputError != 0 ? outputError : errno != 0 ? errno : EIO;
  Complain(kCannotWrite + std::string(std::strerror(error)));
  return kOutputErrorStatus;
}

// `args` are the command line's arguments after the program's name, in UTF-8 (on POSIX systems,
// the bytes as they came).
int Run(const std::vector<std::string>& args) {
  std::setlocale(LC_NUMERIC, "");
  const std::lconv* numeric = std::localeconv();
  TNumberFormat format =
      NumberFormatFromDecimalPoint(numeric && numeric->decimal_point ? numeric->decimal_point : "");

  const auto parsed = ParseCommandLine(args);
  if (const auto* error = std::get_if<TUsageError>(&parsed)) {
    Complain(error->What);
    std::fputs(kUsageText, stderr);
    return 2;
  }
  const TCliOptions& options = std::get<TCliOptions>(parsed);
  if (options.Help) {
    Print(kHelpText.c_str());
    return 0;
  }
  if (options.Version) {
    Print("quorsel-cli " QUORSEL_VERSION "\n");
    return 0;
  }

  const bool showProgress = options.Progress == TProgressChoice::On ||
                            (options.Progress == TProgressChoice::Auto && QUORSEL_ISATTY(stderr));
  CatchInterrupt();
  if (options.Batch) return RunBatchCommand(options, format, showProgress);

  // A count's cancel is 130 whichever signal asked for it.
  if (options.Count) {
    const int status = RunCount(options, format, showProgress, interrupted);
    return status == 130 && interrupted.load() ? CancelledStatus() : status;
  }
  if (!options.CorpusFiles.empty()) {
    const int status = RunCorpusCalculation(options, format, showProgress);
    return status == 130 && interrupted.load() ? CancelledStatus() : status;
  }
  TCommandLineWindow window(options, std::move(format), showProgress);
  NameUnreadBoxes(options, window);
  try {
    std::string table;
    TCalculateOutcome outcome = TCalculateOutcome::Stopped;
    if (options.SpectrumRows) {
      if (const auto spectrum = CalculateSpectrum(window, window, *options.SpectrumRows)) {
        table = SpectrumTable(*spectrum);
        outcome = TCalculateOutcome::Written;
      }
    } else if (options.CurvePoints) {
      TGrowthPath path;
      outcome = Calculate(window, window, &path, *options.CurvePoints);
      table = PathTable(path);
    } else {
      outcome = Calculate(window, window);
      table = window.Result + "\n";
    }
    window.ClearProgress();
    if (interrupted.load()) return CancelledStatus();
    if (outcome == TCalculateOutcome::Stopped) return 1;
    Print(table.c_str());
    return outcome == TCalculateOutcome::Unreached ? kUnreachedStatus : 0;
  } catch (const TCancelled&) {
    window.ClearProgress();
    return CancelledStatus();
  } catch (...) {
    window.ClearProgress();
    const TEscapedError report = ReportEscapedError(std::current_exception());
    std::fprintf(stderr, "%s\n", report.Text.c_str());
    return report.Status;
  }
}

#ifdef _WIN32
// Windows hands the arguments over wide (the entry point of -municode): made UTF-8, a file name
// keeps the letters the ANSI code page lacks, which a narrow argv would have lost. An unpaired
// surrogate, which no file name of a Windows user holds, becomes U+FFFD.
extern "C" int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, nullptr, 0, nullptr, nullptr);
    std::string arg(bytes > 0 ? static_cast<std::size_t>(bytes) : 1, '\0');
    if (bytes > 0) {
      WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, arg.data(), bytes, nullptr, nullptr);
    }
    arg.pop_back();  // the terminating null
    args.push_back(std::move(arg));
  }
  return FlushOutput(Run(args));
}
#else
int main(int argc, char** argv) {
  return FlushOutput(Run(std::vector<std::string>(argv + 1, argv + argc)));
}
#endif
