// Conversions between the text of a box and numbers: text to double, text to a signed 32-bit
// integer, and double to text in the general format with 15 significant digits.
// Plain C++ and the standard library only; the caller supplies the decimal separator.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorsel {

// The user's number settings as the conversions use them. Texts are UTF-8; the separator is one
// character, which may take several bytes.
struct TNumberFormat {
  std::string DecimalSeparator = ".";
};

// The first character of `decimalPoint` (a locale's decimal point, UTF-8), or "." when there is
// none to read.
TNumberFormat NumberFormatFromDecimalPoint(std::string_view decimalPoint);

// Spaces, an optional sign, digits, an optional separator with digits, an optional exponent,
// spaces. Nothing when the text does not convert.
std::optional<double> TextToDouble(std::string_view text, const TNumberFormat& format);

// Leading spaces, then a decimal number in the 32-bit range or a hexadecimal one ("$", "x", "X",
// "0x", "0X") read as a 32-bit pattern, and nothing after it. Nothing when the text does not
// convert.
std::optional<std::int32_t> TextToInt32(std::string_view text);

// The general format with 15 significant digits: plain notation for decimal exponents from -3
// to 15, scientific ("1E15", "1.5E-5") otherwise. Caller guarantees a finite value.
std::string FormatGeneral(double value, const TNumberFormat& format);

}  // namespace quorsel
