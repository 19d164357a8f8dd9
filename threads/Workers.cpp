#include "threads/Workers.h"

#ifndef _WIN32
#include <pthread.h>
#include <signal.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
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

#ifndef _WIN32
// A worker's stack. The system's default is the stack limit, 8 MiB as a rule, reserved for every
// thread: under a limit of address space (ulimit -v) a few dozen threads exhaust it. No worker
// keeps more than a few kilobytes on its stack (the lanes, tables and buffers are on the heap);
// the sanitizers' frames are several times larger, and get the usual size.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr std::size_t kStackBytes = std::size_t{8} << 20;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr std::size_t kStackBytes = std::size_t{8} << 20;
#else
constexpr std::size_t kStackBytes = std::size_t{2} << 20;
#endif
#else
constexpr std::size_t kStackBytes = std::size_t{2} << 20;
#endif
#endif

// One worker on a thread of its own. `run` must not throw and must outlive the thread.
class TWorkerThread {
 public:
  TWorkerThread(const std::function<void(unsigned)>& run, unsigned index)
      : run_(run), index_(index) {}
  TWorkerThread(const TWorkerThread&) = delete;
  TWorkerThread& operator=(const TWorkerThread&) = delete;

  // 0 when the thread started, else the system's error number.
  int Start() {
#ifdef _WIN32
    try {
      thread_ = std::thread(run_, index_);
    } catch (const std::system_error& error) {
      return error.code().value() != 0 ? error.code().value() : EAGAIN;
    }
    return 0;
#else
    pthread_attr_t attributes;
    if (const int error = pthread_attr_init(&attributes); error != 0) return error;
    pthread_attr_setstacksize(&attributes, kStackBytes);
    const int error = pthread_create(&thread_, &attributes, &TWorkerThread::Run, this);
    pthread_attr_destroy(&attributes);
    return error;
#endif
  }

  void Join() {
#ifdef _WIN32
    thread_.join();
#else
    pthread_join(thread_, nullptr);
#endif
  }

 private:
#ifndef _WIN32
  static void* Run(void* self) {
    auto* worker = static_cast<TWorkerThread*>(self);
    worker->run_(worker->index_);
    return nullptr;
  }
#endif

  const std::function<void(unsigned)>& run_;
  unsigned index_;
#ifdef _WIN32
  std::thread thread_;
#else
  pthread_t thread_{};
#endif
};

}  // namespace

void RunWorkers(unsigned count, const std::function<void(unsigned)>& work,
                const std::function<void()>& onFault, unsigned needed) {
  if (count == 0) return;
  TFirstFault fault(onFault);
  const std::function<void(unsigned)> run = [&](unsigned i) noexcept {
    try {
      work(i);
    } catch (...) {
      fault.Keep(std::current_exception());
    }
  };
  std::vector<std::unique_ptr<TWorkerThread>> threads;
  {
    const TSignalsToCaller signals;
    try {
      threads.reserve(count - 1);
      for (unsigned i = 1; i < count; ++i) {
        auto thread = std::make_unique<TWorkerThread>(run, i);
        if (const int error = thread->Start(); error != 0) {
          // The workers already started run to their end; past `needed` they do the rest.
          if (i < needed) {
            const std::string started = i == 1 ? "no thread could be started"
                                               : "only " + std::to_string(i - 1) + " of the " +
                                                     std::to_string(std::min(needed, count) - 1) +
                                                     " threads needed could be started";
            fault.Keep(std::make_exception_ptr(
                TThreadsUnavailable(started + ": " + std::strerror(error))));
          }
          break;
        }
        threads.push_back(std::move(thread));
      }
    } catch (...) {
      fault.Keep(std::current_exception());
    }
  }
  run(0);
  for (const auto& thread : threads) thread->Join();
  fault.Rethrow();
}

}  // namespace quorsel
