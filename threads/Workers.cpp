#include "threads/Workers.h"

#ifndef _WIN32
#include <signal.h>
#endif

#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace quorsel {

namespace {

// The first fault of a set of workers.
class TFirstFault {
 public:
  explicit TFirstFault(const std::function<void()>& onFault) : onFault_(onFault) {}

  void Keep(std::exception_ptr error) noexcept {
    {
      std::lock_guard lock(mutex_);
      if (error_) return;
      error_ = std::move(error);
    }
    if (onFault_) onFault_();
  }

  void Rethrow() const {
    if (error_) std::rethrow_exception(error_);
  }

 private:
  const std::function<void()>& onFault_;
  std::mutex mutex_;
  std::exception_ptr error_;
};

// While it lives, threads started by this thread block the signals a user sends (Ctrl-C among
// them): those go to the calling thread, so that they interrupt its blocking reads.
class TSignalsToCaller {
 public:
  TSignalsToCaller() {
#ifndef _WIN32
    sigset_t blocked;
    sigemptyset(&blocked);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&blocked, signal);
    pthread_sigmask(SIG_BLOCK, &blocked, &kept_);
#endif
  }
  ~TSignalsToCaller() {
#ifndef _WIN32
    pthread_sigmask(SIG_SETMASK, &kept_, nullptr);
#endif
  }
  TSignalsToCaller(const TSignalsToCaller&) = delete;
  TSignalsToCaller& operator=(const TSignalsToCaller&) = delete;

 private:
#ifndef _WIN32
  sigset_t kept_;
#endif
};

}  // namespace

void RunWorkers(unsigned count, const std::function<void(unsigned)>& work,
                const std::function<void()>& onFault) {
  if (count == 0) return;
  TFirstFault fault(onFault);
  auto run = [&](unsigned i) noexcept {
    try {
      work(i);
    } catch (...) {
      fault.Keep(std::current_exception());
    }
  };
  std::vector<std::thread> threads;
  {
    const TSignalsToCaller signals;
    try {
      threads.reserve(count - 1);
      for (unsigned i = 1; i < count; ++i) threads.emplace_back(run, i);
    } catch (...) {
      // The workers already started run to their end; the one that could not start is the fault.
      fault.Keep(std::current_exception());
    }
  }
  run(0);
  for (std::thread& thread : threads) thread.join();
  fault.Rethrow();
}

}  // namespace quorsel
