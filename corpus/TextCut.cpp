#include "corpus/TextCut.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

namespace quorsel {

namespace {

// A dictionary boundary is sought in this many bytes at the end of a piece, and must be found
// again when the text before the second half of them is left out. ICU weighs whole runs of such
// text, so a piece is cut at one only once it holds that much, and not in the last quarter of
// them: a few words of context either side, and both pieces find the words of the whole run.
constexpr std::size_t kDictionaryWindow = 4096;

const std::uint8_t* Bytes(const char* text) { return reinterpret_cast<const std::uint8_t*>(text); }

bool IsWhiteSpace(UChar32 c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// UAX #29 breaks before and after this character whatever surrounds it, as long as the one that
// follows does not attach to it (checked apart). U+202F NARROW NO-BREAK SPACE is white space but
// joins words like an underscore; quotation marks, full stops and commas may join them too, and
// have word break classes of their own.
bool EndsAWord(UChar32 c) {
  const auto kind = static_cast<UWordBreakValues>(u_getIntPropertyValue(c, UCHAR_WORD_BREAK));
  if (IsWhiteSpace(c)) return kind != U_WB_EXTENDNUMLET;
  const auto category = u_charType(c);
  const bool punctuation = category >= U_DASH_PUNCTUATION && category <= U_OTHER_PUNCTUATION;
  const bool pictographic = u_hasBinaryProperty(c, UCHAR_EXTENDED_PICTOGRAPHIC);
  return (punctuation || category == U_INITIAL_PUNCTUATION || category == U_FINAL_PUNCTUATION) &&
         kind == U_WB_OTHER && !pictographic;
}

// The character after a cut must not be one that UAX #29 keeps with the one before it.
bool MayFollowACut(UChar32 before, UChar32 c) {
  const auto kind = u_getIntPropertyValue(c, UCHAR_WORD_BREAK);
  if (kind == U_WB_EXTEND || kind == U_WB_FORMAT || kind == U_WB_ZWJ) return false;
  return !(kind == U_WB_WSEGSPACE &&
           u_getIntPropertyValue(before, UCHAR_WORD_BREAK) == U_WB_WSEGSPACE);
}

bool IsTrailByte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

}  // namespace

std::size_t TTextCut::Cut(std::string_view bytes, std::size_t from) {
  for (std::size_t i = bytes.size(); i > from; --i) {
    if (bytes[i - 1] == '\n') return i;
  }
  if (const std::size_t cut = AfterSeparator(bytes, from); cut != 0) return cut;
  return AtDictionaryBoundary(bytes);
}

std::size_t TTextCut::AfterSeparator(std::string_view bytes, std::size_t from) const {
  const char* const data = bytes.data();
  const auto size = static_cast<std::int32_t>(bytes.size());
  std::int32_t next = size;
  while (next > 0 && IsTrailByte(data[next - 1])) --next;
  if (next > 0) --next;
  // A character that began just before `from` could not be judged without the one after it.
  const auto first = static_cast<std::int32_t>(from > 4 ? from - 4 : 0);
  while (next > 0 && next > first) {
    std::int32_t at = next;
    UChar32 after;
    U8_NEXT(Bytes(data), at, size, after);
    // The character after the cut must be whole to be judged; one that the end of the bytes read
    // so far cuts short may be completed by the next block.
    if (after < 0 && at == size) {
      next = static_cast<std::int32_t>(std::max<std::int32_t>(0, next - 1));
      while (next > 0 && IsTrailByte(data[next])) --next;
      continue;
    }
    std::int32_t start = next - 1;
    while (start > 0 && IsTrailByte(data[start])) --start;
    std::int32_t end = start;
    UChar32 c;
    U8_NEXT(Bytes(data), end, size, c);
    // A character cut short by a bad byte becomes U+FFFD: never a separator.
    if (end == next && c >= 0 && EndsAWord(c) && MayFollowACut(c, after < 0 ? 0xFFFD : after)) {
      return static_cast<std::size_t>(next);
    }
    next = start;
  }
  return 0;
}

std::vector<std::size_t> TTextCut::Boundaries(std::string_view bytes, std::size_t begin,
                                              std::size_t end) {
  words_.SetText(bytes.substr(begin, end - begin));
  std::vector<std::size_t> found;
  words_.ForEachInnerBoundary([&](std::size_t at) { found.push_back(begin + at); });
  return found;
}

std::size_t TTextCut::AtDictionaryBoundary(std::string_view bytes) {
  if (bytes.size() < kDictionaryWindow) return 0;
  // The last character may be incomplete, and the last word may go on in the next block.
  std::size_t end = bytes.size();
  while (end > 0 && IsTrailByte(bytes[end - 1])) --end;
  if (end > 0) --end;
  std::size_t begin = end > kDictionaryWindow ? end - kDictionaryWindow : 0;
  while (begin > 0 && IsTrailByte(bytes[begin])) --begin;
  std::size_t middle = begin + (end - begin) / 2;
  while (middle > begin && IsTrailByte(bytes[middle])) --middle;
  // A boundary found with the whole window and again without its first half does not depend on
  // where the window begins; the last one that is not the last of the window does not hang on
  // the word the window's end may cut short.
  const std::vector<std::size_t> wide = Boundaries(bytes, begin, end);
  const std::vector<std::size_t> narrow = Boundaries(bytes, middle, end);
  std::size_t cut = 0;
  for (std::size_t i = 0; i + 1 < narrow.size() && narrow[i] <= end - kDictionaryWindow / 4; ++i) {
    if (std::ranges::binary_search(wide, narrow[i])) cut = narrow[i];
  }
  return cut;
}

}  // namespace quorsel
