#include "corpus/PieceCounter.h"
#include "corpus/IcuStatus.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utext.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <bit>
#include <cstring>
#include <stdexcept>
#include <string>

namespace quorsel {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

bool IsAscii(std::string_view text) {
  std::uint64_t seen = 0;
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    seen |= word;
  }
  for (; i < text.size(); ++i) seen |= static_cast<unsigned char>(text[i]);
  return (seen & 0x8080808080808080u) == 0;
}

const std::uint8_t* Bytes(const char* text) { return reinterpret_cast<const std::uint8_t*>(text); }

// A count of a frequency list: ASCII digits only, from 1 to kMaxCount.
bool ParseCount(const char* text, const char* end, std::uint64_t& count) {
  if (text == end) return false;
  std::uint64_t value = 0;
  for (; text != end; ++text) {
    const unsigned digit = static_cast<unsigned char>(*text) - unsigned{'0'};
    if (digit > 9) return false;
    value = value * 10 + digit;
    if (value > kMaxCount) return false;  // checked each digit, so the product never wraps
  }
  count = value;
  // Refuses 0, however many zeros it is written with, while leading zeros are accepted: 007 gives
  // 7.
  return value >= 1;
}

// The first tab or line feed among the 16 bytes at `p`, or 16 when there is none. A byte equal
// to the one sought becomes zero after the exclusive or; the lowest flag of the zero-byte test
// is exact (only bytes above a true zero can be flagged wrongly).
std::size_t FirstFieldStop(const char* p) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kTops = 0x8080808080808080u;
  for (std::size_t half = 0; half < 2; ++half) {
    std::uint64_t word;
    std::memcpy(&word, p + 8 * half, 8);
    const std::uint64_t tab = word ^ (kOnes * '\t');
    const std::uint64_t feed = word ^ (kOnes * '\n');
    const std::uint64_t flags = ((tab - kOnes) & ~tab & kTops) | ((feed - kOnes) & ~feed & kTops);
    // The lowest flag belongs to the first byte in little-endian order. For a tab as the third
    // byte it is bit 23, and 23 / 8 gives 2.
    if (flags != 0) return 8 * half + static_cast<std::size_t>(std::countr_zero(flags)) / 8;
  }
  return 16;
}

}  // namespace

TPieceBytes::~TPieceBytes() {
  if (bytes_) FreeLarge(bytes_);
}

void TPieceBytes::Reserve(std::size_t capacity) {
  if (bytes_ && capacity <= capacity_) return;
  auto* bytes = static_cast<char*>(AllocateLarge(capacity + kPadding, false));
  if (size_ > 0) std::memcpy(bytes, bytes_, size_);
  if (bytes_) FreeLarge(bytes_);
  bytes_ = bytes;
  capacity_ = capacity;
}

void TPieceBytes::Resize(std::size_t size) {
  // Growing by at least half keeps repeated small extensions from copying each time: from a
  // capacity of 100, a size of 120 reserves 150. The test of bytes_ gives even an empty piece a
  // buffer for its padding.
  if (size > capacity_ || !bytes_) Reserve(std::max(size, capacity_ + capacity_ / 2));
  size_ = size;
  // FirstFieldStop reads 16 bytes wherever a line starts, so near the end of a piece it reads into
  // this padding. Bytes gained by growing are left for the caller to fill.
  std::memset(bytes_ + size_, 0, kPadding);
}

void TPieceBytes::EraseFront(std::size_t bytes) {
  std::memmove(bytes_, bytes_ + bytes, size_ - bytes);
  Resize(size_ - bytes);
}

void TPieceBytes::AssignTail(const TPieceBytes& from, std::size_t at) {
  // The source must be another object, since the size changes here before its bytes are read, and
  // at must not exceed its size.
  Resize(from.size_ - at);
  if (size_ > 0) std::memcpy(bytes_, from.bytes_ + at, size_);
}

