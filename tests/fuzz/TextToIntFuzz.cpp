// Text to a signed 32-bit integer, against a reading of the same text built on std::from_chars:
// spaces, then a decimal number in the 32-bit range with an optional sign, or a hexadecimal
// pattern of at most eight significant digits after "$", "x", "X" ("0x" and "0X" also alone).
#include <charconv>
#include <cstdint>
#include <optional>

#include "FuzzSupport.h"

namespace {

std::optional<std::int32_t> ReadHex(std::string_view digits) {
  const std::size_t significant = digits.find_first_not_of('0');
  if (significant == std::string_view::npos) return 0;  // only zeros, or nothing
  digits.remove_prefix(significant);
  if (digits.size() > 8) return std::nullopt;
  std::uint32_t pattern = 0;
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), pattern, 16);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return static_cast<std::int32_t>(pattern);
}

std::optional<std::int32_t> ReadDecimal(std::string_view text) {
  bool negative = false;
  if (text.starts_with('+') || text.starts_with('-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // from_chars would take a second sign; a digit must come first.
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  std::int64_t magnitude = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

std::optional<std::int32_t> Expected(std::string_view text) {
  const std::size_t start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) return std::nullopt;
  text.remove_prefix(start);
  if (text.starts_with("0x") || text.starts_with("0X")) return ReadHex(text.substr(2));
  if (text.front() == '$' || text.front() == 'x' || text.front() == 'X') {
    if (text.size() == 1) return std::nullopt;
    return ReadHex(text.substr(1));
  }
  return ReadDecimal(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::optional<std::int32_t> got = quorsel::TextToInt32(text);
  const std::optional<std::int32_t> expected = Expected(text);
  QUORSEL_FUZZ_CHECK(got == expected, "'" + text + "' gave " +
                                          (got ? std::to_string(*got) : "nothing") + ", expected " +
                                          (expected ? std::to_string(*expected) : "nothing"));
  return 0;
}
