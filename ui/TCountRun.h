// Counts a corpus on a thread of its own, as TSolverRun runs a solver: the window stays
// responsive, reads the progress whenever it likes and may cancel; the result comes back on the
// window's thread. Qt Core and the corpus count.
#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "corpus/CorpusCount.h"

// How a count ended: its result, or the message of a fault that escaped it.
struct TCountOutcome {
  quorsel::TCountResult Result;
  QString Error;  // a fault of the program (out of memory, say): Result means nothing then
};

class TCountRun : public QObject {
  Q_OBJECT

 public:
  // `finished` is called on this object's thread once, at the end, unless the run is destroyed
  // first; it may destroy the run.
  TCountRun(std::vector<std::string> files, const quorsel::TCountSettings& settings,
            std::function<void(const TCountOutcome&)> finished, QObject* parent = nullptr);
  // Cancels and waits for the counting thread; no callback comes after.
  ~TCountRun() override;

  void Cancel() { cancelled_.store(true); }
  std::uint64_t BytesRead() const { return read_.load(std::memory_order_relaxed); }
  // 0 while a size is unknown (standard input, a pipe).
  std::uint64_t TotalBytes() const { return total_.load(std::memory_order_relaxed); }

 private:
  class TObserver;

  void Run(std::vector<std::string> files, quorsel::TCountSettings settings);

  std::function<void(const TCountOutcome&)> finished_;
  std::atomic<bool> cancelled_{false};
  std::atomic<std::uint64_t> read_{0};
  std::atomic<std::uint64_t> total_{0};
  std::thread thread_;
};
