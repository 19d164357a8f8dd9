#include "model/FloatArithmetic.h"

namespace quorsel {

std::int64_t RoundToInt64(double value) {
  // -2^63 is a double; 2^63 is the first double above the range.
  constexpr double kLow = -9223372036854775808.0;
  constexpr double kHigh = 9223372036854775808.0;
  const double rounded = std::nearbyint(value);  // to nearest, ties to even: the default mode
  if (!(rounded >= kLow && rounded < kHigh)) throw TFloatError(TFloatFault::Invalid);
  return static_cast<std::int64_t>(rounded);
}

}  // namespace quorsel
