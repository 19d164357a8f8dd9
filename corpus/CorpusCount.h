// Counting a corpus: its tokens, its types and its hapax legomena, read from files in one of the
// formats corpus linguists keep their data in. Standard library only in this header: its types
// are the target quorsel_count_types, which the command layer uses without the counting;
// CountCorpus is quorsel_corpus, whose implementation uses ICU for word boundaries and case
// folding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quorsel {

enum class TInputFormat {
  Text,           // UTF-8 running text, words by Unicode's word boundary rules
  Vertical,       // one token per line, the first tab-separated field; `<` lines are tags
  FrequencyList,  // one type per line: item, tab, count
};

// The three figures of a corpus, or of a prefix of it.
struct TCorpusFigures {
  std::uint64_t Tokens = 0;
  std::uint64_t Types = 0;
  std::uint64_t Hapax = 0;
  friend bool operator==(const TCorpusFigures&, const TCorpusFigures&) = default;
};

// One row of a corpus's frequency spectrum: the types that occur exactly Times times.
struct TSpectrumCount {
  std::uint64_t Times = 0;
  std::uint64_t Types = 0;
  friend bool operator==(const TSpectrumCount&, const TSpectrumCount&) = default;
};

struct TCountSettings {
  TInputFormat Format = TInputFormat::Text;
  bool FoldCase = false;
  // Types are compared in Unicode's normalisation form C (composed), and folded after it; in a
  // frequency list, items that become equal add up.
  bool Normalize = false;
  // Running text's words all found by ICU's break iterator, without the fast path for simple
  // runs: the reference the fast path is tested against.
  bool IcuOnly = false;
  // Counting threads; 0 for one per hardware thread.
  unsigned Threads = 0;
  // Files are handed to the threads in pieces of about this size, cut at a line break (or, in
  // text without one near, after white space or punctuation, or at a word boundary).
  std::size_t PieceSize = std::size_t{1} << 20;
};

// The largest count a frequency list may give, and the largest total: beyond it a double, and
// so the calculation, no longer holds every whole number.
inline constexpr std::uint64_t kMaxCount = std::uint64_t{1} << 53;

enum class TCountStatus {
  Counted,
  CannotOpen,     // File could not be opened; SystemError says why
  CannotRead,     // reading File failed; SystemError says why
  MalformedLine,  // Line of File in a frequency list is not item, tab, count from 1 to kMaxCount
  TooManyTokens,  // a frequency list whose counts add up to more than kMaxCount
  Cancelled,
};

struct TCountResult {
  TCountStatus Status = TCountStatus::Counted;
  std::uint64_t Tokens = 0;
  std::uint64_t Types = 0;
  std::uint64_t Hapax = 0;
  std::size_t File = 0;  // index into the file list, for the failing statuses
  std::uint64_t Line = 0;
  int SystemError = 0;
  // Bytes of invalid UTF-8 counted as U+FFFD, and where the first of them was.
  std::uint64_t ReplacedBytes = 0;
  std::size_t FirstReplacedFile = 0;
  std::uint64_t FirstReplacedOffset = 0;
};

// What the counting sees of the program that runs it. Both are called from the calling thread
// only: between pieces of input, and CancelRequested also every few hundredths of a second while
// a read waits for input that has not come (a FIFO without a writer, an idle pipe).
class TCountObserver {
 public:
  virtual ~TCountObserver() = default;
  // Bytes read so far, and the total size of the files (0 when a size is unknown).
  virtual void Progress(std::uint64_t /*bytesRead*/, std::uint64_t /*totalBytes*/) {}
  virtual bool CancelRequested() { return false; }
};

class TCorpusOrder;  // Occurrences.h
class TTypeTable;    // TypeTable.h

// Counts the files as one corpus; the name "-" is standard input. Names are UTF-8 (on POSIX
// systems, the bytes of the name as they are; on Windows, any name, in the ANSI code page or not).
// A FIFO is read once a writer has opened it, to the writer's end. With an order, it also keeps
// where each type occurs first and second, so that the order can then give the figures of any
// prefix of the corpus; a frequency list has no order (std::invalid_argument). The order is
// filled only when the status is Counted. Without an order, `types` (when given) receives the
// counted table of types, on the same condition.
TCountResult CountCorpus(const std::vector<std::string>& files, const TCountSettings& settings,
                         TCountObserver& observer, TCorpusOrder* order = nullptr,
                         TTypeTable* types = nullptr);

}  // namespace quorsel
