// The general format with 15 significant digits, for any finite double and each decimal
// separator. The input is a separator choice and the eight bytes of the double. Beside "no
// crash": the text holds a sign, digits, one separator and an exponent mark only; it converts
// back whenever the value lies within ±1.7e308, to a double within the 15-digit rounding of the
// value; and, where that double is normal or zero, formats again to the very same text, which is
// what lets a result written into a box be read by the next calculation unchanged.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorsel;
  fuzz::TInputReader input(data, size);
  const TNumberFormat& format = fuzz::Separators()[input.Choice(fuzz::Separators().size())];
  unsigned char bytes[sizeof(double)] = {};
  std::memcpy(bytes, input.Rest().data(), std::min(input.Rest().size(), sizeof bytes));
  double value = 0.0;
  std::memcpy(&value, bytes, sizeof value);
  if (!std::isfinite(value)) return 0;

  const std::string text = FormatGeneral(value, format);
  const std::string context = text + " from " + std::to_string(value);
  QUORSEL_FUZZ_CHECK(!text.empty() && text.starts_with('-') == (value < 0.0 && text != "0"),
                     context);
  const std::size_t separator = text.find(format.DecimalSeparator);
  std::string rest = text;
  if (separator != std::string::npos) rest.erase(separator, format.DecimalSeparator.size());
  QUORSEL_FUZZ_CHECK(rest.find_first_not_of("-0123456789E") == std::string::npos, context);
  for (std::size_t i = 1; i < rest.size(); ++i) {
    QUORSEL_FUZZ_CHECK(rest[i] != '-' || rest[i - 1] == 'E', context);
  }

  const std::optional<double> back = TextToDouble(text, format);
  if (std::fabs(value) > 1.7e308) return 0;  // the conversion refuses such texts by design
  QUORSEL_FUZZ_CHECK(back.has_value(), context);
  if (!std::isnormal(value) || !(std::isnormal(*back) || *back == 0.0)) return 0;
  // Fifteen digits rounded from eighteen lie within 5.005e-15 of the value, relative, and reading
  // them back adds at most half a unit in the last place of a double.
  QUORSEL_FUZZ_CHECK(std::fabs(*back - value) <= 5.2e-15 * std::fabs(value), context);
  QUORSEL_FUZZ_CHECK(FormatGeneral(*back, format) == text, context);
  return 0;
}
