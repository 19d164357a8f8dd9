/*
 * Decodes UTF-8 into UTF-16 for ICU's word iterator and later maps the iterator's positions back
 * to byte offsets by decoding the same bytes again. The two decodings share one macro and one rule
 * for invalid bytes, and the mapping is right only while both agree. SetText has to come first,
 * and its bytes must last as long as the mapping reads them.
 */
#include "corpus/IcuWordBreak.h"

#include <unicode/utext.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include "corpus/IcuStatus.h"

namespace quorsel {

TIcuWordBreak::TIcuWordBreak() {
  UErrorCode status = U_ZERO_ERROR;
  words_.reset(icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status));
  CheckIcu(status, "word break iterator");
}

void TIcuWordBreak::SetText(std::string_view bytes) {
  bytes_ = bytes;
  replaced_.clear();
  const auto* text = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const auto length = static_cast<std::int32_t>(bytes.size());
  // UTF-16 never needs more units than UTF-8 has bytes.
  if (utf16_.size() < bytes.size()) utf16_.resize(bytes.size());
  char16_t* out = utf16_.data();
  std::int32_t units = 0;
  for (std::int32_t i = 0; i < length;) {
    if (text[i] < 0x80) {
      out[units++] = text[i++];
      continue;
    }
    const std::int32_t start = i;
    UChar32 c;
    U8_NEXT(text, i, length, c);
    if (c < 0) {
      replaced_.emplace_back(start, i - start);
      c = 0xFFFD;
    }
    U16_APPEND_UNSAFE(out, units, c);
  }
  units_ = units;

  UErrorCode status = U_ZERO_ERROR;
  UText view = UTEXT_INITIALIZER;
  utext_openUChars(&view, out, units, &status);
  // The iterator keeps a shallow copy of the view: the units themselves stay in utf16_.
  words_->setText(&view, status);
  utext_close(&view);
  CheckIcu(status, "word break iterator");
}

// An invalid sequence counts 1, the unit of the U+FFFD that SetText wrote for it. A four-byte
// character counts 2, its surrogate pair, and moves byte on by 4.
std::int32_t TIcuWordBreak::UnitsOfCharAt(std::size_t& byte) const {
  const auto* text = reinterpret_cast<const std::uint8_t*>(bytes_.data());
  auto at = static_cast<std::int32_t>(byte);
  UChar32 c;
  U8_NEXT(text, at, static_cast<std::int32_t>(bytes_.size()), c);
  byte = static_cast<std::size_t>(at);
  return c < 0 ? 1 : U16_LENGTH(c);
}

}  // namespace quorsel
