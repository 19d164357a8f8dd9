/*
 * Formats a duration as clock text, rounded to whole seconds.
 */
#include "command/ClockText.h"

#include <cstdio>

namespace quorsel {

std::string ClockText(double seconds) {
  // Rounding before the split lets 59.6 carry into 1:00 instead of showing 0:60.
  const auto total = static_cast<long long>(seconds + 0.5);
  char text[48];
  if (total >= 3600) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60,
                  total % 60);
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld", total / 60, total % 60);
  }
  return text;
}

}  // namespace quorsel
