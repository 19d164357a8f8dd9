// ICU's word break iterator (root locale: UAX #29 with ICU's dictionaries for the scripts written
// without spaces) over UTF-8 bytes, which it reads as UTF-16, each invalid sequence as U+FFFD.
// The one place the corpus code sets ICU's word iterator up. Uses ICU.
#pragma once

#include <unicode/brkiter.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorsel {

class TIcuWordBreak {
 public:
  TIcuWordBreak();

  // Gives the iterator `bytes`, up to 2^31 - 1 of them, which the caller keeps as they are until
  // the next call.
  void SetText(std::string_view bytes);

  // The text as the iterator reads it.
  const char16_t* Text() const { return utf16_.data(); }

  // Each invalid UTF-8 sequence of the bytes: its offset and length in bytes.
  const std::vector<std::pair<std::size_t, std::size_t>>& Replaced() const { return replaced_; }

  // Calls found(begin, end) for each word, in UTF-16 units of Text(): numbers, letters, kana and
  // ideographs, not spaces or punctuation.
  template <class F>
  void ForEachWord(F&& found) {
    std::int32_t start = words_->first();
    for (std::int32_t end = words_->next(); end != icu::BreakIterator::DONE;
         start = end, end = words_->next()) {
      // Words have the rule statuses from UBRK_WORD_NUMBER up to UBRK_WORD_IDEO_LIMIT; spaces and
      // punctuation have UBRK_WORD_NONE.
      const std::int32_t kind = words_->getRuleStatus();
      if (kind >= UBRK_WORD_NUMBER && kind < UBRK_WORD_IDEO_LIMIT) found(start, end);
    }
  }

  // Calls found(offset) for each boundary between the first byte and the last, as an offset in
  // the bytes, in increasing order.
  template <class F>
  void ForEachInnerBoundary(F&& found) {
    std::int32_t unit = 0;
    std::size_t byte = 0;
    for (std::int32_t b = words_->next(); b != icu::BreakIterator::DONE; b = words_->next()) {
      if (b >= units_) break;
      // A boundary never falls inside a character.
      while (unit < b) unit += UnitsOfCharAt(byte);
      found(byte);
    }
  }

 private:
  // The UTF-16 units of the character at `byte` of the bytes, which it steps past.
  std::int32_t UnitsOfCharAt(std::size_t& byte) const;

  std::unique_ptr<icu::BreakIterator> words_;
  std::string_view bytes_;
  std::u16string utf16_;
  std::int32_t units_ = 0;
  std::vector<std::pair<std::size_t, std::size_t>> replaced_;
};

}  // namespace quorsel
