// Counts the tokens of one piece of a file into a thread's own type table, in each input format.
// A piece begins and ends at a boundary the format cannot run across (a line break, or a space
// in running text). Uses ICU.
#pragma once

#include <unicode/brkiter.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "corpus/CorpusCount.h"
#include "corpus/TypeTable.h"

namespace quorsel {

struct TChunk {
  std::string Bytes;
  std::size_t File = 0;
  std::uint64_t Offset = 0;     // of Bytes[0] in the file
  std::uint64_t FirstLine = 1;  // the line number of Bytes[0] (kept for frequency lists only)
};

class TChunkCounter {
 public:
  explicit TChunkCounter(const TCountSettings& settings);

  // Counted, or the fault that stopped the piece: a malformed frequency-list line (its number
  // in MalformedLine) or a total beyond kMaxCount.
  TCountStatus Count(const TChunk& chunk);

  TTypeTable Table;
  std::uint64_t Tokens = 0;
  std::uint64_t ReplacedBytes = 0;
  std::size_t FirstReplacedFile = 0;
  std::uint64_t FirstReplacedOffset = 0;
  std::uint64_t MalformedLine = 0;

 private:
  void CountText(const TChunk& chunk);
  TCountStatus CountLines(const TChunk& chunk);
  // The field as a type: invalid UTF-8 replaced, case folded when asked.
  std::string_view TypeOf(std::string_view field, const TChunk& chunk, std::size_t at);
  void AddUtf16(const char16_t* word, std::int32_t length);
  std::string_view Utf8Of(const char16_t* text, std::int32_t length);
  void NoteReplaced(const TChunk& chunk, std::size_t at, std::size_t bytes);

  TCountSettings settings_;
  std::unique_ptr<icu::BreakIterator> words_;
  std::u16string utf16_;
  std::u16string folded_;
  std::string utf8_;
  std::string repaired_;
};

}  // namespace quorsel
