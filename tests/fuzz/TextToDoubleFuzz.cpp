// Text to double with each decimal separator a locale can give. The input is a text written with
// "." as its separator. Beside "no crash": a text that converts gives a finite value within
// ±1.7e308; the same text written with another separator converts to the same double, bit for
// bit, or fails alike; and under another separator a "." makes the text fail.
#include <bit>
#include <cmath>
#include <optional>

#include "FuzzSupport.h"

namespace {

bool SameResult(std::optional<double> a, std::optional<double> b) {
  if (!a || !b) return !a && !b;
  return std::bit_cast<std::uint64_t>(*a) == std::bit_cast<std::uint64_t>(*b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorsel;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto& formats = fuzz::Separators();

  const std::optional<double> withPoint = TextToDouble(text, formats[0]);
  if (withPoint) {
    QUORSEL_FUZZ_CHECK(std::isfinite(*withPoint) && std::fabs(*withPoint) <= 1.7e308, text);
  }

  for (std::size_t i = 1; i < formats.size(); ++i) {
    const std::string& separator = formats[i].DecimalSeparator;
    if (text.find('.') != std::string::npos) {
      QUORSEL_FUZZ_CHECK(!TextToDouble(text, formats[i]), text + " with " + separator);
    }
    // A text that holds the other separator already would read differently once rewritten.
    if (text.find(separator) != std::string::npos) continue;
    std::string rewritten;
    for (char c : text) {
      if (c == '.') {
        rewritten += separator;
      } else {
        rewritten += c;
      }
    }
    QUORSEL_FUZZ_CHECK(SameResult(withPoint, TextToDouble(rewritten, formats[i])), rewritten);
  }
  return 0;
}
