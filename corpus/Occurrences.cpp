#include "corpus/Occurrences.h"

#include <absl/numeric/int128.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <stdexcept>
#include <thread>

#include "threads/Workers.h"

namespace quorsel {

namespace {

constexpr unsigned kShards = 1u << kTypeShardBits;

// Shard by shard on `threads` threads: shard s goes to thread s % threads.
template <class TWork>
void ForShards(std::size_t shards, unsigned threads, TWork&& work) {
  threads = std::clamp<unsigned>(threads, 1, static_cast<unsigned>(shards));
  RunWorkers(threads, [&](unsigned thread) {
    for (std::size_t s = thread; s < shards; s += threads) work(thread, s);
  });
}

// The type's entry, and whether it was not there and now holds `value`.
template <class TShard>
std::pair<typename TShard::iterator, bool> Emplace(TShard& shard, TTypeArena& arena,
                                                   const THashedKey& key, const TFirstTwo& value) {
  bool added = false;
  const auto entry = shard.lazy_emplace(key, [&](const auto& construct) {
    construct(key.Key.InPlace() ? key.Key : TTypeKey::Of(arena.Keep(key.Key.View())), value);
    added = true;
  });
  return {entry, added};
}

}  // namespace

void TOccurrenceTable::Add(const THashedKey& key, std::uint64_t position) {
  const std::size_t s = ShardIndex(key);
  const auto [entry, added] = Emplace(shards_[s], arenas_[s], key, TFirstTwo(position));
  if (!added && entry->second.See(position)) ++carries_[s][entry->first];
}

void TOccurrenceTable::Join(const THashedKey& key, const TFirstTwo& value, std::uint64_t carries) {
  const std::size_t s = ShardIndex(key);
  const auto [entry, added] = Emplace(shards_[s], arenas_[s], key, value);
  if (!added && entry->second.Join(value)) ++carries;
  if (carries > 0) carries_[s][entry->first] += carries;
}

std::uint64_t TOccurrenceTable::Times(std::size_t shard, const TTypeKey& type,
                                      const TFirstTwo& value) const {
  const TCarries& carries = carries_[shard];
  if (carries.empty()) return value.Times();
  const auto carried = carries.find(type);
  return carried == carries.end() ? value.Times() : (carried->second << 32) + value.Times();
}

TTypeFigures TOccurrenceTable::Merge(const std::vector<TOccurrenceTable*>& tables,
                                     unsigned threads) {
  TOccurrenceTable& whole = *tables.front();
  for (TOccurrenceTable* other : tables) {
    if (other == &whole) continue;
    for (std::size_t s = 0; s < whole.arenas_.size(); ++s)
      whole.arenas_[s].TakeBlocks(other->arenas_[s]);
  }
  std::vector<TTypeFigures> parts(std::clamp<unsigned>(threads, 1, kShards));
  ForShards(whole.shards_.size(), threads, [&](unsigned thread, std::size_t s) {
    TShard& shard = whole.shards_[s];
    TCarries& carries = whole.carries_[s];
    for (TOccurrenceTable* table : tables) {
      if (table == &whole) continue;
      TShard& other = table->shards_[s];
      TCarries& otherCarries = table->carries_[s];
      // Joining is symmetric, so the smaller may go into the larger.
      if (other.size() > shard.size()) std::swap(shard, other);
      for (const auto& [type, positions] : other) {
        const auto [entry, added] = shard.try_emplace(type, positions);
        if (!added && entry->second.Join(positions)) ++carries[entry->first];
      }
      // The passes of both tables add up, whichever shard went into which; their keys lie in
      // the arenas taken over above.
      for (const auto& [type, carried] : otherCarries) carries[type] += carried;
      TShard().swap(other);
      TCarries().swap(otherCarries);
    }
    parts[thread].Types += shard.size();
    parts[thread].Hapax +=
        static_cast<std::uint64_t>(std::count_if(shard.begin(), shard.end(), [](const auto& entry) {
          return entry.second.Second() == kNowhere;
        }));
  });
  TTypeFigures total;
  for (const TTypeFigures& part : parts) {
    total.Types += part.Types;
    total.Hapax += part.Hapax;
  }
  return total;
}

void TCorpusOrder::Take(TOccurrenceTable&& table, const TTypeFigures& figures,
                        const std::vector<std::pair<std::uint64_t, std::uint64_t>>& pieces,
                        unsigned threads) {
  table_ = std::move(table);
  // Each piece's first position, and the tokens before it.
  std::vector<std::uint64_t> starts, tokensBefore;
  starts.reserve(pieces.size());
  tokensBefore.reserve(pieces.size());
  std::uint64_t tokens = 0;
  for (const auto& [start, pieceTokens] : pieces) {
    starts.push_back(start);
    tokensBefore.push_back(tokens);
    tokens += pieceTokens;
  }
  // A position lies in the last piece that starts at or before it. Positions fall in buckets of
  // 2^shift, about as wide as a piece on average: the pieces that may hold a bucket's positions
  // are the one its first lies in and those that start in it, searched without branches, which
  // would guess wrong half the time.
  const std::uint64_t first = starts.empty() ? 0 : starts.front();
  const std::uint64_t span = starts.empty() ? 0 : starts.back() - first;
  const auto shift = static_cast<unsigned>(
      std::bit_width(std::max<std::uint64_t>(span / std::max<std::size_t>(starts.size(), 1), 1)) -
      1);
  std::vector<std::size_t> bucketPiece((span >> shift) + 1);  // the piece of its first position
  for (std::size_t b = 0, piece = 0; b < bucketPiece.size(); ++b) {
    const std::uint64_t at = first + (std::uint64_t{b} << shift);
    while (piece + 1 < starts.size() && starts[piece + 1] <= at) ++piece;
    bucketPiece[b] = piece;
  }
  auto tokenOf = [&](std::uint64_t position) {
    const auto b = static_cast<std::size_t>(
        std::min<std::uint64_t>((position - first) >> shift, bucketPiece.size() - 1));
    std::size_t piece = bucketPiece[b];
    const std::size_t end = b + 1 < bucketPiece.size() ? bucketPiece[b + 1] + 1 : starts.size();
    for (std::size_t left = end - piece; left > 1;) {
      const std::size_t half = left / 2;
      piece = starts[piece + half] <= position ? piece + half : piece;
      left -= half;
    }
    return tokensBefore[piece] + (position - starts[piece]);
  };
  ForShards(table_.shards_.size(), threads, [&](unsigned, std::size_t s) {
    for (auto& [type, positions] : table_.shards_[s]) {
      const std::uint64_t second = positions.Second();
      positions = TFirstTwo(tokenOf(positions.First()),
                            second == kNowhere ? kNowhere : tokenOf(second), positions.Times());
    }
  });
  whole_ = {tokens, figures.Types, figures.Hapax};
}

std::vector<TCorpusFigures> TCorpusOrder::FiguresAt(std::span<const std::uint64_t> sizes,
                                                    unsigned threads) const {
  if (!std::is_sorted(sizes.begin(), sizes.end()) ||
      (!sizes.empty() && sizes.back() > whole_.Tokens)) {
    throw std::invalid_argument("prefix sizes must rise and stay within the corpus");
  }
  const std::size_t points = sizes.size();
  if (points == 0) return {};
  const std::uint64_t last = sizes.back();
  // The number of sizes that do not pass `position`: the first point whose prefix holds it. For
  // the sizes of a curve, floor(i * last / (points - 1)), that is about (position + 1) *
  // (points - 1) / last, which is tried first and put right in a step or two; other sizes are
  // searched.
  const double scale = last > 0 ? static_cast<double>(points - 1) / static_cast<double>(last) : 0.0;
  auto pointOf = [&](std::uint64_t position) -> std::size_t {
    const double guess = std::ceil(static_cast<double>(position + 1) * scale);
    std::size_t g = guess < static_cast<double>(points) ? static_cast<std::size_t>(guess) : points;
    for (int step = 0; step < 4; ++step) {
      if (g > 0 && sizes[g - 1] > position) {
        --g;
      } else if (g < points && sizes[g] <= position) {
        ++g;
      } else {
        return g;
      }
    }
    return static_cast<std::size_t>(std::upper_bound(sizes.begin(), sizes.end(), position) -
                                    sizes.begin());
  };

  // Per thread, how many types first occur (and occur a second time) at each point.
  if (threads == 0) threads = std::thread::hardware_concurrency();
  const unsigned used = std::clamp<unsigned>(threads, 1, kShards);
  std::vector<std::vector<std::uint64_t>> firsts(used), seconds(used);
  ForShards(table_.shards_.size(), used, [&](unsigned thread, std::size_t s) {
    std::vector<std::uint64_t>& first = firsts[thread];
    std::vector<std::uint64_t>& second = seconds[thread];
    if (first.empty()) first.assign(points + 1, 0), second.assign(points + 1, 0);
    for (const auto& [type, positions] : table_.shards_[s]) {
      ++first[pointOf(positions.First())];
      if (positions.Second() != kNowhere) ++second[pointOf(positions.Second())];
    }
  });
  std::vector<TCorpusFigures> figures(points);
  std::uint64_t types = 0;
  std::uint64_t repeated = 0;
  for (std::size_t i = 0; i < points; ++i) {
    for (unsigned t = 0; t < used; ++t) {
      if (firsts[t].empty()) continue;
      types += firsts[t][i];
      repeated += seconds[t][i];
    }
    figures[i] = {sizes[i], types, types - repeated};
  }
  return figures;
}

std::vector<TSpectrumCount> TCorpusOrder::Spectrum() const {
  // A corpus has few distinct frequencies (about the square root of its tokens at most), so a
  // map from each to its types stays small however many types there are.
  absl::flat_hash_map<std::uint64_t, std::uint64_t> types;
  for (std::size_t s = 0; s < table_.shards_.size(); ++s) {
    for (const auto& [type, positions] : table_.shards_[s])
      ++types[table_.Times(s, type, positions)];
  }
  std::vector<TSpectrumCount> rows;
  rows.reserve(types.size());
  for (const auto& [times, count] : types) rows.push_back({times, count});
  std::sort(rows.begin(), rows.end(),
            [](const TSpectrumCount& a, const TSpectrumCount& b) { return a.Times < b.Times; });
  return rows;
}

std::vector<std::uint64_t> CurveSizes(std::uint64_t tokens, std::size_t points) {
  if (points < 2) throw std::invalid_argument("a curve has at least 2 points");
  std::vector<std::uint64_t> sizes(points);
  for (std::size_t i = 0; i < points; ++i) {
    // The product can pass 64 bits, so it is formed in 128. For 10 tokens and 4 points the sizes
    // are 0, 3, 6 and 10.
    sizes[i] = static_cast<std::uint64_t>(absl::uint128(i) * tokens / (points - 1));
  }
  return sizes;
}

}  // namespace quorsel
