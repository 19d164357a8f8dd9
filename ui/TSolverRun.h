// Runs one solver on a thread of its own so that the windows stay responsive: its messages are
// shown on the window's thread, in order, while the solver waits; progress is read by the window
// whenever it likes; a cancel request stops the solver within one chunk of steps. With the growth
// exponent fitted to the counted corpus, the fitted forecast follows the answer on that thread.
// Qt Core and the core's Calculate command.
#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "command/Calculate.h"
#include "ui/TPlanRecord.h"

// How a solver run ended.
struct TSolveOutcome {
  enum class TKind { Result, NoResult, Error, Cancelled };
  TKind Kind;
  double Value = 0.0;  // with Result
  QString Error;       // with Error: the error's message
  // With Result: the path recorded on the way.
  std::shared_ptr<const TPlanRecord> Plan;
};

class TSolverRun : public QObject {
  Q_OBJECT

 public:
  // showMessage is the message operation, called on this object's thread; finished is called
  // there once, at the end, unless the run is destroyed first. Either may destroy the run.
  TSolverRun(const quorsel::TSolveOrder& order, const quorsel::TNumberFormat& format,
             std::function<void(const QString&)> showMessage,
             std::function<void(const TSolveOutcome&)> finished,
             std::optional<quorsel::TGrowthFit> fit = std::nullopt,
             std::vector<quorsel::TSpectrumCount> spectrum = {}, QObject* parent = nullptr);
  // Cancels and waits for the solver thread; no callback comes after.
  ~TSolverRun() override;

  void Cancel();
  std::uint64_t Done() const { return done_.load(std::memory_order_relaxed); }
  std::uint64_t Expected() const { return expected_.load(std::memory_order_relaxed); }

 private:
  class TContext;

  void Run(quorsel::TSolveOrder order, quorsel::TNumberFormat format,
           std::optional<quorsel::TGrowthFit> fit, std::vector<quorsel::TSpectrumCount> spectrum);
  void ShowMessageAndWait(const std::string& text);
  void Finish(const TSolveOutcome& outcome);

  // What the solver thread and a message on the window's thread share. The message's call holds
  // it too, so that it outlives the run when the owner destroys the run from inside the message
  // operation.
  struct THandover {
    std::atomic<bool> cancelled{false};
    std::mutex mutex;
    std::condition_variable messageDismissed;
    std::uint64_t messagesShown = 0;  // guarded by mutex
  };

  std::function<void(const QString&)> showMessage_;
  std::function<void(const TSolveOutcome&)> finished_;
  std::shared_ptr<THandover> handover_ = std::make_shared<THandover>();
  std::atomic<std::uint64_t> done_{0};
  std::atomic<std::uint64_t> expected_{0};
  std::thread thread_;
};
