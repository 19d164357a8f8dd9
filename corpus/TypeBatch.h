// Types on their way from a counting thread into a table that several threads fill at once (the
// type table, or the table of first occurrences): gathered by the shard their hash picks, and
// added a shard's run of hundreds at a time, under the shard's lock. The threads share one table,
// whose memory grows with the types alone, and seldom wait for each other, since they want the
// same shard seldom and take its lock once a run. Standard library and the type table only.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <string_view>

#include "corpus/TypeTable.h"

namespace quorsel {

// A lock a cache line, so that threads taking neighbouring locks do not slow each other.
struct alignas(64) TShardLock {
  std::mutex Mutex;
};

// A lock for each shard of a table that several threads fill; whoever holds it may add to the
// shard. A shard that an addition failed in (memory ran out while it grew) may be left unusable,
// so after a failure no thread adds to the table any more: each throws what the first failure
// threw, so that the fault reported is that one whichever thread's is kept.
struct TShardLocks {
  std::array<TShardLock, kTypeShards> Shards;
  std::atomic<bool> Failed{false};
  std::mutex FaultMutex;
  std::exception_ptr Fault;  // under FaultMutex
};

class TTypeBatch {
 public:
  // What Put returns when the type is in; otherwise it returns the shard whose types must be
  // added first (AddShard), or kAll when all must (AddTo).
  static constexpr std::size_t kPut = kTypeShards;
  static constexpr std::size_t kAll = kTypeShards + 1;

  TTypeBatch() : entries_(std::make_unique_for_overwrite<TEntry[]>(kTypeShards * kPerShard)) {}

  // Puts a type in with its value (a count for the type table, a position for the other). A type
  // not kept in place is copied, so that the bytes it views may change. There is always room
  // once the shard returned, or all, have been added.
  std::size_t Put(const TTypeKey& type, std::uint64_t value) {
    if (!type.InPlace()) return PutElsewhere(type, value);
    const THashedKey key(type);
    const std::size_t s = ShardIndex(key);
    if (counts_[s] == kPerShard) return s;
    entries_[s * kPerShard + counts_[s]++] = {key, value};
    return kPut;
  }

  // Adds the batch's types of shard `s` to `table` (TTypeTable or TOccurrenceTable) under the
  // shard's lock in `locks`; without locks, the table must be this thread's alone.
  template <class TTable>
  void AddShard(TTable& table, TShardLocks* locks, std::size_t s) {
    if (counts_[s] == 0) return;
    if (!locks) return AddRun(table, s);
    const std::unique_lock lock = Take(locks->Shards[s].Mutex);
    AddLocked(table, *locks, s);
  }

  // Adds all the batch's types, as AddShard does, and empties the batch. A shard whose lock
  // another thread holds is come back to after the others.
  template <class TTable>
  void AddTo(TTable& table, TShardLocks* locks) {
    std::array<std::uint16_t, kTypeShards> busy;
    std::size_t busyCount = 0;
    // Each batch starts at a shard of its own, so that threads seldom go through them in step.
    const std::size_t first = (start_ += 7) % kTypeShards;
    for (std::size_t k = 0; k < kTypeShards; ++k) {
      const std::size_t s = (first + k) % kTypeShards;
      if (counts_[s] == 0) continue;
      if (!locks) {
        AddRun(table, s);
        continue;
      }
      std::unique_lock lock(locks->Shards[s].Mutex, std::try_to_lock);
      if (!lock.owns_lock()) {
        busy[busyCount++] = static_cast<std::uint16_t>(s);
        continue;
      }
      AddLocked(table, *locks, s);
    }
    for (std::size_t b = 0; b < busyCount; ++b) AddShard(table, locks, busy[b]);
    elsewhereUsed_ = 0;
  }

 private:
  struct TEntry {
    THashedKey Key;
    std::uint64_t Value = 0;
  };
  // Enough keys a shard that its lock is taken once for a run of hundreds of them.
  static constexpr std::uint32_t kPerShard = 256;
  static constexpr std::size_t kElsewhereBytes = std::size_t{1} << 18;
  // A pause is some tens of nanoseconds: the lock is tried again every microsecond or two, for
  // some tens of them.
  static constexpr int kWaitRounds = 16;
  static constexpr int kPausesARound = 64;
  // How far ahead of the key added the table's memory is fetched.
  static constexpr std::uint32_t kAhead = 16;

  // A shard is held for a run's additions, some microseconds: a thread that finds it held waits
  // for it awake for about as long before it sleeps, since to sleep and be woken again takes
  // longer than that, most of all on a virtual machine.
  static std::unique_lock<std::mutex> Take(std::mutex& mutex) {
    std::unique_lock lock(mutex, std::try_to_lock);
    for (int round = 0; round < kWaitRounds && !lock.owns_lock(); ++round) {
      for (int i = 0; i < kPausesARound; ++i) Pause();
      lock.try_lock();
    }
    if (!lock.owns_lock()) lock.lock();
    return lock;
  }

  static void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }

  template <class TTable>
  void AddRun(TTable& table, std::size_t s) {
    const TEntry* const run = entries_.get() + s * kPerShard;
    const std::uint32_t count = counts_[s];
    for (std::uint32_t i = 0; i < std::min(kAhead, count); ++i) table.Prefetch(run[i].Key);
    for (std::uint32_t i = 0; i < count; ++i) {
      if (i + kAhead < count) table.Prefetch(run[i + kAhead].Key);
      table.Add(run[i].Key, run[i].Value);
    }
    counts_[s] = 0;
  }

  // With the shard's lock held.
  template <class TTable>
  void AddLocked(TTable& table, TShardLocks& locks, std::size_t s) {
    if (locks.Failed.load()) {
      const std::lock_guard lock(locks.FaultMutex);
      std::rethrow_exception(locks.Fault);
    }
    try {
      AddRun(table, s);
    } catch (...) {
      {
        const std::lock_guard lock(locks.FaultMutex);
        if (!locks.Fault) locks.Fault = std::current_exception();
      }
      locks.Failed.store(true);
      throw;
    }
  }

  std::size_t PutElsewhere(const TTypeKey& type, std::uint64_t value) {
    const std::string_view bytes = type.View();
    const THashedKey key(type);
    // The bytes are looked at before the shard: adding one shard leaves them as they are, so
    // once the shard returned is added, the type has room.
    if (bytes.size() > elsewhereCapacity_ - elsewhereUsed_) {
      if (elsewhereUsed_ > 0) return kAll;
      // No key views these bytes yet, so they may be replaced.
      elsewhereCapacity_ = std::max(kElsewhereBytes, bytes.size());
      elsewhere_ = std::make_unique_for_overwrite<char[]>(elsewhereCapacity_);
    }
    const std::size_t s = ShardIndex(key);
    if (counts_[s] == kPerShard) return s;
    char* const kept = elsewhere_.get() + elsewhereUsed_;
    std::memcpy(kept, bytes.data(), bytes.size());
    elsewhereUsed_ += bytes.size();
    entries_[s * kPerShard + counts_[s]++] = {
        THashedKey(TTypeKey::Of({kept, bytes.size()}), key.Hash), value};
    return kPut;
  }

  // Shard s's types are entries_[s * kPerShard] onwards, counts_[s] of them.
  std::unique_ptr<TEntry[]> entries_;
  std::array<std::uint32_t, kTypeShards> counts_{};
  std::size_t start_ = 0;
  // The bytes of the batch's types not kept in place.
  std::unique_ptr<char[]> elsewhere_;
  std::size_t elsewhereCapacity_ = 0;
  std::size_t elsewhereUsed_ = 0;
};

}  // namespace quorsel
