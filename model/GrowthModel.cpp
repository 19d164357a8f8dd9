#include "model/GrowthModel.h"

#include <algorithm>
#include <cmath>

namespace quorsel {

namespace {

// Walks the classes from frequency 2 up to `last`, keeping the running class and, when
// kSumming, the running sum of the classes from frequency 1.
template <bool kSumming>
struct TClassWalk : TClassSteps {
  std::int32_t last;

  template <class A>
  bool Goes() const {
    return k < last;
  }
  template <class A>
  void Step() {
    if constexpr (kSumming) {
      NextClassAdded<A>();
    } else {
      NextClass<A>();
    }
  }

  std::uint64_t Limit() const { return kChunkSteps; }
  bool Faulted() const { return !std::isfinite(term) || !std::isfinite(sum); }
  void CheckEndless() const {}
};

template <bool kSumming>
TClassWalk<kSumming> WalkClasses(double hapax, double a, std::int32_t last, TPacer& pacer) {
  TClassWalk<kSumming> walk{{1, a, hapax, hapax}, last};
  RunInChunks(walk, pacer);
  return walk;
}

}  // namespace

std::optional<TMode> ModeOfIndex(int index) {
  switch (index) {
    case 0:
      return TMode::OrMore;
    case 1:
      return TMode::Exactly;
    case 2:
      return TMode::OrLess;
    default:
      return std::nullopt;
  }
}

std::uint64_t ClassSteps(std::int32_t n, TMode mód) {
  const std::int64_t last = mód == TMode::OrMore ? std::int64_t{n} - 1 : std::int64_t{n};
  return static_cast<std::uint64_t>(std::max<std::int64_t>(last - 1, 0));
}

double PocetVeTride(double StaryTypu, double StaryHapaxu, double a, std::int32_t n, TMode mód,
                    TPacer& pacer) {
  if (mód == TMode::Exactly) return WalkClasses<false>(StaryHapaxu, a, n, pacer).term;
  if (mód == TMode::OrLess) return WalkClasses<true>(StaryHapaxu, a, n, pacer).sum;
  if (n <= 1) return StaryTypu;
  // The classes 1 to n - 1, taken from the types themselves, not from H / a.
  return TCheckedOps::Sub(StaryTypu, WalkClasses<true>(StaryHapaxu, a, n - 1, pacer).sum);
}

}  // namespace quorsel
