// The floating-point environment of the growth model: IEEE 754 doubles, each operation rounded on
// its own, and three conditions that end a calculation as errors (overflow, division by zero,
// invalid operation). Standard library only.
//
// Loops compute with TPlainOps, which are the bare operators. A fault leaves a non-finite value
// behind in the loop's state (an overflowed count stays infinite, a 0/0 stays NaN), so a loop
// checks its state between chunks of steps and, when it finds a fault, replays the chunk with
// TCheckedOps, which throw TFloatError at the first faulting operation.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>

namespace quorsel {

static_assert(std::numeric_limits<double>::is_iec559, "the model needs IEEE 754 doubles");
// Every operation must round to double on its own; a wider evaluation (x87) changes last bits.
// The build adds -ffp-contract=off and never -ffast-math for the same reason.
static_assert(FLT_EVAL_METHOD == 0, "doubles must be evaluated in double precision (SSE2)");

enum class TFloatFault { Invalid, DivisionByZero, Overflow };

// A floating-point error. Fault() says which; the command layer words it for the user
// (FaultText in command/Messages.h), what() is no text for the user.
class TFloatError : public std::exception {
 public:
  explicit TFloatError(TFloatFault fault) : fault_(fault) {}
  TFloatFault Fault() const { return fault_; }
  const char* what() const noexcept override { return "a floating-point fault"; }

 private:
  TFloatFault fault_;
};

struct TPlainOps {
  static double Add(double x, double y) { return x + y; }
  static double Sub(double x, double y) { return x - y; }
  static double Mul(double x, double y) { return x * y; }
  static double Div(double x, double y) { return x / y; }
};

struct TCheckedOps {
  static double Add(double x, double y) { return Checked(x + y, x, y); }
  static double Sub(double x, double y) { return Checked(x - y, x, y); }
  static double Mul(double x, double y) { return Checked(x * y, x, y); }
  static double Div(double x, double y) {
    if (y == 0.0 && std::isfinite(x) && x != 0.0) throw TFloatError(TFloatFault::DivisionByZero);
    return Checked(x / y, x, y);
  }

 private:
  // Only the first fault counts: operations on an infinity or NaN that is already there are not
  // faults of their own, except those that turn infinities into NaN.
  static double Checked(double r, double x, double y) {
    if (std::isfinite(r)) return r;
    if (std::isnan(r) && !std::isnan(x) && !std::isnan(y)) throw TFloatError(TFloatFault::Invalid);
    if (std::isinf(r) && std::isfinite(x) && std::isfinite(y)) {
      throw TFloatError(TFloatFault::Overflow);
    }
    return r;
  }
};

// Rounds to the nearest signed 64-bit integer, halfway cases to the even one; a value outside
// that range (or NaN) is an invalid operation.
std::int64_t RoundToInt64(double value);

}  // namespace quorsel
