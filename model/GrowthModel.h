// The Czech names (StaryTokenu, ChcePocetTokenu, mód, …) are explained in docs/GLOSSARY.md.
// The vocabulary growth model: the hapax share, the frequency classes, the count that a frequency
// condition selects, and growth by one token. Plain double arithmetic in a binding order of
// operations; every result must agree to the last bit, so no closed formula replaces a loop.
// Depends on the standard library and the model's chunked loops only.
#pragma once

#include <cstdint>
#include <optional>

#include "model/Chunks.h"
#include "model/FloatArithmetic.h"

namespace quorsel {

// The mode of a frequency condition: so many types occur n times or more, exactly n times, or n
// times or less. The enumerators are the items of the mode list in its order.
enum class TMode : std::uint8_t { OrMore, Exactly, OrLess };

// The mode of the mode list's item `index`; nothing for an index the list does not have. The one
// place where an index becomes a mode.
std::optional<TMode> ModeOfIndex(int index);

// The hapax share a: the model's one parameter.
template <class A = TPlainOps>
double PodilHapaxu(double hapaxCount, double typeCount) {
  return A::Div(hapaxCount, typeCount);
}

// From x, the class of frequency k - 1, to the class of frequency k (k >= 2). The factor is
// (k - a) - 1, and x is multiplied by it before the division by k.
template <class A = TPlainOps>
double DalsiTrida(double x, std::int32_t k, double a) {
  const double kd = static_cast<double>(k);
  double t = A::Sub(kd, a);
  t = A::Sub(t, 1.0);
  x = A::Mul(x, t);
  return A::Div(x, kd);
}

// One token of growth: the size N becomes N + 1 and the count c is carried to it. The exponent a
// is the hapax share, or a growth exponent fitted to a corpus in its place.
template <class A = TPlainOps>
void KrokRustu(double& N, double& c, double a) {
  N = A::Add(N, 1.0);
  c = A::Mul(c, N);
  c = A::Div(c, A::Sub(N, a));
}

// The classes walked up from frequency 1: the frequency k, its class, and the sum of the classes
// 1 to k (or whatever the walker keeps there). The one step from a class to the next, for
// PocetVeTride and for the searches of the solvers alike.
struct TClassSteps {
  std::int32_t k;
  double a;
  double term;
  double sum;

  template <class A>
  void NextClass() {
    ++k;
    term = DalsiTrida<A>(term, k, a);
  }
  // The next class, added to the sum as soon as it is formed.
  template <class A>
  void NextClassAdded() {
    NextClass<A>();
    sum = A::Add(sum, term);
  }
};

// The count that the frequency condition (n, mód) selects in the current corpus. Caller
// guarantees 0 < StaryHapaxu <= StaryTypu. Frequencies up to 2^31 - 1 make long
// loops, so the classes are walked in chunks paced by `pacer`.
double PocetVeTride(double StaryTypu, double StaryHapaxu, double a, std::int32_t n, TMode mód,
                    TPacer& pacer);

// Steps that PocetVeTride takes for the condition (n, mód).
std::uint64_t ClassSteps(std::int32_t n, TMode mód);

}  // namespace quorsel
