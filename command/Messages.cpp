/*
 * Turns the command's codes, the solvers' notices, fit results and floating-point faults into
 * finished English sentences. Each function builds its string from its arguments alone and keeps
 * no state, so they can be called in any order. Figures go through FormatGeneral in the caller's
 * format, except the answers in the forecast sentence, which the caller's own figure writer turns
 * into text. Several switches leave their last case to the return after them, so that every path
 * ends in a text.
 */
#include "command/Messages.h"

#include <cmath>
#include <variant>

#include "command/Calculate.h"

namespace quorsel {

std::string MessageText(TCommandMessage message) {
  switch (message) {
    case TCommandMessage::NotPositive:
      return "Number of tokens, types and hapax legomena must be greater than 0.";
    case TCommandMessage::TypesAboveTokens:
      return "The number of types cannot be greater than the number of tokens.";
    case TCommandMessage::HapaxAboveTypes:
      return "The number of hapax legomena cannot be greater than the number of all types.";
    case TCommandMessage::TooSmall:
      return "Your current corpus is too small to use this algorithm. It gives reasonable results "
             "for 10 M corpora and larger and reliable results for 100 M corpora and larger.";
    case TCommandMessage::QuiteSmall:
      return "Your current corpus is quite small and this algorithm cannot give you reliable "
             "results.  For reliable results you need at least 100 M tokens";
    case TCommandMessage::NotTwoPlanned:
      return "Exactly two boxes should be filled.";
    case TCommandMessage::NoPlannedSize:
      return "A spectrum needs the size of the planned corpus in tokens.";
    case TCommandMessage::GrowthExponentOutOfRange:
      break;
  }
  return "The growth exponent must be a number above 0 and at most 1.";
}

// A box added to TBox needs its own case here: without one the name stays empty and the sentence
// begins with " holds".
std::string GroupedFigureText(TBox box, const std::string& text) {
  std::string name;
  switch (box) {
    case TBox::LabelStaryTokenu:
      name = "The current corpus's tokens box";
      break;
    case TBox::LabelStaryTypu:
      name = "The current corpus's types box";
      break;
    case TBox::LabelStaryHapaxu:
      name = "The current corpus's hapax legomena box";
      break;
    case TBox::LabelNovyTokenu:
      name = "The planned corpus's tokens box";
      break;
    case TBox::LabelNovyTypu:
      name = "The planned corpus's types box";
      break;
    case TBox::LabeKolikrat:
      name = "The times box";
      break;
  }
  return name + " holds " + text +
         ", which is not a number to it: numbers are written without group separators.";
}

// The reason decides what the figure means: tokens for TypesBeyondCap and FrequencyBeyondTokens,
// types for FewerTypesInAll. The other reasons leave it out of their sentence.
std::string MessageText(const TNotice& notice, const TNumberFormat& format) {
  switch (notice.Reason) {
    case TReason::PlannedBelowCurrent:
      return "The current corpus contains more tokens than the planned one. You cannot have less "
             "tokens after upgrading your corpus.";
    case TReason::TypesBeyondCap:
      return "Demanded number ot types you will never reach, the corpora would consist of more "
             "than " +
             FormatGeneral(notice.Figure, format) + " tokens.";
    case TReason::EndlessGrowth:
      // The number is 2^53. The next double above it is 2^53 + 2, so adding 1 rounds back to 2^53
      // and a size counted up in doubles would stand still.
      return "The planned corpus is too large to calculate: from 9007199254740992 tokens on, one "
             "more token no longer changes the size of a corpus, so the calculation would never "
             "end.";
    case TReason::NoFrequency:
      return "No frequency satisfies this condition in the planned corpus, however high it is. "
             "Change the number of types or the mode.";
    case TReason::FrequencyBeyondTokens:
      return "No corpus of the planned size holds these types so often: they need at least " +
             FormatGeneral(notice.Figure, format) + " tokens.";
    case TReason::FewerTypesInAll:
      // Whole types: a fraction of one would only blur how many the corpus has.
      return "The planned corpus has only " + FormatGeneral(std::floor(notice.Figure), format) +
             " types in all, fewer than asked for.";
    case TReason::FrequencyBeyondRange:
      break;
  }
  // 2147483647 is 2^31 - 1, the largest std::int32_t, the type in which FittedForecastText takes
  // its number of times.
  return "The frequency would be higher than 2147483647, the highest this calculator can "
         "compute. Change the number of types or the mode.";
}

// The figure is a number of tokens for TooFewTokens and the rounded exponent for
// ExponentOutOfRange, where it can be 0, negative or above 1.
std::string FitRefusalText(const TFitRefusal& refusal, const TNumberFormat& format) {
  switch (refusal.Reason) {
    case TFitReason::TooFewTokens:
      // The 200 is written out here, so a change of kFitMinTokens has to be made in this sentence
      // too.
      return "No growth exponent can be fitted to " + FormatGeneral(refusal.Figure, format) +
             " tokens: a fit needs at least 200.";
    case TFitReason::ExponentOutOfRange:
      break;
  }
  return "No growth exponent fitted: the types grew with an exponent of " +
         FormatGeneral(refusal.Figure, format) +
         ", and only one above 0 and at most 1 can grow a corpus.";
}

// Takes the quarters as fitted, not the band's Low and High, so an exponent below 0 or above 1
// appears as it is.
std::string FitQuartersText(const TGrowthFit& fit, const TNumberFormat& format) {
  return "The quarters of the fitted range grew with exponents from " +
         FormatGeneral(fit.LeastQuarter(), format) + " to " +
         FormatGeneral(fit.GreatestQuarter(), format) + ".";
}

// Only words the warning; whether it applies is for TGrowthFit::Uneven to say. The limit is read
// from kUnevenSpread, so the sentence follows the constant.
std::string UnevenGrowthText(const TNumberFormat& format) {
  return "The corpus grew unevenly: the exponents of its quarters differ by more than " +
         FormatGeneral(kUnevenSpread, format) + ", so the fitted forecast is uncertain.";
}

// The texts are built by appending: GCC 12 warns wrongly of overlapping copies in
// operator+(const char*, std::string&&) once these functions are inlined.
std::string FittedForecastText(const TFittedForecast& forecast, const TSolverCall& call,
                               const TNumberFormat& format, const TFigureText& figure) {
  std::string text = "Fitted to this corpus's growth (exponent ";
  text += FormatGeneral(forecast.Exponent, format);
  text += "): ";
  // Without a value the sentence ends here, and a range that the forecast may hold is not
  // mentioned.
  if (!forecast.Value) return text += "no answer.";
  // The mode's words go on different sides of the count: 1 with OrMore gives "1 time or more", 2
  // with OrLess "2 times or less", and 2 with Exactly "exactly 2 times", put in front once the
  // rest is built.
  const auto times = [&](std::int32_t n) {
    std::string words = std::to_string(n);
    words += n == 1 ? " time" : " times";
    if (call.mód == TMode::OrMore) words += " or more";
    if (call.mód == TMode::OrLess) words += " or less";
    if (call.mód == TMode::Exactly) words.insert(0, "exactly ");
    return words;
  };
  text += figure(*forecast.Value);
  // The solver tells what the value just written counts: types, tokens or times. The figures of
  // the call that complete the sentence are those the question gave, so the answer is never
  // repeated as a condition.
  switch (call.Solver) {
    case TSolverKind::ChcePocetTypu:
      text += " types that occur ";
      text += times(call.novykolikrat);
      break;
    case TSolverKind::ChcePocetTokenu:
      text += " tokens until ";
      text += figure(call.novytypu);
      text += " types occur ";
      text += times(call.novykolikrat);
      break;
    // Here the frequency is itself the answer, so novykolikrat and the mode's words are left out.
    case TSolverKind::ChceFrekvenci:
      text += " times: the frequency that ";
      text += figure(call.novytypu);
      text += " types reach";
      break;
  }
  // With both ends the range is closed; with a low end and NoUpperEnd it is open. In any other
  // case nothing is added and the sentence ends after the forecast.
  if (forecast.Low && forecast.High) {
    text += "; likely between ";
    text += figure(*forecast.Low);
    text += " and ";
    text += figure(*forecast.High);
  } else if (forecast.Low && forecast.NoUpperEnd) {
    text += "; likely ";
    text += figure(*forecast.Low);
    text += " or more, with no upper end";
  }
  return text += ".";
}

std::string NoUpperEndText() {
  // Without a comma, so that the field stays unquoted in the tables that carry it.
  return "The range of the tokens has no upper end: with one of its exponents the types are "
         "never reached.";
}

// The outcome holds either a fit or a refusal, so once the refusal has returned, std::get cannot
// throw for a fit.
std::string FitSummaryText(const TFitOutcome& fit, const TNumberFormat& format) {
  if (const auto* refusal = std::get_if<TFitRefusal>(&fit)) return FitRefusalText(*refusal, format);
  const TGrowthFit& growth = std::get<TGrowthFit>(fit);
  std::string text = "Fitted to this corpus's growth: exponent ";
  text += FormatGeneral(growth.Exponent, format);
  text += ", its quarters ";
  text += FormatGeneral(growth.LeastQuarter(), format);
  text += " to ";
  text += FormatGeneral(growth.GreatestQuarter(), format);
  text += ".";
  if (growth.Uneven()) text += " It grew unevenly: a forecast with it is uncertain.";
  // The band is grown with the quarters' exponents taken into [0, 1], where growth has meaning.
  if (growth.Low != growth.LeastQuarter() || growth.High != growth.GreatestQuarter()) {
    // IntoBand returns a slope within 0 to 1 unchanged, so the exact comparison finds only ends
    // that were moved. Quarters from -0.02 to 0.6 give a band from 0 to 0.6, and this sentence is
    // added; quarters from 0.4 to 0.6 add nothing.
    text += " A forecast's band grows with exponents from ";
    text += FormatGeneral(growth.Low, format);
    text += " to ";
    text += FormatGeneral(growth.High, format);
    text += ", as none grows a corpus outside 0 to 1.";
  }
  return text;
}

std::string UnorderedCountText() {
  return "A frequency list has no order, so no growth exponent can be fitted to it: a calculation "
         "from its figures gives the model's answer alone.";
}

std::string FaultText(TFloatFault fault) {
  switch (fault) {
    case TFloatFault::Invalid:
      return "Invalid floating point operation";
    case TFloatFault::DivisionByZero:
      return "Floating point division by zero";
    case TFloatFault::Overflow:
      break;
  }
  return "Floating point overflow";
}

std::string ErrorReportText(const std::string& message) {
  // The test goes by character code, where "." is 46: letters, digits and "?" (63) get a full
  // stop, while ".", "!" (33) and ")" (41) do not. The cast keeps bytes from 128 up, as in UTF-8
  // text, above "." where char is signed. The check for an empty message must come first, as
  // back() needs a character.
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
  return message;
}

}  // namespace quorsel
