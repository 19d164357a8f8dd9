// The vocabulary growth model: the hapax share, the frequency classes, the count that a frequency
// condition selects, and growth by one token. Plain double arithmetic in a binding order of
// operations; every result must agree to the last bit, so no closed formula replaces a loop.
// Depends on the standard library and the model's chunked loops only.
#pragma once

#include <cstdint>

#include "model/Chunks.h"
#include "model/FloatArithmetic.h"

namespace quorsel {

// The mode of a frequency condition: the index of the mode list.
enum : std::uint8_t { kOrMore = 0, kExactly = 1, kOrLess = 2 };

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

// One token of growth: the size N becomes N + 1 and the count c is carried to it.
template <class A = TPlainOps>
void KrokRustu(double& N, double& c, double a) {
  N = A::Add(N, 1.0);
  c = A::Mul(c, N);
  c = A::Div(c, A::Sub(N, a));
}

// The count that the frequency condition (n, mód) selects in the current corpus. Caller
// guarantees 0 < StaryHapaxu <= StaryTypu and mód <= 2. Frequencies up to 2^31 - 1 make long
// loops, so the classes are walked in chunks paced by `pacer`.
double PocetVeTride(double StaryTypu, double StaryHapaxu, double a, std::int32_t n,
                    std::uint8_t mód, TPacer& pacer);

// Steps that PocetVeTride takes for the condition (n, mód).
std::uint64_t ClassSteps(std::int32_t n, std::uint8_t mód);

}  // namespace quorsel
