// A calculation's second answer beside the model's: the same question grown with the exponent
// fitted to the counted corpus (command/GrowthFit.h), and the band between the answers grown with
// the least and the greatest exponent of the fit's quarters. Its words are in command/Messages.h.
// Standard library, the command layer and the model.
#pragma once

#include <cstddef>
#include <optional>

#include "command/GrowthFit.h"
#include "model/GrowthPath.h"
#include "model/Solvers.h"

namespace quorsel {

struct TFittedForecast {
  double Exponent = 0.0;
  // The answer grown with the exponent; nothing when that calculation gives none (it cannot end,
  // leaves the frequency range, meets a floating-point fault, or does not reach the types before
  // the growth cap).
  std::optional<double> Value;
  // The least and the greatest of the answers grown with the quarters' band, when both give one.
  std::optional<double> Low;
  std::optional<double> High;
};

// The fitted forecast of `call` (its own growth exponent, if any, plays no part). The solvers'
// notices are not passed on: the model's answer has shown its own. With a path, the growth with
// the fitted exponent records `points` points of it (SolveAlongPath). Throws TCancelled when the
// context asks to stop.
TFittedForecast ForecastWithFit(const TSolverCall& call, const TGrowthFit& fit,
                                TSolverContext& context, TGrowthPath* path = nullptr,
                                std::size_t points = 0);

}  // namespace quorsel
