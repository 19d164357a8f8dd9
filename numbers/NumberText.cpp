/*
 * Converts box text to doubles and 32-bit integers and writes doubles back with 15 significant
 * digits, without consulting the process locale. The parsers read from left to right and give
 * nothing unless the whole text is used up, so a half-readable number yields no partial value. The
 * decimal separator arrives in a TNumberFormat, built from a locale's decimal point or left at the
 * default point. No state is kept between calls, so they may come in any order.
 */
#include "numbers/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace quorsel {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::size_t SkipSpaces(std::string_view text, std::size_t i) {
  while (i < text.size() && text[i] == ' ') ++i;
  return i;
}

// Up to eight significant hexadecimal digits read as a 32-bit two's-complement pattern.
std::optional<std::int32_t> HexToInt32(std::string_view digits) {
  // Unsigned arithmetic lets the pattern use all 32 bits without signed overflow. No digits at all
  // leave it 0.
  std::uint32_t pattern = 0;
  int significant = 0;
  for (char c : digits) {
    const int v = HexValue(c);
    if (v < 0) return std::nullopt;
    // Leading zeros do not count: 00000000FF has two significant digits and passes. A ninth
    // significant digit is refused before it can push the first one out of the pattern.
    if (significant > 0 || v != 0) ++significant;
    if (significant > 8) return std::nullopt;
    pattern = pattern * 16u + static_cast<std::uint32_t>(v);
  }
  // FFFFFFFF becomes -1 and 80000000 becomes -2147483648.
  return static_cast<std::int32_t>(pattern);
}

}  // namespace

TNumberFormat NumberFormatFromDecimalPoint(std::string_view decimalPoint) {
  if (decimalPoint.empty()) return {};
  // The length of the first UTF-8 sequence, from its lead byte.
  const auto lead = static_cast<unsigned char>(decimalPoint[0]);
  std::size_t length = 1;
  if (lead >= 0xF0) {
    length = 4;
  } else if (lead >= 0xE0) {
    length = 3;
  } else if (lead >= 0xC0) {
    length = 2;
  }
  // A sequence cut short would leave part of a character as the separator, so the default point is
  // used instead.
  if (length > decimalPoint.size()) return {};
  return TNumberFormat{std::string(decimalPoint.substr(0, length))};
}

std::optional<double> TextToDouble(std::string_view text, const TNumberFormat& format) {
  const std::size_t n = text.size();
  std::size_t i = SkipSpaces(text, 0);
  if (i == n) return std::nullopt;

  bool negative = false;
  if (text[i] == '+' || text[i] == '-') {
    negative = text[i] == '-';
    if (++i == n) return std::nullopt;
  }

  // All digits before and after the separator form one whole number.
  std::string digits;
  while (i < n && IsDigit(text[i])) digits.push_back(text[i++]);
  // Dropping the separator is made up for in the power: 1.50e2 gives the digits 150, two fraction
  // digits and exponent 2, so the power is 0 and strtod reads 150e0.
  long long fractionDigits = 0;
  const std::string& separator = format.DecimalSeparator;
  if (!separator.empty() && text.substr(i).starts_with(separator)) {
    i += separator.size();
    while (i < n && IsDigit(text[i])) {
      digits.push_back(text[i++]);
      ++fractionDigits;
    }
  }

  long long exponent = 0;
  if (i < n && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    bool negativeExponent = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negativeExponent = text[i++] == '-';
    while (i < n && IsDigit(text[i])) {
      // The cap at every digit keeps a long run of exponent digits from overflowing.
      exponent = std::min(exponent * 10 + (text[i++] - '0'), 1024LL);
    }
    if (negativeExponent) exponent = -exponent;
  }

  i = SkipSpaces(text, i);
  if (i != n) return std::nullopt;

  const long long power = exponent - fractionDigits;
  // The power is tested before the digits are looked at, so 0e700 is refused although its digits
  // are all zero.
  if (power >= 632 || power <= -632) return std::nullopt;

  double magnitude = 0.0;
  const std::size_t firstNonZero = digits.find_first_not_of('0');
  if (firstNonZero != std::string::npos) {
    // The literal holds digits and an exponent only, so no locale setting can change how the C
    // library reads it; strtod rounds it correctly, to zero or a subnormal when it is tiny.
    const std::string literal = digits.substr(firstNonZero) + "e" + std::to_string(power);
    magnitude = std::strtod(literal.c_str(), nullptr);
  }
  // The ceiling lies a little below the largest double: 1.75e308 is finite and still refused.
  if (std::isinf(magnitude) || magnitude > 1.7e308) return std::nullopt;
  return negative ? -magnitude : magnitude;
}