TPieceCounter::TPieceCounter(const TCountSettings& settings, bool inOrder, TCountTables* shared)
    : own_(shared ? nullptr : std::make_unique<TCountTables>()),
      Table((shared ? shared : own_.get())->Table),
      Occurrences((shared ? shared : own_.get())->Occurrences),
      tables_(shared ? *shared : *own_),
      locks_(shared ? &shared->Locks : nullptr),
      settings_(settings),
      inOrder_(inOrder),
      wordsAsTheyStand_(!settings.FoldCase && !inOrder) {
  if (settings_.Format == TInputFormat::Text) {
    words_.emplace(settings_.IcuOnly ? TTextWords::TPath::IcuOnly : TTextWords::TPath::Fast);
  }
  if (settings_.Normalize) {
    UErrorCode status = U_ZERO_ERROR;
    composed_ = icu::Normalizer2::getNFCInstance(status);
    CheckIcu(status, "normalisation");
  }
}

TCountStatus TPieceCounter::Count(const TPiece& piece) {
  const std::uint64_t before = Tokens;
  // A piece holds no more tokens than bytes, so its positions lie below Start plus its bytes.
  if (inOrder_ && piece.Start > kNowhere - piece.Bytes.size()) {
    throw std::length_error("the corpus is too long to be counted in reading order (" +
                            std::to_string(kNowhere) + " bytes at most)");
  }
  // Unsigned arithmetic wraps: pieceBase_ + Tokens is the piece's start plus the index.
  pieceBase_ = piece.Start - before;
  TCountStatus status = TCountStatus::Counted;
  if (settings_.Format == TInputFormat::Text) {
    CountText(piece);
  } else {
    status = CountLines(piece);
  }
  if (inOrder_) {
    // Each token takes at least one of the piece's bytes; were there more tokens, the last would
    // take positions of the next piece.
    if (Tokens - before > piece.Bytes.size()) {
      throw std::logic_error("a piece gave more tokens than it has bytes");
    }
    PieceTokens.emplace_back(piece.Start, Tokens - before);
  }
  return status;
}

void TPieceCounter::Flush() {
  if (inOrder_) {
    batch_.AddTo(tables_.Occurrences, locks_);
  } else {
    batch_.AddTo(tables_.Table, locks_);
  }
}

void TPieceCounter::PendAfter(std::size_t full, const TTypeKey& type, std::uint64_t value) {
  if (full == TTypeBatch::kAll) {
    Flush();
  } else if (inOrder_) {
    batch_.AddShard(tables_.Occurrences, locks_, full);
  } else {
    batch_.AddShard(tables_.Table, locks_, full);
  }
  batch_.Put(type, value);
}

void TPieceCounter::NoteReplaced(const TPiece& piece, std::size_t at, std::size_t bytes) {
  const std::uint64_t offset = piece.Offset + at;
  // Pieces arrive out of order; the first replacement is the smallest file and offset.
  if (ReplacedBytes == 0 || piece.File < FirstReplacedFile ||
      (piece.File == FirstReplacedFile && offset < FirstReplacedOffset)) {
    FirstReplacedFile = piece.File;
    FirstReplacedOffset = offset;
  }
  // Added last, because zero above means that nothing has been noted yet.
  ReplacedBytes += bytes;
}

// Where the words of a piece go.
struct TPieceCounter::TTextSink {
  TPieceCounter& Counter;
  const TPiece& Piece;
  void Word(std::string_view word) { Counter.AddUtf8(word); }
  void Word16(const char16_t* word, std::int32_t length) { Counter.AddUtf16(word, length); }
  void Replaced(std::size_t at, std::size_t bytes) { Counter.NoteReplaced(Piece, at, bytes); }
};

void TPieceCounter::CountText(const TPiece& piece) {
  TTextSink sink{*this, piece};
  words_->Find(piece.Bytes.View(), sink);
  Flush();
}

