// What the chart shows of one calculation that gave a result: the solver call, its result, the
// counts recorded along its growth and the spectrum of the planned corpus; and, from a counted
// corpus with a fitted growth exponent, the forecast with it and its growth. The core's types
// only.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "command/FittedForecast.h"
#include "model/GrowthPath.h"
#include "model/Solvers.h"

// The rows of the command line's `--curve=1001` and `--spectrum=50`.
inline constexpr std::size_t kChartPoints = 1001;
inline constexpr std::size_t kChartSpectrumRows = 50;

struct TPlanRecord {
  quorsel::TSolverCall Call;
  double Result = 0.0;
  quorsel::TGrowthPath Path;
  // Empty when the spectrum could not be formed (a floating-point fault past the result).
  std::vector<quorsel::TSpectrumRow> Spectrum;
  // The second answer, with the exponent fitted to the counted corpus, and the counts along its
  // growth (no points when it gave no answer).
  std::optional<quorsel::TFittedForecast> Fitted;
  // The counted corpus's spectrum, from which the fitted forecast started.
  std::vector<quorsel::TSpectrumCount> ObservedSpectrum;
  quorsel::TGrowthPath FittedPath;
  // The solver's remarks on its answer, in order (quorsel::IsAnswerRemark): shown beside the
  // answer rather than as messages before it.
  std::vector<std::string> Remarks;
  // The same growth with the range's lower and upper exponent, for the band around it (no points
  // for one that gave no answer or does not grow).
  quorsel::TGrowthPath LowPath;
  quorsel::TGrowthPath HighPath;
};
