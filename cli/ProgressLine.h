// One line of progress on standard error, redrawn in place at most ten times a second and
// cleared before anything else is written there, and its text, the same for a calculation, a
// batch and a count. Callers on several threads hold a lock around it. Standard library and the
// command layer's clock text.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace quorsel {

// What a line of progress counts: a calculation's steps, a batch's rows, a count's bytes.
enum class TProgressUnit { Steps, Rows, Bytes };

struct TProgressFigures {
  std::uint64_t Done = 0;
  std::uint64_t Whole = 0;  // 0 when it is not known
  double Seconds = 0.0;     // since the start
  // What the speed counts: a batch's steps, for its rows; otherwise the same as `Done`.
  std::uint64_t Paced = 0;
};

// The amount done, of the whole where the time left can be told, the speed and the time left:
// "42%  10.1 M steps/s  0:03 left", "3 of 10 rows  10.1 M steps/s  0:07 left",
// "12 of 50 MB  3.0 MB/s  0:13 left"; without the time left "1200 M steps  10.1 M steps/s",
// "3 rows  10.1 M steps/s", "12 MB  3.0 MB/s". The time left of a batch's rows goes by the rows
// done, the others' by the speed.
std::string ProgressText(TProgressUnit unit, const TProgressFigures& figures);

class TProgressLine {
 public:
  explicit TProgressLine(bool show) : show_(show) {}

  // The seconds since the line was made, when it is shown and due to be drawn again; nothing
  // otherwise. Draw the line when there is something.
  std::optional<double> Due();
  void Draw(const std::string& text);
  void Clear();

 private:
  bool show_;
  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point lastDrawn_{};
  std::size_t width_ = 0;
};

}  // namespace quorsel
