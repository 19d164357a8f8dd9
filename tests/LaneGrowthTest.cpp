/*
 * Checks growths carried in vector lanes against the same growths run step by step. ScalarEnd
 * drives a TCountedGrowth through RunInChunks to get the reference, TListFeed hands the jobs to
 * GrowInLanes and stores each end under its job's index, and SameEnd compares the two. GrowPath,
 * which carries several counts along one size, is held against ScalarEnd and KrokRustu in the same
 * way. Where ForEachVectorUnit wraps a test, the body repeats for the vector units with unchanged
 * expectations.
 */
#include "model/LaneGrowth.h"

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "VectorUnits.h"

namespace quorsel {
namespace {

using test::ForEachVectorUnit;
using test::SameDouble;

// A growth counted step by step, for RunInChunks: the scalar path the lanes must agree with.
struct TCountedGrowth {
  TGrowthJob job;
  // Kept beside the job, so a copy of the loop takes along the step count that belongs to its
  // state.
  std::uint64_t steps = 0;

  template <class A>
  bool Goes() const {
    return job.Goes<A>();
  }
  template <class A>
  void Step() {
    job.Step<A>();
    // Counted after the step, so a step that throws is not included.
    ++steps;
  }
  std::uint64_t Limit() const { return job.Limit(); }
  bool Faulted() const { return job.Faulted(); }
  // Empty, so a growth without an end gets no error from here; jobs given to ScalarEnd need a
  // bound that stops them.
  void CheckEndless() const {}
};

class TQuietContext : public TSolverContext {
 public:
  // Notices are dropped; ScalarEnd needs a context only to build its TPacer.
  void ShowNotice(const TNotice&) override {}
};

// The end of a growth on the scalar path; a fault is the scalar replay's.
TGrowthEnd ScalarEnd(const TGrowthJob& job) {
  TCountedGrowth loop{job};
  TQuietContext context;
  TPacer pacer(context);
  try {
    RunInChunks(loop, pacer);
  } catch (const TFloatError& error) {
    return {loop.job.N, loop.job.c, loop.steps, error.Fault()};
  }
  return {loop.job.N, loop.job.c, loop.steps, std::nullopt};
}

::testing::AssertionResult SameEnd(const TGrowthEnd& lane, const TGrowthEnd& scalar) {
  // Once either side faults, only the kind of fault is compared: size, count and steps may then
  // differ between the two paths. A fault on one side alone fails, since an empty optional differs
  // from a filled one.
  if (scalar.Fault || lane.Fault) {
    if (lane.Fault == scalar.Fault) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "fault " << (lane.Fault ? static_cast<int>(*lane.Fault) : -1) << ", expected "
           << (scalar.Fault ? static_cast<int>(*scalar.Fault) : -1);
  }
  if (lane.Steps != scalar.Steps) {
    return ::testing::AssertionFailure() << lane.Steps << " steps, expected " << scalar.Steps;
  }
  if (auto same = SameDouble(lane.N, scalar.N); !same) return same << " (size)";
  if (auto same = SameDouble(lane.c, scalar.c); !same) return same << " (count)";
  return ::testing::AssertionSuccess();
}

// Hands out a list of growths and records how each ended.
class TListFeed : public TGrowthFeed {
 public:
  explicit TListFeed(std::vector<TGrowthJob> jobs)
      : jobs_(std::move(jobs)), ends_(jobs_.size()), finishes_(jobs_.size(), 0) {}

