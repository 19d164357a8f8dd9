// The time limit of the waits in the tests that a fault could make endless (a program that does
// not end, a count that goes on reading, a thread blocked writing to a FIFO nobody reads): far
// beyond what any of them takes, even under the sanitizers, and well within a test's time-out
// (300 s), so that a test that hangs says what it waited for. Standard library only.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace quorsel::test {

inline constexpr int kTimeLimitSeconds = 90;

// A watch on a wait inside the test program itself (a count on one of its threads, a thread's
// join), which nothing but the end of the program can cut short: if the watch still lives after
// kTimeLimitSeconds, the test program ends with status 1, saying what it waited for.
class TTimeLimit {
 public:
  explicit TTimeLimit(std::string what)
      : what_(std::move(what)), watch_([this] {
          std::unique_lock lock(mutex_);
          if (endedOrLate_.wait_for(lock, std::chrono::seconds(kTimeLimitSeconds),
                                    [this] { return ended_; })) {
            return;
          }
          std::fprintf(stderr, "%s: still waiting after %d s, so the test program ends\n",
                       what_.c_str(), kTimeLimitSeconds);
          std::fflush(stderr);
          std::_Exit(1);
        }) {}
  TTimeLimit(const TTimeLimit&) = delete;
  TTimeLimit& operator=(const TTimeLimit&) = delete;
  ~TTimeLimit() {
    {
      std::lock_guard lock(mutex_);
      ended_ = true;
    }
    endedOrLate_.notify_one();
    watch_.join();
  }

 private:
  std::string what_;
  std::mutex mutex_;
  std::condition_variable endedOrLate_;
  bool ended_ = false;
  std::thread watch_;  // last, so that it starts once the rest is made
};

}  // namespace quorsel::test
