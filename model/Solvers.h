// The three planning solvers: the tokens a planned corpus needs, the types it will have, and the
// frequency that a number of types reaches. Each grows the current corpus one token at a time
// with the growth model. Depends on the model and the number format; no windows.
//
// Callers guarantee 0 < StaryHapaxu <= StaryTypu <= StaryTokenu; the planned
// figures may be anything the boxes deliver. A solver may show messages through the context and
// then go on. It throws TFloatError on a floating-point fault, TNoResult when the calculation
// cannot end or leaves the frequency range, and TCancelled when the context asks it to stop.
#pragma once

#include <cstdint>

#include "model/Chunks.h"
#include "model/GrowthModel.h"

namespace quorsel {

// The size to which ChcePocetTokenu grows the corpus at most.
inline constexpr double kGrowthCap = 1e10;

double ChcePocetTokenu(double StaryTokenu, double StaryTypu, double StaryHapaxu, double novytypu,
                       std::int32_t novykolikrat, TMode mód, TSolverContext& context);

double ChcePocetTypu(double StaryTokenu, double StaryTypu, double StaryHapaxu, double novytokenu,
                     std::int32_t novykolikrat, TMode mód, TSolverContext& context);

std::int32_t ChceFrekvenci(double StaryTokenu, double StaryTypu, double StaryHapaxu,
                           double novytokenu, double novytypu, TMode mód, TSolverContext& context);

}  // namespace quorsel
