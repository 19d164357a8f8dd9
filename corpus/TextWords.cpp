// The vector code below HWY_BEFORE_NAMESPACE is compiled once for each vector unit, and the one
// of the processor is chosen at run time; the rest exists once.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "corpus/TextWords.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include "corpus/TextWords.h"

HWY_BEFORE_NAMESPACE();
namespace quorsel::HWY_NAMESPACE {

namespace hn = hwy::HWY_NAMESPACE;

std::int64_t MarkingUnit() { return HWY_TARGET; }

bool IsAsciiWordByte(std::uint8_t byte) {
  return static_cast<std::uint8_t>((byte | 0x20) - 'a') < 26 ||
         static_cast<std::uint8_t>(byte - '0') < 10;
}

// StoreMaskBits writes the bit of lane i as bit i % 8 of byte i / 8, which is bit i of a 64-bit
// word, as AsciiWordEnd reads it, only on a little-endian machine.
static_assert(std::endian::native == std::endian::little);

// Bit i of `bits` (zeroed by the caller) for byte i. A letter of either case is 0 to 25 once
// lowered and less 'a', a digit 0 to 9 less '0'; every other byte wraps above them.
void MarkAsciiWordBytesKernel(const std::uint8_t* bytes, std::size_t size, std::uint64_t* bits) {
  const hn::ScalableTag<std::uint8_t> d;
  const std::size_t lanes = hn::Lanes(d);
  std::size_t i = 0;
  if (lanes % 8 == 0) {
    auto* out = reinterpret_cast<std::uint8_t*>(bits);
    for (; i + lanes <= size; i += lanes) {
      const auto block = hn::LoadU(d, bytes + i);
      const auto letter = hn::Sub(hn::Or(block, hn::Set(d, 0x20)), hn::Set(d, 'a'));
      const auto digit = hn::Sub(block, hn::Set(d, '0'));
      const auto inWord = hn::Or(hn::Eq(hn::Min(letter, hn::Set(d, 25)), letter),
                                 hn::Eq(hn::Min(digit, hn::Set(d, 9)), digit));
      hn::StoreMaskBits(d, inWord, out + i / 8);
    }
  }
  for (; i < size; ++i) {
    if (IsAsciiWordByte(bytes[i])) bits[i / 64] |= std::uint64_t{1} << (i % 64);
  }
}

}  // namespace quorsel::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/uscript.h>

namespace quorsel {

HWY_EXPORT(MarkingUnit);
HWY_EXPORT(MarkAsciiWordBytesKernel);

namespace {

// The characters ICU's word rules read with a dictionary, or in classes of their own that the
// simple runs leave to it: ideographs, kana, Hangul syllables and the scripts written without
// spaces.
bool ReadWithDictionary(UChar32 c) {
  UErrorCode status = U_ZERO_ERROR;
  const UScriptCode script = uscript_getScript(c, &status);
  return script == USCRIPT_HAN || script == USCRIPT_HIRAGANA || (c >= 0xAC00 && c <= 0xD7A3) ||
         u_getIntPropertyValue(c, UCHAR_LINE_BREAK) == U_LB_COMPLEX_CONTEXT;
}

// Punctuation, symbols, spaces and controls. Letters and numbers outside the word break classes
// (ideographic marks among them) are left to ICU, whose dictionaries may take them in a word.
bool IsPunctuationOrSpace(UChar32 c) {
  switch (u_charType(c)) {
    case U_CONNECTOR_PUNCTUATION:
    case U_DASH_PUNCTUATION:
    case U_START_PUNCTUATION:
    case U_END_PUNCTUATION:
    case U_INITIAL_PUNCTUATION:
    case U_FINAL_PUNCTUATION:
    case U_OTHER_PUNCTUATION:
    case U_MATH_SYMBOL:
    case U_CURRENCY_SYMBOL:
    case U_MODIFIER_SYMBOL:
    case U_OTHER_SYMBOL:
    case U_SPACE_SEPARATOR:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
    case U_CONTROL_CHAR:
      return true;
    default:
      return false;
  }
}

TWordChar KindOf(UChar32 c) {
  if (c >= 0xD800 && c <= 0xDFFF) return TWordChar::Complex;  // never valid UTF-8
  const auto kind = static_cast<UWordBreakValues>(u_getIntPropertyValue(c, UCHAR_WORD_BREAK));
  const bool composed = u_getIntPropertyValue(c, UCHAR_NFC_QUICK_CHECK) == UNORM_YES;
  if (ReadWithDictionary(c) || u_hasBinaryProperty(c, UCHAR_EXTENDED_PICTOGRAPHIC)) {
    return TWordChar::Complex;
  }
  switch (kind) {
    case U_WB_ALETTER:
      return composed ? TWordChar::Letter : TWordChar::Complex;
    case U_WB_NUMERIC:
      return composed ? TWordChar::Digit : TWordChar::Complex;
    case U_WB_MIDLETTER:
      // ICU's rules take the colons out of the letters' joiners.
      if (c == ':' || c == 0xFE55 || c == 0xFF1A) return TWordChar::Separator;
      return composed ? TWordChar::MidLetter : TWordChar::Complex;
    case U_WB_MIDNUM:
      return composed ? TWordChar::MidNum : TWordChar::Complex;
    case U_WB_MIDNUMLET:
    case U_WB_SINGLE_QUOTE:
      return composed ? TWordChar::MidBoth : TWordChar::Complex;
    case U_WB_DOUBLE_QUOTE:
      return TWordChar::Quote;
    case U_WB_OTHER:
    case U_WB_CR:
    case U_WB_LF:
    case U_WB_NEWLINE:
    case U_WB_WSEGSPACE:
      // ICU counts the commercial at among the letters.
      if (c == '@') return TWordChar::Letter;
      return IsPunctuationOrSpace(c) ? TWordChar::Separator : TWordChar::Complex;
    default:
      // Extend, Format, ZWJ, Regional_Indicator, Katakana, Hebrew_Letter, ExtendNumLet.
      return TWordChar::Complex;
  }
}

}  // namespace

const std::array<TWordChar, 0x10000>& WordCharKinds() {
  static const std::array<TWordChar, 0x10000> kinds = [] {
    std::array<TWordChar, 0x10000> table{};
    for (UChar32 c = 0; c < 0x10000; ++c) table[static_cast<std::size_t>(c)] = KindOf(c);
    return table;
  }();
  return kinds;
}

TTextWords::TTextWords(TPath path) : kinds_(WordCharKinds()), fast_(path == TPath::Fast) {}

const char* TTextWords::VectorUnitName() {
  return hwy::TargetName(HWY_DYNAMIC_DISPATCH(MarkingUnit)());
}

void TTextWords::MarkAsciiWordBytes(std::string_view text) {
  // The bit past the text, clear, ends a word that reaches its end.
  asciiWord_.assign(text.size() / 64 + 1, 0);
  HWY_DYNAMIC_DISPATCH(MarkAsciiWordBytesKernel)
  (reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), asciiWord_.data());
}

}  // namespace quorsel

#endif  // HWY_ONCE
