#include "ui/TSolverRun.h"

#include <QMetaObject>

#include "command/Messages.h"
#include "model/FloatArithmetic.h"
#include "ui/MessageBox.h"

class TSolverRun::TContext : public quorsel::TMessageContext {
 public:
  TContext(TSolverRun& run, quorsel::TNumberFormat format)
      : quorsel::TMessageContext(std::move(format)), run_(run) {}

  void ShowMessage(const std::string& text) override { run_.ShowMessageAndWait(text); }
  void ShowRemark(const std::string& text) override { Remarks.push_back(text); }
  void Progress(std::uint64_t done, std::uint64_t expected) override {
    const quorsel::TPhaseProgress progress = phase_.Of(done, expected);
    run_.done_.store(progress.Done, std::memory_order_relaxed);
    run_.expected_.store(progress.Expected, std::memory_order_relaxed);
  }
  // The answer, then the fitted forecast: each its share of the progress strip.
  void StartPhase(unsigned phase, unsigned phases) { phase_ = {phase, phases}; }
  bool CancelRequested() override {
    return run_.handover_->cancelled.load(std::memory_order_relaxed);
  }

  // Of the model's answer; the fitted forecast keeps its own to itself.
  std::vector<std::string> Remarks;

 private:
  TSolverRun& run_;
  quorsel::TPhase phase_;
};

namespace {

// The chart's spectrum is an extra: a fault in forming it must not turn the calculation's
// result into an error report.
std::vector<quorsel::TSpectrumRow> SpectrumOrNone(const quorsel::TSolverCall& call,
                                                  const quorsel::TGrowthPath& path) {
  try {
    return quorsel::PathSpectrum(call, path, kChartSpectrumRows);
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace

TSolverRun::TSolverRun(const quorsel::TSolveOrder& order, const quorsel::TNumberFormat& format,
                       std::function<void(const QString&)> showMessage,
                       std::function<void(const TSolveOutcome&)> finished,
                       std::optional<quorsel::TGrowthFit> fit,
                       std::vector<quorsel::TSpectrumCount> spectrum, QObject* parent)
    : QObject(parent), showMessage_(std::move(showMessage)), finished_(std::move(finished)) {
  thread_ = std::thread(&TSolverRun::Run, this, order, format, fit, std::move(spectrum));
}

TSolverRun::~TSolverRun() {
  Cancel();
  thread_.join();
}

void TSolverRun::Cancel() {
  {
    std::lock_guard lock(handover_->mutex);
    handover_->cancelled = true;
  }
  handover_->messageDismissed.notify_all();
}

void TSolverRun::Run(quorsel::TSolveOrder order, quorsel::TNumberFormat format,
                     std::optional<quorsel::TGrowthFit> fit,
                     std::vector<quorsel::TSpectrumCount> spectrum) {
  TContext context(*this, std::move(format));
  TSolveOutcome outcome{TSolveOutcome::TKind::NoResult, 0.0, {}, {}};
  try {
    auto plan = std::make_shared<TPlanRecord>();
    plan->Call = order.Call;
    const unsigned phases = fit ? 2 : 1;
    context.StartPhase(0, phases);
    if (const std::optional<double> value =
            quorsel::RunSolverAlongPath(order, kChartPoints, context, plan->Path)) {
      plan->Result = *value;
      plan->Spectrum = SpectrumOrNone(order.Call, plan->Path);
      if (fit) {
        context.StartPhase(1, phases);
        plan->ObservedSpectrum = std::move(spectrum);
        plan->Fitted = quorsel::ForecastWithFit(
            order.Call, *fit, {plan->ObservedSpectrum}, quorsel::ModelAnswer(order.Call, *value),
            context, &plan->FittedPath, kChartPoints, &plan->LowPath, &plan->HighPath);
        if (!plan->Fitted->Value) plan->FittedPath.Points.clear();
        if (!plan->Fitted->LowAnswer) plan->LowPath.Points.clear();
        if (!plan->Fitted->HighAnswer) plan->HighPath.Points.clear();
      }
      plan->Remarks = context.Remarks;
      outcome = {TSolveOutcome::TKind::Result, *value, {}, std::move(plan)};
    }
  } catch (const quorsel::TCancelled&) {
    outcome.Kind = TSolveOutcome::TKind::Cancelled;
  } catch (const quorsel::TFloatError& error) {
    outcome = {TSolveOutcome::TKind::Error,
               0.0,
               QString::fromStdString(quorsel::FaultText(error.Fault())),
               {}};
  } catch (const std::exception& error) {
    outcome = {TSolveOutcome::TKind::Error, 0.0, QString::fromStdString(error.what()), {}};
  }
  // A cancel that came after the last check still discards the result.
  if (handover_->cancelled) outcome.Kind = TSolveOutcome::TKind::Cancelled;
  Finish(outcome);
}

void TSolverRun::ShowMessageAndWait(const std::string& text) {
  THandover& handover = *handover_;
  std::unique_lock lock(handover.mutex);
  const std::uint64_t before = handover.messagesShown;
  // Delivered on this object's thread, dropped with the object if it is destroyed first. The call
  // touches nothing of the object: the owner may destroy it inside showMessage.
  QMetaObject::invokeMethod(
      this,
      [handover = handover_, showMessage = showMessage_, message = QString::fromStdString(text)] {
        if (!handover->cancelled) showMessage(message);
        {
          std::lock_guard guard(handover->mutex);
          ++handover->messagesShown;
        }
        handover->messageDismissed.notify_all();
      },
      Qt::QueuedConnection);
  handover.messageDismissed.wait(
      lock, [&] { return handover.messagesShown != before || handover.cancelled; });
}

void TSolverRun::Finish(const TSolveOutcome& outcome) {
  // As a message: dropped with the object, and the call holds its own copy of finished.
  QMetaObject::invokeMethod(
      this, [finished = finished_, outcome] { finished(outcome); }, Qt::QueuedConnection);
}
