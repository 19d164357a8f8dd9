// What every benchmark shares: timing a call, and the median and spread of the figures of its
// rounds, printed on one line. Rounds alternate between the things compared, so that a slow phase
// of a shared machine hits both alike, and the median keeps one such phase from moving the result.
// Standard library only.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <utility>
#include <vector>

namespace quorsel::bench {

using TClock = std::chrono::steady_clock;

inline double SecondsSince(TClock::time_point start) {
  return std::chrono::duration<double>(TClock::now() - start).count();
}

template <class F>
double SecondsOf(F&& run) {
  const TClock::time_point start = TClock::now();
  std::forward<F>(run)();
  return SecondsSince(start);
}

// The middle value, or the mean of the two middle ones; NaN for no values.
inline double Median(std::vector<double> values) {
  if (values.empty()) return std::numeric_limits<double>::quiet_NaN();
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

struct TSpread {
  double Median;
  double Min;
  double Max;
};

inline TSpread SpreadOf(const std::vector<double>& values) {
  if (values.empty()) {
    const double none = std::numeric_limits<double>::quiet_NaN();
    return {none, none, none};
  }
  const auto [min, max] = std::minmax_element(values.begin(), values.end());
  return {Median(values), *min, *max};
}

// One line of figures: the label, the median of the rounds with its unit, the smallest and the
// largest, and what the figure should be.
inline void PrintSpread(const char* label, const std::vector<double>& values, const char* unit,
                        const char* target) {
  const TSpread spread = SpreadOf(values);
  std::printf("  %s %.3f%s (%.3f .. %.3f)%s\n", label, spread.Median, unit, spread.Min, spread.Max,
              target);
}

}  // namespace quorsel::bench
