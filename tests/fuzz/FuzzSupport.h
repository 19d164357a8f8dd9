// What the fuzz targets share: reading an input as a few choices and texts, the decimal
// separators a locale can give, and a check that ends the run when a property fails. Each target
// defines LLVMFuzzerTestOneInput; libFuzzer drives it in the fuzzing build, ReplayMain.cpp
// replays a corpus through it in every other build.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "numbers/NumberText.h"

// A failed property is a crash to libFuzzer, which then keeps the input that caused it.
#define QUORSEL_FUZZ_CHECK(condition, detail)                                                   \
  do {                                                                                          \
    if (!(condition)) {                                                                         \
      std::fprintf(stderr, "%s:%d: property failed: %s (%s)\n", __FILE__, __LINE__, #condition, \
                   std::string(detail).c_str());                                                \
      std::abort();                                                                             \
    }                                                                                           \
  } while (false)

namespace quorsel::fuzz {

// A full stop, a comma, and a separator of two bytes in UTF-8 (U+066B, the Arabic decimal
// separator), as NumberFormatFromDecimalPoint gives them.
inline const std::array<TNumberFormat, 3>& Separators() {
  static const std::array<TNumberFormat, 3> formats = {NumberFormatFromDecimalPoint("."),
                                                       NumberFormatFromDecimalPoint(","),
                                                       NumberFormatFromDecimalPoint("\xD9\xAB")};
  return formats;
}

// Reads an input front to back: single bytes as choices, then texts separated by newlines.
// Seeds stay readable text: a choice byte is taken modulo the number of options, so "0", "1",
// "2" pick the first three.
class TInputReader {
 public:
  TInputReader(const std::uint8_t* data, std::size_t size)
      : rest_(reinterpret_cast<const char*>(data), size) {}

  std::size_t Choice(std::size_t options) {
    if (rest_.empty()) return 0;
    const auto choice = static_cast<unsigned char>(rest_.front() - '0');
    rest_.remove_prefix(1);
    return std::size_t{choice} % options;
  }

  // The text up to the next newline (which is consumed), or all that is left.
  std::string Line() {
    const std::size_t end = rest_.find('\n');
    std::string text(rest_.substr(0, end));
    rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
    return text;
  }

  std::string_view Rest() const { return rest_; }

 private:
  std::string_view rest_;
};

}  // namespace quorsel::fuzz
