#include "command/FittedForecast.h"

#include <algorithm>

namespace quorsel {

namespace {

// Passes cancel requests and progress on, and keeps the notices to itself; it remembers whether
// the growth stopped at the cap before it reached the types.
class TQuietContext : public TSolverContext {
 public:
  explicit TQuietContext(TSolverContext& outer) : TSolverContext(outer.Format()), outer_(outer) {}
  void ShowNotice(const TNotice& notice) override {
    if (notice.Reason == TReason::TypesBeyondCap) BeyondCap = true;
  }
  // The three calculations one after another, each a third of the progress.
  void Progress(std::uint64_t done, std::uint64_t expected) override {
    const TPhaseProgress progress = Phase.Of(done, expected);
    outer_.Progress(progress.Done, progress.Expected);
  }
  bool CancelRequested() override { return outer_.CancelRequested(); }

  bool BeyondCap = false;
  TPhase Phase{0, 3};

 private:
  TSolverContext& outer_;
};

// The answer of `call` grown with `exponent`, or nothing when it gives none. The cap of the token
// question is no answer either: the types are not reached before it.
std::optional<double> AnswerWith(TSolverCall call, double exponent, TQuietContext& context,
                                 TGrowthPath* path, std::size_t points) {
  call.GrowthExponent = exponent;
  context.BeyondCap = false;
  try {
    const double answer =
        path ? SolveAlongPath(call, points, context, *path) : Solve(call, context);
    if (!context.BeyondCap) return answer;
  } catch (const TNoResult&) {
  } catch (const TFloatError&) {
  }
  return std::nullopt;
}

}  // namespace

TFittedForecast ForecastWithFit(const TSolverCall& call, const TGrowthFit& fit,
                                TSolverContext& context, TGrowthPath* path, std::size_t points) {
  TQuietContext quiet(context);
  TFittedForecast forecast;
  forecast.Exponent = fit.Exponent;
  forecast.Value = AnswerWith(call, fit.Exponent, quiet, path, points);
  quiet.Phase.Index = 1;
  const std::optional<double> low = AnswerWith(call, fit.Low, quiet, nullptr, 0);
  quiet.Phase.Index = 2;
  const std::optional<double> high = AnswerWith(call, fit.High, quiet, nullptr, 0);
  if (low && high) {
    // A steeper growth needs fewer tokens: the band's ends change places for that question.
    forecast.Low = std::min(*low, *high);
    forecast.High = std::max(*low, *high);
  }
  return forecast;
}

}  // namespace quorsel
