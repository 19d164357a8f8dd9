// The lane engine. The kernels between HWY_BEFORE_NAMESPACE and HWY_AFTER_NAMESPACE are compiled
// once for each vector unit (foreach_target.h includes this file again for each); the worker
// threads, the feed and the fault replay below HWY_ONCE exist once.
//
// Every kernel performs, per step and lane, the operations of KrokRustu in its order: an
// addition, a multiplication, a subtraction and a division, packed and rounded lane by lane as
// their scalar forms are. No product feeds a sum, so even a compiler allowed to contract could
// not form a fused multiply-add here; the build keeps -ffp-contract=off for the whole file, the
// code of every vector unit included.
#include "model/LaneGrowth.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <exception>
#include <limits>
#include <memory>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "threads/Workers.h"

// The vector units: AVX-512 (AVX3), AVX2, 128-bit SSSE3, and below them the baseline of every
// x86-64 processor, SSE2 one double at a time (SCALAR; the 128-bit emulation that newer compilers
// get is unreliable with GCC before 12.3). SSE4 and the newer AVX-512 extensions add nothing to
// double arithmetic, so they are not compiled.
#ifndef HWY_DISABLED_TARGETS
#define HWY_DISABLED_TARGETS (HWY_SSE4 | HWY_AVX3_DL)
#endif

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "model/LaneGrowth.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#ifndef QUORSEL_LANE_GROWTH_ONCE
#define QUORSEL_LANE_GROWTH_ONCE

namespace quorsel::lanes {

// Lanes a worker carries at once: enough independent divisions in flight to keep the divider
// busy on the widest unit.
inline constexpr int kWorkerLanes = 64;

// The growths of one worker, one lane each, stored field by field so that a vector holds the
// same field of neighbouring lanes.
struct TLanes {
  alignas(64) double N[kWorkerLanes];
  alignas(64) double c[kWorkerLanes];
  alignas(64) double a[kWorkerLanes];
  alignas(64) double target[kWorkerLanes];
  // The two rules on the size in one: N < cap and planned >= N hold together exactly when
  // N < bound (see SizeBound).
  alignas(64) double bound[kWorkerLanes];
  // Steps taken in the last block.
  std::uint64_t taken[kWorkerLanes];
  // After a block, bit i is set when lane i has stopped or holds an infinity or NaN.
  std::uint64_t look;
  // Before a block: the steps in which no lane's size can reach its bound, and whether some lane
  // has a target (a count that is not +infinity).
  std::uint64_t sizeSafe;
  bool targets;
};

}  // namespace quorsel::lanes

#endif  // QUORSEL_LANE_GROWTH_ONCE

