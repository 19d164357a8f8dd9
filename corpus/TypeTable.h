// The types of a corpus and whether each occurs once or more often, which is all its figures ask:
// Swiss tables (Abseil's flat_hash_set) of 16-byte keys that hold a type of up to 15 bytes of
// UTF-8 in place, and a longer one as a view into an arena that keeps its bytes, with a mark for
// a type seen again. Most words are short, so most look-ups compare two machine words and never
// leave the table, and a word seen often is written to only once. The table is cut into shards by
// hash; a shard belongs to one thread at a time, so that several threads may fill one table, each
// holding the shards it writes to (TypeBatch.h), and tables merge shard by shard on all of them.
#pragma once

#include <absl/container/flat_hash_set.h>
#include <absl/numeric/int128.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

namespace quorsel {

// A type as a table key: 16 bytes. A type of at most kInPlace bytes is kept in place, padded with
// zeros, its length in the last byte; a longer one is a pointer and a length, with kElsewhere in
// the last byte. The top bit of the last byte marks a type seen more than once: it takes no part
// in hashing or equality, so it may change while the key is in a table. Two keys kept in place
// are equal when their two words are, but for the mark.
class TTypeKey {
 public:
  static constexpr std::size_t kInPlace = 15;
  static_assert(std::endian::native == std::endian::little,
                "the last byte is the top of words_[1]");

  TTypeKey() = default;  // the empty type

  // The type at `bytes`, of `size` bytes, at most kInPlace, where 16 bytes may be read: the ones
  // past the type are masked off, so the caller need not copy it first.
  static TTypeKey InPlaceFrom(const char* bytes, std::size_t size) {
    TTypeKey key;
    std::memcpy(key.words_, bytes, sizeof key.words_);
    const auto bits = static_cast<unsigned>(size) * 8;
    if (size < 8) {
      key.words_[0] &= (std::uint64_t{1} << bits) - 1;  // size 0 masks everything off
      key.words_[1] = 0;
    } else {
      key.words_[1] &= (std::uint64_t{1} << (bits - 64)) - 1;
    }
    key.words_[1] |= std::uint64_t{size} << 56;
    return key;
  }

  // Any type; a longer one is only viewed, so `type` must outlive the key.
  static TTypeKey Of(std::string_view type) {
    TTypeKey key;
    if (type.size() <= kInPlace) {
      char bytes[16] = {};
      std::memcpy(bytes, type.data(), type.size());
      return InPlaceFrom(bytes, type.size());
    }
    const char* data = type.data();
    const auto size = static_cast<std::uint32_t>(type.size());
    key.words_[0] = std::bit_cast<std::uint64_t>(data);
    key.words_[1] = size | std::uint64_t{kElsewhere} << 56;
    return key;
  }

  bool InPlace() const { return Last() != kElsewhere; }

  void CopyFrom(const TTypeKey& other) {
    words_[0] = other.words_[0];
    words_[1] = other.words_[1];
  }

  bool Repeated() const { return (words_[1] & kRepeated) != 0; }
  void MarkRepeated() const { words_[1] |= kRepeated; }

  // No byte of the type has its top bit set.
  bool Ascii() const {
    return ((words_[0] | (words_[1] & 0x00FFFFFFFFFFFFFFu)) & 0x8080808080808080u) == 0 &&
           InPlace();
  }

  std::string_view View() const {
    if (InPlace()) {
      return {reinterpret_cast<const char*>(words_), static_cast<std::size_t>(Last())};
    }
    return {std::bit_cast<const char*>(words_[0]), static_cast<std::uint32_t>(words_[1])};
  }

  std::size_t Hash() const {
    if (!InPlace()) return LongHash();
    // One 64 by 64 bit multiplication folded in half: every bit of either word reaches the low
    // bits, which pick the slot, and the high ones, which pick the shard.
    const absl::uint128 product = absl::uint128(words_[0] ^ 0x9E3779B97F4A7C15u) *
                                  ((words_[1] & ~kRepeated) ^ 0xC2B2AE3D27D4EB4Fu);
    return absl::Uint128Low64(product) ^ absl::Uint128High64(product);
  }

  friend bool operator==(const TTypeKey& a, const TTypeKey& b) {
    if (a.words_[0] == b.words_[0] && ((a.words_[1] ^ b.words_[1]) & ~kRepeated) == 0) return true;
    return !a.InPlace() && !b.InPlace() && a.View() == b.View();
  }

