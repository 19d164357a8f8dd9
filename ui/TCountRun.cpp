/*
 * Counts the files on a worker thread and, for input with a reading order, derives the growth
 * curve, the exponent fit and the backtest from the recorded order. The worker and the object's
 * own thread share three atomics: the cancel flag, which one observer shows to both the count and
 * the backtest, and two byte counters for the progress. Result, fault or cancellation, the run
 * ends in one outcome, posted as a queued call, so the receiving thread must run an event loop to
 * get it. Destruction cancels, then joins.
 */
#include "ui/TCountRun.h"

#include <QMetaObject>

#include <exception>
#include <new>

#include "command/Tables.h"
#include "corpus/Occurrences.h"
#include "ui/TPlanRecord.h"

class TCountRun::TObserver : public quorsel::TCountObserver, public quorsel::TBatchMonitor {
 public:
  explicit TObserver(TCountRun& run) : run_(run) {}

  void Progress(std::uint64_t bytesRead, std::uint64_t totalBytes) override {
    run_.read_.store(bytesRead, std::memory_order_relaxed);
    run_.total_.store(totalBytes, std::memory_order_relaxed);
  }
  bool CancelRequested() override { return run_.cancelled_.load(std::memory_order_relaxed); }
  // This overload stores nothing, so the byte counters move only with the two-argument one.
  void Progress(std::uint64_t, std::uint64_t, std::uint64_t) override {}

 private:
  TCountRun& run_;
};

// The comparison is exact and needs all three figures: with 1000 tokens counted, a call holding
// 1001 gives false.
bool IsCountedCorpus(const quorsel::TSolverCall& call, const quorsel::TCorpusFigures& counted) {
  return call.StaryTokenu == static_cast<double>(counted.Tokens) &&
         call.StaryTypu == static_cast<double>(counted.Types) &&
         call.StaryHapaxu == static_cast<double>(counted.Hapax);
}

TCountRun::TCountRun(std::vector<std::string> files, const quorsel::TCountSettings& settings,
                     const quorsel::TNumberFormat& format,
                     std::function<void(const TCountOutcome&)> finished, QObject* parent)
    : QObject(parent), finished_(std::move(finished)) {
  // Started in the body, once finished_ and the atomics exist, since Run uses them from the other
  // thread. The thread gets its own copies of the arguments, so the caller's references may end.
  thread_ = std::thread(&TCountRun::Run, this, std::move(files), settings, format);
}

namespace {

// The curve at the chart's sizes, the fitted exponent and the backtest of a counted corpus.
std::shared_ptr<const TObservedCorpus> Observe(const quorsel::TCorpusOrder& order,
                                               const quorsel::TNumberFormat& format,
                                               quorsel::TBatchMonitor& monitor) {
  auto observed = std::make_shared<TObservedCorpus>();
  observed->Whole = order.Whole();
  observed->Curve = order.FiguresAt(quorsel::CurveSizes(observed->Whole.Tokens, kChartPoints));
  observed->Fit =
      quorsel::FitGrowth(order.FiguresAt(quorsel::FitCurveSizes(observed->Whole.Tokens)));
  observed->Spectrum = order.Spectrum();
  const auto fractions = std::get<std::vector<quorsel::TFraction>>(
      quorsel::ParseFractions(quorsel::kDefaultCheckFractions));
  std::vector<std::uint64_t> sizes;
  for (const quorsel::TFraction& fraction : fractions) {
    sizes.push_back(fraction.Of(observed->Whole.Tokens));
  }
  if (sizes.front() == 0) return observed;  // too small a corpus to have prefixes
  quorsel::TBatchSettings settings;
  settings.Format = format;
  const std::vector<quorsel::TFitOutcome> fits = quorsel::PrefixFits(
      sizes, [&](const std::vector<std::uint64_t>& at) { return order.FiguresAt(at); });
  std::optional<std::vector<quorsel::TBacktestRow>> rows = quorsel::RunBacktest(
      observed->Whole, fractions, order.FiguresAt(sizes), fits, settings, monitor);
  // Run then leaves Observed null; the cancel flag is never cleared, so its last check sets the
  // status to Cancelled.
  if (!rows) return nullptr;  // cancelled
  observed->Check = std::move(*rows);
  return observed;
}

}  // namespace

TCountRun::~TCountRun() {
  Cancel();
  // Run uses this object until it returns, and destroying a std::thread that is still joinable
  // would terminate the program.
  thread_.join();
}

void TCountRun::Run(std::vector<std::string> files, quorsel::TCountSettings settings,
                    quorsel::TNumberFormat format) {
  TObserver observer(*this);
  TCountOutcome outcome;
  try {
    // A frequency list has no reading order.
    const bool ordered = settings.Format != quorsel::TInputFormat::FrequencyList;
    quorsel::TCorpusOrder order;
    outcome.Result = quorsel::CountCorpus(files, settings, observer, ordered ? &order : nullptr);
    if (ordered && outcome.Result.Status == quorsel::TCountStatus::Counted) {
      // An exception from here also lands in Error, although Result already says Counted.
      outcome.Observed = Observe(order, format, observer);
    }
  } catch (const std::bad_alloc&) {
    outcome.Error = QStringLiteral("There is not enough memory to count this corpus.");
  } catch (const std::exception& error) {
    outcome.Error = QString::fromStdString(error.what());
  }
  // A cancel that came after the last check still discards the figures.
  if (cancelled_.load()) outcome.Result.Status = quorsel::TCountStatus::Cancelled;
  // As a message: dropped with the object, and the call holds its own copy of finished.
  QMetaObject::invokeMethod(
      this, [finished = finished_, outcome] { finished(outcome); }, Qt::QueuedConnection);
}
