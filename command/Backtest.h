// The backtest of a counted corpus: from each of its prefixes the model is asked about the whole
// corpus (its types, its hapax legomena, and the tokens at which its types are reached), and the
// answers are set beside what the whole corpus has; so are the same three answers grown with the
// exponent fitted to the prefix's own growth. The questions of all prefixes run at once in the
// lanes of the batch, so each answer is the one a single calculation of the same figures gives.
// Standard library, the command layer, and the figures struct of corpus/CorpusCount.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "command/Batch.h"
#include "command/FittedForecast.h"
#include "command/GrowthFit.h"
#include "corpus/CorpusCount.h"

namespace quorsel {

// A fraction strictly between 0 and 1 as the user wrote it in decimals: Numerator / 10^Digits.
// Kept in decimals so that the prefix of "0.1" of 10 tokens is 1 token, not a binary guess.
struct TFraction {
  std::uint64_t Numerator = 0;
  unsigned Digits = 1;

  // "0." and the decimals without trailing zeros: "0.1", "0.25".
  std::string Text() const;
  // The tokens of the prefix at this fraction of a corpus of `tokens`: floor(fraction * tokens).
  std::uint64_t Of(std::uint64_t tokens) const;
};

inline constexpr std::string_view kDefaultCheckFractions = "0.1,0.25,0.5";

// The fractions of a comma-separated list ("0.1,0.25,0.5"), each written "0.DIGITS" or ".DIGITS"
// (at most 18 decimals), strictly between 0 and 1 and each above the one before it; otherwise
// the sentence that says what is wrong, naming the item.
std::variant<std::vector<TFraction>, std::string> ParseFractions(std::string_view list);

// One question of a prefix: the answer as the calculation writes it (empty when it gave none),
// the whole corpus's figure, (answer - figure) / figure in per cent, when there is an answer
// and the figure is not 0, and the answer itself, unrounded, when there is one.
struct TBacktestAnswer {
  std::string Predicted;
  std::uint64_t Observed = 0;
  std::optional<double> ErrorPercent;
  std::optional<double> Value;
};

// The range of a question, its ends as the calculations write them (empty where there is none),
// and whether the whole corpus's figure lies in it.
struct TBacktestRange {
  TForecastRange Range;
  std::string Low;
  std::string High;
  bool Held = false;
};

struct TBacktestRow {
  TFraction Fraction;
  TCorpusFigures Prefix;
  TBacktestAnswer Types;   // --planned-tokens=N --times=1
  TBacktestAnswer Hapax;   // --planned-tokens=N --times=1 --mode=exactly
  TBacktestAnswer Tokens;  // --planned-types=V --times=1
  // The growth exponent fitted to the prefix's own curve, and the three answers grown with it
  // (--growth-exponent=B); nothing, and empty answers, when the prefix has no fit.
  std::optional<double> FittedExponent;
  TBacktestAnswer FittedTypes;
  TBacktestAnswer FittedHapax;
  TBacktestAnswer FittedTokens;
  // The range of each question (command/FittedForecast.h): the least to the greatest of the
  // model's answer and the answers grown with the range's exponents, which are single
  // calculations with --growth-exponent as well; nothing when the prefix has no fit.
  std::optional<TBacktestRange> TypesRange;
  std::optional<TBacktestRange> HapaxRange;
  std::optional<TBacktestRange> TokensRange;
  // Every message of the calculations, in order, each once, and why a prefix has no fit.
  std::vector<std::string> Messages;
};

// The fit of each prefix of `sizes` tokens on its own growth curve; `figuresAt` gives the figures
// of the corpus's first n tokens for rising sizes n (TCorpusOrder::FiguresAt).
template <class TFiguresAt>
std::vector<TFitOutcome> PrefixFits(const std::vector<std::uint64_t>& sizes,
                                    TFiguresAt&& figuresAt) {
  std::vector<TFitOutcome> fits;
  for (const std::uint64_t size : sizes) fits.push_back(FitGrowth(figuresAt(FitCurveSizes(size))));
  return fits;
}

// Asks the three questions of each prefix (prefixes[i] the figures of the prefix at
// fractions[i], fits[i] its fit) about the whole corpus, with the model's growth and with the
// fitted exponent, in the lanes on settings.Jobs threads, the results written in
// settings.Format. Nothing when the monitor asked to cancel.
std::optional<std::vector<TBacktestRow>> RunBacktest(const TCorpusFigures& whole,
                                                     const std::vector<TFraction>& fractions,
                                                     const std::vector<TCorpusFigures>& prefixes,
                                                     const std::vector<TFitOutcome>& fits,
                                                     const TBatchSettings& settings,
                                                     TBatchMonitor& monitor);

// The per cent of an error as the table writes it: fixed, two decimals, "." as the decimal
// point ("-3.25", "0.00").
std::string PercentText(double percent);

// Header fraction,tokens,types,hapax,predicted-types,observed-types,types-error,
// predicted-hapax,observed-hapax,hapax-error,predicted-tokens,observed-tokens,tokens-error,
// fitted-exponent,fitted-types,fitted-types-error,fitted-hapax,fitted-hapax-error,fitted-tokens,
// fitted-tokens-error,types-range-low,types-range-high,types-range-held,hapax-range-low,
// hapax-range-high,hapax-range-held,tokens-range-low,tokens-range-high,tokens-range-held,messages
// (held: yes or no; the range's figures as the calculations write them), then a line for each row,
// fields separated by "," (quoted where they hold one), the exponent in its shortest form with ".",
// the messages joined by " | ", and last, when the range of the tokens has no upper end, why.
std::string BacktestTable(const std::vector<TBacktestRow>& rows);

}  // namespace quorsel
