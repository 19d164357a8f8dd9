// Growth of many counts at once, each exactly as KrokRustu grows it one token at a time. Two
// shapes: several counts along one path (the same sizes and share, as the chains of one
// calculation), and many independent growths (the scenarios of a batch), spread over threads and
// over the lanes of the widest vector unit the processor has, chosen at run time.
//
// Packed additions, multiplications, subtractions and divisions round every lane as their scalar
// forms do, and no lane ever uses a fused multiply-add or a reciprocal, so each count is, bit for
// bit, the count the scalar loop forms. Depends on the model and Google Highway.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <optional>

#include "model/Chunks.h"
#include "model/FloatArithmetic.h"
#include "model/GrowthModel.h"

namespace quorsel {

inline constexpr double kNoBound = std::numeric_limits<double>::infinity();

// One growth: the count c at size N is grown by KrokRustu while target > c, N < cap and
// planned >= N, tested in this order before every step. A rule that does not apply is kNoBound.
// It is also a loop for RunInChunks, which is how the scalar solvers run it.
struct TGrowthJob {
  double N;
  double c;
  double a;
  double target = kNoBound;
  double cap = kNoBound;
  double planned = kNoBound;

  template <class A>
  bool Goes() const {
    return target > c && N < cap && planned >= N;
  }
  template <class A>
  void Step() {
    KrokRustu<A>(N, c, a);
  }
  std::uint64_t Limit() const { return kChunkSteps; }
  // An overflowed count stays infinite and a 0/0 stays NaN, so a fault shows at the end.
  bool Faulted() const { return !std::isfinite(c) || !std::isfinite(N); }
  void CheckEndless() const {}
};

// How a growth ended: the size and count after its last step, the steps taken, and the first
// floating-point fault of the growth, as the scalar loop's checked replay reports it (the
// values are then meaningless).
struct TGrowthEnd {
  double N;
  double c;
  std::uint64_t Steps;
  std::optional<TFloatFault> Fault;
};

// Several counts along one path: the same size N and share a for all, counts c[0] to
// c[Count - 1]. The rules of TGrowthJob read the size and the count c[Watch].
inline constexpr int kMaxPathCounts = 8;

struct TPathGrowth {
  double N;
  double a;
  std::array<double, kMaxPathCounts> c{};
  int Count = 1;
  int Watch = 0;
  double target = kNoBound;
  double cap = kNoBound;
  double planned = kNoBound;
};

// Takes at most `limit` steps of the path, each after the rules held; returns the steps taken.
// A fault leaves a non-finite count behind, as in the scalar loop.
std::uint64_t GrowPath(TPathGrowth& path, std::uint64_t limit);

// What a feed answers a worker that asks for its next growth.
enum class TFeedAnswer {
  Growth,  // here is one
  NotYet,  // none now, but more may come (ask again, or wait in AwaitGrowth)
  Done,    // none now and none later
};

// Where a batch of growths comes from and goes to. Every member may be called from several
// worker threads at once; the feed does its own locking.
class TGrowthFeed {
 public:
  virtual ~TGrowthFeed() = default;
  // The next growth and a tag for it.
  virtual TFeedAnswer Next(TGrowthJob& job, std::uint64_t& tag) = 0;
  // The growth tagged `tag` has ended.
  virtual void Finish(std::uint64_t tag, const TGrowthEnd& end) = 0;
  // Between chunks of steps: `steps` more steps were taken.
  virtual void Progress(std::uint64_t /*steps*/) {}
  virtual bool CancelRequested() { return false; }
  // Called by a worker with nothing in its lanes after Next answered NotYet: returns when a
  // growth may have come, or after a short while, so that the worker can look for a cancel.
  virtual void AwaitGrowth() {}
};

// Runs every growth of the feed on `threads` threads (0: one per hardware thread), lanes that
// end refilled from the feed at once. Returns when the feed has answered Done and every growth
// has been finished; throws TCancelled once all workers have stopped when the feed asked to cancel.
void GrowInLanes(TGrowthFeed& feed, unsigned threads);

// The vector unit chosen on this processor: "AVX3" (AVX-512), "AVX2", "SSSE3", or "SCALAR" (the
// SSE2 baseline, one double at a time).
const char* VectorUnitName();

}  // namespace quorsel
