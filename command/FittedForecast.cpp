#include "command/FittedForecast.h"

#include <algorithm>
#include <cmath>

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

// The factor by which a count grows from the current corpus to the first size above the planned
// one, as ChceFrekvenci grows its hapax count: the growth of a count of 1, one token at a time.
double GrowthFactor(const TSolverCall& call, double exponent, TSolverContext& context) {
  TPacer pacer(context);
  TGrowthJob growth = GrowPastJob(call.StaryTokenu, 1.0, exponent, call.novytokenu);
  RunInChunks(growth, pacer);
  return growth.c;
}

// The answer of `call` grown with `exponent` from the observed count, or nothing when it gives
// none. The cap of the token question is no answer either: the types are not reached before it.
// An exponent of 0 is no growth: the count stays as it was counted, so the types are reached in
// the current corpus or never, without walking to the cap.
std::optional<double> AnswerWith(TSolverCall call, const TObservedStart& observed, double exponent,
                                 TQuietContext& context, TGrowthPath* path, std::size_t points) {
  call.GrowthExponent = exponent;
  context.BeyondCap = false;
  try {
    if (call.Solver == TSolverKind::ChceFrekvenci) {
      if (path) {
        // The path is recorded before the model's search, which has no part in this answer.
        try {
          SolveAlongPath(call, points, context, *path);
        } catch (const TNoResult&) {
        }
      }
      const double factor = exponent == 0.0 ? 1.0 : GrowthFactor(call, exponent, context);
      return GrownFrequency(observed.Spectrum, factor, call.novytypu, call.mód);
    }
    call.StartCount = ObservedCount(observed.Spectrum, call.novykolikrat, call.mód);
    if (exponent == 0.0) {
      if (call.Solver == TSolverKind::ChcePocetTypu) {
        return static_cast<double>(RoundToInt64(*call.StartCount));
      }
      if (call.novytypu > *call.StartCount) return std::nullopt;
      return call.StaryTokenu;
    }
    // A count of none never grows to the types either.
    if (call.Solver == TSolverKind::ChcePocetTokenu && call.novytypu > *call.StartCount &&
        (!(*call.StartCount > 0.0) ||
         NeverReachesBeforeCap(call.StaryTokenu, *call.StartCount, exponent, call.novytypu))) {
      return std::nullopt;
    }
    const double answer =
        path ? SolveAlongPath(call, points, context, *path) : Solve(call, context);
    if (!context.BeyondCap) return answer;
  } catch (const TNoResult&) {
  } catch (const TFloatError&) {
  }
  return std::nullopt;
}

double IntoRange(double exponent) { return RoundToSixDigits(std::clamp(exponent, 0.0, 1.0)); }

}  // namespace

// The steps from N to the cap M multiply a count by the product of n / (n - b) for n = N + 1 ... M,
// whose logarithm, the sum of -ln(1 - b / n), is at most the sum of b / (n - b), and that at most
// b (1 / (N + 1 - b) + ln((M - b) / (N + 1 - b))). Each step's rounding changes the count by a
// few parts in 10^16, ten billion of them by less than 10^-5: the margin covers them.
bool NeverReachesBeforeCap(double N, double c, double exponent, double target) {
  if (!(N >= 1.0 && N < kGrowthCap && c > 0.0 && exponent > 0.0 && exponent <= 1.0)) return false;
  const double first = N + 1.0 - exponent;
  const double bound = exponent * (1.0 / first + std::log((kGrowthCap - exponent) / first)) + 1e-4;
  return c * std::exp(bound) < target;
}

TForecastRange RangeOf(std::initializer_list<std::optional<double>> answers, bool tokens) {
  TForecastRange range;
  for (const std::optional<double>& answer : answers) {
    if (!answer) {
      range.NoUpperEnd = range.NoUpperEnd || tokens;
      continue;
    }
    range.Low = range.Low ? std::min(*range.Low, *answer) : *answer;
    range.High = range.High ? std::max(*range.High, *answer) : *answer;
  }
  if (range.NoUpperEnd) range.High = std::nullopt;
  return range;
}

