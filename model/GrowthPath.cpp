#include "model/GrowthPath.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace quorsel {

namespace {

// The path is saved every `spacing` steps while it is grown, so that any point can be reached
// again by at most `spacing` steps from a saved state. When the saved states reach MaxSaved,
// every other one is dropped and the spacing doubles. The growth between two saved states is one
// call of the kernel, so the first spacing is long enough for the calls to cost nothing beside
// their steps; the replays for 1,001 points then cost at most 1,001 spacings: some 4 million
// steps for a short growth, about 1,001 / MaxSaved of a long one.
class TSavedPath {
 public:
  TSavedPath(const TPathGrowth& start, const TPathSaving& saving)
      : saved_{start}, maxSaved_(saving.MaxSaved), spacing_(saving.FirstSpacing) {}

  std::uint64_t Spacing() const { return spacing_; }

  // `state` is the path after a multiple of the spacing steps.
  void Save(const TPathGrowth& state) {
    saved_.push_back(state);
    if (saved_.size() < maxSaved_) return;
    for (std::size_t i = 0; 2 * i < saved_.size(); ++i) saved_[i] = saved_[2 * i];
    saved_.resize((saved_.size() + 1) / 2);
    spacing_ *= 2;
  }

  // The path after `steps` steps, at most one spacing's steps grown from a saved state or from
  // `cursor` (the path after `at` steps), whichever is nearer. Steps are taken only where the
  // growth took them, so its rules hold on the way.
  void MoveTo(std::uint64_t steps, TPathGrowth& cursor, std::uint64_t& at) const {
    const std::uint64_t slot = steps / spacing_;
    if (at > steps || slot * spacing_ > at) {
      cursor = saved_[slot];
      at = slot * spacing_;
    }
    while (at < steps) {
      const std::uint64_t taken = GrowPath(cursor, steps - at);
      if (taken == 0) throw std::logic_error("a recorded path ended before its last step");
      at += taken;
    }
  }

  // The last saved state: the path after Spacing() * (count - 1) steps.
  const TPathGrowth& Last() const { return saved_.back(); }
  std::uint64_t LastSteps() const { return spacing_ * (saved_.size() - 1); }

 private:
  std::vector<TPathGrowth> saved_;
  std::size_t maxSaved_;
  std::uint64_t spacing_;
};

// The solver's own count alone, as a growth of its own: the path's rules read it, and a fault of
// the path shows in it. Its replay from the last saved state names the fault.
TGrowthJob WatchedGrowth(const TPathGrowth& path) {
  return {path.N,      path.c[static_cast<std::size_t>(path.Watch)], path.a, path.target, path.cap,
          path.planned};
}

// floor(i * steps / last) for i <= last, without forming the product, which may not fit: with
// steps = q * last + r, it is i * q + floor(i * r / last), and i * r < last * last.
std::uint64_t PointStep(std::uint64_t i, std::uint64_t steps, std::uint64_t last) {
  return i * (steps / last) + i * (steps % last) / last;
}

}  // namespace