HWY_BEFORE_NAMESPACE();
namespace quorsel::HWY_NAMESPACE {

namespace hn = hwy::HWY_NAMESPACE;
using lanes::TLanes;

// At most 8 lanes a vector, so that the vectors of a worker or a path fit its arrays on every
// unit, also where vectors can be wider.
using TDoubles = hn::CappedTag<double, 8>;

std::int64_t ThisUnit() { return HWY_TARGET; }

// Vectors of lanes advanced together: enough independent divisions in flight to keep the
// divider busy while each waits for the multiplication before it.
constexpr std::size_t kMaxGroup = 8;
static_assert(lanes::kWorkerLanes % 8 == 0 && lanes::kWorkerLanes <= 64);

// Up to `steps` steps for the G vectors of lanes from lane `first` on, all lanes together: the
// block ends before the first step at which the rules of some lane fail, so every lane takes the
// same steps and no lane needs a mask.
template <std::size_t G>
void AdvanceGroup(TLanes& lanes, std::size_t first, std::uint64_t steps) {
  const TDoubles d;
  using V = hn::Vec<decltype(d)>;
  const std::size_t L = hn::Lanes(d);
  const V one = hn::Set(d, 1.0);
  V N[G], c[G];
  for (std::size_t g = 0; g < G; ++g) {
    N[g] = hn::Load(d, lanes.N + first + g * L);
    c[g] = hn::Load(d, lanes.c + first + g * L);
  }
  const auto goes = [&](std::size_t g) {
    const std::size_t at = first + g * L;
    return hn::And(hn::Gt(hn::Load(d, lanes.target + at), c[g]),
                   hn::Lt(N[g], hn::Load(d, lanes.bound + at)));
  };
  const auto reachesNoTarget = [&](std::size_t g) {
    return hn::Gt(hn::Load(d, lanes.target + first + g * L), c[g]);
  };
  const auto step = [&] {
    for (std::size_t g = 0; g < G; ++g) {
      N[g] = hn::Add(N[g], one);
      c[g] = hn::Div(hn::Mul(c[g], N[g]), hn::Sub(N[g], hn::Load(d, lanes.a + first + g * L)));
    }
  };
  // First the steps in which only the targets can stop a lane (none when no lane has one: a
  // count of +infinity is a fault, found after the block), then the steps that test every rule.
  std::uint64_t i = 0;
  const std::uint64_t safe = std::min(steps, lanes.sizeSafe);
  if (!lanes.targets) {
    for (; i < safe; ++i) step();
  } else {
    for (; i < safe; ++i) {
      auto all = reachesNoTarget(0);
      for (std::size_t g = 1; g < G; ++g) all = hn::And(all, reachesNoTarget(g));
      if (!hn::AllTrue(d, all)) break;
      step();
    }
  }
  if (i == safe) {
    for (; i < steps; ++i) {
      auto all = goes(0);
      for (std::size_t g = 1; g < G; ++g) all = hn::And(all, goes(g));
      if (!hn::AllTrue(d, all)) break;
      step();
    }
  }
  for (std::size_t g = 0; g < G; ++g) {
    const std::size_t at = first + g * L;
    hn::Store(N[g], d, lanes.N + at);
    hn::Store(c[g], d, lanes.c + at);
    const auto fine = hn::And(goes(g), hn::And(hn::IsFinite(N[g]), hn::IsFinite(c[g])));
    std::uint8_t bits[8] = {};
    hn::StoreMaskBits(d, hn::Not(fine), bits);
    lanes.look |= std::uint64_t{bits[0]} << at;
    for (std::size_t k = 0; k < L; ++k) lanes.taken[at + k] = i;
  }
}

template <std::size_t... G>
void AdvanceGroupOf(std::size_t vectors, TLanes& lanes, std::size_t first, std::uint64_t steps,
                    std::index_sequence<G...>) {
  ((vectors == G + 1 ? AdvanceGroup<G + 1>(lanes, first, steps) : void()), ...);
}

// Up to `steps` steps in each of the first `count` lanes; the lanes after them up to the end of
// the last vector are taken along and must hold growths that never stop.
void AdvanceLanes(TLanes& lanes, int count, std::uint64_t steps) {
  const std::size_t L = hn::Lanes(TDoubles());
  lanes.look = 0;
  std::size_t vectors = (static_cast<std::size_t>(count) + L - 1) / L;
  for (std::size_t first = 0; vectors > 0; first += kMaxGroup * L) {
    const std::size_t group = std::min(vectors, kMaxGroup);
    AdvanceGroupOf(group, lanes, first, steps, std::make_index_sequence<kMaxGroup>());
    vectors -= group;
  }
}

// The counts of a path in G vectors, the watched one in lane 0 of the first.
template <std::size_t G>
std::uint64_t GrowPathIn(TPathGrowth& path, std::uint64_t limit) {
  const TDoubles d;
  using Vec = hn::Vec<decltype(d)>;
  const std::size_t L = hn::Lanes(d);
  alignas(64) double counts[kMaxPathCounts * 8] = {};
  std::copy_n(path.c.begin(), path.Count, counts);
  std::swap(counts[0], counts[path.Watch]);
  Vec c[G];
  for (std::size_t g = 0; g < G; ++g) c[g] = hn::Load(d, counts + g * L);

  const double a = path.a, target = path.target, cap = path.cap, planned = path.planned;
  double N = path.N;
  std::uint64_t i = 0;
  for (; i < limit; ++i) {
    if (!(target > hn::GetLane(c[0]) && N < cap && planned >= N)) break;
    N = N + 1.0;
    const Vec size = hn::Set(d, N);
    const Vec rest = hn::Set(d, N - a);
    for (std::size_t g = 0; g < G; ++g) c[g] = hn::Div(hn::Mul(c[g], size), rest);
  }

  for (std::size_t g = 0; g < G; ++g) hn::Store(c[g], d, counts + g * L);
  std::swap(counts[0], counts[path.Watch]);
  std::copy_n(counts, path.Count, path.c.begin());
  path.N = N;
  return i;
}

template <std::size_t... G>
std::uint64_t GrowPathOf(std::size_t vectors, TPathGrowth& path, std::uint64_t limit,
                         std::index_sequence<G...>) {
  std::uint64_t taken = 0;
  ((vectors == G + 1 ? void(taken = GrowPathIn<G + 1>(path, limit)) : void()), ...);
  return taken;
}

std::uint64_t GrowPathKernel(TPathGrowth& path, std::uint64_t limit) {
  const std::size_t L = hn::Lanes(TDoubles());
  const std::size_t vectors = (static_cast<std::size_t>(path.Count) + L - 1) / L;
  return GrowPathOf(vectors, path, limit, std::make_index_sequence<kMaxPathCounts>());
}

}  // namespace quorsel::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