std::optional<std::int32_t> TextToInt32(std::string_view text) {
  const std::size_t n = text.size();
  std::size_t i = SkipSpaces(text, 0);
  if (i == n) return std::nullopt;

  // A sign cannot precede these prefixes: -$5 goes on to the decimal loop and fails at the dollar
  // sign.
  if (text[i] == '$' || text[i] == 'x' || text[i] == 'X') {
    if (i + 1 == n) return std::nullopt;
    return HexToInt32(text.substr(i + 1));
  }
  if (text[i] == '0' && i + 1 < n && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    return HexToInt32(text.substr(i + 2));  // "0x" alone reads as 0
  }

  bool negative = false;
  if (text[i] == '+' || text[i] == '-') {
    negative = text[i] == '-';
    ++i;
  }
  if (i == n) return std::nullopt;
  // The negative range reaches one further. Testing the limit after each digit also keeps the
  // product far inside long long.
  const long long limit = negative ? 2147483648LL : 2147483647LL;
  long long magnitude = 0;
  for (; i < n; ++i) {
    if (!IsDigit(text[i])) return std::nullopt;
    magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude > limit) return std::nullopt;
  }
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

std::string FormatGeneral(double value, const TNumberFormat& format) {
  // Negative zero compares equal too, so it is written without a minus sign.
  if (value == 0.0) return "0";

  // Eighteen significant digits, exactly rounded: d.ddddddddddddddddde±x.
  char buffer[64];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                     std::chars_format::scientific, 17);
  std::string digits(1, buffer[0]);
  // Skips the point at buffer[1] and takes the 17 digits after it.
  digits.append(buffer + 2, buffer + 19);
  const char* exponentText = std::find(buffer, written.ptr, 'e') + 1;
  // from_chars accepts a minus sign but no plus sign.
  if (*exponentText == '+') ++exponentText;
  int exponent10 = 0;
  std::from_chars(exponentText, written.ptr, exponent10);

  // The sixteenth digit decides the fifteenth; the value is 0.d1d2... times ten to the power e.
  int e = exponent10 + 1;
  std::string significant = digits.substr(0, 15);
  if (digits[15] >= '5') {
    int j = 14;
    while (j >= 0 && significant[static_cast<std::size_t>(j)] == '9') {
      significant[static_cast<std::size_t>(j--)] = '0';
    }
    // 999999999999999.875 comes here: its sixteenth digit is 8, all fifteen nines turn to 0, and
    // the result is 1E15.
    if (j < 0) {
      significant.assign(15, '0');  // 999...9 carried into the next power of ten
      significant[0] = '1';
      ++e;
    } else {
      ++significant[static_cast<std::size_t>(j)];
    }
  }
  while (significant.size() > 1 && significant.back() == '0') significant.pop_back();

  std::string text = value < 0 ? "-" : "";
  const auto count = static_cast<int>(significant.size());
  // 0.00012 has e = -3 and gets three zeros after the separator; 0.000012 has e = -4 and becomes
  // 1.2E-5.
  if (e >= -3 && e <= 15) {
    if (e <= 0) {
      text += '0';
      text += format.DecimalSeparator;
      text.append(static_cast<std::size_t>(-e), '0');
      text += significant;
    } else if (count <= e) {
      text += significant;
      // 1200 has kept only the digits 12 with e = 4, so two zeros are put back.
      text.append(static_cast<std::size_t>(e - count), '0');
    } else {
      const auto whole = static_cast<std::size_t>(e);
      text += significant.substr(0, whole) + format.DecimalSeparator + significant.substr(whole);
    }
  } else {
    text += significant[0];
    if (count > 1) text += format.DecimalSeparator + significant.substr(1);
    text += 'E';
    text += std::to_string(e - 1);
  }
  return text;
}

}  // namespace quorsel
