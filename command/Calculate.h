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

#include "model/Chunks.h"
#include "model/GrowthModel.h"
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
// mode list, the text of the box it fills, and the message operation.
class TCalculatorWindow {
 public:
  virtual ~TCalculatorWindow() = default;
  virtual std::string Text(TBox box) const = 0;
  virtual int ItemIndex() const = 0;
  virtual void SetText(TBox box, const std::string& text) = 0;
  // Returns when the user has dismissed the message.
  virtual void ShowMessage(const std::string& text) = 0;
};

enum class TSolverKind { ChcePocetTokenu, ChcePocetTypu, ChceFrekvenci };

// A validated calculation: the solver, its arguments, and the box that receives the result.
struct TSolveOrder {
  TSolverKind Solver;
  TBox Target;
  double StaryTokenu;
  double StaryTypu;
  double StaryHapaxu;
  double novytokenu;  // read only when the planned size is given
  double novytypu;    // read only when the number of types is given
  std::int32_t novykolikrat;
  TMode mód;
};

// Reads and validates the boxes, showing every message and warning through the window. Nothing
// when the command stops there.
std::optional<TSolveOrder> PrepareCalculation(TCalculatorWindow& window,
                                              const TNumberFormat& format);

// Runs the chosen solver. Nothing when it cannot give a result; it has then said why through
// the context. Throws TFloatError and TCancelled as the solvers do.
std::optional<double> RunSolver(const TSolveOrder& order, TSolverContext& context);

// Writes the result as text into its box.
void WriteResult(TCalculatorWindow& window, TBox target, double result,
                 const TNumberFormat& format);

enum class TCalculateOutcome { Written, Stopped };

// The whole command in one go, with the context's number format.
TCalculateOutcome Calculate(TCalculatorWindow& window, TSolverContext& context);

}  // namespace quorsel
