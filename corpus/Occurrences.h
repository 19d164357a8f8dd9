// Where each type of a corpus occurs first and second in reading order, which is all the figures
// of its prefixes ask: a prefix of n tokens holds the types whose first occurrence lies before n,
// and of those its hapax legomena are the ones whose second does not. Counting keeps them in a
// table like the type table (TypeTable.h) whose keys carry the two positions, each the number of
// the piece in reading order and the token's index within it, since a thread cannot know how many
// tokens the pieces before its own hold; once all pieces are counted the positions become token
// positions in the corpus. Each type also keeps its number of occurrences, from which the order
// gives the corpus's frequency spectrum. A type takes the type table's memory with slots of 40
// bytes instead of 16.
#pragma once

#include <absl/container/flat_hash_map.h>

#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "corpus/CorpusCount.h"
#include "corpus/TypeTable.h"

namespace quorsel {

// A position while counting: the piece's number in the high half, the token's index within the
// piece in the low half, so that the order of the numbers is the reading order.
inline constexpr unsigned kPieceShift = 32;
inline constexpr std::uint64_t kNowhere = std::numeric_limits<std::uint64_t>::max();

// The first two positions of a type, and how often it occurs; Second is kNowhere for a type seen
// once.
struct TFirstTwo {
  std::uint64_t First = kNowhere;
  std::uint64_t Second = kNowhere;
  std::uint64_t Times = 1;

  // Takes one more position, in any order.
  void See(std::uint64_t position) {
    ++Times;
    if (position < First) {
      Second = First;
      First = position;
    } else if (position < Second) {
      Second = position;
    }
  }
  // The two smallest of both.
  void Join(const TFirstTwo& other) {
    Times += other.Times;
    const std::uint64_t later = std::max(First, other.First);
    First = std::min(First, other.First);
    Second = std::min(later, std::min(Second, other.Second));
  }
};

// A table of types with their first two positions while counting, filled by one thread or, shard
// by shard, by several at once (TypeBatch.h).
class TOccurrenceTable {
 public:
  // One occurrence of a type at `position`. Touches only the key's shard, as TTypeTable::Add.
  void Add(const THashedKey& key, std::uint64_t position);

  // As TTypeTable::Prefetch.
  void Prefetch(const THashedKey& key) const { shards_[ShardIndex(key)].prefetch(key); }

  // Merges the other tables into the first, shard by shard on `threads` threads, each type
  // keeping its two earliest positions, and returns the figures of the whole. The others are left
  // empty.
  static TTypeFigures Merge(const std::vector<TOccurrenceTable*>& tables, unsigned threads);

 private:
  friend class TCorpusOrder;
  using TShard = absl::flat_hash_map<TTypeKey, TFirstTwo, TTypeHash, TTypeEqual,
                                     TLargeAllocator<std::pair<const TTypeKey, TFirstTwo>>>;

  TShard& ShardOf(const THashedKey& key) { return shards_[ShardIndex(key)]; }

  std::array<TShard, kTypeShards> shards_;
  std::array<TTypeArena, kTypeShards> arenas_;  // as the type table's
};

// A counted corpus in reading order (CountCorpus with an order to fill): the figures of any of
// its prefixes, exact.
class TCorpusOrder {
 public:
  // The corpus's tokens, types and hapax legomena.
  TCorpusFigures Whole() const { return whole_; }

  // The figures of the first n tokens for each n of `sizes`, which must rise (or repeat) and
  // not pass the corpus's tokens; std::invalid_argument otherwise. Works on `threads` threads, 0
  // for one per hardware thread.
  std::vector<TCorpusFigures> FiguresAt(std::span<const std::uint64_t> sizes,
                                        unsigned threads = 0) const;

  // The whole corpus's frequency spectrum: a row for each number of occurrences that some type
  // has, in increasing order.
  std::vector<TSpectrumCount> Spectrum() const;

  // Counting's end: the merged table with its figures, and the tokens of each piece by its
  // number.
  void Take(TOccurrenceTable&& table, const TTypeFigures& figures,
            std::vector<std::uint64_t> pieceTokens);

 private:
  TOccurrenceTable table_;
  std::vector<std::uint64_t> pieceStarts_;  // the tokens before each piece
  TCorpusFigures whole_;
};

// The sizes of a growth curve of `points` points (at least 2) over a corpus of `tokens` tokens:
// floor(i * tokens / (points - 1)) for i = 0 ... points - 1. When points - 1 exceeds the tokens,
// sizes repeat.
std::vector<std::uint64_t> CurveSizes(std::uint64_t tokens, std::size_t points);

}  // namespace quorsel
