// The types of a corpus and how often each occurs: a Swiss table (Abseil's flat_hash_map) whose
// keys hold a type of up to 15 bytes of UTF-8 in place, and a longer one as a view into an arena
// that keeps its bytes. Most words are short, so most look-ups never leave the table. A table
// belongs to one thread.
#pragma once

#include <absl/container/flat_hash_map.h>
#include <absl/hash/hash.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace quorsel {

// A type as a table key: 16 bytes, the last of them the length of a type kept in place, or
// kElsewhere for a longer type, whose pointer and length then fill the first 12.
class TTypeKey {
 public:
  static constexpr std::size_t kInPlace = 15;

  // `kept` must outlive the key when the type is longer than kInPlace.
  TTypeKey(std::string_view type, std::string_view kept) {
    if (type.size() <= kInPlace) {
      std::memcpy(bytes_, type.data(), type.size());
      std::memset(bytes_ + type.size(), 0, kInPlace - type.size());
      bytes_[kInPlace] = static_cast<char>(type.size());
    } else {
      const char* data = kept.data();
      const auto size = static_cast<std::uint32_t>(kept.size());
      std::memcpy(bytes_, &data, sizeof data);
      std::memcpy(bytes_ + sizeof data, &size, sizeof size);
      bytes_[kInPlace] = kElsewhere;
    }
  }

  std::string_view View() const {
    if (bytes_[kInPlace] != kElsewhere)
      return {bytes_, static_cast<std::size_t>(static_cast<unsigned char>(bytes_[kInPlace]))};
    const char* data;
    std::uint32_t size;
    std::memcpy(&data, bytes_, sizeof data);
    std::memcpy(&size, bytes_ + sizeof data, sizeof size);
    return {data, size};
  }

 private:
  static constexpr char kElsewhere = 16;
  char bytes_[16];
};

struct TTypeHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view type) const {
    return absl::Hash<std::string_view>{}(type);
  }
  std::size_t operator()(const TTypeKey& key) const { return (*this)(key.View()); }
};

struct TTypeEqual {
  using is_transparent = void;
  static std::string_view View(std::string_view type) { return type; }
  static std::string_view View(const TTypeKey& key) { return key.View(); }
  template <class A, class B>
  bool operator()(const A& a, const B& b) const {
    return View(a) == View(b);
  }
};

// Allocates the table's large arrays on huge pages where the system offers them: the look-ups
// land on random places of a table of many megabytes, and with small pages nearly each one
// would also miss the address cache.
void* AllocateLarge(std::size_t bytes);
void FreeLarge(void* memory, std::size_t bytes);

template <class T>
struct TLargeAllocator {
  using value_type = T;
  TLargeAllocator() = default;
  template <class U>
  TLargeAllocator(const TLargeAllocator<U>&) {}
  T* allocate(std::size_t n) { return static_cast<T*>(AllocateLarge(n * sizeof(T))); }
  void deallocate(T* memory, std::size_t n) { FreeLarge(memory, n * sizeof(T)); }
  friend bool operator==(const TLargeAllocator&, const TLargeAllocator&) { return true; }
};

class TTypeTable {
 public:
  void Add(std::string_view type, std::uint64_t count) {
    // A long type is copied into the arena only when it is new.
    auto entry = counts_.lazy_emplace(type, [&](const auto& construct) {
      construct(TTypeKey(type, type.size() > TTypeKey::kInPlace ? Keep(type) : type), 0);
    });
    entry->second += count;
  }

  // Adds one occurrence of a type a little later: the table's memory for it is fetched now, so
  // that the look-ups of the next few types overlap their waits for memory. The caller keeps
  // the type's bytes unchanged until Flush().
  void AddSoon(std::string_view type) {
    counts_.prefetch(type);
    std::string_view& slot = soon_[soonNext_++ % kAhead];
    if (!slot.empty()) Add(slot, 1);
    slot = type;
  }

  void Flush() {
    for (std::string_view& type : soon_) {
      if (!type.empty()) Add(type, 1);
      type = {};
    }
  }

  // Takes over the other table's types and their storage; merging the smaller into the larger
  // keeps the rehashing small.
  void Merge(TTypeTable&& other);

  std::uint64_t Types() const { return counts_.size(); }
  std::uint64_t Hapax() const;
  // The memory the table holds: its slots and control bytes, and the arena.
  std::size_t Bytes() const;

 private:
  std::string_view Keep(std::string_view type);

  static constexpr std::size_t kAhead = 16;
  std::string_view soon_[kAhead];
  std::size_t soonNext_ = 0;

  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t arenaBytes_ = 0;
  char* free_ = nullptr;
  std::size_t left_ = 0;
  absl::flat_hash_map<TTypeKey, std::uint64_t, TTypeHash, TTypeEqual,
                      TLargeAllocator<std::pair<const TTypeKey, std::uint64_t>>>
      counts_;
};

}  // namespace quorsel
