// The types of a corpus and how often each occurs: a Swiss table (Abseil's flat_hash_map) of
// views into an arena that holds each type's UTF-8 bytes once. A table belongs to one thread.
#pragma once

#include <absl/container/flat_hash_map.h>

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace quorsel {

class TTypeTable {
 public:
  void Add(std::string_view type, std::uint64_t count) {
    // The key is copied into the arena only when the type is new.
    auto entry =
        counts_.lazy_emplace(type, [&](const auto& construct) { construct(Keep(type), 0); });
    entry->second += count;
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

  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t arenaBytes_ = 0;
  char* free_ = nullptr;
  std::size_t left_ = 0;
  absl::flat_hash_map<std::string_view, std::uint64_t> counts_;
};

}  // namespace quorsel
