// One line of progress on standard error, redrawn in place at most ten times a second and
// cleared before anything else is written there. Callers on several threads hold a lock around
// it. Standard library only.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

namespace quorsel {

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
