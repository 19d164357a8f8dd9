// Helpers shared by the tests: bit-exact double comparison and a solver context that records
// what a solver reports.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "model/Chunks.h"

namespace quorsel {

// Whether AddressSanitizer is built in. It reserves more address space than the tests that lower
// the limit (ulimit -v, RLIMIT_AS) leave, so those tests skip themselves under it.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kUnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kUnderAddressSanitizer = true;
#else
inline constexpr bool kUnderAddressSanitizer = false;
#endif
#else
inline constexpr bool kUnderAddressSanitizer = false;
#endif

// A notice as GoogleTest prints it on a failure: its reason's number and its figure.
inline void PrintTo(const TNotice& notice, std::ostream* out) {
  *out << "{reason " << static_cast<int>(notice.Reason) << ", figure " << notice.Figure << "}";
}

}  // namespace quorsel

namespace quorsel::test {

// Names a row of a parameterised test after its `name` field.
template <class TCase>
std::string CaseName(const ::testing::TestParamInfo<TCase>& info) {
  return info.param.name;
}

inline std::string Hex(double value) {
  std::ostringstream out;
  out << std::hexfloat << value;
  return out.str();
}

// The shortest decimal text that reads back as `value`.
inline std::string Shortest(double value) {
  char text[64];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

inline ::testing::AssertionResult SameDouble(double actual, double expected) {
  if (std::bit_cast<std::uint64_t>(actual) == std::bit_cast<std::uint64_t>(expected)) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "got " << Shortest(actual) << " (" << Hex(actual) << "), expected "
         << Shortest(expected) << " (" << Hex(expected) << ")";
}

// Records the notices; can ask to cancel once a number of progress reports have come.
class TRecordingContext : public TSolverContext {
 public:
  using TSolverContext::TSolverContext;
  void ShowNotice(const TNotice& notice) override { Notices.push_back(notice); }
  void Progress(std::uint64_t done, std::uint64_t expected) override {
    Reports.push_back({done, expected});
  }
  bool CancelRequested() override {
    return CancelAfterReports > 0 && Reports.size() >= CancelAfterReports;
  }

  struct TReport {
    std::uint64_t Done;
    std::uint64_t Expected;
  };
  std::vector<TNotice> Notices;
  std::vector<TReport> Reports;
  std::size_t CancelAfterReports = 0;
};

}  // namespace quorsel::test
