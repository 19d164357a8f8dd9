#include "cli/CountCommand.h"

#include "cli/ProgressLine.h"

#ifndef _WIN32
#include <signal.h>
#endif

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "cli/EscapedError.h"
#include "command/ClockText.h"

namespace quorsel {

namespace {

std::string Name(const std::string& file) { return file == "-" ? "standard input" : file; }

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

// Ctrl-C must also end a read that waits for a terminal or a pipe, so the handler no longer
// restarts interrupted reads.
void InterruptReads() {
#ifndef _WIN32
  struct sigaction action;
  if (sigaction(SIGINT, nullptr, &action) == 0) {
    action.sa_flags &= ~SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
  }
#endif
}

// A figure of 0 is one the calculation cannot take as it is: its boxes turn 0 into 1.
void WarnOfZeros(const TCountResult& result) {
  const struct {
    std::uint64_t Figure;
    const char* Option;
    const char* What;
  } figures[] = {{result.Tokens, "--tokens", "tokens"},
                 {result.Types, "--types", "types"},
                 {result.Hapax, "--hapax", "hapax legomena"}};
  for (const auto& figure : figures) {
    if (figure.Figure != 0) continue;
    std::fprintf(stderr,
                 "quorsel-cli: warning: the corpus has no %s; a calculation reads %s=0 as 1\n",
                 figure.What, figure.Option);
  }
}

}  // namespace

int RunCount(const TCliOptions& options, bool showProgress, const std::atomic<bool>& interrupted) {
  InterruptReads();
  std::vector<std::string> files = options.Files;
  if (files.empty()) files.push_back("-");
  TCountSettings settings;
  settings.Format = options.InputFormat;
  settings.FoldCase = options.FoldCase;
  TCountProgress progress(showProgress, interrupted);
  TCountResult result;
  try {
    result = CountCorpus(files, settings, progress);
  } catch (...) {
    // Bad input has statuses of its own; whatever escapes is the program's fault.
    progress.Clear();
    const TEscapedError report = ReportEscapedError(std::current_exception());
    std::fprintf(stderr, "%s\n", report.Text.c_str());
    return report.Status;
  }
  progress.Clear();
  if (interrupted.load()) return 130;

  const std::string file = Name(files[result.File]);
  switch (result.Status) {
    case TCountStatus::Counted:
      break;
    case TCountStatus::CannotOpen:
    case TCountStatus::CannotRead:
      std::fprintf(stderr, "quorsel-cli: %s: %s\n", file.c_str(),
                   std::strerror(result.SystemError));
      return 2;
    case TCountStatus::MalformedLine:
      std::fprintf(stderr,
                   "quorsel-cli: %s:%" PRIu64
                   ": not a frequency-list line (an item, a tab and a whole count from 1 to "
                   "9007199254740992)\n",
                   file.c_str(), result.Line);
      return 1;
    case TCountStatus::TooManyTokens:
      std::fprintf(stderr, "quorsel-cli: the counts add up to more than 9007199254740992\n");
      return 1;
    case TCountStatus::Cancelled:
      return 130;
  }
  if (result.ReplacedBytes > 0) {
    std::fprintf(stderr,
                 "quorsel-cli: warning: %" PRIu64
                 " %s of invalid UTF-8 counted as U+FFFD, the first at byte offset %" PRIu64
                 " of %s\n",
                 result.ReplacedBytes, result.ReplacedBytes == 1 ? "byte" : "bytes",
                 result.FirstReplacedOffset, Name(files[result.FirstReplacedFile]).c_str());
  }
  WarnOfZeros(result);
  std::printf("--tokens=%" PRIu64 " --types=%" PRIu64 " --hapax=%" PRIu64 "\n", result.Tokens,
              result.Types, result.Hapax);
  return 0;
}

}  // namespace quorsel
