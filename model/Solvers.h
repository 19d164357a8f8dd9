// The Czech names (StaryTokenu, ChcePocetTokenu, mód, …) are explained in docs/GLOSSARY.md.
// The three planning solvers: the tokens a planned corpus needs, the types it will have, and the
// frequency that a number of types reaches. Each grows the current corpus one token at a time
// with the growth model. Depends on the model and the number format; no windows.
//
// Callers guarantee 0 < StaryHapaxu <= StaryTypu <= StaryTokenu; the planned
// figures may be anything the boxes deliver. A solver may show notices through the context and
// then go on. It throws TFloatError on a floating-point fault, TNoResult when the calculation
// cannot end or leaves the frequency range, and TCancelled when the context asks it to stop.
#pragma once

#include <cstdint>
#include <optional>

#include "model/Chunks.h"
#include "model/GrowthModel.h"
#include "model/LaneGrowth.h"

namespace quorsel {

// The size to which ChcePocetTokenu grows the corpus at most.
inline constexpr double kGrowthCap = 1e10;

enum class TSolverKind { ChcePocetTokenu, ChcePocetTypu, ChceFrekvenci };

// The arguments of one solver call.
struct TSolverCall {
  TSolverKind Solver;
  double StaryTokenu;
  double StaryTypu;
  double StaryHapaxu;
  double novytokenu;          // ChcePocetTypu and ChceFrekvenci
  double novytypu;            // ChcePocetTokenu and ChceFrekvenci
  std::int32_t novykolikrat;  // ChcePocetTokenu and ChcePocetTypu
  TMode mód;
  // The exponent B of every growth step in place of the hapax share: N + 1 over N + 1 - B.
  // Nothing grows with the share itself, the model's own answer. The frequency classes come from
  // the share either way.
  std::optional<double> GrowthExponent = std::nullopt;
  // The count that the condition selects in the current corpus, counted there, in place of the
  // model's class (ChcePocetTokenu and ChcePocetTypu): the fitted forecast starts from it.
  std::optional<double> StartCount = std::nullopt;
};

// A solver call split at its growth, so that the growth can run anywhere (one count on its own,
// several counts along the same path, or in a lane among many): StartSolver does everything
// before the growth and gives the growth to take, FinishSolver everything after it from the size
// and count the growth ended at. Solve runs the three in turn.
struct TSolverStart {
  // The hapax share, from which the frequency classes come.
  double a;
  // The solver's own count (the selected count, or the hapax count for ChceFrekvenci) and its
  // growth, whose exponent Growth.a is the call's growth exponent or the share.
  TGrowthJob Growth;
};

// The growth of the count c from size N to the first size above `planned`, as ChcePocetTypu and
// ChceFrekvenci take it. Throws TNoResult when it could never end (sizes from 2^53 on).
TGrowthJob GrowPastJob(double N, double c, double a, double planned);

TSolverStart StartSolver(const TSolverCall& call, TSolverContext& context, TPacer& pacer);

// The result of the call: a size, a number of types, or a frequency converted exactly.
double FinishSolver(const TSolverCall& call, const TSolverStart& start, double N, double c,
                    TSolverContext& context, TPacer& pacer);

double Solve(const TSolverCall& call, TSolverContext& context);

// Whether `result` of `call` is the growth cap at which ChcePocetTokenu stopped before the types
// were reached, rather than a size at which they are.
bool StoppedAtCap(const TSolverCall& call, double result);

double ChcePocetTokenu(double StaryTokenu, double StaryTypu, double StaryHapaxu, double novytypu,
                       std::int32_t novykolikrat, TMode mód, TSolverContext& context);

double ChcePocetTypu(double StaryTokenu, double StaryTypu, double StaryHapaxu, double novytokenu,
                     std::int32_t novykolikrat, TMode mód, TSolverContext& context);

std::int32_t ChceFrekvenci(double StaryTokenu, double StaryTypu, double StaryHapaxu,
                           double novytokenu, double novytypu, TMode mód, TSolverContext& context);

}  // namespace quorsel
