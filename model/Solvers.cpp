#include "model/Solvers.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/GrowthModel.h"

namespace quorsel {

namespace {

// Subtracted from the number of types in the "or more" search.
constexpr double kTolerance = 0.1;
// From 2^53 on, adding a token no longer changes a size, so growth up to a planned size at or
// above it never ends.
constexpr double kEndlessSize = 9007199254740992.0;
constexpr std::int32_t kMaxFrequency = std::numeric_limits<std::int32_t>::max();

// A step count for progress from a double estimate; 0 stands for unknown.
std::uint64_t StepCount(double steps) {
  if (!(steps > 0.0)) return 0;
  return static_cast<std::uint64_t>(std::min(steps, 9.2e18));
}

std::uint64_t GrowthSteps(double from, double planned) {
  return planned >= from ? StepCount(planned - from + 1.0) : 0;
}

// The three searches of ChceFrekvenci walk the classes of the planned corpus from frequency 1.
// k may reach kMaxFrequency and no further.
struct TSearch : TClassSteps {
  std::uint64_t Limit() const {
    return std::min<std::uint64_t>(kChunkSteps, static_cast<std::uint64_t>(kMaxFrequency - k));
  }
  bool Faulted() const { return !std::isfinite(term) || !std::isfinite(sum); }
  void CheckRange() const {
    if (k == kMaxFrequency) throw TNoResult(TReason::FrequencyBeyondRange);
  }
  // Later classes are never larger than the current one, so once it no longer changes the sum,
  // the sum is final.
  bool SumIsFinal() const { return sum + term == sum; }
};

// The searches that add up the classes: while TCondition holds for the sum of the classes 1 to
// k, the next class.
template <class TCondition>
struct TSummingSearch : TSearch {
  TCondition condition;

  template <class A>
  bool Goes() const {
    return condition.template Holds<A>(sum);
  }
  template <class A>
  void Step() {
    NextClassAdded<A>();
  }

  void CheckEndless() const {
    CheckRange();
    if (SumIsFinal()) throw TNoResult(TReason::NoFrequency);
  }
};

// "or more": more than `threshold` types occur more than k times.
struct TMoreThanThreshold {
  double types;
  double threshold;

  template <class A>
  bool Holds(double sum) const {
    return A::Sub(types, sum) > threshold;
  }
};

// "or less": the classes 1 to k stay below `target`.
struct TBelowTarget {
  double target;

  template <class A>
  bool Holds(double sum) const {
    return target > sum;
  }
};

// "exactly": while the next class is at least as close to `target` as the current one, move
// up. `term` is the current class and `sum` the previous one.
struct TSearchExactly : TSearch {
  double target;

  template <class A>
  bool Goes() const {
    return std::fabs(A::Sub(target, sum)) >= std::fabs(A::Sub(target, term));
  }
  template <class A>
  void Step() {
    sum = term;
    NextClass<A>();
  }

