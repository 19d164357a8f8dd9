// A duration for progress displays: "m:ss", or "h:mm:ss" from an hour on. Standard library only.
#pragma once

#include <string>

namespace quorsel {

std::string ClockText(double seconds);

}  // namespace quorsel
