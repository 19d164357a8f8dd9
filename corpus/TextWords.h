// The words of running text, exactly as ICU's word break iterator (root locale) finds them, found
// fast where the text is simple. Text is split at separators (white space and punctuation that
// Unicode's word boundary rules always break around and that nothing after them can attach to).
// A run between separators that holds only letters and digits of the alphabetic scripts, and the
// apostrophes, full stops, commas and quotation marks that may join or part them, is split here
// by the same rules; every other run (combining marks, ideographs, kana, Thai and the other
// scripts ICU reads with a dictionary, emoji, underscores, Hebrew, invalid UTF-8, characters
// beyond the first 65,536) goes to ICU, together with the runs next to it that need it too.
// Splitting at a separator changes none of ICU's words, so the two paths join without a seam.
// Uses ICU.
#pragma once

#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "corpus/IcuWordBreak.h"

namespace quorsel {

// How a character takes part in splitting a simple run.
enum class TWordChar : std::uint8_t {
  Separator,  // a word never runs across it
  Letter,
  Digit,
  MidLetter,  // joins two letters
  MidNum,     // joins two digits
  MidBoth,    // joins two letters or two digits
  Quote,      // parts words, except Hebrew ones, which are never simple
  Complex,    // only ICU can tell
};

// The kind of each of the first 65,536 code points, taken from ICU's character properties the
// way its word rules take them.
const std::array<TWordChar, 0x10000>& WordCharKinds();

class TTextWords {
 public:
  enum class TPath { Fast, IcuOnly };

  explicit TTextWords(TPath path = TPath::Fast);

  // The vector unit that marks ASCII letters and digits on this processor, as Highway names it:
  // "AVX3" (AVX-512), "AVX2", "SSE4", "SSSE3", or "SCALAR", a byte at a time.
  static const char* VectorUnitName();

  // Calls, in the text's order, sink.Word(std::string_view) for a word found here (valid UTF-8
  // as it stands, made of characters that are composed already), sink.Word16(const char16_t*,
  // std::int32_t) for a word ICU found, and sink.Replaced(offset, bytes) for each invalid UTF-8
  // sequence, which ICU reads as U+FFFD. Text of up to 2^31 - 1 bytes.
  template <class TSink>
  void Find(std::string_view text, TSink& sink);

 private:
  // The kind of the character at `at` and its length in bytes.
  std::pair<TWordChar, std::size_t> CharAt(std::string_view text, std::size_t at) const {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) return {kinds_[byte], 1};
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data() + at);
    const auto length = static_cast<std::int32_t>(std::min<std::size_t>(text.size() - at, 4));
    std::int32_t next = 0;
    UChar32 c;
    U8_NEXT(bytes, next, length, c);
    const TWordChar kind = c >= 0 && c < 0x10000 ? kinds_[c] : TWordChar::Complex;
    return {kind, static_cast<std::size_t>(next)};
  }

  // Sets asciiWord_'s bit for each byte of `text` that is an ASCII letter or digit, and clears
  // the bits past it, at least one.
  void MarkAsciiWordBytes(std::string_view text);

  // The end of the ASCII letters and digits from `at`, as MarkAsciiWordBytes marked them.
  std::size_t AsciiWordEnd(std::size_t at) const {
    std::size_t word = at / 64;
    std::uint64_t ends = ~asciiWord_[word] & (~std::uint64_t{0} << (at % 64));
    while (ends == 0) ends = ~asciiWord_[++word];
    return word * 64 + static_cast<std::size_t>(std::countr_zero(ends));
  }

  template <class TSink>
  void Simple(std::string_view text, std::size_t begin, std::size_t end, TSink& sink) const;

  bool IsAsciiSeparator(char c) const {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x80 && kinds_[byte] == TWordChar::Separator;
  }
  bool IsAsciiMiddle(char c) const {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x80 && (kinds_[byte] == TWordChar::MidLetter ||
                           kinds_[byte] == TWordChar::MidNum || kinds_[byte] == TWordChar::MidBoth);
  }

  // The next run from `at` on, past the separators before it: [Begin, End) and where the search
  // goes on. A Word run is a word; a Simple run goes to Simple(); a Complex run, to ICU.
  struct TRun {
    enum class TKind { Word, Simple, Complex, End };
    TKind Kind;
    std::size_t Begin;
    std::size_t End;
    std::size_t Next;
  };
  TRun NextRun(std::string_view text, std::size_t at) const;

  template <class TSink>
  void WithIcu(std::string_view text, std::size_t begin, std::size_t end, TSink& sink) {
    icu_.SetText(text.substr(begin, end - begin));
    for (const auto& [at, bytes] : icu_.Replaced()) sink.Replaced(begin + at, bytes);
    const char16_t* units = icu_.Text();
    icu_.ForEachWord(
        [&](std::int32_t from, std::int32_t to) { sink.Word16(units + from, to - from); });
  }

  const std::array<TWordChar, 0x10000>& kinds_;
  bool fast_;
  TIcuWordBreak icu_;
  std::vector<std::uint64_t> asciiWord_;
};

