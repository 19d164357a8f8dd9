// quorsel-cli --count: counts the corpus files of the command line and prints the figures as
// options of a calculation. Messages go to standard error.
#pragma once

#include <atomic>

#include "cli/Options.h"

namespace quorsel {

// Returns the exit status. `interrupted` is set by the program's Ctrl-C handler.
int RunCount(const TCliOptions& options, bool showProgress, const std::atomic<bool>& interrupted);

}  // namespace quorsel
