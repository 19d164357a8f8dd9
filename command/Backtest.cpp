/*
 * Checks growth predictions against a corpus whose outcome is known: fractions are parsed from
 * decimals, each prefix is turned into calculation rows about the whole corpus, and the answers
 * come back as table rows. RunBacktest first lays out the questions of all prefixes in one flat
 * list, runs them as one batch, then walks the results with a cursor. The results carry no label,
 * so the asking loop and the reading loop must visit prefixes and questions in the same order.
 * BacktestTable then prints the finished rows and calculates no predictions itself.
 */
#include "command/Backtest.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <stdexcept>
#include <string>

#include "command/Csv.h"
#include "command/Messages.h"
#include "command/Tables.h"

namespace quorsel {

namespace {

// With at most 18 decimals both the numerator and 10^Digits fit in 64 bits, which the arithmetic
// of TFraction relies on.
constexpr unsigned kMaxDigits = 18;

// A product of a count up to 2^53 and a numerator below 10^18 needs 113 bits.
__extension__ typedef unsigned __int128 TWide;

// Exact up to 10^19; a higher power would wrap around in 64 bits, so `digits` has to stay within
// the limit FractionOf sets.
std::uint64_t PowerOfTen(unsigned digits) {
  std::uint64_t power = 1;
  for (unsigned i = 0; i < digits; ++i) power *= 10;
  return power;
}

std::optional<TFraction> FractionOf(std::string_view text) {
  // Only one leading zero is dropped, so "0.25" and ".25" read alike, while "00.5" and "1.5" fail
  // the test for the point. With no whole part accepted, the value is always below 1.
  if (text.starts_with("0")) text.remove_prefix(1);
  if (!text.starts_with(".")) return std::nullopt;
  text.remove_prefix(1);
  if (text.empty() || text.size() > kMaxDigits) return std::nullopt;
  // Digits counts the decimals as written, trailing zeros too: "0.50" becomes 50 / 10^2.
  TFraction fraction{0, static_cast<unsigned>(text.size())};
  for (const char digit : text) {
    if (digit < '0' || digit > '9') return std::nullopt;
    fraction.Numerator = fraction.Numerator * 10 + static_cast<std::uint64_t>(digit - '0');
  }
  if (fraction.Numerator == 0) return std::nullopt;
  return fraction;
}

// The order of two fractions: -1, 0 or 1.
int Compare(const TFraction& x, const TFraction& y) {
  // Cross-multiplied, so nothing is rounded: 0.5 against 0.25 compares 5 * 100 with 25 * 10, and
  // 0.5 against 0.50 gives 500 on both sides, hence equal.
  const auto left = static_cast<TWide>(x.Numerator) * PowerOfTen(y.Digits);
  const auto right = static_cast<TWide>(y.Numerator) * PowerOfTen(x.Digits);
  return left < right ? -1 : left > right ? 1 : 0;
}

// Sets one result beside the observed figure. A value of 110 against an observed 100 gives an
// error of 10 per cent; a prediction that is too low gives a negative one.
TBacktestAnswer AnswerOf(const TBatchRowResult& result, std::uint64_t observed) {
  // The growth cap is no prediction: the types were not reached before it, as its message says.
  if (result.Status == "unreached") return {"", observed, std::nullopt, std::nullopt};
  TBacktestAnswer answer{result.Result, observed, std::nullopt, result.Value};
  // An observed 0 would divide by zero, so the prediction then stands without an error.
  if (result.Value && observed != 0) {
    const auto figure = static_cast<double>(observed);  // at most 2^53: exact
    answer.ErrorPercent = (*result.Value - figure) / figure * 100.0;
  }
  return answer;
}

}  // namespace

std::string TFraction::Text() const {
  std::string digits = std::to_string(Numerator);
  // Puts back the zeros the integer lost: 25 with 3 digits becomes "025", so "0.025". The min
  // keeps the unsigned subtraction from wrapping when the number is longer than Digits.
  digits.insert(0, Digits - std::min<std::size_t>(digits.size(), Digits), '0');
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  return "0." + digits;
}

std::uint64_t TFraction::Of(std::uint64_t tokens) const {
  // Widened before the multiplication, which could overflow 64 bits. The division rounds down:
  // 0.25 of 10 is 250 / 100 = 2, and 0.1 of 9 is 0.
  return static_cast<std::uint64_t>(static_cast<TWide>(tokens) * Numerator / PowerOfTen(Digits));
}

std::variant<std::vector<TFraction>, std::string> ParseFractions(std::string_view list) {
  std::vector<TFraction> fractions;
  for (std::size_t from = 0;;) {
    // The last item has no comma after it; the min turns npos into the end of the list. An empty
    // list or a trailing comma thus yields an empty item, which FractionOf refuses.
    const std::size_t comma = std::min(list.find(',', from), list.size());
    const std::string_view item = list.substr(from, comma - from);
    const std::optional<TFraction> fraction = FractionOf(item);
    if (!fraction) {
      return "--check-at: '" + std::string(item) +
             "' is not a fraction strictly between 0 and 1 (such as 0.25)";
    }
    // Equal values are refused as well, however they are written: "0.5,0.50" fails at its second
    // item.
    if (!fractions.empty() && Compare(fractions.back(), *fraction) >= 0) {
      return "--check-at: '" + std::string(item) + "' does not rise above the fraction before it";
    }
    fractions.push_back(*fraction);
    if (comma == list.size()) break;
    from = comma + 1;
  }
  return fractions;
}

std::optional<std::vector<TBacktestRow>> RunBacktest(const TCorpusFigures& whole,
                                                     const std::vector<TFraction>& fractions,
                                                     const std::vector<TCorpusFigures>& prefixes,
                                                     const std::vector<TFitOutcome>& fits,
                                                     const TBatchSettings& settings,
                                                     TBatchMonitor& monitor) {
  // Everything below is indexed by prefix, so `fractions` must also have an entry for each prefix;
  // only the fits are checked here.
  if (fits.size() != prefixes.size()) {
    throw std::invalid_argument("a backtest takes one fit for each prefix");
  }
  const std::string wholeTokens = std::to_string(whole.Tokens);
  const std::string wholeTypes = std::to_string(whole.Types);
  // The three questions of each prefix, then the same three with its fitted exponent, written
  // as the option reads it back.
  std::vector<TBatchRow> questions;
  // Where the range's answers of each prefix are among the questions, by question and end; none
  // for an exponent of 0, which is no growth and needs no calculation.
  using TRangeRows = std::array<std::array<std::optional<std::size_t>, 2>, 3>;
  std::vector<TRangeRows> rangeRows(prefixes.size());
  // They come after all the others, which are read in order.
  std::vector<TBatchRow> rangeQuestions;
  // Kept until the results are read: an end without a question is either an exponent of 0 or one
  // that stops at the cap, and only the exponent tells which.
  std::vector<std::array<TRangeExponents, 3>> rangeExponents(prefixes.size());
  for (std::size_t i = 0; i < prefixes.size(); ++i) {
    const std::string tokens = std::to_string(prefixes[i].Tokens);
    const std::string types = std::to_string(prefixes[i].Types);
    const std::string hapax = std::to_string(prefixes[i].Hapax);
    // The boxes are in the order of kBoxColumns. Question 0 asks for the types seen at least once
    // in the whole's tokens, 1 for those seen exactly once, and 2 for the tokens at which the
    // whole's types are reached.
    const auto question = [&](std::size_t q, const std::string& exponent) -> TBatchRow {
      if (q == 2) return {{tokens, types, hapax, "", wholeTypes, "1"}, TMode::OrMore, exponent};
      return {{tokens, types, hapax, wholeTokens, "", "1"},
              q == 0 ? TMode::OrMore : TMode::Exactly,
              exponent};
    };
    const auto ask = [&](const std::string& exponent) {
      for (std::size_t q = 0; q < 3; ++q) questions.push_back(question(q, exponent));
    };
    // An empty exponent leaves the row to the model's own growth, since RunBatchRows clears any
    // exponent in the settings.
    ask("");
    if (const TGrowthFit* fit = std::get_if<TGrowthFit>(&fits[i])) {
      ask(FormatGeneral(fit->Exponent, settings.Format));
      for (std::size_t q = 0; q < 3; ++q) {
        // The hapax legomena are the one question not about the types.
        rangeExponents[i][q] = RangeExponents(*fit, q != 1);
        const TRangeExponents& ends = rangeExponents[i][q];
        for (std::size_t end = 0; end < 2; ++end) {
          const double exponent = end == 0 ? ends.Low : ends.High;
          if (exponent == 0.0) continue;
          // Such a question could only end at the cap, so it is not run; its slot stays empty and
          // is read later as no answer.
          if (q == 2 && NeverReachesBeforeCap(static_cast<double>(prefixes[i].Tokens),
                                              static_cast<double>(prefixes[i].Types), exponent,
                                              static_cast<double>(whole.Types))) {
            continue;
          }
          // Counted within rangeQuestions, not the final list; rangeStart is added when the result
          // is looked up.
          rangeRows[i][q][end] = rangeQuestions.size();
          rangeQuestions.push_back(question(q, FormatGeneral(exponent, settings.Format)));
        }
      }
    }
  }
  // Must be taken before the insert, while the size is still the index of the first range
  // question.
  const std::size_t rangeStart = questions.size();
  questions.insert(questions.end(), rangeQuestions.begin(), rangeQuestions.end());
  const std::optional<std::vector<TBatchRowResult>> results =
      RunBatchRows(questions, settings, monitor);
  if (!results) return std::nullopt;

  std::vector<TBacktestRow> rows;
  // The next unread result among the questions before rangeStart. With three prefixes of which
  // only the second has no fit, they own results 0 to 5, 6 to 8 and 9 to 14, and the range's
  // answers start at 15.
  std::size_t next = 0;
  for (std::size_t i = 0; i < prefixes.size(); ++i) {
    TBacktestRow row;
    row.Fraction = fractions[i];
    row.Prefix = prefixes[i];
    // Reads one `ask` worth of results and moves the cursor past them, so it must run exactly once
    // for each `ask`, in the same order.
    const auto take = [&](TBacktestAnswer& types, TBacktestAnswer& hapax, TBacktestAnswer& tokens) {
      const TBatchRowResult* answers = &(*results)[next];
      next += 3;
      types = AnswerOf(answers[0], whole.Types);
      hapax = AnswerOf(answers[1], whole.Hapax);
      tokens = AnswerOf(answers[2], whole.Tokens);
      for (std::size_t q = 0; q < 3; ++q) {
        for (const std::string& message : answers[q].Messages) {
          if (std::find(row.Messages.begin(), row.Messages.end(), message) == row.Messages.end()) {
            row.Messages.push_back(message);
          }
        }
      }
    };
    take(row.Types, row.Hapax, row.Tokens);
    // The same test as when the questions were made; if the two differed, each later prefix would
    // read another's answers.
    if (const TGrowthFit* fit = std::get_if<TGrowthFit>(&fits[i])) {
      row.FittedExponent = fit->Exponent;
      take(row.FittedTypes, row.FittedHapax, row.FittedTokens);
      // Grown with the exponent 0, the prefix's counts stay as they are: its types and hapax
      // legomena, and the whole's types only if the prefix has them all already.
      const std::optional<double> still[3] = {
          static_cast<double>(prefixes[i].Types), static_cast<double>(prefixes[i].Hapax),
          whole.Types <= prefixes[i].Types ? std::optional<double>(prefixes[i].Tokens)
                                           : std::nullopt};
      // The range is built around the model's own answers, not those of the fitted exponent.
      const TBacktestAnswer* models[3] = {&row.Types, &row.Hapax, &row.Tokens};
      std::optional<TBacktestRange>* ranges[3] = {&row.TypesRange, &row.HapaxRange,
                                                  &row.TokensRange};
      const auto text = [&](const std::optional<double>& value) {
        return value ? FormatGeneral(*value, settings.Format) : std::string();
      };
      for (std::size_t q = 0; q < 3; ++q) {
        std::optional<double> ends[2];
        for (std::size_t end = 0; end < 2; ++end) {
          const std::optional<std::size_t> at = rangeRows[i][q][end];
          const double exponent = end == 0 ? rangeExponents[i][q].Low : rangeExponents[i][q].High;
          // An asked question gives its result, which may itself be empty; an exponent of 0 gives
          // the unchanged count; what remains was skipped because of the cap.
          ends[end] = at                ? (*results)[rangeStart + *at].Value
                      : exponent == 0.0 ? still[q]
                                        : std::nullopt;  // never reached before the cap
          // The growth cap is the tokens never reached.
          if (q == 2 && ends[end] && !(*ends[end] < kGrowthCap)) ends[end].reset();
        }
        // A copy, so that dropping a value at the cap leaves the row's own answer as it is.
        std::optional<double> model = models[q]->Value;
        if (q == 2 && model && !(*model < kGrowthCap)) model.reset();
        const TForecastRange range = RangeOf({model, ends[0], ends[1]}, q == 2);
        *ranges[q] = TBacktestRange{range, text(range.Low), text(range.High),
                                    Held(range, static_cast<double>(models[q]->Observed))};
      }
    } else {
      // Without a fit only the observed figures are filled in; the fitted exponent and the three
      // ranges stay empty, and the refusal goes among the messages.
      row.FittedTypes = {"", whole.Types, std::nullopt, std::nullopt};
      row.FittedHapax = {"", whole.Hapax, std::nullopt, std::nullopt};
      row.FittedTokens = {"", whole.Tokens, std::nullopt, std::nullopt};
      row.Messages.push_back(FitRefusalText(std::get<TFitRefusal>(fits[i]), settings.Format));
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string PercentText(double percent) {
  // The largest double has 309 digits before the point; with sign, point and two decimals that is
  // 313 characters, so the conversion cannot run out of room.
  char text[400];  // room for the largest double in fixed notation
  // to_chars ignores the locale, which keeps the point a "."; it writes no terminating zero, so
  // the string ends at written.ptr.
  const std::to_chars_result written =
      std::to_chars(text, text + sizeof text, percent, std::chars_format::fixed, 2);
  return std::string(text, written.ptr);
}

std::string BacktestTable(const std::vector<TBacktestRow>& rows) {
  std::string table =
      "fraction,tokens,types,hapax,predicted-types,observed-types,types-error,predicted-hapax,"
      "observed-hapax,hapax-error,predicted-tokens,observed-tokens,tokens-error,fitted-exponent,"
      "fitted-types,fitted-types-error,fitted-hapax,fitted-hapax-error,fitted-tokens,"
      "fitted-tokens-error,types-range-low,types-range-high,types-range-held,hapax-range-low,"
      "hapax-range-high,hapax-range-held,tokens-range-low,tokens-range-high,tokens-range-held,"
      "messages\n";
  for (const TBacktestRow& row : rows) {
    // The fields are pushed in the order of the header's 30 columns; a column added to one must be
    // added at the same place in the other.
    std::vector<std::string> fields = {row.Fraction.Text(), std::to_string(row.Prefix.Tokens),
                                       std::to_string(row.Prefix.Types),
                                       std::to_string(row.Prefix.Hapax)};
    for (const TBacktestAnswer* answer : {&row.Types, &row.Hapax, &row.Tokens}) {
      fields.push_back(answer->Predicted);
      fields.push_back(std::to_string(answer->Observed));
      // An empty field means there is no error to give, which "0.00" would hide as a perfect
      // prediction.
      fields.push_back(answer->ErrorPercent ? PercentText(*answer->ErrorPercent) : "");
    }
    // The observed figures are those of the columns before.
    fields.push_back(row.FittedExponent ? ShortestText(*row.FittedExponent) : "");
    for (const TBacktestAnswer* answer : {&row.FittedTypes, &row.FittedHapax, &row.FittedTokens}) {
      fields.push_back(answer->Predicted);
      fields.push_back(answer->ErrorPercent ? PercentText(*answer->ErrorPercent) : "");
    }
    for (const std::optional<TBacktestRange>* range :
         {&row.TypesRange, &row.HapaxRange, &row.TokensRange}) {
      if (!*range) {
        // Three empty fields hold the places of low, high and held, so that the columns after them
        // do not shift.
        fields.insert(fields.end(), 3, std::string());
        continue;
      }
      fields.push_back((*range)->Low);
      fields.push_back((*range)->High);
      fields.push_back((*range)->Held ? "yes" : "no");
    }
    std::string messages;
    for (const std::string& message : row.Messages) {
      messages += (messages.empty() ? "" : " | ") + message;
    }
    // The table says why its high field of the tokens is empty; a view without the range has
    // no need of it.
    if (row.TokensRange && row.TokensRange->Range.NoUpperEnd) {
      messages += (messages.empty() ? "" : " | ") + NoUpperEndText();
    }
    fields.push_back(messages);
    table += CsvLine(fields, ',');
  }
  return table;
}

}  // namespace quorsel