std::string_view TPieceCounter::Utf8Of(const char16_t* text, std::int32_t length) {
  utf8_.resize(static_cast<std::size_t>(length) * 3);
  bool ascii = true;
  for (std::int32_t i = 0; i < length && ascii; ++i) ascii = text[i] < 0x80;
  if (ascii) {
    for (std::int32_t i = 0; i < length; ++i)
      utf8_[static_cast<std::size_t>(i)] = static_cast<char>(text[i]);
    return {utf8_.data(), static_cast<std::size_t>(length)};
  }
  UErrorCode status = U_ZERO_ERROR;
  std::int32_t bytes = 0;
  u_strToUTF8(utf8_.data(), static_cast<std::int32_t>(utf8_.size()), &bytes, text, length, &status);
  CheckIcu(status, "UTF-8 conversion");
  return {utf8_.data(), static_cast<std::size_t>(bytes)};
}

// Leaves word pointing at the caller's text, normalized_ or folded_, depending on which step last
// changed it, so the result lasts only until the next call. Composing comes before folding, and
// folding writes to a buffer of its own because ICU does not allow source and destination to
// overlap.
void TPieceCounter::Compare(const char16_t*& word, std::int32_t& length) {
  if (composed_) {
    UErrorCode status = U_ZERO_ERROR;
    // Most words are composed already: only the rest is copied.
    const icu::UnicodeString view(false, word, length);
    if (composed_->spanQuickCheckYes(view, status) < length) {
      composed_->normalize(view, normalized_, status);
      CheckIcu(status, "normalisation");
      word = normalized_.getBuffer();
      length = normalized_.length();
    }
    CheckIcu(status, "normalisation");
  }
  if (settings_.FoldCase) {
    // Full case folding can lengthen a word (ß becomes ss), by at most three times.
    folded_.resize(static_cast<std::size_t>(length) * 3);
    UErrorCode status = U_ZERO_ERROR;
    length = u_strFoldCase(folded_.data(), static_cast<std::int32_t>(folded_.size()), word, length,
                           U_FOLD_CASE_DEFAULT, &status);
    CheckIcu(status, "case folding");
    word = folded_.data();
  }
}

void TPieceCounter::AddOtherUtf8(std::string_view word) {
  // Its characters are composed already, so only case folding can change it.
  if (!settings_.FoldCase) {
    AddToken(word.size() <= TTypeKey::kInPlace ? TTypeKey::InPlaceFrom(word.data(), word.size())
                                               : TTypeKey::Of(word));
  } else if (IsAscii(word)) {
    // Case folding of ASCII is lowering A to Z.
    utf8_.assign(word);
    for (char& c : utf8_) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    AddToken(TTypeKey::Of(utf8_));
  } else {
    utf16_.resize(word.size());
    std::int32_t units = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8(utf16_.data(), static_cast<std::int32_t>(utf16_.size()), &units, word.data(),
                  static_cast<std::int32_t>(word.size()), &status);
    CheckIcu(status, "UTF-16 conversion");
    AddUtf16(utf16_.data(), units);
  }
}

// The word may lie in utf16_, as it does when AddOtherUtf8 calls, because the steps below write
// only to other buffers.
void TPieceCounter::AddUtf16(const char16_t* word, std::int32_t length) {
  Compare(word, length);
  AddToken(TTypeKey::Of(Utf8Of(word, length)));
}

