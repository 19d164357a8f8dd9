#include "command/Calculate.h"

#include <stdexcept>
#include <string>

#include "model/Solvers.h"

namespace quorsel {

namespace {

// The mode list always has one of its three items selected; its index's low 8 bits are the mode.
TMode ModeOfListIndex(int index) {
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
  if (!exponent) window.ShowMessage(MessageText(TCommandMessage::GrowthExponentOutOfRange));
  return exponent.has_value();
}

}  // namespace

std::optional<double> GrowthExponentOf(std::string_view text, const TNumberFormat& format) {
  const std::optional<double> exponent = TextToDouble(text, format);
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
  std::optional<double> types;
  std::optional<double> hapax;
  if (tokens) types = TextToDouble(window.Text(TBox::LabelStaryTypu), format);
  if (types) hapax = TextToDouble(window.Text(TBox::LabelStaryHapaxu), format);
  if (!hapax || !(*tokens > 0.0) || !(*types > 0.0) || !(*hapax > 0.0)) {
    window.ShowMessage(MessageText(TCommandMessage::NotPositive));
    return std::nullopt;
  }
  if (*tokens < *types) {
    window.ShowMessage(MessageText(TCommandMessage::TypesAboveTokens));
    return std::nullopt;
  }
  if (*types < *hapax) {
    window.ShowMessage(MessageText(TCommandMessage::HapaxAboveTypes));
    return std::nullopt;
  }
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

  const std::optional<double> plannedTokens =
      TextToDouble(window.Text(TBox::LabelNovyTokenu), format);
  const std::optional<double> plannedTypes = TextToDouble(window.Text(TBox::LabelNovyTypu), format);
  const std::optional<std::int32_t> times = TextToInt32(window.Text(TBox::LabeKolikrat));
  if (int{plannedTokens.has_value()} + int{plannedTypes.has_value()} + int{times.has_value()} !=
      2) {
    window.ShowMessage(MessageText(TCommandMessage::NotTwoPlanned));
    return std::nullopt;
  }

  TSolveOrder order{{TSolverKind::ChcePocetTokenu, current->Tokens, current->Types, current->Hapax,
                     plannedTokens.value_or(0.0), plannedTypes.value_or(0.0), times.value_or(0),
                     ModeOfListIndex(window.ItemIndex()), exponent},
                    TBox::LabelNovyTokenu};
  if (plannedTokens && !plannedTypes) {
    order.Call.Solver = TSolverKind::ChcePocetTypu;
    order.Target = TBox::LabelNovyTypu;
  } else if (plannedTokens) {
    order.Call.Solver = TSolverKind::ChceFrekvenci;
    order.Target = TBox::LabeKolikrat;
  }
  return order;
}

namespace {

// A solver run: its result, or nothing when it stopped with a message, which it has shown.
template <class TSolve>
std::optional<double> UnlessStopped(TSolverContext& context, TSolve&& solve) {
  try {
    return solve();
  } catch (const TNoResult& stop) {
    context.ShowNotice(stop.Notice());
    return std::nullopt;
  }
}

}  // namespace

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
  const std::optional<double> result =
      path ? RunSolverAlongPath(*order, points, context, *path) : RunSolver(*order, context);
  if (!result) return TCalculateOutcome::Stopped;
  WriteResult(window, order->Target, *result, format);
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
