#include "corpus/TypeTable.h"

#ifdef __linux__
#include <sys/mman.h>
#endif

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace quorsel {

namespace {

constexpr std::size_t kBlockBytes = std::size_t{1} << 20;

constexpr std::size_t kHugePage = std::size_t{2} << 20;

}  // namespace

void* AllocateLarge(std::size_t bytes) {
#ifdef __linux__
  if (bytes >= kHugePage) {
    // Huge pages need an aligned start: map a page more, and give back what lies outside.
    void* mapped = mmap(nullptr, bytes + kHugePage, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    auto* start = static_cast<char*>(mapped);
    auto* aligned = reinterpret_cast<char*>(
        (reinterpret_cast<std::uintptr_t>(start) + kHugePage - 1) & ~(kHugePage - 1));
    if (aligned != start) munmap(start, static_cast<std::size_t>(aligned - start));
    munmap(aligned + bytes, static_cast<std::size_t>(start + kHugePage - aligned));
    madvise(aligned, bytes, MADV_HUGEPAGE);  // advice only: without it, small pages serve
    return aligned;
  }
#endif
  return ::operator new(bytes);
}

void FreeLarge(void* memory, std::size_t bytes) {
#ifdef __linux__
  if (bytes >= kHugePage) {
    munmap(memory, bytes);
    return;
  }
#endif
  ::operator delete(memory, bytes);
}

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
    counts_.try_emplace(type, 0).first->second += count;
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
