// How long loops of the model run: in chunks of steps, with progress, cancellation, fault
// detection and the checks for loops that cannot end done between chunks, never per step.
// Depends on the standard library, the floating-point environment and the number format.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "model/FloatArithmetic.h"
#include "model/Notices.h"
#include "numbers/NumberText.h"

namespace quorsel {

// What a solver sees of the program that runs it.
class TSolverContext {
 public:
  explicit TSolverContext(TNumberFormat format = {}) : format_(std::move(format)) {}
  virtual ~TSolverContext() = default;

  // The format for figures written into messages.
  const TNumberFormat& Format() const { return format_; }
  // The message operation, given what the message says as a code (the command layer's
  // TMessageContext words it): returns when the user has dismissed the message.
  virtual void ShowNotice(const TNotice& notice) = 0;
  // Called between chunks: steps done so far, and the steps expected in all (0 when unknown).
  virtual void Progress(std::uint64_t /*done*/, std::uint64_t /*expected*/) {}
  virtual bool CancelRequested() { return false; }

 private:
  TNumberFormat format_;
};

// The user cancelled the calculation.
class TCancelled : public std::exception {
 public:
  const char* what() const noexcept override { return "cancelled"; }
};

// The calculation cannot give a result (it would never end, or would leave the range of the
// numbers it computes with); Notice() says why, for the user. what() is no text for the user.
class TNoResult : public std::exception {
 public:
  explicit TNoResult(TReason reason, double figure = 0.0) : notice_{reason, figure} {}
  const TNotice& Notice() const { return notice_; }
  const char* what() const noexcept override { return "the calculation gives no result"; }

 private:
  TNotice notice_;
};

inline constexpr std::uint64_t kChunkSteps = std::uint64_t{1} << 20;

// The progress of a run of several calculations one after another, each with its steps counted
// from 0: calculation Index of Count reports its steps, and the run's share is its part of the
// whole, in units of kPhaseUnits a calculation. A run of one calculation reports its own steps.
struct TPhaseProgress {
  std::uint64_t Done;
  std::uint64_t Expected;  // 0 when unknown
};

struct TPhase {
  static constexpr std::uint64_t kPhaseUnits = std::uint64_t{1} << 20;
  unsigned Index = 0;
  unsigned Count = 1;

  TPhaseProgress Of(std::uint64_t done, std::uint64_t expected) const {
    if (Count <= 1) return {done, expected};
    double share = 0.0;
    if (expected > 0 && done <= expected) {
      share = static_cast<double>(done) / static_cast<double>(expected);
    }
    return {Index * kPhaseUnits + static_cast<std::uint64_t>(share * kPhaseUnits),
            Count * kPhaseUnits};
  }
};

// Counts the steps of one calculation and reports between chunks.
class TPacer {
 public:
  explicit TPacer(TSolverContext& context) : context_(context) {}

  // About `steps` more steps are expected from here on.
  void ExpectMore(std::uint64_t steps) { expected_ = done_ + steps; }
  void Advance(std::uint64_t steps) { done_ += steps; }
  // Reports progress; throws TCancelled when the user asked to stop.
  void Between() {
    context_.Progress(done_, expected_ < done_ ? 0 : expected_);
    if (context_.CancelRequested()) throw TCancelled();
  }

 private:
  TSolverContext& context_;
  std::uint64_t done_ = 0;
  std::uint64_t expected_ = 0;
};

// One chunk of a loop: the steps taken, and whether the loop's own condition ended it.
struct TChunk {
  std::uint64_t Taken;
  bool Ended;
};

// At most `limit` steps of a loop, each after its condition held, with arithmetic A.
template <class A, class TLoop>
TChunk RunChunk(TLoop& loop, std::uint64_t limit) {
  for (std::uint64_t i = 0; i < limit; ++i) {
    if (!loop.template Goes<A>()) return {i, true};
    loop.template Step<A>();
  }
  return {limit, !loop.template Goes<A>()};
}

// The fault check of every fast loop of the model: the chunks below, the recorded path and the
// lanes. `end` is a loop after `taken` steps run with TPlainOps (or packed operations rounded as
// they are) from `start`. A fault leaves an infinity or NaN in the state (Faulted()); then the
// steps are replayed from `start` with TCheckedOps, which round as the plain operations do, so
// they pass through the very same values and throw the TFloatError of the first faulting step. A
// replay that meets no fault is a fault of the program.
template <class TLoop>
void ThrowIfFaulted(const TLoop& start, const TLoop& end, std::uint64_t taken) {
  if (!end.Faulted()) return;
  TLoop replay = start;
  RunChunk<TCheckedOps>(replay, taken);
  throw std::logic_error("a floating-point fault was not reproduced by its replay");
}

// The same check for a caller that carries the fault on instead of throwing it: the first fault,
// or nothing when `end` holds none.
template <class TLoop>
std::optional<TFloatFault> FaultOf(const TLoop& start, const TLoop& end, std::uint64_t taken) {
  try {
    ThrowIfFaulted(start, end, taken);
  } catch (const TFloatError& error) {
    return error.Fault();
  }
  return std::nullopt;
}

// Runs a loop to its end. TLoop provides:
//   template <class A> bool Goes() const    the loop's condition, tested before every step
//   template <class A> void Step()          one step
//   std::uint64_t Limit() const             steps allowed in the next chunk, at most kChunkSteps
//   bool Faulted() const                    the state holds an infinity or NaN
//   void CheckEndless() const               after a full chunk whose condition still holds:
//                                           throws TNoResult when the loop cannot end
// A chunk that faulted is replayed from its start by ThrowIfFaulted.
template <class TLoop>
void RunInChunks(TLoop& loop, TPacer& pacer) {
  for (;;) {
    const std::uint64_t limit = loop.Limit();
    const TLoop start = loop;
    const TChunk chunk = RunChunk<TPlainOps>(loop, limit);
    ThrowIfFaulted(start, loop, chunk.Taken);
    pacer.Advance(chunk.Taken);
    if (chunk.Ended) return;
    loop.CheckEndless();
    pacer.Between();
  }
}

}  // namespace quorsel