double SolveAlongPath(const TSolverCall& call, std::size_t points, TSolverContext& context,
                      TGrowthPath& path, const TPathSaving& saving) {
  if (points < 2) throw std::invalid_argument("a path needs at least two points");
  TPacer pacer(context);
  const TSolverStart start = StartSolver(call, context, pacer);
  const TGrowthJob& growth = start.Growth;

  // The chains: types and hapax legomena from the current corpus, and the solver's own count,
  // which is the hapax chain itself in the frequency question.
  // The chains grow with the growth's exponent, not with the share of the classes.
  TPathGrowth state{growth.N, growth.a};
  state.c[0] = call.StaryTypu;
  state.c[1] = call.StaryHapaxu;
  path.HasSelected = call.Solver != TSolverKind::ChceFrekvenci;
  state.Count = path.HasSelected ? 3 : 2;
  state.Watch = state.Count - 1;
  state.c[static_cast<std::size_t>(state.Watch)] = growth.c;
  state.target = growth.target;
  state.cap = growth.cap;
  state.planned = growth.planned;

  TSavedPath saved(state, saving);
  std::uint64_t steps = 0;
  std::uint64_t sinceReport = 0;
  for (;;) {
    const std::uint64_t limit =
        std::min(saved.Spacing() - steps % saved.Spacing(), kChunkSteps - sinceReport);
    const std::uint64_t taken = GrowPath(state, limit);
    steps += taken;
    sinceReport += taken;
    ThrowIfFaulted(WatchedGrowth(saved.Last()), WatchedGrowth(state), steps - saved.LastSteps());
    if (taken < limit) break;
    if (steps % saved.Spacing() == 0) saved.Save(state);
    if (sinceReport == kChunkSteps) {
      pacer.Advance(sinceReport);
      sinceReport = 0;
      pacer.Between();
    }
  }
  pacer.Advance(sinceReport);

  path.Steps = steps;
  path.Points.clear();
  const std::uint64_t last = points - 1;
  TPathGrowth cursor = state;
  std::uint64_t at = steps;
  for (std::uint64_t i = 0; i <= last; ++i) {
    const std::uint64_t j = PointStep(i, steps, last);
    if (i > 0 && j == PointStep(i - 1, steps, last)) continue;
    saved.MoveTo(j, cursor, at);
    path.Points.push_back(
        {cursor.N, cursor.c[0], cursor.c[1], path.HasSelected ? cursor.c[2] : std::nan("")});
  }
  return FinishSolver(call, start, state.N, state.c[static_cast<std::size_t>(state.Watch)], context,
                      pacer);
}

std::vector<TSpectrumRow> SpectrumFromHapax(double h, double a, std::size_t rows) {
  std::vector<TSpectrumRow> spectrum;
  spectrum.reserve(rows);
  const double types = TCheckedOps::Div(h, a);
  TClassSteps classes{1, a, h, h};
  for (std::size_t k = 1; k <= rows; ++k) {
    if (k > 1) {
      const double orMore = TCheckedOps::Sub(types, classes.sum);
      classes.NextClassAdded<TCheckedOps>();
      spectrum.push_back({classes.term, classes.sum, orMore});
    } else {
      spectrum.push_back({h, h, types});
    }
  }
  return spectrum;
}

std::vector<TSpectrumRow> PathSpectrum(const TSolverCall& call, const TGrowthPath& path,
                                       std::size_t rows) {
  const double a = PodilHapaxu<TCheckedOps>(call.StaryHapaxu, call.StaryTypu);
  const TPathPoint& end = path.Points.back();
  if (call.Solver != TSolverKind::ChcePocetTokenu) return SpectrumFromHapax(end.Hapax, a, rows);
  // The path ends at the size found; the spectrum's growth goes on to the first size above it,
  // which is one more step (or none that could end).
  TGrowthJob growth =
      GrowPastJob(end.Tokens, end.Hapax, call.GrowthExponent.value_or(a), end.Tokens);
  RunChunk<TCheckedOps>(growth, 1);
  return SpectrumFromHapax(growth.c, a, rows);
}

std::vector<TSpectrumRow> PlannedSpectrum(double StaryTokenu, double StaryTypu, double StaryHapaxu,
                                          double plannedTokens, std::size_t rows,
                                          TSolverContext& context,
                                          std::optional<double> growthExponent) {
  const TSolverCall call{TSolverKind::ChceFrekvenci,
                         StaryTokenu,
                         StaryTypu,
                         StaryHapaxu,
                         plannedTokens,
                         0.0,
                         0,
                         TMode::OrMore,
                         growthExponent};
  TPacer pacer(context);
  TSolverStart start = StartSolver(call, context, pacer);
  RunInChunks(start.Growth, pacer);
  return SpectrumFromHapax(start.Growth.c, start.a, rows);
}

}  // namespace quorsel
