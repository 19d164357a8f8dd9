// Helpers shared by the tests: bit-exact double comparison and a solver context that records
// what a solver shows.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "model/Chunks.h"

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

// Records the messages; can ask to cancel once a number of progress reports have come.
class TRecordingContext : public TSolverContext {
 public:
  using TSolverContext::TSolverContext;
  void ShowMessage(const std::string& text) override { Messages.push_back(text); }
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
  std::vector<std::string> Messages;
  std::vector<TReport> Reports;
  std::size_t CancelAfterReports = 0;
};

}  // namespace quorsel::test
