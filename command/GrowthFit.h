// The growth exponent fitted to a corpus's own growth: the slope of the logarithm of its types
// against the logarithm of its size over the second half of its tokens in reading order, and
// the same slope over each quarter of that half, which bound the forecast made with it. Running
// text keeps bringing new topics, so its observed growth stays steeper than the hapax share,
// the slope that random sampling would give. Standard library, the number conversions and the
// figures struct of corpus/CorpusCount.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <variant>
#include <vector>

#include "corpus/CorpusCount.h"

namespace quorsel {

// The fit takes the types at 101 sizes from half the corpus to the whole: a corpus needs 200
// tokens for the sizes to differ. They are the second half of a growth curve of 201 points.
inline constexpr std::size_t kFitPoints = 101;
inline constexpr std::size_t kFitCurvePoints = 201;
inline constexpr std::uint64_t kFitMinTokens = 200;
// Quarters whose exponents differ by more than this make the fitted forecast uncertain.
inline constexpr double kUnevenSpread = 0.15;

// The growth curve of the fit over `tokens` tokens: floor(tokens * j / 200) for j = 0 ... 200,
// rising (repeating below kFitMinTokens tokens). Its last 101 are the fit's sizes,
// n_i = floor(tokens * (100 + i) / 200) for i = 0 ... 100; the whole curve is asked for, in the
// form of CurveSizes, because TCorpusOrder::FiguresAt finds a position's size in that form at
// once and searches for it in any other.
std::vector<std::uint64_t> FitCurveSizes(std::uint64_t tokens);

// `value` rounded to 6 significant digits: the double that the decimal text of those digits reads
// as, so that the number printed and read back is the number used.
double RoundToSixDigits(double value);

struct TGrowthFit {
  // b over all 101 sizes, rounded to 6 significant digits: in (0, 1].
  double Exponent = 0.0;
  // The slopes over i = 0-25, 25-50, 50-75 and 75-100, each rounded as b is; any value.
  std::array<double, 4> Quarters{};
  // The same slopes of the logarithm of the hapax legomena; not finite when one of those sizes
  // has none.
  std::array<double, 4> HapaxQuarters{};
  // The band of the fitted forecast: the least and the greatest quarter, each taken to the
  // nearest end of (0, 1] when it lies outside (0 for a quarter of no growth or less).
  double Low = 0.0;
  double High = 0.0;

  // The quarters' least and greatest, as fitted.
  double LeastQuarter() const;
  double GreatestQuarter() const;
  // The quarters differ by more than kUnevenSpread: the corpus grew unevenly.
  bool Uneven() const;
  // How far the forecast range reaches either side of b: the spread (greatest minus least) of
  // the types' quarters for a question about the types (times 1, "or more"), the greater of the
  // types' and the hapax legomena's spreads for any other; infinite when the hapax legomena's
  // have no spread to take.
  double RangeSpread(bool typesQuestion) const;
};

enum class TFitReason {
  // Fewer than kFitMinTokens tokens; the figure is the tokens.
  TooFewTokens,
  // b (the figure, rounded) is not above 0 and at most 1, so it cannot grow a corpus.
  ExponentOutOfRange,
};

struct TFitRefusal {
  TFitReason Reason;
  double Figure = 0.0;
};

using TFitOutcome = std::variant<TGrowthFit, TFitRefusal>;

// The fit from the figures of a corpus at FitCurveSizes(its tokens), in that order
// (kFitCurvePoints of them; std::invalid_argument otherwise), of which it takes the last
// kFitPoints. With x_i = ln n_i and y_i = ln V(n_i), the slope is
// b = sum (x_i - mean x)(y_i - mean y) / sum (x_i - mean x)^2, the sums taken in increasing i,
// each operation rounded on its own; a range without new types has the slope 0.
TFitOutcome FitGrowth(std::span<const TCorpusFigures> curve);

}  // namespace quorsel
