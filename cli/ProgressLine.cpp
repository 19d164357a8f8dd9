/*
 * Formats progress figures as text and keeps that text on a single terminal line. A caller asks
 * Due first, passes the seconds it returns to ProgressText and hands the text to Draw. Draw and
 * Clear share the width of the last text, which tells them how much to blank.
 */
#include "cli/ProgressLine.h"

#include <cstdio>

#include "command/ClockText.h"

namespace quorsel {

std::string ProgressText(TProgressUnit unit, const TProgressFigures& figures) {
  const double seconds = figures.Seconds;
  const double rate = seconds > 0.0 ? static_cast<double>(figures.Paced) / seconds : 0.0;
  // A total of 0, or one already passed, gives no time left. This also keeps the unsigned
  // subtractions below from wrapping.
  const bool whole = figures.Whole > 0 && figures.Done <= figures.Whole;
  std::optional<double> left;
  // The speed of a batch is in steps, so it cannot divide the rows that remain. 3 of 10 rows after
  // 3 seconds leave 3 * 7 / 3 = 7 seconds.
  if (unit == TProgressUnit::Rows) {
    if (whole && figures.Done > 0) {
      left = seconds * static_cast<double>(figures.Whole - figures.Done) /
             static_cast<double>(figures.Done);
    }
  } else if (whole && rate > 0.0) {
    left = static_cast<double>(figures.Whole - figures.Done) / rate;
  }
  char line[160];
  switch (unit) {
    case TProgressUnit::Steps:
      // A time left implies a total above 0, so the percentage never divides by zero.
      if (left) {
        std::snprintf(
            line, sizeof line, "%3.0f%%",
            100.0 * static_cast<double>(figures.Done) / static_cast<double>(figures.Whole));
      } else {
        std::snprintf(line, sizeof line, "%.0f M steps", static_cast<double>(figures.Done) / 1e6);
      }
      break;
    case TProgressUnit::Rows:
      if (left) {
        std::snprintf(line, sizeof line, "%llu of %llu rows",
                      static_cast<unsigned long long>(figures.Done),
                      static_cast<unsigned long long>(figures.Whole));
      } else {
        std::snprintf(line, sizeof line, "%llu rows",
                      static_cast<unsigned long long>(figures.Done));
      }
      break;
    case TProgressUnit::Bytes:
      if (left) {
        std::snprintf(line, sizeof line, "%.0f of %.0f MB", static_cast<double>(figures.Done) / 1e6,
                      static_cast<double>(figures.Whole) / 1e6);
      } else {
        std::snprintf(line, sizeof line, "%.0f MB", static_cast<double>(figures.Done) / 1e6);
      }
      break;
  }
  std::string text = line;
  std::snprintf(line, sizeof line, "  %.1f %s", rate / 1e6,
                unit == TProgressUnit::Bytes ? "MB/s" : "M steps/s");
  text += line;
  if (left) text += "  " + ClockText(*left) + " left";
  return text;
}

std::optional<double> TProgressLine::Due() {
  if (!show_) return std::nullopt;
  const auto now = std::chrono::steady_clock::now();
  if (now - lastDrawn_ < std::chrono::milliseconds(100)) return std::nullopt;
  // The time is taken here, not in Draw, so a caller that gets seconds has used up this turn even
  // if it draws nothing.
  lastDrawn_ = now;
  return std::chrono::duration<double>(now - started_).count();
}

void TProgressLine::Draw(const std::string& text) {
  // Spaces over what is left of a longer line drawn before.
  const std::string rest(width_ > text.size() ? width_ - text.size() : 0, ' ');
  // The carriage return goes back to the start of the line without a new one. A text of 25 bytes
  // after one of 30 gets 5 spaces.
  std::fprintf(stderr, "\r%s%s", text.c_str(), rest.c_str());
  std::fflush(stderr);
  width_ = text.size();
}

void TProgressLine::Clear() {
  // With nothing drawn, nothing is written, so a run without progress sends no stray blanks or
  // carriage returns.
  if (width_ == 0) return;
  std::fprintf(stderr, "\r%s\r", std::string(width_, ' ').c_str());
  std::fflush(stderr);
  width_ = 0;
}

}  // namespace quorsel
