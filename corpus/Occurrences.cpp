#include "corpus/Occurrences.h"

#include <absl/numeric/int128.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <thread>

#include "threads/Workers.h"

namespace quorsel {

namespace {

constexpr std::uint64_t kIndexMask = (std::uint64_t{1} << kPieceShift) - 1;
constexpr unsigned kShards = 1u << kTypeShardBits;

// Shard by shard on `threads` threads: shard s goes to thread s % threads.
template <class TWork>
void ForShards(std::size_t shards, unsigned threads, TWork&& work) {
  threads = std::clamp<unsigned>(threads, 1, static_cast<unsigned>(shards));
  RunWorkers(threads, [&](unsigned thread) {
    for (std::size_t s = thread; s < shards; s += threads) work(thread, s);
  });
}

}  // namespace

void TOccurrenceTable::Add(const THashedKey& key, std::uint64_t position) {
  bool added = false;
  const auto entry = ShardOf(key).lazy_emplace(key, [&](const auto& construct) {
    const TTypeKey kept =
        key.Key.InPlace() ? key.Key : TTypeKey::Of(arenas_[ShardIndex(key)].Keep(key.Key.View()));
    construct(kept, TFirstTwo{position, kNowhere});
    added = true;
  });
  if (!added) entry->second.See(position);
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
    for (TOccurrenceTable* table : tables) {
      if (table == &whole) continue;
      TShard& other = table->shards_[s];
      // Joining is symmetric, so the smaller may go into the larger.
      if (other.size() > shard.size()) std::swap(shard, other);
      for (const auto& [type, positions] : other) {
        const auto [entry, added] = shard.try_emplace(type, positions);
        if (!added) entry->second.Join(positions);
      }
      TShard().swap(other);
    }
    parts[thread].Types += shard.size();
    parts[thread].Hapax +=
        static_cast<std::uint64_t>(std::count_if(shard.begin(), shard.end(), [](const auto& entry) {
          return entry.second.Second == kNowhere;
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
                        std::vector<std::uint64_t> pieceTokens) {
  table_ = std::move(table);
  pieceStarts_ = std::move(pieceTokens);
  std::uint64_t tokens = 0;
  for (std::uint64_t& start : pieceStarts_) tokens += std::exchange(start, tokens);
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
  auto tokenOf = [&](std::uint64_t position) {
    return pieceStarts_[position >> kPieceShift] + (position & kIndexMask);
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
      ++first[pointOf(tokenOf(positions.First))];
      if (positions.Second != kNowhere) ++second[pointOf(tokenOf(positions.Second))];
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
  for (const TOccurrenceTable::TShard& shard : table_.shards_) {
    for (const auto& [type, positions] : shard) ++types[positions.Times];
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
    sizes[i] = static_cast<std::uint64_t>(absl::uint128(i) * tokens / (points - 1));
  }
  return sizes;
}

}  // namespace quorsel