  void CheckEndless() const {
    CheckRange();
    // Every later class is 0 too, at equal distances, and equal distances move on.
    if (term == 0.0) throw TNoResult(TReason::NoFrequency);
  }
};

// About how many frequencies a search walks, from the classes' asymptotic power law; only for
// progress, 0 when unknown.
std::uint64_t SearchEstimate(TMode mód, double h, double types, double novytypu, double a) {
  if (!(a > 0.0 && a < 1.0)) return 0;
  const double g = std::tgamma(1.0 - a);
  double k = 0.0;
  if (mód == TMode::OrMore) {
    k = std::pow(types / ((novytypu - kTolerance) * g), 1.0 / a);
  } else if (mód == TMode::Exactly) {
    k = std::pow(h / (novytypu * g), 1.0 / (1.0 + a));
  } else {
    k = std::pow(types / ((types - novytypu) * g), 1.0 / a);
  }
  if (!(k > 0.0) || k > kMaxFrequency) k = kMaxFrequency;
  return StepCount(k);
}

// The search of ChceFrekvenci in the planned corpus whose hapax count is h.
std::int32_t SearchFrequency(TMode mód, double a, double h, double novytypu, TPacer& pacer) {
  const double types = TCheckedOps::Div(h, a);
  pacer.ExpectMore(SearchEstimate(mód, h, types, novytypu, a));

  if (mód == TMode::OrMore) {
    TSummingSearch<TMoreThanThreshold> search{{{1, a, h, h}},
                                              {types, TCheckedOps::Sub(novytypu, kTolerance)}};
    RunInChunks(search, pacer);
    return search.k;
  }
  if (mód == TMode::Exactly) {
    if (!(novytypu > 0.0)) {
      // Classes never grow with the frequency, so no class is ever farther from a target of 0
      // or less than the next one. The first distance is still formed, for its overflow.
      TCheckedOps::Sub(novytypu, h);
      throw TNoResult(TReason::NoFrequency);
    }
    TSearchExactly search{{{1, a, h, h}}, novytypu};
    RunInChunks(search, pacer);
    return search.k - 1;
  }
  TSummingSearch<TBelowTarget> search{{{1, a, h, h}}, {novytypu}};
  RunInChunks(search, pacer);
  return search.k - 1;
}

// What a frequency answer that stands cannot be in the planned corpus of hapax count h: its
// types occurring k times or more (or exactly k times) need k times as many tokens; and the
// types asked for may be more than the planned corpus has in all. Plain arithmetic: the remarks
// come after the answer, which no fault of theirs may take away.
void RemarkOnFrequency(const TSolverCall& call, double a, double h, std::int32_t k,
                       TSolverContext& context) {
  const double occurrences = static_cast<double>(k) * call.novytypu;
  if (call.mód != TMode::OrLess && std::isfinite(occurrences) && occurrences > call.novytokenu) {
    context.ShowNotice({TReason::FrequencyBeyondTokens, occurrences});
  }
  // Below the current size nothing grew, and h is the current corpus's count: its types are no
  // figure of the planned corpus.
  const double types = h / a;
  if (call.novytokenu >= call.StaryTokenu && std::isfinite(types) && types < call.novytypu) {
    context.ShowNotice({TReason::FewerTypesInAll, types});
  }
}

}  // namespace

TGrowthJob GrowPastJob(double N, double c, double a, double planned) {
  TGrowthJob job{N, c, a};
  job.planned = planned;
  if (planned >= N && planned >= kEndlessSize) {
    // The first step is taken all the same, so that a count overflowing at once is reported as
    // the overflow it is.
    KrokRustu<TCheckedOps>(job.N, job.c, a);
    throw TNoResult(TReason::EndlessGrowth);
  }
  return job;
}

TSolverStart StartSolver(const TSolverCall& call, TSolverContext& context, TPacer& pacer) {
  if (call.Solver == TSolverKind::ChcePocetTypu && call.StaryTokenu > call.novytokenu) {
    context.ShowNotice({TReason::PlannedBelowCurrent});
  }
  const double a = PodilHapaxu<TCheckedOps>(call.StaryHapaxu, call.StaryTypu);
  const double b = call.GrowthExponent.value_or(a);
  if (call.Solver == TSolverKind::ChceFrekvenci) {
    pacer.ExpectMore(GrowthSteps(call.StaryTokenu, call.novytokenu));
    return {a, GrowPastJob(call.StaryTokenu, call.StaryHapaxu, b, call.novytokenu)};
  }

  const bool toPlannedSize = call.Solver == TSolverKind::ChcePocetTypu;
  pacer.ExpectMore(ClassSteps(call.novykolikrat, call.mód) +
                   (toPlannedSize ? GrowthSteps(call.StaryTokenu, call.novytokenu) : 0));
  const double c = call.StartCount ? *call.StartCount
                                   : PocetVeTride(call.StaryTypu, call.StaryHapaxu, a,
                                                  call.novykolikrat, call.mód, pacer);
  if (toPlannedSize) return {a, GrowPastJob(call.StaryTokenu, c, b, call.novytokenu)};

  // For progress only: counts grow about as the b-th power of the size.
  double end = kGrowthCap;
  if (c > 0.0 && call.novytypu > c) {
    end = std::min(end, call.StaryTokenu * std::pow(call.novytypu / c, 1.0 / b));
  }
  pacer.ExpectMore(call.novytypu > c ? StepCount(end - call.StaryTokenu) : 0);
  TGrowthJob job{call.StaryTokenu, c, b};
  job.target = call.novytypu;
  job.cap = kGrowthCap;
  return {a, job};
}

double FinishSolver(const TSolverCall& call, const TSolverStart& start, double N, double c,
                    TSolverContext& context, TPacer& pacer) {
  switch (call.Solver) {
    case TSolverKind::ChcePocetTokenu:
      if (StoppedAtCap(call, N)) context.ShowNotice({TReason::TypesBeyondCap, kGrowthCap});
      return N;
    case TSolverKind::ChcePocetTypu:
      return static_cast<double>(RoundToInt64(c));
    case TSolverKind::ChceFrekvenci:
      break;
  }
  const std::int32_t k = SearchFrequency(call.mód, start.a, c, call.novytypu, pacer);
  RemarkOnFrequency(call, start.a, c, k, context);
  return static_cast<double>(k);
}

bool StoppedAtCap(const TSolverCall& call, double result) {
  return call.Solver == TSolverKind::ChcePocetTokenu && !(result < kGrowthCap);
}

double Solve(const TSolverCall& call, TSolverContext& context) {
  TPacer pacer(context);
  TSolverStart start = StartSolver(call, context, pacer);
  RunInChunks(start.Growth, pacer);
  return FinishSolver(call, start, start.Growth.N, start.Growth.c, context, pacer);
}

double ChcePocetTokenu(double StaryTokenu, double StaryTypu, double StaryHapaxu, double novytypu,
                       std::int32_t novykolikrat, TMode mód, TSolverContext& context) {
  return Solve({TSolverKind::ChcePocetTokenu, StaryTokenu, StaryTypu, StaryHapaxu, 0.0, novytypu,
                novykolikrat, mód},
               context);
}

double ChcePocetTypu(double StaryTokenu, double StaryTypu, double StaryHapaxu, double novytokenu,
                     std::int32_t novykolikrat, TMode mód, TSolverContext& context) {
  return Solve({TSolverKind::ChcePocetTypu, StaryTokenu, StaryTypu, StaryHapaxu, novytokenu, 0.0,
                novykolikrat, mód},
               context);
}

std::int32_t ChceFrekvenci(double StaryTokenu, double StaryTypu, double StaryHapaxu,
                           double novytokenu, double novytypu, TMode mód, TSolverContext& context) {
  // The search's frequency, converted exactly to a double and back.
  return static_cast<std::int32_t>(Solve({TSolverKind::ChceFrekvenci, StaryTokenu, StaryTypu,
                                          StaryHapaxu, novytokenu, novytypu, 0, mód},
                                         context));
}

}  // namespace quorsel
