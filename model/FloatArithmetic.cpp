#include "model/FloatArithmetic.h"

namespace quorsel {

namespace {

const char* FaultMessage(TFloatFault fault) {
  switch (fault) {
    case TFloatFault::Invalid:
      return "Invalid floating point operation";
    case TFloatFault::DivisionByZero:
      return "Floating point division by zero";
    case TFloatFault::Overflow:
      break;
  }
  return "Floating point overflow";
}

}  // namespace

TFloatError::TFloatError(TFloatFault fault)
    : std::runtime_error(FaultMessage(fault)), fault_(fault) {}

std::string ErrorReportText(const std::string& message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
  return message;
}

std::int64_t RoundToInt64(double value) {
  // -2^63 is a double; 2^63 is the first double above the range.
  constexpr double kLow = -9223372036854775808.0;
  constexpr double kHigh = 9223372036854775808.0;
  const double rounded = std::nearbyint(value);  // to nearest, ties to even: the default mode
  if (!(rounded >= kLow && rounded < kHigh)) throw TFloatError(TFloatFault::Invalid);
  return static_cast<std::int64_t>(rounded);
}

}  // namespace quorsel
