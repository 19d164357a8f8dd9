// What a calculation from a counted corpus (quorsel-cli --corpus) prints after the model's
// answer: the fitted forecast and its range, on two lines of words or as a CSV table. Standard
// library and the command layer.
#pragma once

#include <optional>
#include <string>

#include "command/FittedForecast.h"
#include "numbers/NumberText.h"

namespace quorsel {

// The model's answer `result` as the calculation writes it, then, with a forecast,
// "fitted (growth exponent B): F" and "range: L to H" (or "L or more, no upper end", or "none"),
// each line ending in "\n". Without one (the corpus has no fit), the answer alone.
std::string ForecastLines(const std::string& result, const std::optional<TFittedForecast>& forecast,
                          const TNumberFormat& format);

// Header result,fitted-exponent,fitted,range-low,range-high,messages and one row: the figures as
// the calculation writes them, the exponent in its shortest form with ".", empty fields where
// there is no figure; the messages say why (`noFit`, the reason the corpus has no fit, or that
// the range has no upper end).
std::string ForecastCsv(const std::string& result, const std::optional<TFittedForecast>& forecast,
                        const std::string& noFit, const TNumberFormat& format);

}  // namespace quorsel
