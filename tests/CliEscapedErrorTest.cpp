// quorsel-cli's report of an exception that escapes the calculation: the floating-point errors
// keep the window's default error report and status 3; every other error is an internal one.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

#include "TestSupport.h"
#include "cli/EscapedError.h"
#include "model/FloatArithmetic.h"

namespace quorsel {
namespace {

// `raise` is a function and not a stored exception, so that one table can throw unrelated types,
// even a plain int.
struct TEscapedCase {
  const char* name;
  std::function<void()> raise;
  int status;
  const char* text;
};

class EscapedErrorTest : public ::testing::TestWithParam<TEscapedCase> {};

TEST_P(EscapedErrorTest, StatusAndText) {
  const TEscapedCase& c = GetParam();
  // Stays null if `raise` returns without throwing, which the assertion after the catch turns into
  // a failure before anything is reported.
  std::exception_ptr error;
  try {
    c.raise();
  } catch (...) {
    // Catching everything and keeping a pointer preserves the type of the exception, so the report
    // can tell a TFloatError from an int.
    error = std::current_exception();
  }
  ASSERT_TRUE(error);
  const TEscapedError report = ReportEscapedError(error);
  EXPECT_EQ(report.Status, c.status);
  EXPECT_EQ(report.Text, c.text);
}

// Floating-point errors give status 3 and their bare message. The others give 70 and a prefix
// naming the program, followed by the exception's own text where it has one to show; bad_alloc is
// worded as "out of memory", and the thrown 7 as an exception of unknown type.
INSTANTIATE_TEST_SUITE_P(
    Statuses, EscapedErrorTest,
    ::testing::Values(TEscapedCase{"OverflowIsTheDefaultErrorReport",
                                   [] { throw TFloatError(TFloatFault::Overflow); }, 3,
                                   "Floating point overflow."},
                      TEscapedCase{"InvalidOperation",
                                   [] { throw TFloatError(TFloatFault::Invalid); }, 3,
                                   "Invalid floating point operation."},
                      TEscapedCase{"LogicErrorIsInternal",
                                   [] { throw std::logic_error("the mode list has no item 7"); },
                                   70, "quorsel-cli: internal error: the mode list has no item 7"},
                      TEscapedCase{"OutOfMemoryIsInternal", [] { throw std::bad_alloc(); }, 70,
                                   "quorsel-cli: internal error: out of memory"},
                      TEscapedCase{"RuntimeErrorIsInternal",
                                   [] { throw std::runtime_error("lost"); }, 70,
                                   "quorsel-cli: internal error: lost"},
                      TEscapedCase{"UnknownTypeIsInternal", [] { throw 7; }, 70,
                                   "quorsel-cli: internal error: an exception of unknown type"}),
    test::CaseName<TEscapedCase>);

}  // namespace
}  // namespace quorsel
