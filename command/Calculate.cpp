/*
 * Turns the texts of the window's boxes into one solver call, runs it and writes the answer into
 * the box that was left for it. Control passes from the growth exponent to the current corpus,
 * then to the planned figures, and the first of these to fail ends the calculation. A TSolveOrder
 * carries the prepared call and its target box, so the solver step needs the context but not the
 * window. An empty optional from the preparing and running steps means that the reason has already
 * been shown, so callers stop without a message of their own. The spectrum takes the same first
 * two steps, but returns rows and writes no box.
 */
#include "command/Calculate.h"

#include <stdexcept>
#include <string>

#include "model/Solvers.h"

namespace quorsel {

namespace {

// The mode list always has one of its three items selected; its index's low 8 bits are the mode.
TMode ModeOfListIndex(int index) {
  // Only the low byte counts, so 258 selects the same item as 2, while -1 becomes 255.
  const std::optional<TMode> mode = ModeOfIndex(index & 0xFF);
  if (!mode) throw std::logic_error("the mode list has no item " + std::to_string(index));
  return *mode;
}

// The window's growth exponent: true with `exponent` set (nothing for none), false when its text
// is wrong, which has been said.
bool ReadGrowthExponent(TCalculatorWindow& window, const TNumberFormat& format,
                        std::optional<double>& exponent) {
  const std::string text = window.GrowthExponentText();
  if (text.empty()) return true;
  exponent = GrowthExponentOf(text, format);
  // One message covers both a text that is no number and a number out of range, as
  // GrowthExponentOf returns nothing for either.
  if (!exponent) window.ShowMessage(MessageText(TCommandMessage::GrowthExponentOutOfRange));
  return exponent.has_value();
}

}  // namespace

std::optional<double> GrowthExponentOf(std::string_view text, const TNumberFormat& format) {
  const std::optional<double> exponent = TextToDouble(text, format);
  // The range is above 0 up to and including 1. Negating the whole test also turns away NaN, for
  // which both comparisons are false.
  if (!exponent || !(*exponent > 0.0 && *exponent <= 1.0)) return std::nullopt;
  return exponent;
}

bool BoxReads(TBox box, std::string_view text, const TNumberFormat& format) {
  if (box == TBox::LabeKolikrat) return TextToInt32(text).has_value();
  return TextToDouble(text, format).has_value();
}

std::optional<TCurrentCorpus> ReadCurrentCorpus(TCalculatorWindow& window,
                                                const TNumberFormat& format) {
  // Each current count is read only when the one before it converted.
  std::optional<double> tokens = TextToDouble(window.Text(TBox::LabelStaryTokenu), format);
  // A failed conversion leaves the later optionals empty, so a value in hapax proves that all
  // three converted. The test below relies on this when it dereferences tokens and types.
  std::optional<double> types;
  std::optional<double> hapax;
  if (tokens) types = TextToDouble(window.Text(TBox::LabelStaryTypu), format);
  if (types) hapax = TextToDouble(window.Text(TBox::LabelStaryHapaxu), format);
  if (!hapax || !(*tokens > 0.0) || !(*types > 0.0) || !(*hapax > 0.0)) {
    window.ShowMessage(MessageText(TCommandMessage::NotPositive));
    return std::nullopt;
  }
  // Equality passes here and in the next test: a corpus of 5 tokens, 5 types and 5 hapaxes is
  // accepted.
  if (*tokens < *types) {
    window.ShowMessage(MessageText(TCommandMessage::TypesAboveTokens));
    return std::nullopt;
  }
  if (*types < *hapax) {
    window.ShowMessage(MessageText(TCommandMessage::HapaxAboveTypes));
    return std::nullopt;
  }
  // These two only warn, and the calculation goes on. They add up: 5,000,000 tokens bring both
  // messages, 50,000,000 only the second.
  if (*tokens < 10000000.0) window.ShowMessage(MessageText(TCommandMessage::TooSmall));
  if (*tokens < 100000000.0) window.ShowMessage(MessageText(TCommandMessage::QuiteSmall));
  return TCurrentCorpus{*tokens, *types, *hapax};
}

std::optional<TSolveOrder> PrepareCalculation(TCalculatorWindow& window,
                                              const TNumberFormat& format) {
  // A wrong exponent is said before anything else: no warning about the corpus comes first.
  std::optional<double> exponent;
  if (!ReadGrowthExponent(window, format, exponent)) return std::nullopt;
  const std::optional<TCurrentCorpus> current = ReadCurrentCorpus(window, format);
  if (!current) return std::nullopt;

  // All three planned boxes are read even if one fails, because an unreadable one is how the user
  // marks the figure wanted. Exactly two must convert; three filled boxes are refused just like
  // one.
  const std::optional<double> plannedTokens =
      TextToDouble(window.Text(TBox::LabelNovyTokenu), format);
  const std::optional<double> plannedTypes = TextToDouble(window.Text(TBox::LabelNovyTypu), format);
  const std::optional<std::int32_t> times = TextToInt32(window.Text(TBox::LabeKolikrat));
  if (int{plannedTokens.has_value()} + int{plannedTypes.has_value()} + int{times.has_value()} !=
      2) {
    window.ShowMessage(MessageText(TCommandMessage::NotTwoPlanned));
    return std::nullopt;
  }

  // Starts from the case where types and times are given and tokens are sought. The figure that is
  // missing goes into the call as 0.
  TSolveOrder order{{TSolverKind::ChcePocetTokenu, current->Tokens, current->Types, current->Hapax,
                     plannedTokens.value_or(0.0), plannedTypes.value_or(0.0), times.value_or(0),
                     ModeOfListIndex(window.ItemIndex()), exponent},
                    TBox::LabelNovyTokenu};
  if (plannedTokens && !plannedTypes) {
    order.Call.Solver = TSolverKind::ChcePocetTypu;
    order.Target = TBox::LabelNovyTypu;
  } else if (plannedTokens) {
    // Tokens and types are both given here, so the remaining unknown is the times box.
    order.Call.Solver = TSolverKind::ChceFrekvenci;
    order.Target = TBox::LabeKolikrat;
  }
  return order;
}

namespace {

// A solver run: its result, or nothing when it stopped with a message, which it has shown.
template <class TSolve>
std::optional<double> UnlessStopped(TSolverContext& context, TSolve&& solve) {
  // Only TNoResult counts as a stop with a message; any other exception passes through to the
  // caller.
  try {
    return solve();
  } catch (const TNoResult& stop) {
    context.ShowNotice(stop.Notice());
    return std::nullopt;
  }
}

}  // namespace

namespace {

// Whether `text` is a whole number written in groups of three digits, the same separator
// between each (a comma, a point, an apostrophe or a space, not the decimal separator), perhaps
// with decimals.
bool IsGroupedFigure(std::string_view text, const TNumberFormat& format) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  std::size_t at = 0;
  while (at < text.size() && digit(text[at])) ++at;
  // The leading group has one to three digits, so "1234,567" is refused here.
  if (at == 0 || at > 3) return false;
  std::string_view separator;
  int groups = 0;
  while (at < text.size()) {
    // A separator is one character, of one or more bytes.
    std::size_t width = 1;
    // Takes a whole UTF-8 character by adding its continuation bytes (10xxxxxx): the no-break
    // space U+00A0 is two bytes, U+202F three.
    if (static_cast<unsigned char>(text[at]) >= 0x80) {
      while (at + width < text.size() &&
             (static_cast<unsigned char>(text[at + width]) & 0xC0) == 0x80)
        ++width;
    }
    const std::string_view next = text.substr(at, width);
    // The decimal separator ends the groups. With "." as that separator, "1,234.5" has one group
    // and then decimals, while "1.234" has no group and is refused below.
    if (next == format.DecimalSeparator) break;
    if (separator.empty()) separator = next;
    // The first separator found sets the one for the rest, so "1,234 567" is refused.
    if (next != separator || digit(next.front())) return false;
    at += width;
    std::size_t digits = 0;
    while (at < text.size() && digit(text[at])) ++at, ++digits;
    if (digits != 3) return false;
    ++groups;
  }
  if (groups == 0) return false;
  if (at < text.size()) {
    at += format.DecimalSeparator.size();
    // A decimal separator with nothing after it, as in "1,234.", does not count.
    if (at == text.size()) return false;
    while (at < text.size() && digit(text[at])) ++at;
  }
  // Anything left over after the decimals refuses the text, as does a separator outside this list.
  return at == text.size() &&
         (separator == "," || separator == "." || separator == "'" || separator == " " ||
          separator == "\u00A0" || separator == "\u202F" || separator == "\u2019");
}

}  // namespace

