// quorsel-cli --count in a build without ICU and Abseil (the Windows cross build): the option is
// understood, and refused with a reason.
#include "cli/CountCommand.h"

#include "cli/Complaint.h"

namespace quorsel {

int RunCount(const TCliOptions&, const TNumberFormat&, bool, const std::atomic<bool>&) {
  Complain("--count is not available in this build (it needs ICU and Abseil)");
  return 2;
}

std::variant<TCountedCorpus, int> CountForCalculation(const TCliOptions&, const TNumberFormat&,
                                                      bool, const std::atomic<bool>&) {
  Complain("--corpus is not available in this build (it needs ICU and Abseil)");
  return 2;
}

}  // namespace quorsel
