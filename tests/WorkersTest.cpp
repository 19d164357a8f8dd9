// The one way the project runs workers on threads: every worker runs and is joined, and the
// first fault comes back to the caller.
#include "threads/Workers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

namespace quorsel {
namespace {

TEST(WorkersTest, EveryWorkerRunsOnceWithItsIndex) {
  for (unsigned count : {0u, 1u, 3u, 8u}) {
    std::mutex mutex;
    std::multiset<unsigned> ran;
    std::set<std::thread::id> threads;
    RunWorkers(count, [&](unsigned i) {
      std::lock_guard lock(mutex);
      ran.insert(i);
      threads.insert(std::this_thread::get_id());
    });
    ASSERT_EQ(ran.size(), count);
    for (unsigned i = 0; i < count; ++i) EXPECT_EQ(ran.count(i), 1u) << i;
    EXPECT_EQ(threads.size(), count);
    if (count > 0) {
      EXPECT_EQ(threads.count(std::this_thread::get_id()), 1u);  // worker 0
    }
  }
}

// Worker 2 fails while the others wait to be told to stop: the fault reaches the caller only
// after every worker has ended, and onFault is what tells them.
TEST(WorkersTest, FirstFaultIsRethrownAfterEveryWorkerEnded) {
  std::atomic<bool> stop{false};
  std::atomic<int> ended{0};
  std::atomic<int> faults{0};
  try {
    RunWorkers(
        4,
        [&](unsigned i) {
          if (i == 2) throw std::runtime_error("worker 2 failed");
          while (!stop.load()) std::this_thread::yield();
          ++ended;
        },
        [&] {
          ++faults;
          stop.store(true);
        });
    FAIL() << "no exception";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "worker 2 failed");
  }
  EXPECT_EQ(ended.load(), 3);
  EXPECT_EQ(faults.load(), 1);
}

// Every worker fails: one fault comes back, and onFault runs once.
TEST(WorkersTest, ManyFaultsGiveOne) {
  std::atomic<int> faults{0};
  EXPECT_THROW(
      RunWorkers(
          6, [](unsigned i) { throw std::out_of_range(std::to_string(i)); }, [&] { ++faults; }),
      std::out_of_range);
  EXPECT_EQ(faults.load(), 1);
}

TEST(WorkersTest, FaultOfTheCallingThreadsWorkerWaitsForTheOthers) {
  std::atomic<bool> otherEnded{false};
  EXPECT_THROW(RunWorkers(2,
                          [&](unsigned i) {
                            if (i == 0) throw std::bad_alloc();
                            std::this_thread::sleep_for(std::chrono::milliseconds(50));
                            otherEnded.store(true);
                          }),
               std::bad_alloc);
  EXPECT_TRUE(otherEnded.load());
}

}  // namespace
}  // namespace quorsel
