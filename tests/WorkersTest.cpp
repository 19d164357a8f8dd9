// The one way the project runs workers on threads: every worker runs and is joined, and the
// first fault comes back to the caller.
#include "threads/Workers.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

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

#ifndef _WIN32
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QUORSEL_NO_ADDRESS_LIMIT 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QUORSEL_NO_ADDRESS_LIMIT 1
#endif
#endif

// Runs `body` in a child process whose address space may grow by `roomBytes` beyond what it
// holds now, as `ulimit -v` limits a program; its exit status, -1 when a signal ended it, -2 when
// it hung.
template <class TBody>
int WithAddressRoom(std::size_t roomBytes, TBody&& body) {
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    // Stacks that the threads of this process left for reuse would let threads start beyond the
    // limit: threads that hold them until the body has run come first.
    constexpr unsigned kHolders = 64;
    std::atomic<unsigned> held{0};
    std::atomic<bool> release{false};
    std::thread holder([&] {
      RunWorkers(kHolders, [&](unsigned) {
        ++held;
        while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      });
    });
    while (held.load() < kHolders) std::this_thread::yield();
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    statm >> pages;
    const auto bytes =
        static_cast<rlim_t>(pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) + roomBytes);
    const rlimit limit{bytes, bytes};
    if (pages == 0 || setrlimit(RLIMIT_AS, &limit) != 0) _exit(100);
    const int status = body();
    release.store(true);
    holder.join();
    _exit(status);
  }
  // A child that has not ended in 20 s hangs: it is ended, and that is its result.
  int status = 0;
  for (int i = 0; waitpid(child, &status, WNOHANG) == 0; ++i) {
    if (i == 2000) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return -2;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What ran of a set of workers: 0 when workers 0 to n - 1 ran, each once, with n at least
// `least` and below `most`; a status that says what went wrong otherwise.
class TRanWorkers {
 public:
  explicit TRanWorkers(unsigned count) : ran_(count) {}
  void Ran(unsigned i) { ++ran_[i]; }
  int Status(unsigned least, unsigned most) const {
    unsigned n = 0;
    while (n < ran_.size() && ran_[n].load() == 1) ++n;
    for (unsigned i = n; i < ran_.size(); ++i) {
      if (ran_[i].load() != 0) return 10;  // a gap, or a worker run twice
    }
    return n < least ? 11 : n >= most ? 12 : 0;
  }

 private:
  std::vector<std::atomic<int>> ran_;
};

// 40 workers fit into 128 MB of address space: a thread does not reserve the stack limit's
// 8 MiB, which under `ulimit -v` stopped a batch of many jobs before it began.
TEST(WorkersTest, ManyWorkersStartUnderAnAddressSpaceLimit) {
#ifdef QUORSEL_NO_ADDRESS_LIMIT
  GTEST_SKIP() << "the sanitizers need more address space than the limit leaves";
#endif
  const int status = WithAddressRoom(std::size_t{128} << 20, [] {
    TRanWorkers ran(40);
    try {
      // A thread's stack stays reserved until it is joined: all 40 hold theirs at once.
      RunWorkers(40, [&](unsigned i) { ran.Ran(i); });
    } catch (const TThreadsUnavailable&) {
      return 20;
    }
    return ran.Status(40, 41);
  });
  EXPECT_EQ(status, 0);
}

// When the system refuses threads, a set whose workers share their work runs with those that
// started (at least the one on the calling thread); a set that needs a refused one is told so
// plainly, after the workers started have run and been joined.
TEST(WorkersTest, RefusedThreadsAreDoneWithoutOrSaidPlainly) {
#ifdef QUORSEL_NO_ADDRESS_LIMIT
  GTEST_SKIP() << "the sanitizers need more address space than the limit leaves";
#endif
  constexpr unsigned kCount = 400;  // far more stacks than 16 MB hold
  const auto run = [](unsigned needed, const char* message) {
    return [needed, message] {
      TRanWorkers ran(kCount);
      try {
        RunWorkers(
            kCount, [&](unsigned i) { ran.Ran(i); }, {}, needed);
      } catch (const TThreadsUnavailable& error) {
        if (!std::string(error.what()).starts_with(message)) return 21;
        return ran.Status(1, kCount) == 0 ? 30 : 22;
      }
      return message[0] == '\0' ? ran.Status(1, kCount) : 23;
    };
  };
  EXPECT_EQ(WithAddressRoom(std::size_t{16} << 20, run(1, "")), 0);
  EXPECT_EQ(WithAddressRoom(std::size_t{16} << 20, run(kAllWorkers, "only ")), 30);
  // No room for a single stack.
  EXPECT_EQ(
      WithAddressRoom(std::size_t{64} << 10, run(kAllWorkers, "no thread could be started: ")), 30);
}
#endif

}  // namespace
}  // namespace quorsel
