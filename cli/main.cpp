// quorsel-cli: the Calculate command of the main window, run from a command line. The boxes are
// options, the messages go to standard error, the result to standard output.
#ifdef _WIN32
#include <io.h>
#define QUORSEL_ISATTY(file) _isatty(_fileno(file))
#else
#include <unistd.h>
#define QUORSEL_ISATTY(file) isatty(fileno(file))
#endif

#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "cli/EscapedError.h"
#include "cli/Options.h"
#include "cli/Version.h"
#include "command/BoxText.h"
#include "command/Calculate.h"
#include "command/ClockText.h"
#include "model/FloatArithmetic.h"

namespace {

using namespace quorsel;

volatile std::sig_atomic_t interrupted = 0;

extern "C" void OnInterrupt(int) { interrupted = 1; }

void CatchInterrupt() { std::signal(SIGINT, OnInterrupt); }

// The boxes are the options' texts; messages and progress go to standard error.
class TCommandLineWindow : public TCalculatorWindow, public TSolverContext {
 public:
  TCommandLineWindow(const TCliOptions& options, TNumberFormat format, bool showProgress)
      : TSolverContext(std::move(format)), mode_(options.Mode), showProgress_(showProgress) {
    for (std::size_t i = 0; i < boxes_.size(); ++i) boxes_[i] = NormalizedBoxText(options.Boxes[i]);
  }

  std::string Text(TBox box) const override { return boxes_[Index(box)]; }
  // The mode list's index of the chosen mode.
  int ItemIndex() const override { return static_cast<int>(mode_); }
  void SetText(TBox box, const std::string& text) override {
    result_ = boxes_[Index(box)] = NormalizedBoxText(text);
  }
  void ShowMessage(const std::string& text) override {
    ClearProgress();
    std::fprintf(stderr, "%s\n", text.c_str());
  }

  void Progress(std::uint64_t done, std::uint64_t expected) override {
    if (!showProgress_) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - lastDrawn_ < std::chrono::milliseconds(100)) return;
    lastDrawn_ = now;
    const double seconds = std::chrono::duration<double>(now - started_).count();
    const double rate = seconds > 0.0 ? static_cast<double>(done) / seconds : 0.0;
    char line[128];
    if (expected > 0 && done <= expected && rate > 0.0) {
      const double left = static_cast<double>(expected - done) / rate;
      std::snprintf(line, sizeof line, "%3.0f%%  %.1f M steps/s  %s left",
                    100.0 * static_cast<double>(done) / static_cast<double>(expected), rate / 1e6,
                    ClockText(left).c_str());
    } else {
      std::snprintf(line, sizeof line, "%.0f M steps  %.1f M steps/s",
                    static_cast<double>(done) / 1e6, rate / 1e6);
    }
    const std::string text = line;
    std::fprintf(
        stderr, "\r%s%s", text.c_str(),
        std::string(drawnWidth_ > text.size() ? drawnWidth_ - text.size() : 0, ' ').c_str());
    std::fflush(stderr);
    drawnWidth_ = text.size();
  }

  bool CancelRequested() override { return interrupted != 0; }

  void ClearProgress() {
    if (drawnWidth_ == 0) return;
    std::fprintf(stderr, "\r%s\r", std::string(drawnWidth_, ' ').c_str());
    std::fflush(stderr);
    drawnWidth_ = 0;
  }

  const std::string& Result() const { return result_; }

 private:
  static std::size_t Index(TBox box) { return static_cast<std::size_t>(box); }

  std::array<std::string, 6> boxes_;
  TMode mode_;
  bool showProgress_;
  std::string result_;
  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point lastDrawn_{};
  std::size_t drawnWidth_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_NUMERIC, "");
  const std::lconv* numeric = std::localeconv();
  TNumberFormat format =
      NumberFormatFromDecimalPoint(numeric && numeric->decimal_point ? numeric->decimal_point : "");

  const auto parsed = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (const auto* error = std::get_if<TUsageError>(&parsed)) {
    std::fprintf(stderr, "quorsel-cli: %s\n%s", error->What.c_str(), kUsageText);
    return 2;
  }
  const TCliOptions& options = std::get<TCliOptions>(parsed);
  if (options.Help) {
    std::fputs(kHelpText, stdout);
    return 0;
  }
  if (options.Version) {
    std::puts("quorsel-cli " QUORSEL_VERSION);
    return 0;
  }

  const bool showProgress = options.Progress == TProgressChoice::On ||
                            (options.Progress == TProgressChoice::Auto && QUORSEL_ISATTY(stderr));
  CatchInterrupt();
  TCommandLineWindow window(options, std::move(format), showProgress);
  try {
    const TCalculateOutcome outcome = Calculate(window, window);
    window.ClearProgress();
    if (interrupted) return 130;
    if (outcome == TCalculateOutcome::Stopped) return 1;
    std::printf("%s\n", window.Result().c_str());
    return 0;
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
