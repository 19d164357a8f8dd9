// The counts of one calculation along its growth, for tables and charts: the types, the hapax
// legomena and the count that the frequency condition selects, each grown step by step from its
// value in the current corpus along the very sizes the solver passes. And the frequency spectrum
// of a planned corpus. Depends on the model only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "model/Solvers.h"

namespace quorsel {

// The counts after some steps of the growth. Selected is there for the token and type
// questions only.
struct TPathPoint {
  double Tokens;
  double Types;
  double Hapax;
  double Selected;
};

struct TGrowthPath {
  bool HasSelected = false;
  std::uint64_t Steps = 0;  // the growth steps the solver took
  // The counts after j steps, for j = floor(i * Steps / (points - 1)), i = 0 ... points - 1, each
  // j once: the current corpus first, the size at which the answer is taken last.
  std::vector<TPathPoint> Points;
};

// How often the path is saved while it grows (every FirstSpacing steps, at most MaxSaved states,
// the spacing doubled when they are full): points are grown again from the saved states.
struct TPathSaving {
  std::uint64_t FirstSpacing = 4096;
  std::size_t MaxSaved = std::size_t{1} << 16;
};

// Runs the call as Solve does (messages, result, errors), carrying the types, hapax and selected
// chains along in the same pass, and records `points` (at least 2) points of the path. The
// solver's own count is one of the chains, so the result is Solve's, bit for bit.
double SolveAlongPath(const TSolverCall& call, std::size_t points, TSolverContext& context,
                      TGrowthPath& path, const TPathSaving& saving = {});

// One row of a frequency spectrum: the types that occur exactly k times, k times or less, and k
// times or more.
struct TSpectrumRow {
  double Exactly;
  double OrLess;
  double OrMore;
};

// The spectrum for k = 1 ... rows of a corpus whose hapax count is h, as the frequency search
// forms it: classes by DalsiTrida from h, "or less" the running sum from h, "or more" h / a for
// k = 1 and h / a minus the "or less" of k - 1 after it. Throws TFloatError on a fault.
std::vector<TSpectrumRow> SpectrumFromHapax(double h, double a, std::size_t rows);

// The spectrum of the planned corpus of `plannedTokens` tokens: the hapax count grown from the
// current corpus to the first size above the planned one, as ChceFrekvenci grows it (with the
// growth exponent, when there is one; the classes always come from the hapax share). Throws
// TNoResult when that growth cannot end, TFloatError and TCancelled as the solvers do.
std::vector<TSpectrumRow> PlannedSpectrum(double StaryTokenu, double StaryTypu, double StaryHapaxu,
                                          double plannedTokens, std::size_t rows,
                                          TSolverContext& context,
                                          std::optional<double> growthExponent = std::nullopt);

// The spectrum of the planned corpus of a calculation whose path was recorded: at the planned
// size, or for the token question at the size it found. The same values as PlannedSpectrum for
// that size, taken from the path's last point instead of a second growth.
std::vector<TSpectrumRow> PathSpectrum(const TSolverCall& call, const TGrowthPath& path,
                                       std::size_t rows);

}  // namespace quorsel
