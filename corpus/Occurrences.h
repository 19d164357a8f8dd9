// Where each type of a corpus occurs first and second in reading order, which is all the figures
// of its prefixes ask: a prefix of n tokens holds the types whose first occurrence lies before n,
// and of those its hapax legomena are the ones whose second does not. Counting keeps them in a
// table like the type table (TypeTable.h) whose keys carry the two positions, each the bytes of
// all the pieces before the token's own plus the token's index within its piece, since a thread
// cannot know how many tokens the pieces before its own hold; once all pieces are counted the
// positions become token positions in the corpus. Each type also keeps its number of occurrences,
// from which the order gives the corpus's frequency spectrum. A type takes the type table's
// memory with slots of 32 bytes instead of 16.
#pragma once

#include <absl/container/flat_hash_map.h>

#include <algorithm>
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

// A position takes 48 bits. While counting, a piece holds no more tokens than bytes, so each
// piece's positions lie below the next piece's first and their order is the reading order;
// counting in order refuses a corpus whose bytes reach kNowhere (256 TiB).
inline constexpr unsigned kPositionBits = 48;
inline constexpr std::uint64_t kNowhere = (std::uint64_t{1} << kPositionBits) - 1;

// The first two positions of a type, and how often it occurs; Second is kNowhere for a type seen
// once. 16 bytes, so that with its key a slot takes 32.
class TFirstTwo {
 public:
  // Both positions at most kNowhere; `times` as Times() gives it.
  explicit TFirstTwo(std::uint64_t first, std::uint64_t second = kNowhere, std::uint32_t times = 1)
      : firstLow_(static_cast<std::uint32_t>(first)),
        secondLow_(static_cast<std::uint32_t>(second)),
        firstHigh_(static_cast<std::uint16_t>(first >> 32)),
        secondHigh_(static_cast<std::uint16_t>(second >> 32)),
        times_(times) {}

  std::uint64_t First() const { return std::uint64_t{firstHigh_} << 32 | firstLow_; }
  std::uint64_t Second() const { return std::uint64_t{secondHigh_} << 32 | secondLow_; }
  // The occurrences modulo 2^32. How many times a type's count passed a multiple of 2^32 is
  // kept beside it, by whoever keeps the type (TOccurrenceTable), as See and Join report it.
  std::uint32_t Times() const { return times_; }

  // Takes one more position, in any order. True when the count passed a multiple of 2^32.
  [[nodiscard]] bool See(std::uint64_t position) {
    const std::uint64_t first = First();
    if (position < first) {
      *this = TFirstTwo(position, first, times_);
    } else if (position < Second()) {
      *this = TFirstTwo(first, position, times_);
    }
    return ++times_ == 0;
  }
  // The two smallest of both, and the sum of the counts. True when the sum passed a multiple of
  // 2^32.
  [[nodiscard]] bool Join(const TFirstTwo& other) {
    const std::uint64_t later = std::max(First(), other.First());
    const std::uint32_t times = times_ + other.times_;
    const bool passed = times < times_;
    *this = TFirstTwo(std::min(First(), other.First()),
                      std::min(later, std::min(Second(), other.Second())), times);
    return passed;
  }

 private:
  std::uint32_t firstLow_;
  std::uint32_t secondLow_;
  std::uint16_t firstHigh_;
  std::uint16_t secondHigh_;
  std::uint32_t times_;
};

// A table of types with their first two positions while counting, filled by one thread or, shard
// by shard, by several at once (TypeBatch.h).
class TOccurrenceTable {
 public:
  // One occurrence of a type at `position`, below kNowhere. Touches only the key's shard, as
  // TTypeTable::Add.
  void Add(const THashedKey& key, std::uint64_t position);

  // A type as another count of it found it: `value`, and `carries` times 2^32 occurrences more
  // than value.Times(). Touches only the key's shard.
  void Join(const THashedKey& key, const TFirstTwo& value, std::uint64_t carries = 0);

  // As TTypeTable::Prefetch.
  void Prefetch(const THashedKey& key) const { shards_[ShardIndex(key)].prefetch(key); }

  // Merges the other tables into the first, shard by shard on `threads` threads, each type
  // keeping its two earliest positions, and returns the figures of the whole. The others are left
  // empty.
  static TTypeFigures Merge(const std::vector<TOccurrenceTable*>& tables, unsigned threads);

 private:
  friend class TCorpusOrder;
  friend struct TPartialsAccess;  // Partials.cpp: a part's types written out and read back
  // A cache line for each shard's fields, as the type table's.
  struct alignas(64) TShard
      : absl::flat_hash_map<TTypeKey, TFirstTwo, TTypeHash, TTypeEqual,
                            TLargeAllocator<std::pair<const TTypeKey, TFirstTwo>>> {};
  // A slot holds one of these.
  static_assert(sizeof(TShard::value_type) == 32, "a type takes its key and 16 bytes");
  // For the few types whose count passed 2^32: how many times it did. Their keys are the shard's.
  using TCarries = absl::flat_hash_map<TTypeKey, std::uint64_t, TTypeHash, TTypeEqual>;

  TShard& ShardOf(const THashedKey& key) { return shards_[ShardIndex(key)]; }
  // The type's exact number of occurrences.
  std::uint64_t Times(std::size_t shard, const TTypeKey& type, const TFirstTwo& value) const;

  std::array<TShard, kTypeShards> shards_;
  std::array<TCarries, kTypeShards> carries_;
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

  // Counting's end: the merged table with its figures, and each piece's first position and
  // tokens, in reading order. Makes the positions token positions on `threads` threads.
  void Take(TOccurrenceTable&& table, const TTypeFigures& figures,
            const std::vector<std::pair<std::uint64_t, std::uint64_t>>& pieces,
            unsigned threads = 2);

 private:
  friend struct TPartialsAccess;
  TOccurrenceTable table_;  // with token positions
  TCorpusFigures whole_;
};

// The sizes of a growth curve of `points` points (at least 2) over a corpus of `tokens` tokens:
// floor(i * tokens / (points - 1)) for i = 0 ... points - 1. When points - 1 exceeds the tokens,
// sizes repeat.
std::vector<std::uint64_t> CurveSizes(std::uint64_t tokens, std::size_t points);

}  // namespace quorsel