bool Held(const TForecastRange& range, double observed) {
  if (!range.Low || observed < *range.Low) return false;
  return range.NoUpperEnd || (range.High && observed <= *range.High);
}

TRangeExponents RangeExponents(const TGrowthFit& fit, bool typesQuestion) {
  const double spread = fit.RangeSpread(typesQuestion);
  return {IntoRange(fit.Exponent - spread), IntoRange(fit.Exponent + spread)};
}

double ObservedCount(std::span<const TSpectrumCount> spectrum, std::int32_t n, TMode mode) {
  std::uint64_t types = 0;
  for (const TSpectrumCount& row : spectrum) {
    const auto times = static_cast<std::int64_t>(row.Times);
    const bool meets = mode == TMode::OrMore    ? times >= n
                       : mode == TMode::Exactly ? times == n
                                                : times <= n;
    if (meets) types += row.Types;
  }
  return static_cast<double>(types);  // at most 2^53 types: exact
}

std::optional<double> GrownFrequency(std::span<const TSpectrumCount> spectrum, double factor,
                                     double types, TMode mode) {
  if (mode == TMode::OrLess) {
    // The types within n grow with n: the highest n is one below the first row past `types`.
    std::uint64_t within = 0;
    for (const TSpectrumCount& row : spectrum) {
      within += row.Types;
      if (static_cast<double>(within) * factor > types) {
        if (row.Times <= 1) return std::nullopt;
        return static_cast<double>(row.Times - 1);
      }
    }
    return std::nullopt;
  }
  std::uint64_t above = 0;
  for (auto row = spectrum.rbegin(); row != spectrum.rend(); ++row) {
    above += row->Types;
    const std::uint64_t count = mode == TMode::OrMore ? above : row->Types;
    if (static_cast<double>(count) * factor >= types) return static_cast<double>(row->Times);
  }
  return std::nullopt;
}

std::optional<double> ModelAnswer(const TSolverCall& call, double answer) {
  if (call.Solver == TSolverKind::ChcePocetTokenu && !(answer < kGrowthCap)) return std::nullopt;
  return answer;
}

TFittedForecast ForecastWithFit(const TSolverCall& call, const TGrowthFit& fit,
                                const TObservedStart& observed, std::optional<double> model,
                                TSolverContext& context, TGrowthPath* path, std::size_t points,
                                TGrowthPath* lowPath, TGrowthPath* highPath) {
  TSolverCall asked = call;
  asked.StartCount = std::nullopt;
  TQuietContext quiet(context);
  TFittedForecast forecast;
  forecast.Exponent = fit.Exponent;
  const bool typesQuestion = call.Solver != TSolverKind::ChceFrekvenci && call.novykolikrat <= 1 &&
                             call.mód == TMode::OrMore;
  const TRangeExponents exponents = RangeExponents(fit, typesQuestion);
  forecast.LowExponent = exponents.Low;
  forecast.HighExponent = exponents.High;
  forecast.Value = AnswerWith(asked, observed, fit.Exponent, quiet, path, points);
  quiet.Phase.Index = 1;
  forecast.LowAnswer = AnswerWith(asked, observed, forecast.LowExponent, quiet, lowPath, points);
  quiet.Phase.Index = 2;
  forecast.HighAnswer = AnswerWith(asked, observed, forecast.HighExponent, quiet, highPath, points);

  const TForecastRange range = RangeOf({model, forecast.LowAnswer, forecast.HighAnswer},
                                       call.Solver == TSolverKind::ChcePocetTokenu);
  forecast.Low = range.Low;
  forecast.High = range.High;
  forecast.NoUpperEnd = range.NoUpperEnd;
  return forecast;
}

}  // namespace quorsel
