// Runs a check once on each vector unit that Highway's run-time dispatch can choose on this
// processor. Needs Highway (hwy::hwy) and the model library, whose VectorUnitName tells which unit
// the dispatch chose.
#pragma once

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "model/LaneGrowth.h"

namespace quorsel::test {

// Runs `check` once for every vector unit this build has for this processor, each forced in
// turn; returns the names of the units run. A unit the build does not have is skipped: forcing
// it leaves some other unit chosen. The choice is Highway's, one for the whole program, so every
// file compiled for the same units (all of the project's are) runs on the unit named here.
inline std::vector<std::string> ForEachVectorUnit(const std::function<void()>& check) {
#ifdef HWY_COMPILE_ONLY_STATIC
  // A build with one vector unit, chosen when it was compiled.
  SCOPED_TRACE(std::string("vector unit ") + VectorUnitName());
  check();
  return {VectorUnitName()};
#else
  std::vector<std::string> names;
  const std::int64_t supported = hwy::SupportedTargets();
  for (std::int64_t rest = supported; rest != 0; rest &= rest - 1) {
    hwy::SetSupportedTargetsForTest(rest & -rest);
    const std::string name = VectorUnitName();
    if (name != hwy::TargetName(rest & -rest)) continue;
    names.push_back(name);
    SCOPED_TRACE("vector unit " + name);
    check();
  }
  hwy::SetSupportedTargetsForTest(0);
  return names;
#endif
}

}  // namespace quorsel::test