// Finds the box whose digit grouping explains a refusal. It reads the boxes again, so they must
// still hold the refused texts. Messages other than the two below give nothing.
std::optional<TBox> GroupedFigureBox(const TCalculatorWindow& window, TCommandMessage message,
                                     const TNumberFormat& format) {
  // The boxes that message reads, in the order it reads them: the current corpus's stop at the
  // first that does not convert.
  std::vector<TBox> boxes;
  if (message == TCommandMessage::NotPositive) {
    boxes = {TBox::LabelStaryTokenu, TBox::LabelStaryTypu, TBox::LabelStaryHapaxu};
  } else if (message == TCommandMessage::NotTwoPlanned) {
    boxes = {TBox::LabelNovyTokenu, TBox::LabelNovyTypu, TBox::LabeKolikrat};
  }
  for (const TBox box : boxes) {
    const std::string text = window.Text(box);
    const bool converts = box == TBox::LabeKolikrat ? TextToInt32(text).has_value()
                                                    : TextToDouble(text, format).has_value();
    if (converts) continue;
    if (IsGroupedFigure(text, format)) return box;
    // The corpus check read no further than this box, so a later one cannot be the cause. For the
    // planned boxes the search goes on, since one of them is normally left empty.
    if (message == TCommandMessage::NotPositive) return std::nullopt;
  }
  return std::nullopt;
}