template <class TSink>
void TTextWords::Find(std::string_view text, TSink& sink) {
  if (!fast_) {
    WithIcu(text, 0, text.size(), sink);
    return;
  }
  MarkAsciiWordBytes(text);
  // Runs that need ICU gather into one span, with the separators between them, until a simple
  // run or the end of the text comes: fewer, longer calls.
  std::size_t icuBegin = 0;
  std::size_t icuEnd = 0;
  for (std::size_t at = 0;;) {
    const TRun run = NextRun(text, at);
    at = run.Next;
    if (run.Kind == TRun::TKind::Complex) {
      if (icuEnd == 0) icuBegin = run.Begin;
      icuEnd = run.End;
      continue;
    }
    if (icuEnd != 0) {
      WithIcu(text, icuBegin, icuEnd, sink);
      icuEnd = 0;
    }
    switch (run.Kind) {
      case TRun::TKind::Word:
        sink.Word(text.substr(run.Begin, run.End - run.Begin));
        break;
      case TRun::TKind::Simple:
        Simple(text, run.Begin, run.End, sink);
        break;
      case TRun::TKind::Complex:
      case TRun::TKind::End:
        return;
    }
  }
}

inline TTextWords::TRun TTextWords::NextRun(std::string_view text, std::size_t at) const {
  while (at < text.size()) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80 && kinds_[byte] == TWordChar::Separator) {
      ++at;
      continue;
    }
    // Most words are ASCII letters and digits, ended by a separator, or by a full stop, comma
    // or apostrophe and then a separator: such a word is its run.
    if (byte < 0x80 && (kinds_[byte] == TWordChar::Letter || kinds_[byte] == TWordChar::Digit)) {
      const std::size_t end = AsciiWordEnd(at);
      std::size_t next = end;
      if (next < text.size() && IsAsciiMiddle(text[next])) ++next;
      if (next == text.size() || IsAsciiSeparator(text[next])) {
        return {TRun::TKind::Word, at, end, next};
      }
    }
    auto [kind, length] = CharAt(text, at);
    if (kind == TWordChar::Separator) {
      at += length;
      continue;
    }
    const std::size_t begin = at;
    bool complex = false;
    // The end of the letters and digits the run begins with, while it holds nothing else.
    std::size_t lettersEnd = begin;
    do {
      complex = complex || kind == TWordChar::Complex;
      at += length;
      if (lettersEnd + length == at && (kind == TWordChar::Letter || kind == TWordChar::Digit)) {
        lettersEnd = at;
      }
      if (at == text.size()) break;
      std::tie(kind, length) = CharAt(text, at);
    } while (kind != TWordChar::Separator);
    if (complex) return {TRun::TKind::Complex, begin, at, at};
    // Letters and digits, perhaps with one character after them, which then joins nothing.
    if (lettersEnd > begin &&
        (lettersEnd == at || CharAt(text, lettersEnd).second == at - lettersEnd)) {
      return {TRun::TKind::Word, begin, lettersEnd, at};
    }
    return {TRun::TKind::Simple, begin, at, at};
  }
  return {TRun::TKind::End, at, at, at};
}

// A run without separators or complex characters. Letters and digits join whatever their order;
// a middle character joins two letters or two digits as its kind allows, and otherwise stands
// apart, as does a quotation mark.
template <class TSink>
void TTextWords::Simple(std::string_view text, std::size_t begin, std::size_t end,
                        TSink& sink) const {
  std::size_t word = end;  // where the word being read began; `end` when there is none
  TWordChar last = TWordChar::Separator;  // the kind of its last letter or digit
  for (std::size_t at = begin; at < end;) {
    const auto [kind, length] = CharAt(text, at);
    if (kind == TWordChar::Letter || kind == TWordChar::Digit) {
      if (word == end) word = at;
      last = kind;
      at += length;
      continue;
    }
    if (word != end && kind != TWordChar::Quote && at + length < end) {
      const auto [after, afterLength] = CharAt(text, at + length);
      const TWordChar joiner = last == TWordChar::Letter ? TWordChar::MidLetter : TWordChar::MidNum;
      if (after == last && (kind == joiner || kind == TWordChar::MidBoth)) {
        at += length + afterLength;
        continue;
      }
    }
    if (word != end) sink.Word(text.substr(word, at - word));
    word = end;
    at += length;
  }
  if (word != end) sink.Word(text.substr(word, end - word));
}

}  // namespace quorsel
