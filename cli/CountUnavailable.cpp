// quorsel-cli --count in a build without ICU and Abseil (the Windows cross build): the option is
// understood, and refused with a reason.
#include <cstdio>

#include "cli/CountCommand.h"

namespace quorsel {

int RunCount(const TCliOptions&, const TNumberFormat&, bool, const std::atomic<bool>&) {
  std::fputs("quorsel-cli: --count is not available in this build (it needs ICU and Abseil)\n",
             stderr);
  return 2;
}

}  // namespace quorsel
