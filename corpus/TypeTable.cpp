#include "corpus/TypeTable.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace quorsel {

namespace {

constexpr std::size_t kBlockBytes = std::size_t{1} << 20;

}  // namespace

std::string_view TTypeTable::Keep(std::string_view type) {
  if (type.size() > left_) {
    // A long type gets a block of its own, so the current block's rest is not wasted.
    const std::size_t size = std::max(kBlockBytes, type.size());
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
    arenaBytes_ += size;
    if (size == kBlockBytes) {
      free_ = blocks_.back().get();
      left_ = size;
    } else {
      std::memcpy(blocks_.back().get(), type.data(), type.size());
      return {blocks_.back().get(), type.size()};
    }
  }
  char* kept = free_;
  std::memcpy(kept, type.data(), type.size());
  free_ += type.size();
  left_ -= type.size();
  return {kept, type.size()};
}

void TTypeTable::Merge(TTypeTable&& other) {
  if (other.counts_.size() > counts_.size()) std::swap(*this, other);
  for (const auto& [type, count] : other.counts_) {
    // The other table's arena moves here, so its views stay valid without a copy.
    counts_[type] += count;
  }
  for (auto& block : other.blocks_) blocks_.push_back(std::move(block));
  arenaBytes_ += other.arenaBytes_;
  other = TTypeTable();
}

std::uint64_t TTypeTable::Hapax() const {
  return static_cast<std::uint64_t>(std::count_if(
      counts_.begin(), counts_.end(), [](const auto& entry) { return entry.second == 1; }));
}

std::size_t TTypeTable::Bytes() const {
  using TSlot = decltype(counts_)::value_type;
  return counts_.capacity() * (sizeof(TSlot) + 1) + arenaBytes_;
}

}  // namespace quorsel
