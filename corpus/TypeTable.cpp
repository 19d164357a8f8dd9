#include "corpus/TypeTable.h"

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <absl/hash/hash.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>

#include "threads/Workers.h"

namespace quorsel {

namespace {

constexpr std::size_t kBlockBytes = std::size_t{1} << 20;

constexpr std::size_t kHugePage = std::size_t{2} << 20;

// Arrays from this size on are mapped on their own, on huge pages, so that freeing one gives its
// pages back. Smaller ones come from the heap: each mapping, unmapping and filling of a mapping
// takes the process's lock of its memory map, which page faults need too, and the many smaller
// arrays of shards growing on several threads at once kept the threads waiting for it.
constexpr std::size_t kMapped = kHugePage;

// What AllocateLarge keeps in the 16 bytes before each array, so that FreeLarge gives back what
// was taken and nothing else: Abseil's tables set the capacity they grow to before they allocate
// it, and when that allocation fails, they free their old array (or, before their first one,
// their static empty group) with the size of the array that could not be had. Freed with that
// size, an array would take the mappings after it along, a library's code among them.
struct TArrayHeader {
  std::uintptr_t Check;  // the array's address scrambled: other memory holds another value here
  std::size_t Mapped;    // bytes mapped from the page before the array; 0 from operator new
};
static_assert(sizeof(TArrayHeader) == 16, "arrays stay aligned as operator new aligns them");
// After a growth that failed, an Abseil table's destructor also runs over as many slots as it
// was growing to, of the old array and past it, taking the bytes there for control bytes: only
// a key without a destructor makes that harmless.
static_assert(std::is_trivially_destructible_v<TTypeKey>, "a failed growth destroys no slot");

std::uintptr_t CheckOf(const void* memory) {
  return reinterpret_cast<std::uintptr_t>(memory) ^ std::uintptr_t{0x5157F3A4C2E1B067u};
}

TArrayHeader* HeaderOf(void* memory) { return static_cast<TArrayHeader*>(memory) - 1; }

}  // namespace

void* AllocateLarge(std::size_t bytes, [[maybe_unused]] bool populate) {
  // No size that the header and the alignment could wrap round.
  if (bytes > std::numeric_limits<std::size_t>::max() - 2 * kHugePage) throw std::bad_alloc();
#ifdef __linux__
  if (bytes >= kMapped) {
    // A page in front for the header; huge pages need an aligned start: map a huge page more,
    // and give back what lies outside.
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t extra = bytes >= kHugePage ? kHugePage : 0;
    const std::size_t length = page + bytes + extra;
    void* mapped =
        mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    auto* const first = static_cast<char*>(mapped);
    char* start = first + page;
    if (extra > 0) {
      start = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(start) + kHugePage - 1) &
                                      ~(kHugePage - 1));
      if (start - page != first) munmap(first, static_cast<std::size_t>(start - page - first));
    }
    // The tail starts at the page after the array's last byte: munmap takes whole pages only.
    const std::size_t arrayPages = (bytes + page - 1) & ~(page - 1);
    char* const tail = start + arrayPages;
    char* const end = first + ((length + page - 1) & ~(page - 1));
    if (tail < end) munmap(tail, static_cast<std::size_t>(end - tail));
    *HeaderOf(start) = {CheckOf(start), page + arrayPages};
    if (extra > 0) madvise(start, bytes, MADV_HUGEPAGE);  // advice only: small pages serve too
#ifdef MADV_POPULATE_WRITE
    // One call maps them all instead of a fault each. Advice only: a kernel without it faults
    // them in one by one.
    if (populate) madvise(start, bytes, MADV_POPULATE_WRITE);
#endif
    return start;
  }
#endif
  auto* header = static_cast<TArrayHeader*>(::operator new(sizeof(TArrayHeader) + bytes));
  *header = {CheckOf(header + 1), 0};
  return header + 1;
}

void FreeLarge(void* memory) {
  TArrayHeader* const header = HeaderOf(memory);
  if (header->Check != CheckOf(memory)) return;  // not handed out by AllocateLarge
#ifdef __linux__
  if (header->Mapped > 0) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    munmap(static_cast<char*>(memory) - page, header->Mapped);
    return;
  }
#endif
  ::operator delete(header);
}

std::size_t TTypeKey::LongHash() const {
  const std::string_view type = View();
  return absl::Hash<absl::string_view>{}(absl::string_view(type.data(), type.size()));
}

void TTypeTable::Add(const THashedKey& key, std::uint64_t count) {
  // A long type is copied into the arena only when it is new.
  bool added = false;
  const auto entry = ShardOf(key).lazy_emplace(key, [&](const auto& construct) {
    const TTypeKey kept =
        key.Key.InPlace() ? key.Key : TTypeKey::Of(arenas_[ShardIndex(key)].Keep(key.Key.View()));
    if (count > 1) kept.MarkRepeated();
    construct(kept);
    added = true;
  });
  // A word seen often is marked once: later sightings only read its key.
  if (!added && !entry->Repeated()) entry->MarkRepeated();
}

std::string_view TTypeArena::Keep(std::string_view type) {
  if (type.size() > left_) {
    // A long type gets a block of its own, so the current block's rest is not wasted.
    const std::size_t size = std::max(kBlockBytes, type.size());
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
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

void TTypeArena::TakeBlocks(TTypeArena& other) {
  for (auto& block : other.blocks_) blocks_.push_back(std::move(block));
  other.blocks_.clear();
  other.free_ = nullptr;
  other.left_ = 0;
}

TTypeFigures TTypeTable::Merge(const std::vector<TTypeTable*>& tables, unsigned threads) {
  TTypeTable& whole = *tables.front();
  for (TTypeTable* other : tables) {
    if (other == &whole) continue;
    // The arenas move, so the views of the other tables' keys stay valid without a copy.
    for (std::size_t s = 0; s < whole.arenas_.size(); ++s)
      whole.arenas_[s].TakeBlocks(other->arenas_[s]);
  }
  threads = std::clamp<unsigned>(threads, 1, static_cast<unsigned>(whole.shards_.size()));
  std::vector<TTypeFigures> figures(threads);
  auto mergeShards = [&](unsigned thread) {
    for (std::size_t s = thread; s < whole.shards_.size(); s += threads) {
      TShard& shard = whole.shards_[s];
      for (TTypeTable* table : tables) {
        if (table == &whole) continue;
        TShard& other = table->shards_[s];
        // Merging the smaller into the larger keeps the rehashing small.
        if (other.size() > shard.size()) std::swap(shard, other);
        for (const TTypeKey& type : other) {
          const auto [entry, added] = shard.insert(type);
          if (!added) entry->MarkRepeated();
        }
        TShard().swap(other);  // its memory goes back now, not at the end
      }
      figures[thread].Types += shard.size();
      figures[thread].Hapax += static_cast<std::uint64_t>(std::count_if(
          shard.begin(), shard.end(), [](const TTypeKey& type) { return !type.Repeated(); }));
    }
  };
  RunWorkers(threads, mergeShards);
  TTypeFigures total;
  for (const TTypeFigures& part : figures) {
    total.Types += part.Types;
    total.Hapax += part.Hapax;
  }
  return total;
}

}  // namespace quorsel