std::optional<double> RunSolver(const TSolveOrder& order, TSolverContext& context) {
  return UnlessStopped(context, [&] { return Solve(order.Call, context); });
}

std::optional<double> RunSolverAlongPath(const TSolveOrder& order, std::size_t points,
                                         TSolverContext& context, TGrowthPath& path) {
  return UnlessStopped(context, [&] { return SolveAlongPath(order.Call, points, context, path); });
}

void WriteResult(TCalculatorWindow& window, TBox target, double result,
                 const TNumberFormat& format) {
  window.SetText(target, FormatGeneral(result, format));
}

TCalculateOutcome Calculate(TCalculatorWindow& window, TSolverContext& context, TGrowthPath* path,
                            std::size_t points) {
  const TNumberFormat format = context.Format();
  const std::optional<TSolveOrder> order = PrepareCalculation(window, format);
  if (!order) return TCalculateOutcome::Stopped;
  // Without a path the plain solver runs and `points` is ignored.
  const std::optional<double> result =
      path ? RunSolverAlongPath(*order, points, context, *path) : RunSolver(*order, context);
  if (!result) return TCalculateOutcome::Stopped;
  WriteResult(window, order->Target, *result, format);
  // A result at the cap has been written to the box all the same; only the outcome tells it apart.
  return StoppedAtCap(order->Call, *result) ? TCalculateOutcome::Unreached
                                            : TCalculateOutcome::Written;
}

}  // namespace quorsel

namespace quorsel {

std::optional<std::vector<TSpectrumRow>> CalculateSpectrum(TCalculatorWindow& window,
                                                           TSolverContext& context,
                                                           std::size_t rows) {
  std::optional<double> exponent;
  if (!ReadGrowthExponent(window, context.Format(), exponent)) return std::nullopt;
  const std::optional<TCurrentCorpus> current = ReadCurrentCorpus(window, context.Format());
  if (!current) return std::nullopt;
  // Of the planned boxes only the tokens are read, so the texts of the other two do not matter
  // here.
  const std::optional<double> planned =
      TextToDouble(window.Text(TBox::LabelNovyTokenu), context.Format());
  if (!planned) {
    window.ShowMessage(MessageText(TCommandMessage::NoPlannedSize));
    return std::nullopt;
  }
  try {
    return PlannedSpectrum(current->Tokens, current->Types, current->Hapax, *planned, rows, context,
                           exponent);
  } catch (const TNoResult& stop) {
    context.ShowNotice(stop.Notice());
    return std::nullopt;
  }
}

}  // namespace quorsel
