// Times the lane engine against the scalar growth loop in the same build, rounds alternating
// between the two; prints the medians of the per-round ratios and the vector unit chosen.
//   lanes: one path carrying K = 1, 2, 4, 8 counts of one corpus against the scalar solver
//          growing one count the same distance (ChcePocetTypu); the ratio of the times.
//   batch: many scenarios (corpora, shares from 0.3 to 0.7) through GrowInLanes on every
//          hardware thread against the same growths run one after another by the scalar loop
//          (RunInChunks, as the solvers run it); the speed-up. Every lane's end is compared bit
//          for bit with the scalar one.
// Usage: quorsel-lane-bench [path steps] [batch scenarios] [batch steps] [rounds]
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "model/LaneGrowth.h"
#include "model/Solvers.h"

namespace {

using namespace quorsel;
using bench::PrintSpread;
using bench::SecondsOf;

class TBenchContext : public TSolverContext {
 public:
  void ShowNotice(const TNotice&) override {}
};

// Processor time of the whole process, every thread's.
double ProcessSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// A path of `count` counts of one corpus grown to `planned`, chunk by chunk as a solver runs it.
double GrowPathTo(double tokens, double types, double hapax, double planned, int count) {
  TPathGrowth path{tokens, hapax / types};
  path.Count = count;
  for (int k = 0; k < count; ++k) path.c[k] = hapax / (k + 1.0);
  path.c[0] = types;
  path.planned = planned;
  while (GrowPath(path, kChunkSteps) == kChunkSteps) {
  }
  double sum = 0.0;
  for (int k = 0; k < count; ++k) sum += path.c[k];
  return sum;
}

void LanesBenchmark(double steps, int rounds) {
  volatile double tokens = 1e8, types = 2e6, hapax = 1e6;
  const double planned = tokens + steps - 1.0;  // ChcePocetTypu takes planned - tokens + 1 steps
  const int counts[] = {1, 2, 4, 8};
  std::vector<double> ratio[4];
  double sink = 0.0;
  for (int round = 0; round < rounds; ++round) {
    for (int i = 0; i < 4; ++i) {
      TBenchContext context;
      const double scalar = SecondsOf(
          [&] { sink += ChcePocetTypu(tokens, types, hapax, planned, 1, TMode::OrMore, context); });
      const double path =
          SecondsOf([&] { sink += GrowPathTo(tokens, types, hapax, planned, counts[i]); });
      ratio[i].push_back(path / scalar);
    }
  }
  std::printf("lanes: one path of K counts against the scalar solver, %.0f steps, %d rounds\n",
              steps, rounds);
  for (int i = 0; i < 4; ++i) {
    char what[64];
    std::snprintf(what, sizeof what, "K = %d, time path/scalar:", counts[i]);
    PrintSpread(what, ratio[i], "", "   [target: at most 1.25]");
  }
  std::printf("  (checksum %g)\n", sink);
}

class TBenchFeed : public TGrowthFeed {
 public:
  explicit TBenchFeed(const std::vector<TGrowthJob>& jobs) : jobs_(jobs), ends_(jobs.size()) {}
  TFeedAnswer Next(TGrowthJob& job, std::uint64_t& tag) override {
    std::lock_guard lock(mutex_);
    if (next_ == jobs_.size()) return TFeedAnswer::Done;
    tag = next_;
    job = jobs_[next_++];
    return TFeedAnswer::Growth;
  }
  void Finish(std::uint64_t tag, const TGrowthEnd& end) override { ends_[tag] = end; }
  const std::vector<TGrowthEnd>& Ends() const { return ends_; }

 private:
  std::mutex mutex_;
  const std::vector<TGrowthJob>& jobs_;
  std::vector<TGrowthEnd> ends_;
  std::size_t next_ = 0;
};

std::vector<TGrowthJob> Scenarios(int count, double steps) {
  std::vector<TGrowthJob> jobs;
  for (int i = 0; i < count; ++i) {
    const double tokens = 1e8 + 3.75e6 * i;
    const double a = 0.3 + 0.4 * i / (count - 1.0);
    const double types = tokens / (20.0 + i % 17);
    jobs.push_back({tokens, types * a, a, kNoBound, kNoBound, tokens + steps - 1.0});
  }
  return jobs;
}

void BatchBenchmark(int count, double steps, int rounds) {
  const std::vector<TGrowthJob> jobs = Scenarios(count, steps);
  std::vector<double> speedUp, perCore;
  int mismatches = 0;
  for (int round = 0; round < rounds; ++round) {
    std::vector<TGrowthJob> scalarEnds = jobs;
    const double scalarCpu = ProcessSeconds();
    const double scalar = SecondsOf([&] {
      TBenchContext context;
      TPacer pacer(context);
      for (TGrowthJob& job : scalarEnds) RunInChunks(job, pacer);
    });
    const double lanesCpu = ProcessSeconds();
    TBenchFeed feed(jobs);
    const double lanes = SecondsOf([&] { GrowInLanes(feed, 0); });
    const double endCpu = ProcessSeconds();
    speedUp.push_back(scalar / lanes);
    perCore.push_back((lanesCpu - scalarCpu) / (endCpu - lanesCpu));
    for (std::size_t i = 0; i < jobs.size(); ++i) {
      if (std::bit_cast<std::uint64_t>(feed.Ends()[i].c) !=
          std::bit_cast<std::uint64_t>(scalarEnds[i].c)) {
        ++mismatches;
      }
    }
  }
  std::printf("batch: %d scenarios of %.0f steps, %u hardware threads, %d rounds\n", count, steps,
              std::thread::hardware_concurrency(), rounds);
  PrintSpread("speed-up, scalar time/lanes time:", speedUp, "", "   [target: at least 30]");
  // Less disturbed by other programs on the machine than the elapsed times.
  PrintSpread("processor time, scalar/lanes:", perCore, "", "   (work per core)");
  std::printf("  counts differing from the scalar loop's: %d\n", mismatches);
}

}  // namespace

int main(int argc, char** argv) {
  const double pathSteps = argc > 1 ? std::atof(argv[1]) : 5e7;
  const int scenarios = argc > 2 ? std::atoi(argv[2]) : 256;
  const double batchSteps = argc > 3 ? std::atof(argv[3]) : 4e6;
  const int rounds = argc > 4 ? std::atoi(argv[4]) : 5;
  std::printf("vector unit: %s\n", VectorUnitName());
  LanesBenchmark(pathSteps, rounds);
  BatchBenchmark(scenarios, batchSteps, rounds);
  return 0;
}
