// Counts the tokens of one piece of a file into a type table, its own or one that the counters of
// other threads share, in each input format. A piece begins and ends at a boundary the format
// cannot run across (a line break, or in running text a place TTextCut finds). Uses ICU.
#pragma once

#include <unicode/normalizer2.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "corpus/CorpusCount.h"
#include "corpus/Occurrences.h"
#include "corpus/TextWords.h"
#include "corpus/TypeBatch.h"
#include "corpus/TypeTable.h"

namespace quorsel {

// The bytes of a piece, followed by kPadding zero bytes that may be read but never count: the
// scanners load whole words near the end. Growing it does not clear the new bytes.
class TPieceBytes {
 public:
  static constexpr std::size_t kPadding = 16;

  const char* data() const { return bytes_; }
  char* data() { return bytes_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::string_view View() const { return {bytes_, size_}; }

  TPieceBytes() = default;
  TPieceBytes(TPieceBytes&& other) noexcept { *this = std::move(other); }
  TPieceBytes& operator=(TPieceBytes&& other) noexcept {
    std::swap(bytes_, other.bytes_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
    return *this;
  }
  ~TPieceBytes();

  // Keeps the first bytes; the ones added are not set.
  void Resize(std::size_t size);
  void Reserve(std::size_t capacity);
  void EraseFront(std::size_t bytes);
  // Becomes the bytes of `from` from `at` on.
  void AssignTail(const TPieceBytes& from, std::size_t at);

 private:
  char* bytes_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

class TPieceSource;  // the file a piece is still to be read from (CorpusCount.cpp)

struct TPiece {
  TPieceBytes Bytes;
  std::size_t File = 0;
  std::uint64_t Offset = 0;     // of Bytes[0] in the file
  std::uint64_t FirstLine = 1;  // the line number of Bytes[0] (kept for frequency lists only)
  std::uint64_t Number = 0;     // of the piece among all pieces, in reading order
  // The bytes of all pieces before it in reading order: its first position in an ordered count
  // (Occurrences.h).
  std::uint64_t Start = 0;
  // Set while the bytes are still to be read: Size of them, from Offset on.
  std::shared_ptr<const TPieceSource> Source;
  std::size_t Size = 0;
};

// The tables that counters fill: those of one counter, or those that the counters of several
// threads share, each shard under its lock.
struct TCountTables {
  TTypeTable Table;
  TOccurrenceTable Occurrences;
  TShardLocks Locks;
};

class TPieceCounter {
  // Before the references to the tables, which it may hold.
  std::unique_ptr<TCountTables> own_;

 public:
  // With `inOrder`, each token's position goes into Occurrences instead of Table, and the first
  // position and the tokens of each piece into PieceTokens. Without `shared`, the counter has
  // tables of its own; with them, `shared` must outlive it.
  TPieceCounter(const TCountSettings& settings, bool inOrder = false,
                TCountTables* shared = nullptr);

  // Counted, or the fault that stopped the piece: a malformed frequency-list line (its number
  // in MalformedLine) or a total beyond kMaxCount. In order, std::length_error for a piece whose
  // positions would reach kNowhere.
  TCountStatus Count(const TPiece& piece);

  // Hold the types of every piece counted once Count has returned.
  TTypeTable& Table;
  TOccurrenceTable& Occurrences;
  // The pieces counted here in order: each one's Start and tokens.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> PieceTokens;
  std::uint64_t Tokens = 0;
  std::uint64_t ReplacedBytes = 0;
  std::size_t FirstReplacedFile = 0;
  std::uint64_t FirstReplacedOffset = 0;
  std::uint64_t MalformedLine = 0;

 private:
  void AddToken(const TTypeKey& type) {
    Pend(type, inOrder_ ? pieceBase_ + Tokens : 1);
    ++Tokens;
  }
  // A type with its count or position for the tables, added to them with the batch it goes in.
  void Pend(const TTypeKey& type, std::uint64_t value) {
    const std::size_t full = batch_.Put(type, value);
    if (full != TTypeBatch::kPut) PendAfter(full, type, value);
  }
  // Adds the types pending in the shard that has no room, or all of them, and puts the type in.
  void PendAfter(std::size_t full, const TTypeKey& type, std::uint64_t value);
  // Adds the types pending to the tables.
  void Flush();
  void CountText(const TPiece& piece);
  struct TTextSink;
  TCountStatus CountLines(const TPiece& piece);
  // The field as a type: invalid UTF-8 replaced, normalised and case folded when asked.
  std::string_view TypeOf(std::string_view field, const TPiece& piece, std::size_t at);
  void AddUtf16(const char16_t* word, std::int32_t length);
  // A word of valid UTF-8 whose characters are composed already, lying in a piece, whose padding
  // makes 16 bytes from its start readable. Most words are short and counted as they stand: that
  // case is inline in the scanner's loop, the rest out of line.
  void AddUtf8(std::string_view word) {
    if (word.size() <= TTypeKey::kInPlace && wordsAsTheyStand_) {
      Pend(TTypeKey::InPlaceFrom(word.data(), word.size()), 1);
      ++Tokens;
      return;
    }
    AddOtherUtf8(word);
  }
  void AddOtherUtf8(std::string_view word);
  // The word normalised and folded as the settings ask, in `word` and `length`.
  void Compare(const char16_t*& word, std::int32_t& length);
  std::string_view Utf8Of(const char16_t* text, std::int32_t length);
  void NoteReplaced(const TPiece& piece, std::size_t at, std::size_t bytes);

  TCountTables& tables_;
  TShardLocks* locks_;  // for shared tables only
  TTypeBatch batch_;
  TCountSettings settings_;
  bool inOrder_;
  // Neither folded nor kept in order: a short word's key is its bytes, added to Table.
  bool wordsAsTheyStand_;
  // Added to Tokens, the position of the token: its piece's Start plus its index within it.
  std::uint64_t pieceBase_ = 0;
  std::optional<TTextWords> words_;
  const icu::Normalizer2* composed_ = nullptr;
  icu::UnicodeString normalized_;
  std::u16string utf16_;
  std::u16string folded_;
  std::string utf8_;
  std::string repaired_;
};

}  // namespace quorsel
