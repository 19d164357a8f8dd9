#include "model/LaneGrowth.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace quorsel {

namespace {

// Lanes a worker carries at once.
constexpr int kWorkerLanes = 64;
// Steps every lane takes between two looks at the lanes (ended, faulted, refill).
constexpr std::uint64_t kBlockSteps = 1024;
// Blocks between two reports of progress and looks at the cancel request.
constexpr int kBlocksPerReport = 16;

// The growths of one worker, one lane each, stored lane by lane per field so that a vector holds
// the same field of neighbouring lanes.
struct TLanes {
  alignas(64) double N[kWorkerLanes];
  alignas(64) double c[kWorkerLanes];
  alignas(64) double a[kWorkerLanes];
  alignas(64) double target[kWorkerLanes];
  alignas(64) double cap[kWorkerLanes];
  alignas(64) double planned[kWorkerLanes];
  // Steps taken in the last block.
  alignas(64) double taken[kWorkerLanes];
};

// Takes at most `steps` steps in each of the first `count` lanes, each after its rules held.
void AdvanceLanes(TLanes& lanes, int count, std::uint64_t steps) {
  for (int i = 0; i < count; ++i) {
    TGrowthJob job{lanes.N[i],      lanes.c[i],   lanes.a[i],
                   lanes.target[i], lanes.cap[i], lanes.planned[i]};
    const TChunk chunk = RunChunk<TPlainOps>(job, steps);
    lanes.N[i] = job.N;
    lanes.c[i] = job.c;
    lanes.taken[i] = static_cast<double>(chunk.Taken);
  }
}

// What every worker shares: the stop signal and the first error.
class TCrew {
 public:
  bool Stopping() const { return stop_.load(std::memory_order_relaxed); }
  void Cancel() {
    cancelled_.store(true);
    stop_.store(true);
  }
  void Fail(std::exception_ptr error) {
    {
      std::lock_guard lock(mutex_);
      if (!error_) error_ = std::move(error);
    }
    stop_.store(true);
  }
  // In the calling thread, once every worker has stopped.
  void Rethrow() const {
    if (error_) std::rethrow_exception(error_);
    if (cancelled_.load()) throw TCancelled();
  }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<bool> cancelled_{false};
  std::mutex mutex_;
  std::exception_ptr error_;
};

// One lane's growth as the host sees it: its tag, its steps so far, and its state at the start
// of the current block, from which a fault is replayed.
struct TLaneJob {
  std::uint64_t tag;
  std::uint64_t steps;
  TGrowthJob start;
};

class TWorker {
 public:
  TWorker(TGrowthFeed& feed, TCrew& crew) : feed_(feed), crew_(crew) {}

  void Run() {
    Fill();
    int blocks = 0;
    while (count_ > 0 && !crew_.Stopping()) {
      for (int i = 0; i < count_; ++i) {
        jobs_[i].start.N = lanes_.N[i];
        jobs_[i].start.c = lanes_.c[i];
      }
      AdvanceLanes(lanes_, count_, kBlockSteps);
      EndBlock();
      if (++blocks == kBlocksPerReport || count_ == 0) {
        blocks = 0;
        feed_.Progress(unreported_);
        unreported_ = 0;
        if (feed_.CancelRequested()) crew_.Cancel();
      }
      if (crew_.Stopping()) return;
    }
  }

 private:
  // Fills the free lanes from the feed while it has growths.
  void Fill() {
    while (!feedEmpty_ && count_ < kWorkerLanes) {
      TGrowthJob job{};
      std::uint64_t tag = 0;
      if (!feed_.Next(job, tag)) {
        feedEmpty_ = true;
        return;
      }
      const int i = count_++;
      jobs_[i] = {tag, 0, job};
      lanes_.N[i] = job.N;
      lanes_.c[i] = job.c;
      lanes_.a[i] = job.a;
      lanes_.target[i] = job.target;
      lanes_.cap[i] = job.cap;
      lanes_.planned[i] = job.planned;
    }
  }

  // Counts the steps of the block, finishes the lanes that ended or faulted, and moves the last
  // lanes into their places, so that the lanes in use stay the first ones.
  void EndBlock() {
    for (int i = 0; i < count_;) {
      const auto taken = static_cast<std::uint64_t>(lanes_.taken[i]);
      jobs_[i].steps += taken;
      unreported_ += taken;
      TGrowthJob now = jobs_[i].start;
      now.N = lanes_.N[i];
      now.c = lanes_.c[i];
      if (now.Faulted()) {
        Finish(i, Replay(jobs_[i].start, taken));
      } else if (!now.Goes<TPlainOps>()) {
        Finish(i, std::nullopt);
      } else {
        ++i;
        continue;
      }
      MoveLane(--count_, i);
    }
    Fill();
  }

  void Finish(int i, std::optional<TFloatFault> fault) {
    feed_.Finish(jobs_[i].tag, {lanes_.N[i], lanes_.c[i], jobs_[i].steps, fault});
  }

  // The fault of a growth that left a non-finite value in the `taken` steps from `start`, as the
  // scalar loop's checked replay reports it.
  static TFloatFault Replay(TGrowthJob start, std::uint64_t taken) {
    try {
      RunChunk<TCheckedOps>(start, taken);
    } catch (const TFloatError& error) {
      return error.Fault();
    }
    throw std::logic_error("a floating-point fault was not reproduced by its replay");
  }

  void MoveLane(int from, int to) {
    if (from == to) return;
    jobs_[to] = jobs_[from];
    lanes_.N[to] = lanes_.N[from];
    lanes_.c[to] = lanes_.c[from];
    lanes_.a[to] = lanes_.a[from];
    lanes_.target[to] = lanes_.target[from];
    lanes_.cap[to] = lanes_.cap[from];
    lanes_.planned[to] = lanes_.planned[from];
    lanes_.taken[to] = lanes_.taken[from];
  }

  TGrowthFeed& feed_;
  TCrew& crew_;
  TLanes lanes_{};
  TLaneJob jobs_[kWorkerLanes]{};
  int count_ = 0;
  bool feedEmpty_ = false;
  std::uint64_t unreported_ = 0;
};

void RunWorker(TGrowthFeed& feed, TCrew& crew) {
  try {
    auto worker = std::make_unique<TWorker>(feed, crew);
    worker->Run();
  } catch (...) {
    crew.Fail(std::current_exception());
  }
}

}  // namespace

std::uint64_t GrowPath(TPathGrowth& path, std::uint64_t limit) {
  for (std::uint64_t i = 0; i < limit; ++i) {
    if (!(path.target > path.c[path.Watch] && path.N < path.cap && path.planned >= path.N)) {
      return i;
    }
    path.N = path.N + 1.0;
    const double d = path.N - path.a;
    for (int k = 0; k < path.Count; ++k) path.c[k] = path.c[k] * path.N / d;
  }
  return limit;
}

void GrowInLanes(TGrowthFeed& feed, unsigned threads) {
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  TCrew crew;
  std::vector<std::thread> helpers;
  try {
    for (unsigned i = 1; i < threads; ++i) {
      helpers.emplace_back([&feed, &crew] { RunWorker(feed, crew); });
    }
  } catch (...) {
    crew.Fail(std::current_exception());
  }
  RunWorker(feed, crew);
  for (std::thread& helper : helpers) helper.join();
  crew.Rethrow();
}

const char* VectorUnitName() { return "scalar"; }

}  // namespace quorsel
