#include "command/GrowthFit.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string_view>

#include "numbers/NumberText.h"

namespace quorsel {

namespace {

// A size below 2^53 times 200 needs up to 61 bits; wider for safety.
__extension__ typedef unsigned __int128 TWide;

// Least squares slope of y over x: the means first, then the sums of products about them,
// every sum in increasing index, each operation rounded on its own (quorsel_floating's flags:
// no fused multiply-add). The logarithms before it may differ in a last bit between C
// libraries; the rounding of the slope to 6 digits makes the programs agree all the same.
//
// Points without new types (all y equal: the types never fall) have the slope 0. The sums would
// give a trace of rounding instead, of either sign, from the mean of equal logarithms that is
// not quite each of them: 1.3E-27 for a corpus whose second half repeats its first.
double Slope(std::span<const double> x, std::span<const double> y) {
  if (std::all_of(y.begin(), y.end(), [&](double value) { return value == y.front(); })) {
    return 0.0;
  }
  double sumX = 0.0, sumY = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    sumX = sumX + x[i];
    sumY = sumY + y[i];
  }
  const auto n = static_cast<double>(x.size());
  const double meanX = sumX / n, meanY = sumY / n;
  double products = 0.0, squares = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double dx = x[i] - meanX;
    products = products + dx * (y[i] - meanY);
    squares = squares + dx * dx;
  }
  return products / squares;
}

// A quarter slope as the band takes it: within [0, 1].
double IntoBand(double slope) { return std::clamp(slope, 0.0, 1.0); }

}  // namespace

std::vector<std::uint64_t> FitCurveSizes(std::uint64_t tokens) {
  std::vector<std::uint64_t> sizes(kFitCurvePoints);
  for (std::size_t j = 0; j < kFitCurvePoints; ++j) {
    sizes[j] = static_cast<std::uint64_t>(static_cast<TWide>(tokens) * j / (kFitCurvePoints - 1));
  }
  return sizes;
}

double RoundToSixDigits(double value) {
  if (!std::isfinite(value)) return value;
  char text[64];
  const std::to_chars_result written =
      std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 5);
  return *TextToDouble(std::string_view(text, static_cast<std::size_t>(written.ptr - text)),
                       TNumberFormat{"."});
}

double TGrowthFit::LeastQuarter() const {
  return *std::min_element(Quarters.begin(), Quarters.end());
}

double TGrowthFit::GreatestQuarter() const {
  return *std::max_element(Quarters.begin(), Quarters.end());
}

// The quarters are 6-digit decimals: their difference, rounded as they are, is the decimal
// difference, which a double difference alone may put a bit above or below kUnevenSpread.
bool TGrowthFit::Uneven() const {
  return RoundToSixDigits(GreatestQuarter() - LeastQuarter()) > kUnevenSpread;
}

double TGrowthFit::RangeSpread(bool typesQuestion) const {
  const double types = GreatestQuarter() - LeastQuarter();
  if (typesQuestion) return types;
  if (!std::all_of(HapaxQuarters.begin(), HapaxQuarters.end(),
                   [](double slope) { return std::isfinite(slope); })) {
    return std::numeric_limits<double>::infinity();
  }
  const auto [least, greatest] = std::minmax_element(HapaxQuarters.begin(), HapaxQuarters.end());
  return std::max(types, *greatest - *least);
}

TFitOutcome FitGrowth(std::span<const TCorpusFigures> curve) {
  if (curve.size() != kFitCurvePoints) {
    throw std::invalid_argument("a fit takes the figures of its curve of 201 sizes");
  }
  const std::span<const TCorpusFigures> figures = curve.last(kFitPoints);
  const std::uint64_t tokens = figures.back().Tokens;
  if (tokens < kFitMinTokens) {
    return TFitRefusal{TFitReason::TooFewTokens, static_cast<double>(tokens)};
  }
  std::array<double, kFitPoints> x{}, y{}, h{};
  for (std::size_t i = 0; i < kFitPoints; ++i) {
    x[i] = std::log(static_cast<double>(figures[i].Tokens));
    y[i] = std::log(static_cast<double>(figures[i].Types));
    // No logarithm of no hapax legomena (nor its division-by-zero flag): the quarter has no slope.
    h[i] = figures[i].Hapax > 0 ? std::log(static_cast<double>(figures[i].Hapax))
                                : std::numeric_limits<double>::quiet_NaN();
  }
  TGrowthFit fit;
  fit.Exponent = RoundToSixDigits(Slope(x, y));
  if (!(fit.Exponent > 0.0 && fit.Exponent <= 1.0)) {
    return TFitRefusal{TFitReason::ExponentOutOfRange, fit.Exponent};
  }
  constexpr std::size_t kQuarter = (kFitPoints - 1) / 4;
  for (std::size_t q = 0; q < 4; ++q) {
    const std::span<const double> xs(x.data() + q * kQuarter, kQuarter + 1);
    const std::span<const double> ys(y.data() + q * kQuarter, kQuarter + 1);
    fit.Quarters[q] = RoundToSixDigits(Slope(xs, ys));
    const std::span<const double> hs(h.data() + q * kQuarter, kQuarter + 1);
    fit.HapaxQuarters[q] =
        std::all_of(hs.begin(), hs.end(), [](double value) { return !std::isnan(value); })
            ? RoundToSixDigits(Slope(xs, hs))
            : std::numeric_limits<double>::quiet_NaN();
  }
  fit.Low = IntoBand(fit.LeastQuarter());
  fit.High = IntoBand(fit.GreatestQuarter());
  return fit;
}

}  // namespace quorsel
