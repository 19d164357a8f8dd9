// A calculation's second answer beside the model's: the same question grown with the exponent
// fitted to the counted corpus (command/GrowthFit.h) from the counted corpus's own number of types
// that meet the condition, and the range that such forecasts held on real corpora: from the least
// to the greatest of the model's answer and the forecasts grown with b - s and b + s, each taken
// into [0, 1]. Its words are in command/Messages.h. Standard library, the command layer, the
// spectrum row of corpus/CorpusCount.h and the model.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>

#include "command/GrowthFit.h"
#include "corpus/CorpusCount.h"
#include "model/GrowthPath.h"
#include "model/Solvers.h"

namespace quorsel {

struct TFittedForecast {
  double Exponent = 0.0;
  // The answer grown with the exponent; nothing when that calculation gives none (it cannot end,
  // leaves the frequency range, meets a floating-point fault, no frequency meets the types, or
  // the types are not reached before the growth cap).
  std::optional<double> Value;
  // The exponents of the range's two fitted answers: b - s and b + s taken into [0, 1] (0 is no
  // growth), rounded to 6 significant digits as b is, so that the exponent shown is the one used.
  double LowExponent = 0.0;
  double HighExponent = 0.0;
  // The answers grown with them, as Value.
  std::optional<double> LowAnswer;
  std::optional<double> HighAnswer;
  // The range: the least and the greatest of the model's answer and the two above, of those that
  // give one. For the tokens, High is nothing when one of them never reaches the types.
  std::optional<double> Low;
  std::optional<double> High;
  bool NoUpperEnd = false;
};

// The range of a question: from the least to the greatest of its answers, of those that give one;
// for the tokens (`tokens`), no upper end when one of them gives none (it never reaches the
// types).
struct TForecastRange {
  std::optional<double> Low;
  std::optional<double> High;
  bool NoUpperEnd = false;
};
TForecastRange RangeOf(std::initializer_list<std::optional<double>> answers, bool tokens);

// Whether `observed` lies in the range: from Low to High, or from Low on without an upper end.
bool Held(const TForecastRange& range, double observed);

// The exponents of a range's two fitted answers, b - s and b + s taken into [0, 1] and rounded to
// 6 significant digits; s as TGrowthFit::RangeSpread gives it.
struct TRangeExponents {
  double Low;
  double High;
};
TRangeExponents RangeExponents(const TGrowthFit& fit, bool typesQuestion);

// Whether a count `c`, grown from `N` tokens one token at a time with `exponent` (in (0, 1]),
// stays below `target` up to the growth cap, known without the growth: a range's lower exponent
// may be small enough that the cap is ten billion steps away.
bool NeverReachesBeforeCap(double N, double c, double exponent, double target);

// The counted corpus as the fitted forecast starts from it: its frequency spectrum, rows of
// increasing Times.
struct TObservedStart {
  std::span<const TSpectrumCount> Spectrum;
};

// The types of a spectrum that occur n times or more, exactly n times or n times or less.
double ObservedCount(std::span<const TSpectrumCount> spectrum, std::int32_t n, TMode mode);

// The highest frequency n whose count in `spectrum`, each row's types multiplied by `factor`,
// meets `types` in the sense of the mode: at least `types` types occur n times or more, or
// exactly n times; at most `types` occur n times or less. Nothing when no n does, or when every
// n does ("or less" with all the types within it).
std::optional<double> GrownFrequency(std::span<const TSpectrumCount> spectrum, double factor,
                                     double types, TMode mode);

// The model's answer as the range takes it: nothing for a token question that stopped at the
// growth cap, which did not reach the types.
std::optional<double> ModelAnswer(const TSolverCall& call, double answer);

// The fitted forecast and range of `call` (its own growth exponent and start count, if any, play
// no part); `model` is the model's answer (nothing when it gave none or, for the tokens, did not
// reach the types before the cap). The solvers' notices are not passed on: the model's answer has
// shown its own. With a path, the growth with the fitted exponent records `points` points of it
// (SolveAlongPath), and with `lowPath` and `highPath` those with the range's two exponents (no
// points for an exponent of 0, which does not grow). Throws TCancelled when the context asks to
// stop.
TFittedForecast ForecastWithFit(const TSolverCall& call, const TGrowthFit& fit,
                                const TObservedStart& observed, std::optional<double> model,
                                TSolverContext& context, TGrowthPath* path = nullptr,
                                std::size_t points = 0, TGrowthPath* lowPath = nullptr,
                                TGrowthPath* highPath = nullptr);

}  // namespace quorsel