 private:
  static constexpr std::uint64_t kElsewhere = 16;
  static constexpr std::uint64_t kRepeated = std::uint64_t{1} << 63;
  std::uint64_t Last() const { return (words_[1] >> 56) & 0x7F; }
  std::size_t LongHash() const;
  mutable std::uint64_t words_[2] = {0, 0};  // mutable for the mark only
};

// A key with its hash, worked out once for the shard, the prefetch and the look-up.
struct THashedKey {
  THashedKey() = default;
  explicit THashedKey(const TTypeKey& key) : Key(key), Hash(key.Hash()) {}
  THashedKey(const TTypeKey& key, std::size_t hash) : Key(key), Hash(hash) {}
  TTypeKey Key;
  std::size_t Hash = 0;
};

struct TTypeHash {
  using is_transparent = void;
  std::size_t operator()(const TTypeKey& key) const { return key.Hash(); }
  std::size_t operator()(const THashedKey& key) const { return key.Hash; }
};

struct TTypeEqual {
  using is_transparent = void;
  static const TTypeKey& Key(const TTypeKey& key) { return key; }
  static const TTypeKey& Key(const THashedKey& key) { return key.Key; }
  template <class A, class B>
  bool operator()(const A& a, const B& b) const {
    return Key(a) == Key(b);
  }
};

// Allocates the table's large arrays on huge pages where the system offers them: the look-ups
// land on random places of a table of many megabytes, and with small pages nearly each one
// would also miss the address cache. With `populate`, every page is mapped at once, for memory
// that is about to be written all over.
void* AllocateLarge(std::size_t bytes, bool populate);
// Frees an array of AllocateLarge, whatever its size; memory it did not hand out stays as it is.
void FreeLarge(void* memory);

template <class T>
struct TLargeAllocator {
  using value_type = T;
  TLargeAllocator() = default;
  template <class U>
  TLargeAllocator(const TLargeAllocator<U>&) {}
  T* allocate(std::size_t n) {
    // A count whose bytes a size_t cannot hold would wrap round to a small array.
    if (n > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(AllocateLarge(n * sizeof(T), true));
  }
  // Not by `n`: Abseil's tables give the size they were growing to when that growth failed.
  void deallocate(T* memory, std::size_t /*n*/) { FreeLarge(memory); }
  friend bool operator==(const TLargeAllocator&, const TLargeAllocator&) { return true; }
};

struct TTypeFigures {
  std::uint64_t Types = 0;
  std::uint64_t Hapax = 0;
};

// The bytes of the types too long to be kept in a key, in blocks that never move, so that a key
// may view them for as long as the arena lives.
class TTypeArena {
 public:
  std::string_view Keep(std::string_view type);
  // Takes over the other arena's blocks, so that the keys viewing them stay valid.
  void TakeBlocks(TTypeArena& other);

 private:
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* free_ = nullptr;
  std::size_t left_ = 0;
};

// Tables are cut into 2^kTypeShardBits shards by the top bits of the types' hashes: enough that
// the threads that fill one table at once (TypeBatch.h) seldom want the same shard, and that a
// shard's growth, when its array is rehashed into one twice the size, is a small part of the whole.
inline constexpr unsigned kTypeShardBits = 6;
inline constexpr std::size_t kTypeShards = std::size_t{1} << kTypeShardBits;
static_assert(sizeof(std::size_t) == 8, "the shard is the top bits of a 64-bit hash");

inline std::size_t ShardIndex(const THashedKey& key) { return key.Hash >> (64 - kTypeShardBits); }

class TTypeTable {
 public:
  // Adds `count` occurrences, at least 1, of a type.
  void Add(std::string_view type, std::uint64_t count) {
    Add(THashedKey(TTypeKey::Of(type)), count);
  }

  // Touches only the key's shard, so that threads holding different shards may add at once.
  void Add(const THashedKey& key, std::uint64_t count);

  // Fetches the table's memory for the key now, so that the look-ups of the next few keys
  // overlap their waits for memory. Reads the key's shard, as Add does.
  void Prefetch(const THashedKey& key) const { ShardOf(key.Hash).prefetch(key); }

  // Merges the other tables into the first, shard by shard on `threads` threads, and returns the
  // figures of the whole. The others are left empty, their arenas moved to the first.
  static TTypeFigures Merge(const std::vector<TTypeTable*>& tables, unsigned threads);

 private:
  friend struct TPartialsAccess;  // Partials.cpp: a frequency list's types written out
  // Each shard's fields (where its arrays are, its size) on a cache line of their own: a thread
  // adding to one shard writes its size, and must not take from other cores the line that the
  // neighbouring shard, held by another thread, reads on every look-up.
  struct alignas(64) TShard
      : absl::flat_hash_set<TTypeKey, TTypeHash, TTypeEqual, TLargeAllocator<TTypeKey>> {};
  static constexpr unsigned kShardBits = kTypeShardBits;

  TShard& ShardOf(const THashedKey& key) { return ShardOf(key.Hash); }
  TShard& ShardOf(std::size_t hash) { return shards_[hash >> (64 - kShardBits)]; }
  const TShard& ShardOf(std::size_t hash) const { return shards_[hash >> (64 - kShardBits)]; }

  std::array<TShard, std::size_t{1} << kShardBits> shards_;
  // An arena for each shard, so that a long type is kept by whoever holds its shard.
  std::array<TTypeArena, std::size_t{1} << kShardBits> arenas_;
};

}  // namespace quorsel
