// The Calculate command: reads the six boxes and the mode, validates the current corpus, warns
// when it is small, chooses the solver for the empty planned figure, runs it and writes the
// result into that box. Depends on the model and the number conversions, never on a window
// library: it sees the window through TCalculatorWindow.
//
// The command comes in three steps so that a window can run the solver off its own thread;
// Calculate() runs all three in turn.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command/Messages.h"
#include "model/Chunks.h"
#include "model/GrowthModel.h"
#include "model/GrowthPath.h"
#include "model/Solvers.h"
#include "numbers/NumberText.h"

namespace quorsel {

// The six boxes, named after the main window's controls.
enum class TBox {
  LabelStaryTokenu,
  LabelStaryTypu,
  LabelStaryHapaxu,
  LabelNovyTokenu,
  LabelNovyTypu,
  LabeKolikrat
};

// The main window as the command sees it: the texts of the six boxes, the selected index of the
// mode list, the text of the box it fills, and the message operation. A front end that lets the
// user grow with an exponent of their own gives its text; the window has none.
class TCalculatorWindow {
 public:
  virtual ~TCalculatorWindow() = default;
  virtual std::string Text(TBox box) const = 0;
  virtual int ItemIndex() const = 0;
  // The growth exponent as typed; empty for the model's own growth with the hapax share.
  virtual std::string GrowthExponentText() const { return {}; }
  virtual void SetText(TBox box, const std::string& text) = 0;
  // Returns when the user has dismissed the message.
  virtual void ShowMessage(const std::string& text) = 0;
};

// A validated calculation: the solver, its arguments, and the box that receives the result.
struct TSolveOrder {
  TSolverCall Call;
  TBox Target;
};

// A growth exponent from its text, read as the boxes read numbers; nothing unless it is above 0
// and at most 1.
std::optional<double> GrowthExponentOf(std::string_view text, const TNumberFormat& format);

// Whether `text`, as the box holds it, reads as the number of `box`, as the command reads it: a
// 32-bit whole number in the frequency box, a double in the others.
bool BoxReads(TBox box, std::string_view text, const TNumberFormat& format);

// The three counts of the current corpus.
struct TCurrentCorpus {
  double Tokens;
  double Types;
  double Hapax;
};

// Reads and validates the three boxes of the current corpus and warns when it is small, as the
// command does before it reads the planned figures. Nothing when the command stops there.
std::optional<TCurrentCorpus> ReadCurrentCorpus(TCalculatorWindow& window,
                                                const TNumberFormat& format);

// Reads and validates the boxes, showing every message and warning through the window. Nothing
// when the command stops there.
std::optional<TSolveOrder> PrepareCalculation(TCalculatorWindow& window,
                                              const TNumberFormat& format);

// The box whose figure, written with group separators as the result area writes figures
// ("150,000,000", in German "150.000.000"), is what `message` stopped the command for: a box
// reads no separators, so the figure is not a number to it. Nothing when no such figure caused
// the message (only NotPositive and NotTwoPlanned can be).
std::optional<TBox> GroupedFigureBox(const TCalculatorWindow& window, TCommandMessage message,
                                     const TNumberFormat& format);

// Runs the chosen solver. Nothing when it cannot give a result; it has then said why through
// the context. Throws TFloatError and TCancelled as the solvers do.
std::optional<double> RunSolver(const TSolveOrder& order, TSolverContext& context);

// Runs the chosen solver with its path recorded (SolveAlongPath); otherwise as RunSolver.
std::optional<double> RunSolverAlongPath(const TSolveOrder& order, std::size_t points,
                                         TSolverContext& context, TGrowthPath& path);

// Writes the result as text into its box.
void WriteResult(TCalculatorWindow& window, TBox target, double result,
                 const TNumberFormat& format);

// Unreached: written, but the result is the growth cap, at which the types asked for were still
// not reached (StoppedAtCap); it is no size at which they are.
enum class TCalculateOutcome { Written, Stopped, Unreached };

// The whole command in one go, with the context's number format. With a path, the solver
// records `points` points of it as it goes (SolveAlongPath); the outcome is the same.
TCalculateOutcome Calculate(TCalculatorWindow& window, TSolverContext& context,
                            TGrowthPath* path = nullptr, std::size_t points = 0);

// The spectrum of the planned corpus for k = 1 ... rows: the current corpus read and validated
// with the command's messages, then the planned size from its box. Nothing when it stops with a
// message, which it has shown.
std::optional<std::vector<TSpectrumRow>> CalculateSpectrum(TCalculatorWindow& window,
                                                           TSolverContext& context,
                                                           std::size_t rows);

}  // namespace quorsel