  // Locked because several workers may ask at once. The end of the list is tested first, so a hold
  // index beyond the list has no effect.
  TFeedAnswer Next(TGrowthJob& job, std::uint64_t& tag) override {
    std::lock_guard lock(mutex_);
    if (next_ == jobs_.size()) return TFeedAnswer::Done;
    // Held back: the growths from `holdFrom_` on wait until every one before them has ended.
    if (next_ >= holdFrom_ && finished_ < holdFrom_) {
      // With holdFrom_ = 3, jobs 0 to 2 go out and further requests land here until finished_ is
      // 3. Comparing the number is enough, because no later job can have been handed out yet.
      ++notYet_;
      return TFeedAnswer::NotYet;
    }
    // The index serves as the tag, so Finish can fill the right slot in whatever order the growths
    // end. It must be taken before next_ moves on.
    tag = next_;
    job = jobs_[next_++];
    return TFeedAnswer::Growth;
  }
  void Finish(std::uint64_t tag, const TGrowthEnd& end) override {
    std::lock_guard lock(mutex_);
    // A tag outside the list throws std::out_of_range instead of writing past the vector.
    ends_.at(tag) = end;
    // A counter rather than a flag, so that an end delivered twice shows up as 2.
    ++finishes_.at(tag);
    ++finished_;
  }
  void Progress(std::uint64_t steps) override {
    std::lock_guard lock(mutex_);
    progressed_ += steps;
    ++reports_;
    // Zero switches this off. Once the number is reached, each later report throws too, whichever
    // worker makes it.
    if (throwAfterReports_ && reports_ >= throwAfterReports_) {
      throw std::runtime_error("the feed failed");
    }
  }
  bool CancelRequested() override {
    std::lock_guard lock(mutex_);
    // Stays true once the number of reports is reached, so workers that ask later are told to stop
    // as well.
    return cancelAfterReports_ && reports_ >= cancelAfterReports_;
  }

  // The accessors take no lock, so read them only after GrowInLanes has returned.
  const std::vector<TGrowthJob>& Jobs() const { return jobs_; }
  const TGrowthEnd& End(std::size_t i) const { return ends_[i]; }
  int Finishes(std::size_t i) const { return finishes_[i]; }
  std::uint64_t Progressed() const { return progressed_; }
  std::size_t Handed() const { return next_; }

  std::size_t NotYetAnswers() const { return notYet_; }

  // These settings are written without the lock; set them before the feed goes to GrowInLanes.
  std::size_t cancelAfterReports_ = 0;
  std::size_t throwAfterReports_ = 0;
  // The default lies above any index, so nothing is held back.
  std::size_t holdFrom_ = std::numeric_limits<std::size_t>::max();

