#include "ui/TCountRun.h"

#include <QMetaObject>

#include <exception>
#include <new>

class TCountRun::TObserver : public quorsel::TCountObserver {
 public:
  explicit TObserver(TCountRun& run) : run_(run) {}

  void Progress(std::uint64_t bytesRead, std::uint64_t totalBytes) override {
    run_.read_.store(bytesRead, std::memory_order_relaxed);
    run_.total_.store(totalBytes, std::memory_order_relaxed);
  }
  bool CancelRequested() override { return run_.cancelled_.load(std::memory_order_relaxed); }

 private:
  TCountRun& run_;
};

TCountRun::TCountRun(std::vector<std::string> files, const quorsel::TCountSettings& settings,
                     std::function<void(const TCountOutcome&)> finished, QObject* parent)
    : QObject(parent), finished_(std::move(finished)) {
  thread_ = std::thread(&TCountRun::Run, this, std::move(files), settings);
}

TCountRun::~TCountRun() {
  Cancel();
  thread_.join();
}

void TCountRun::Run(std::vector<std::string> files, quorsel::TCountSettings settings) {
  TObserver observer(*this);
  TCountOutcome outcome;
  try {
    outcome.Result = quorsel::CountCorpus(files, settings, observer);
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
