// The user's sentences, in one table: every message the Calculate command shows of its own, the
// words for what the solvers report as codes (TNotice), and the messages of floating-point
// errors. The texts are the program's own and stay as they are, to the byte, typos included: the
// command line, the batch and the windows show them, and scripts may match them. Depends on the
// model's codes and the number format.
#pragma once

#include <functional>
#include <string>

#include "command/FittedForecast.h"
#include "command/GrowthFit.h"
#include "model/Chunks.h"
#include "model/FloatArithmetic.h"
#include "model/Notices.h"
#include "numbers/NumberText.h"

namespace quorsel {

enum class TBox;

// The messages of the Calculate command itself, shown before any solver runs.
enum class TCommandMessage {
  // A current count is empty, not a number, or not above 0.
  NotPositive,
  TypesAboveTokens,
  HapaxAboveTypes,
  // Warnings, after which the command goes on: below 10 million tokens, below 100 million.
  TooSmall,
  QuiteSmall,
  // Not exactly two of the three planned figures converted.
  NotTwoPlanned,
  // The spectrum was asked for without a planned size.
  NoPlannedSize,
  // A growth exponent was given that is not a number above 0 and at most 1.
  GrowthExponentOutOfRange,
};

std::string MessageText(TCommandMessage message);

// The sentence a window adds to a message that a figure written with group separators caused
// (GroupedFigureBox): it names the box, holding `text`, and says how numbers are written.
std::string GroupedFigureText(TBox box, const std::string& text);

// The words for a solver's notice; its figure is written in `format`.
std::string MessageText(const TNotice& notice, const TNumberFormat& format);

// Why no growth exponent was fitted, its figure written in `format`.
std::string FitRefusalText(const TFitRefusal& refusal, const TNumberFormat& format);

// The quarters' exponents of a fit, least and greatest, written in `format`.
std::string FitQuartersText(const TGrowthFit& fit, const TNumberFormat& format);

// The warning of a fit whose quarters differ by more than kUnevenSpread, written in `format`.
std::string UnevenGrowthText(const TNumberFormat& format);

// How the window writes a figure of a sentence: whole numbers with the locale's grouping, say.
using TFigureText = std::function<std::string(double)>;

// The fitted forecast in words, after the model's answer to `call`, with the condition it
// answers and its range: "Fitted to this corpus's growth (exponent 0.547244): 6,927 types that
// occur exactly 2 times; likely between 5,100 and 9,800." The exponent in `format`, the answers
// as `figure` writes them.
std::string FittedForecastText(const TFittedForecast& forecast, const TSolverCall& call,
                               const TNumberFormat& format, const TFigureText& figure);

// Why a range of the tokens needed has no upper end.
std::string NoUpperEndText();

// What a count says of its fit before any calculation: the exponent and its quarters, and
// whether the corpus grew unevenly; or why there is no fit.
std::string FitSummaryText(const TFitOutcome& fit, const TNumberFormat& format);

// Why a count of a frequency list has no fit, and its calculations no fitted forecast.
std::string UnorderedCountText();

// The message of a floating-point error, without a final full stop (ErrorReportText adds it).
std::string FaultText(TFloatFault fault);

// The text of the default error report: the message, with a full stop appended when its last
// character has a higher code than ".".
std::string ErrorReportText(const std::string& message);

// A solver context that shows the solvers' notices in words, through the one message operation
// that the command's windows have as well.
class TMessageContext : public TSolverContext {
 public:
  using TSolverContext::TSolverContext;

  void ShowNotice(const TNotice& notice) final {
    if (IsAnswerRemark(notice.Reason)) {
      ShowRemark(MessageText(notice, Format()));
    } else {
      ShowMessage(MessageText(notice, Format()));
    }
  }
  // Returns when the user has dismissed the message.
  virtual void ShowMessage(const std::string& text) = 0;
  // A remark on the answer (IsAnswerRemark), which comes after it; a front end that shows
  // messages as they come shows it as one, a window beside the answer.
  virtual void ShowRemark(const std::string& text) { ShowMessage(text); }
};

}  // namespace quorsel