namespace quorsel {

HWY_EXPORT(ThisUnit);
HWY_EXPORT(AdvanceLanes);
HWY_EXPORT(GrowPathKernel);

namespace {

using lanes::kWorkerLanes;
using lanes::TLanes;

// Steps every lane takes at most between two looks at the lanes (ended, faulted, refill).
constexpr std::uint64_t kBlockSteps = 4096;
// Progress is reported and the cancel request read after this many steps of the lanes, or after
// kBlocksPerReport blocks.
constexpr std::uint64_t kReportSteps = kChunkSteps;
constexpr int kBlocksPerReport = 64;

// N < cap && planned >= N holds exactly when N < SizeBound(cap, planned), for every double N:
// no double lies between planned and the next one up, a NaN fails both forms, and where they
// could differ (planned = +infinity = N) N < cap fails anyway.
double SizeBound(double cap, double planned) {
  if (std::isnan(cap) || std::isnan(planned)) return std::numeric_limits<double>::quiet_NaN();
  return std::min(cap, std::nextafter(planned, kNoBound));
}

// What every worker shares: the stop signal, and whether it was a cancel.
class TCrew {
 public:
  bool Stopping() const { return stop_.load(std::memory_order_relaxed); }
  void Stop() noexcept { stop_.store(true); }
  void Cancel() {
    cancelled_.store(true);
    stop_.store(true);
  }
  bool Cancelled() const { return cancelled_.load(); }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<bool> cancelled_{false};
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
  using TAdvance = void (*)(TLanes&, int, std::uint64_t);
  TWorker(TGrowthFeed& feed, TCrew& crew, TAdvance advance)
      : feed_(feed), crew_(crew), advance_(advance) {
    for (int i = 0; i < kWorkerLanes; ++i) Idle(i);
  }

  void Run() {
    int blocks = 0;
    for (;;) {
      // A lane that ended in the last block is refilled now; so is one the feed could not fill
      // before, when it answered NotYet.
      Fill();
      if (crew_.Stopping()) return;
      if (count_ == 0) {
        if (feedDone_) return;
        if (feed_.CancelRequested()) {
          crew_.Cancel();
          return;
        }
        feed_.AwaitGrowth();
        continue;
      }
      for (int i = 0; i < count_; ++i) {
        jobs_[i].start.N = lanes_.N[i];
        jobs_[i].start.c = lanes_.c[i];
      }
      PrepareBlock();
      advance_(lanes_, count_, kBlockSteps);
      for (int i = 0; i < count_; ++i) {
        jobs_[i].steps += lanes_.taken[i];
        unreported_ += lanes_.taken[i];
      }
      if (lanes_.look != 0) EndLanes(lanes_.look);
      if (++blocks == kBlocksPerReport || unreported_ >= kReportSteps || count_ == 0) {
        blocks = 0;
        feed_.Progress(unreported_);
        unreported_ = 0;
        if (feed_.CancelRequested()) crew_.Cancel();
      }
    }
  }

 private:
  // Fills the free lanes from the feed while it has growths.
  void Fill() {
    while (!feedDone_ && count_ < kWorkerLanes) {
      TGrowthJob job{};
      std::uint64_t tag = 0;
      const TFeedAnswer answer = feed_.Next(job, tag);
      if (answer != TFeedAnswer::Growth) {
        feedDone_ = answer == TFeedAnswer::Done;
        return;
      }
      const int i = count_++;
      jobs_[i] = {tag, 0, job};
      lanes_.N[i] = job.N;
      lanes_.c[i] = job.c;
      lanes_.a[i] = job.a;
      lanes_.target[i] = job.target;
      lanes_.bound[i] = SizeBound(job.cap, job.planned);
    }
  }

