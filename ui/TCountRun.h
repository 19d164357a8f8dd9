// Counts a corpus on a thread of its own, as TSolverRun runs a solver: the window stays
// responsive, reads the progress whenever it likes and may cancel; the result comes back on the
// window's thread. Qt Core and the corpus count.
#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "command/Backtest.h"
#include "command/GrowthFit.h"
#include "corpus/CorpusCount.h"
#include "model/Solvers.h"
#include "numbers/NumberText.h"

// What a count of running text or a vertical corpus tells beyond its figures: its growth in
// reading order, the growth exponent fitted to it, and how well the model and the fitted
// exponent, from the corpus's prefixes, foresee the whole.
struct TObservedCorpus {
  quorsel::TCorpusFigures Whole;
  // The growth exponent fitted to the whole corpus's curve, or why there is none.
  quorsel::TFitOutcome Fit = quorsel::TFitRefusal{quorsel::TFitReason::TooFewTokens};
  // The whole corpus's frequency spectrum, from which the fitted forecast starts.
  std::vector<quorsel::TSpectrumCount> Spectrum;
  // The figures of the first n tokens at the chart's sizes (CurveSizes), from 0 to the whole.
  std::vector<quorsel::TCorpusFigures> Curve;
  // The backtest from the prefixes at kDefaultCheckFractions; empty when a prefix has no tokens.
  std::vector<quorsel::TBacktestRow> Check;
};

// Whether the calculation's current corpus is the counted one: the boxes hold its figures.
bool IsCountedCorpus(const quorsel::TSolverCall& call, const quorsel::TCorpusFigures& counted);

// How a count ended: its result, or the message of a fault that escaped it.
struct TCountOutcome {
  quorsel::TCountResult Result;
  QString Error;  // a fault of the program (out of memory, say): Result means nothing then
  // With a counted text or vertical corpus.
  std::shared_ptr<const TObservedCorpus> Observed;
};

class TCountRun : public QObject {
  Q_OBJECT

 public:
  // `finished` is called on this object's thread once, at the end, unless the run is destroyed
  // first; it may destroy the run.
  // The backtest's answers are written in `format`.
  TCountRun(std::vector<std::string> files, const quorsel::TCountSettings& settings,
            const quorsel::TNumberFormat& format,
            std::function<void(const TCountOutcome&)> finished, QObject* parent = nullptr);
  // Cancels and waits for the counting thread; no callback comes after.
  ~TCountRun() override;

  void Cancel() { cancelled_.store(true); }
  std::uint64_t BytesRead() const { return read_.load(std::memory_order_relaxed); }
  // 0 while a size is unknown (standard input, a pipe).
  std::uint64_t TotalBytes() const { return total_.load(std::memory_order_relaxed); }

 private:
  class TObserver;

  void Run(std::vector<std::string> files, quorsel::TCountSettings settings,
           quorsel::TNumberFormat format);

  std::function<void(const TCountOutcome&)> finished_;
  std::atomic<bool> cancelled_{false};
  std::atomic<std::uint64_t> read_{0};
  std::atomic<std::uint64_t> total_{0};
  std::thread thread_;
};