// Returns a view of the field itself, repaired_ or utf8_, to be used before the next token. The
// field's offset in the piece is at: for the bytes 41 FF at offset 10, the second is noted at 11
// and becomes U+FFFD, and with folding the type is a lower-case a and U+FFFD.
std::string_view TPieceCounter::TypeOf(std::string_view field, const TPiece& piece,
                                       std::size_t at) {
  const bool ascii = IsAscii(field);
  if (!ascii) {
    repaired_.clear();
    const auto length = static_cast<std::int32_t>(field.size());
    for (std::int32_t i = 0; i < length;) {
      const std::int32_t start = i;
      UChar32 c;
      U8_NEXT(Bytes(field.data()), i, length, c);
      const auto bytes = static_cast<std::size_t>(i - start);
      if (c < 0) {
        NoteReplaced(piece, at + static_cast<std::size_t>(start), bytes);
        repaired_ += kReplacement;
      } else {
        repaired_.append(field.data() + start, bytes);
      }
    }
    field = repaired_;
  }
  if (!settings_.FoldCase && (ascii || !composed_)) return field;
  if (ascii) {
    // Case folding of ASCII is lowering A to Z.
    utf8_.assign(field);
    for (char& c : utf8_) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return utf8_;
  }
  UErrorCode status = U_ZERO_ERROR;
  utf16_.resize(field.size());
  std::int32_t units = 0;
  u_strFromUTF8(utf16_.data(), static_cast<std::int32_t>(utf16_.size()), &units, field.data(),
                static_cast<std::int32_t>(field.size()), &status);
  CheckIcu(status, "UTF-16 conversion");
  const char16_t* type = utf16_.data();
  Compare(type, units);
  return Utf8Of(type, units);
}

TCountStatus TPieceCounter::CountLines(const TPiece& piece) {
  const bool vertical = settings_.Format == TInputFormat::Vertical;
  const bool exact = vertical && !settings_.FoldCase;
  const char* const begin = piece.Bytes.data();
  const char* const end = begin + piece.Bytes.size();
  std::uint64_t line = piece.FirstLine;
  for (const char* p = begin; p < end; ++line) {
    if (exact && *p != '<') {
      // Most tokens are short ASCII words: their key comes straight from the piece's bytes (its
      // padding makes the 16 bytes readable), and the line's end is sought only past a tab.
      const std::size_t stop = FirstFieldStop(p);
      if (stop <= TTypeKey::kInPlace && stop < static_cast<std::size_t>(end - p)) {
        std::size_t length = stop;
        const char* next = p + stop + 1;
        if (p[stop] == '\n') {
          if (length > 0 && p[length - 1] == '\r') --length;
        } else {
          const auto* feed = static_cast<const char*>(
              std::memchr(next, '\n', static_cast<std::size_t>(end - next)));
          next = feed ? feed + 1 : end;
        }
        const TTypeKey key = TTypeKey::InPlaceFrom(p, length);
        if (length == 0 || key.Ascii()) {
          if (length > 0) AddToken(key);
          p = next;
          continue;
        }
      }
    }
    const char* newline =
        static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    const char* const next = newline ? newline + 1 : end;
    const char* lineEnd = newline ? newline : end;
    if (lineEnd != p && lineEnd[-1] == '\r') --lineEnd;
    if (lineEnd == p || (vertical && *p == '<')) {
      p = next;
      continue;
    }
    const char* tab =
        static_cast<const char*>(std::memchr(p, '\t', static_cast<std::size_t>(lineEnd - p)));
    const std::string_view field(p, static_cast<std::size_t>((tab ? tab : lineEnd) - p));
    const auto at = static_cast<std::size_t>(p - begin);
    if (vertical) {
      if (!field.empty()) AddToken(TTypeKey::Of(TypeOf(field, piece, at)));
    } else {
      std::uint64_t count = 0;
      if (!tab || field.empty() || !ParseCount(tab + 1, lineEnd, count)) {
        MalformedLine = line;
        return TCountStatus::MalformedLine;
      }
      Pend(TTypeKey::Of(TypeOf(field, piece, at)), count);
      Tokens += count;  // both are at most kMaxCount, so the sum cannot wrap
      if (Tokens > kMaxCount) return TCountStatus::TooManyTokens;
    }
    p = next;
  }
  Flush();
  return TCountStatus::Counted;
}

}  // namespace quorsel