  // A size grows by at most 2 a step (N + 1 rounds to N + 2 at most), so a lane whose bound lies
  // more than 2 k above its size keeps to it for k steps.
  void PrepareBlock() {
    double room = 2.0 * kBlockSteps + 8.0;
    bool targets = false;
    for (int i = 0; i < count_; ++i) {
      const double lane = lanes_.bound[i] - lanes_.N[i];
      room = lane < room ? lane : std::isnan(lane) ? 0.0 : room;
      targets |= lanes_.target[i] != kNoBound;
    }
    lanes_.sizeSafe = room > 8.0 ? static_cast<std::uint64_t>(room / 2.0) - 2 : 0;
    lanes_.targets = targets;
  }

  // Finishes the lanes of the bits `look`, each stopped or faulted, and moves the last lanes into
  // their places, so that the lanes in use stay the first ones.
  void EndLanes(std::uint64_t look) {
    // From the highest lane down, so that a lane moved down has been looked at.
    for (int i = 63; look != 0; --i) {
      if (!(look >> i & 1)) continue;
      look &= ~(std::uint64_t{1} << i);
      TGrowthJob now = jobs_[i].start;
      now.N = lanes_.N[i];
      now.c = lanes_.c[i];
      // The fault, as the scalar loop's checked replay reports it, from the block's start.
      const std::optional<TFloatFault> fault = FaultOf(jobs_[i].start, now, lanes_.taken[i]);
      feed_.Finish(jobs_[i].tag, {now.N, now.c, jobs_[i].steps, fault});
      MoveLane(--count_, i);
    }
  }

  void MoveLane(int from, int to) {
    if (from != to) {
      jobs_[to] = jobs_[from];
      lanes_.N[to] = lanes_.N[from];
      lanes_.c[to] = lanes_.c[from];
      lanes_.a[to] = lanes_.a[from];
      lanes_.target[to] = lanes_.target[from];
      lanes_.bound[to] = lanes_.bound[from];
      lanes_.taken[to] = lanes_.taken[from];
    }
    Idle(from);
  }

  // A lane out of use holds a growth that never stops and never faults, so that it never ends
  // a block.
  void Idle(int i) {
    lanes_.N[i] = 0.0;
    lanes_.c[i] = 0.0;
    lanes_.a[i] = 0.5;
    lanes_.target[i] = kNoBound;
    lanes_.bound[i] = kNoBound;
  }

  TGrowthFeed& feed_;
  TCrew& crew_;
  TAdvance advance_;
  TLanes lanes_{};
  TLaneJob jobs_[kWorkerLanes]{};
  int count_ = 0;
  bool feedDone_ = false;
  std::uint64_t unreported_ = 0;
};

}  // namespace

std::uint64_t GrowPath(TPathGrowth& path, std::uint64_t limit) {
  if (path.Count < 1 || path.Count > kMaxPathCounts || path.Watch < 0 || path.Watch >= path.Count) {
    throw std::invalid_argument("a path carries 1 to 8 counts and watches one of them");
  }
  return HWY_DYNAMIC_DISPATCH(GrowPathKernel)(path, limit);
}

void GrowInLanes(TGrowthFeed& feed, unsigned threads) {
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  // The unit is chosen once, here, for every worker.
  VectorUnitName();
  const TWorker::TAdvance advance = HWY_DYNAMIC_DISPATCH(AdvanceLanes);
  TCrew crew;
  // A worker's fault stops the others; it is rethrown here once all have stopped. Each worker
  // takes its growths from the feed, so fewer than asked, down to this thread's, do them all.
  RunWorkers(
      threads, [&](unsigned) { std::make_unique<TWorker>(feed, crew, advance)->Run(); },
      [&] { crew.Stop(); }, 1);
  if (crew.Cancelled()) throw TCancelled();
}

const char* VectorUnitName() { return hwy::TargetName(HWY_DYNAMIC_DISPATCH(ThisUnit)()); }

}  // namespace quorsel

#endif  // HWY_ONCE
