/*
 * Redraws one line of standard error in place. A caller asks Due first and draws only when it
 * yields a value, because Draw itself does not look at show_; Clear wipes as much as Draw last
 * recorded in width_.
 */
#include "cli/ProgressLine.h"

#include <cstdio>

namespace quorsel {

std::optional<double> TProgressLine::Due() {
  if (!show_) return std::nullopt;
  const auto now = std::chrono::steady_clock::now();
  if (now - lastDrawn_ < std::chrono::milliseconds(100)) return std::nullopt;
  lastDrawn_ = now;
  return std::chrono::duration<double>(now - started_).count();
}

void TProgressLine::Draw(const std::string& text) {
  // Spaces over what is left of a longer line drawn before.
  const std::string rest(width_ > text.size() ? width_ - text.size() : 0, ' ');
  std::fprintf(stderr, "\r%s%s", text.c_str(), rest.c_str());
  std::fflush(stderr);
  width_ = text.size();
}

void TProgressLine::Clear() {
  if (width_ == 0) return;
  std::fprintf(stderr, "\r%s\r", std::string(width_, ' ').c_str());
  std::fflush(stderr);
  width_ = 0;
}

}  // namespace quorsel