 private:
  std::mutex mutex_;
  // Must stay declared before ends_ and finishes_: members are initialised in declaration order,
  // and both take their length from jobs_.
  std::vector<TGrowthJob> jobs_;
  std::vector<TGrowthEnd> ends_;
  std::vector<int> finishes_;
  std::size_t next_ = 0;
  std::size_t finished_ = 0;
  std::size_t notYet_ = 0;
  std::uint64_t progressed_ = 0;
  std::size_t reports_ = 0;
};

struct TGrowthCase {
  const char* name;
  TGrowthJob job;
};

// A growth to a target that is, bit for bit, the count reached after 20 steps.
TGrowthJob ToATargetReachedExactly() {
  TGrowthJob job{1e8 + 0.25, 2e6, 0.43};
  double N = job.N;
  job.target = job.c;
  // The target serves as the running count, with a copied size so that the job keeps its start. A
  // lane whose count came out one bit lower would need a 21st step.
  for (int i = 0; i < 20; ++i) KrokRustu(N, job.target, job.a);
  return job;
}

// The job's values are size, count, share, target, cap and planned size, with kNoBound for a rule
// that is off. A growth stops when its count reaches the target or its size the cap, but it has to
// pass the planned size: OneStep starts at a size equal to it and still takes a step.
const TGrowthCase kGrowthCases[] = {
    {"FractionalSizeCrossesTwoToTheTwenty",
     {1048570.5, 12345.678, 0.37, kNoBound, kNoBound, 1048600.0}},
    {"FractionalSizeCrossesTwoToTheFiftyTwo",
     {4503599627370490.5, 3.0e9, 0.61, kNoBound, kNoBound, 4503599627370500.0}},
    {"CapReachedExactly", {1e10 - 5.0, 2.5e6, 0.45, kNoBound, 1e10, kNoBound}},
    {"CapPassedFromFractionalSize", {9999999994.5, 2.5e6, 0.45, kNoBound, 1e10, kNoBound}},
    {"TargetReached", {1e8, 2e6, 0.5, 2000100.0, 1e10, kNoBound}},
    {"TargetNeverReachedBeforeCap", {1e10 - 1000.0, 2e6, 0.5, 3e6, 1e10, kNoBound}},
    {"ShareOneCountOfZero", {1e8, 0.0, 1.0, kNoBound, kNoBound, 1e8 + 500.0}},
    {"ShareOneHundredTypes", {100.0, 100.0, 1.0, kNoBound, kNoBound, 200.0}},
    {"DivisionByZero", {1e-300, 1e-300, 1.0, kNoBound, kNoBound, 10.0}},
    {"OverflowAfterSomeSteps", {150.0, 1e306, 0.5, kNoBound, kNoBound, 1000.0}},
    {"ZeroOverZero", {-1.0, 5.0, 0.0, kNoBound, kNoBound, 10.0}},
    {"NoStepTargetAlreadyMet", {1e8, 2e6, 0.5, 2e6, kNoBound, kNoBound}},
    {"NoStepPlannedBelowSize", {1e8, 2e6, 0.5, kNoBound, kNoBound, 1e8 - 1.0}},
    {"OneStep", {1e8, 2e6, 0.5, kNoBound, kNoBound, 1e8}},
    {"TargetReachedExactly", ToATargetReachedExactly()},
    // From 2^53 + 2, one token rounds the size up to 2^53 + 4.
    {"SizeGrowsByTwoAboveTwoToTheFiftyThree",
     {9007199254740994.0, 2e6, 0.5, kNoBound, 9007199254740996.0, kNoBound}},
    {"NaNPlannedSizeNeverGoes",
     {1e8, 2e6, 0.5, kNoBound, kNoBound, std::numeric_limits<double>::quiet_NaN()}},
};

// Found by GoogleTest through the argument's namespace; otherwise a failing case would be printed
// as raw bytes.
void PrintTo(const TGrowthCase& c, std::ostream* out) { *out << c.name; }

class LaneGrowthCaseTest : public ::testing::TestWithParam<TGrowthCase> {};

// A single growth on one thread tests the arithmetic and the stop rules without another growth
// taking over a lane.
TEST_P(LaneGrowthCaseTest, AloneInTheLanesAsOnTheScalarPath) {
  const TGrowthJob job = GetParam().job;
  const TGrowthEnd scalar = ScalarEnd(job);
  ForEachVectorUnit(VectorUnitName, [&] {
    TListFeed feed({job});
    GrowInLanes(feed, 1);
    ASSERT_EQ(feed.Finishes(0), 1);
    EXPECT_TRUE(SameEnd(feed.End(0), scalar));
  });
}

INSTANTIATE_TEST_SUITE_P(Table, LaneGrowthCaseTest, ::testing::ValuesIn(kGrowthCases),
                         test::CaseName<TGrowthCase>);

// Written-out values tie down the reference itself, since a mistake shared by both paths would
// pass the comparisons.
TEST(LaneGrowthTest, ScalarReferenceOfTheTable) {
  // The expectations that do not depend on the lanes at all: the cases show what they claim.
  EXPECT_EQ(ScalarEnd({9999999994.5, 2.5e6, 0.45, kNoBound, 1e10, kNoBound}).N, 10000000000.5);
  // Five steps land on the cap itself, whereas the half-token start above needs six and ends half
  // a token beyond it.
  EXPECT_EQ(ScalarEnd({1e10 - 5.0, 2.5e6, 0.45, kNoBound, 1e10, kNoBound}).N, 1e10);
  EXPECT_TRUE(SameDouble(ScalarEnd({100.0, 100.0, 1.0, kNoBound, kNoBound, 200.0}).c, 201.0));
  // 1e-300 + 1 rounds to 1, and taking away the share of 1 leaves a divisor of 0.
  EXPECT_EQ(ScalarEnd({1e-300, 1e-300, 1.0, kNoBound, kNoBound, 10.0}).Fault,
            TFloatFault::DivisionByZero);
  // The product of count and size overflows, not the count: 1e306 * 151 still fits, but some steps
  // later the product passes the limit near 1.8e308.
  EXPECT_EQ(ScalarEnd({150.0, 1e306, 0.5, kNoBound, kNoBound, 1000.0}).Fault,
            TFloatFault::Overflow);
  // Size -1 plus one token is 0, and so is the share, which makes it 0 / 0.
  EXPECT_EQ(ScalarEnd({-1.0, 5.0, 0.0, kNoBound, kNoBound, 10.0}).Fault, TFloatFault::Invalid);
  EXPECT_EQ(ScalarEnd(ToATargetReachedExactly()).Steps, 20u);
  // 2^53 + 3 lies halfway between two doubles and rounds to the even one, 2^53 + 4, so a single
  // step reaches the cap.
  EXPECT_EQ(ScalarEnd({9007199254740994.0, 2e6, 0.5, kNoBound, 9007199254740996.0, kNoBound}).Steps,
            1u);
}

// Growths of every length from none to ten million steps, many more than a worker has lanes,
// with the table's cases among them.
std::vector<TGrowthJob> MixedBatch() {
  std::vector<TGrowthJob> jobs;
  for (const TGrowthCase& c : kGrowthCases) jobs.push_back(c.job);
  jobs.push_back({1e8, 2e6, 0.5, kNoBound, kNoBound, 1e8 + 1e7 - 1.0});  // ten million steps
  std::uint64_t seed = 12345;
  for (int i = 0; i < 700; ++i) {
    // A fixed seed and wrapping unsigned arithmetic give the same jobs on each run. The length
    // comes from the high bits because the low bits of such a generator repeat after short
    // periods.
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    const double length = static_cast<double>((seed >> 33) % (i % 7 == 0 ? 300000 : 3000));
    const double N = 1e6 + static_cast<double>(i) * 7919.25;
    const double a = 0.3 + 0.4 * static_cast<double>(i % 101) / 100.0;
    const double c = N / (10.0 + static_cast<double>(i % 13));
    if (i % 3 == 0) {
      // The length is not used here; for i = 0, with size 1e6 and share 0.3, a count 0.01 % higher
      // takes roughly 333 steps.
      jobs.push_back({N, c, a, c * 1.0001, kNoBound, kNoBound});  // to a count
    } else if (i % 3 == 1) {
      // The sizes are exact multiples of a quarter, so this branch and the next both take length +
      // 1 steps. With length 0, N is below N + 0.5 and not above N, which allows one step either
      // way.
      jobs.push_back({N, c, a, kNoBound, N + length + 0.5, kNoBound});  // to a cap
    } else {
      jobs.push_back({N, c, a, kNoBound, kNoBound, N + length});  // past a planned size
    }
  }
  return jobs;
}

TEST(LaneGrowthTest, MixedBatchOnSeveralThreadsAsOnTheScalarPath) {
  const std::vector<TGrowthJob> jobs = MixedBatch();
  std::vector<TGrowthEnd> scalar;
  std::uint64_t steps = 0;
  for (const TGrowthJob& job : jobs) {
    scalar.push_back(ScalarEnd(job));
    // Steps of faulted growths may differ between the paths, so they are left out here and the
    // lanes' own numbers are added below.
    if (!scalar.back().Fault) steps += scalar.back().Steps;
  }
  ForEachVectorUnit(VectorUnitName, [&] {
    for (unsigned threads : {1u, 3u}) {
      SCOPED_TRACE(std::to_string(threads) + " threads");
      TListFeed feed(jobs);
      GrowInLanes(feed, threads);
      std::uint64_t faultSteps = 0;
      for (std::size_t i = 0; i < jobs.size(); ++i) {
        // Fatal, because an end that was not delivered exactly once is not worth comparing. It
        // leaves only the lambda, not the whole test.
        ASSERT_EQ(feed.Finishes(i), 1) << "growth " << i;
        EXPECT_TRUE(SameEnd(feed.End(i), scalar[i])) << "growth " << i;
        if (feed.End(i).Fault) faultSteps += feed.End(i).Steps;
      }
      // Progress must add up to the steps of the ends, so none may be lost or reported twice when
      // a lane changes growths.
      EXPECT_EQ(feed.Progressed(), steps + faultSteps);
    }
  });
}

// A feed that cannot hand out a growth yet (a batch waiting for rows to be written) answers
// NotYet; the workers must come back for it rather than take the answer for the end.
TEST(LaneGrowthTest, GrowthsHeldBackAreCarriedOnceTheFeedHasThem) {
  const std::vector<TGrowthJob> jobs = MixedBatch();
  for (unsigned threads : {1u, 3u}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    TListFeed feed(jobs);
    feed.holdFrom_ = 3;
    GrowInLanes(feed, threads);
    // Shows that the hold took effect; without it the test could pass with no NotYet given.
    EXPECT_GT(feed.NotYetAnswers(), 0u);
    for (std::size_t i = 0; i < jobs.size(); ++i) {
      ASSERT_EQ(feed.Finishes(i), 1) << "growth " << i;
      EXPECT_TRUE(SameEnd(feed.End(i), ScalarEnd(jobs[i]))) << "growth " << i;
    }
  }
}

// A growth of ten million steps: 300 of them take seconds, so a test that fails to stop them
// fails rather than hangs.
constexpr TGrowthJob kLongGrowth{1e8, 2e6, 0.5, kNoBound, kNoBound, 1e8 + 1e7};

TEST(LaneGrowthTest, CancelStopsEveryWorker) {
  ForEachVectorUnit(VectorUnitName, [&] {
    TListFeed feed(std::vector<TGrowthJob>(300, kLongGrowth));
    feed.cancelAfterReports_ = 3;
    EXPECT_THROW(GrowInLanes(feed, 2), TCancelled);
    // The third report comes long before a growth this long can end, and an abandoned growth must
    // not be passed to Finish.
    for (std::size_t i = 0; i < feed.Jobs().size(); ++i) EXPECT_EQ(feed.Finishes(i), 0);
  });
}

TEST(LaneGrowthTest, AnErrorOfTheFeedReachesTheCaller) {
  TListFeed feed(std::vector<TGrowthJob>(300, kLongGrowth));
  // The feed throws inside a call to Progress. An exception leaving a std::thread would end the
  // process, so it has to be carried over to the caller.
  feed.throwAfterReports_ = 2;
  try {
    GrowInLanes(feed, 2);
    FAIL() << "no exception";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "the feed failed");
  }
}

// The first request already gets Done, as next_ and the list's length are both 0; a thread count
// of 0 must be accepted too.
TEST(LaneGrowthTest, EmptyFeedEndsAtOnce) {
  TListFeed feed({});
  GrowInLanes(feed, 0);
  EXPECT_EQ(feed.Progressed(), 0u);
}

// A path against `Count` scalar growths of the same size, each with KrokRustu, stopped by each
// of the rules in turn, the watched count first or last.
TEST(GrowPathTest, EveryCountAsItsOwnScalarGrowth) {
  enum TRule { kTarget, kCap, kPlanned };
  ForEachVectorUnit(VectorUnitName, [&] {
    for (TRule rule : {kTarget, kCap, kPlanned}) {
      for (int count = 1; count <= kMaxPathCounts; ++count) {
        for (int watch : {0, count - 1}) {
          SCOPED_TRACE("rule " + std::to_string(rule) + ", " + std::to_string(count) +
                       " counts, watching " + std::to_string(watch));
          TPathGrowth path{1048570.5, 0.43};
          path.Count = count;
          path.Watch = watch;
          for (int k = 0; k < count; ++k) path.c[k] = 1000.0 * (k + 1) + 0.1 * k;
          if (rule == kTarget) {  // reached exactly after 12 steps
            double N = path.N;
            path.target = path.c[watch];
            for (int i = 0; i < 12; ++i) KrokRustu(N, path.target, path.a);
          }
          // The cap is 20 steps away. The planned size below gives 31, since a size equal to it
          // still takes a step.
          if (rule == kCap) path.cap = 1048590.5;
          if (rule == kPlanned) path.planned = 1048600.5;
          // GrowPath changes path in place, so the references below need this copy of the start.
          const TPathGrowth start = path;

          std::uint64_t taken = 0;
          std::uint64_t limit = 3;
          // Calls go on until one takes no step, with limits 3, 6, 12 and so on. The 20 steps to
          // the cap split into 3 + 6 + 11, which shows that a growth can be resumed at uneven
          // points.
          for (std::uint64_t last = 1; last != 0; limit *= 2) taken += last = GrowPath(path, limit);

          const TGrowthEnd end =
              ScalarEnd({start.N, start.c[watch], start.a, start.target, start.cap, start.planned});
          // More than the first limit of 3, so the growth really is split over several calls.
          ASSERT_GT(end.Steps, 5u);
          EXPECT_EQ(taken, end.Steps);
          EXPECT_TRUE(SameDouble(path.N, end.N));
          // The watched count alone decides the end; the others must have taken just as many
          // steps.
          for (int k = 0; k < count; ++k) {
            double N = start.N, c = start.c[k];
            for (std::uint64_t i = 0; i < end.Steps; ++i) KrokRustu(N, c, start.a);
            EXPECT_TRUE(SameDouble(path.c[k], c)) << "count " << k;
          }
        }
      }
    }
  });
}

TEST(GrowPathTest, StopsAtTheLimitAndAtEachRule) {
  TPathGrowth path{1e10 - 10.0, 0.5};
  path.c[0] = 5.0;
  path.cap = 1e10;
  // The path carries its state between calls: 4 of the 10 steps now, the other 6 in the next call
  // although 100 are allowed, then 0 at the cap.
  EXPECT_EQ(GrowPath(path, 4), 4u);
  EXPECT_EQ(path.N, 1e10 - 6.0);
  EXPECT_EQ(GrowPath(path, 100), 6u);
  EXPECT_EQ(path.N, 1e10);
  EXPECT_EQ(GrowPath(path, 100), 0u);
}

TEST(GrowPathTest, RefusesCountsItCannotCarry) {
  TPathGrowth path{100.0, 0.5};
  path.Count = kMaxPathCounts + 1;
  EXPECT_THROW(GrowPath(path, 1), std::invalid_argument);
  path.Count = 2;
  // Watch is an index, so with two counts 2 is already one past the last.
  path.Watch = 2;
  EXPECT_THROW(GrowPath(path, 1), std::invalid_argument);
}

TEST(LaneGrowthTest, EveryCompiledUnitCanBeForced) {
#ifdef HWY_COMPILE_ONLY_STATIC
  GTEST_SKIP() << "one vector unit in this build: " << VectorUnitName();
#endif
  // The empty body makes this call only collect the names of the units.
  const std::vector<std::string> names = ForEachVectorUnit(VectorUnitName, [] {});
  const std::int64_t supported = hwy::SupportedTargets();
  for (std::int64_t unit : {HWY_AVX3, HWY_AVX2, HWY_SSSE3, HWY_SCALAR}) {
    if (supported & unit) {
      EXPECT_NE(std::find(names.begin(), names.end(), hwy::TargetName(unit)), names.end())
          << hwy::TargetName(unit);
    }
  }
  // After the run the unit in use must again be the one listed first, so a forced unit does not
  // leak into later tests.
  EXPECT_STREQ(VectorUnitName(), names.front().c_str());
}

}  // namespace
}  // namespace quorsel
