// Runs a check once on each vector unit that Highway's run-time dispatch can choose on this
// processor. Needs Highway (hwy::hwy).
#pragma once

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quorsel::test {

// Runs `check` once for every vector unit that the code under test has for this processor, each
// forced in turn; returns the names of the units run. `chosenUnit` names the unit that code's
// dispatch chose: each file dispatches among the units it was compiled for, which differ from
// file to file, and forcing a unit a file does not have leaves another chosen, which is skipped.
inline std::vector<std::string> ForEachVectorUnit(const char* (*chosenUnit)(),
                                                  const std::function<void()>& check) {
#ifdef HWY_COMPILE_ONLY_STATIC
  // A build with one vector unit, chosen when it was compiled.
  SCOPED_TRACE(std::string("vector unit ") + chosenUnit());
  check();
  return {chosenUnit()};
#else
  std::vector<std::string> names;
  const std::int64_t supported = hwy::SupportedTargets();
  for (std::int64_t rest = supported; rest != 0; rest &= rest - 1) {
    hwy::SetSupportedTargetsForTest(rest & -rest);
    const std::string name = chosenUnit();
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
