// The sentences that tell the desktop program's user how a count of a corpus went: what stopped
// it, and what to know about figures it did give. Standard library and the count's result type.
#pragma once

#include <string>
#include <vector>

#include "corpus/CorpusCount.h"

namespace quorsel {

// Why the count of `files` gave no figures; empty when it was counted (or cancelled, which the
// user asked for).
std::string CountProblemText(const TCountResult& result, const std::vector<std::string>& files);

// What the user should know of figures that were counted: invalid UTF-8 read as U+FFFD, and
// figures of 0, which a calculation reads as 1. Empty when there is nothing to say.
std::string CountWarningText(const TCountResult& result, const std::vector<std::string>& files);

}  // namespace quorsel
