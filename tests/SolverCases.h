// Worked examples of the three solvers, shared by the library's tests and the command-line
// front end's. A figure of kEmpty marks the planned figure that the solver computes.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "model/GrowthModel.h"
#include "model/Notices.h"
#include "model/Solvers.h"

namespace quorsel::test {

// A NaN is unequal even to itself, so look for this marker with std::isnan; a comparison with ==
// never finds it.
inline constexpr double kEmpty = std::numeric_limits<double>::quiet_NaN();
// Zero could not be the marker, because one row passes 0 as a real input.
inline constexpr std::int32_t kNoTimes = std::numeric_limits<std::int32_t>::min();

// Expected where the token search is still short of its target at a size of 1e10 or just above.
inline constexpr TNotice kCapNotice{TReason::TypesBeyondCap, kGrowthCap};
// Expected for the type count when the plan is below the corpus, as with 9999 against 10000
// tokens. The frequency rows with a plan of 1 token expect no notice.
inline constexpr TNotice kSmallerPlanNotice{TReason::PlannedBelowCurrent};

// The remark that `types` types reaching frequency k need more than the planned tokens (the
// figure is their product), and with `inAll` the remark that the planned corpus has only that
// many types.
inline std::vector<TNotice> BeyondTokens(std::int32_t k, double types,
                                         std::optional<double> inAll = std::nullopt) {
  std::vector<TNotice> remarks = {{TReason::FrequencyBeyondTokens, static_cast<double>(k) * types}};
  if (inAll) remarks.push_back({TReason::FewerTypesInAll, *inAll});
  return remarks;
}

struct TSolverCase {
  const char* name;
  double tokens, types, hapax;  // the current corpus
  double plannedTokens;         // kEmpty: ChcePocetTokenu
  double plannedTypes;          // kEmpty: ChcePocetTypu
  std::int32_t times;           // kNoTimes: ChceFrekvenci
  TMode mód;
  double result;
  std::optional<TNotice> notice;  // what the solver reports on the way
  // Its remarks on a frequency answer, after the answer is found, in order.
  std::vector<TNotice> remarks = {};
};

// Corpus A: 10000 tokens, 2000 types, 1000 hapax legomena (a = 0.5); corpus C: 10000000,
// 200000, 100000.
inline const std::vector<TSolverCase>& SolverCases() {
  static const std::vector<TSolverCase> cases = {
      // ChcePocetTypu on corpus A.
      {"TypesA_20000_1_OrMore", 1e4, 2e3, 1e3, 20000, kEmpty, 1, TMode::OrMore, 2828, std::nullopt},
      {"TypesA_Times0BehavesAs1", 1e4, 2e3, 1e3, 20000, kEmpty, 0, TMode::OrMore, 2828,
       std::nullopt},
      {"TypesA_20000_2_OrMore", 1e4, 2e3, 1e3, 20000, kEmpty, 2, TMode::OrMore, 1414, std::nullopt},
      {"TypesA_20000_2_Exactly", 1e4, 2e3, 1e3, 20000, kEmpty, 2, TMode::Exactly, 354,
       std::nullopt},
      {"TypesA_20000_1_OrLess", 1e4, 2e3, 1e3, 20000, kEmpty, 1, TMode::OrLess, 1414, std::nullopt},
      {"TypesA_20000_3_OrLess", 1e4, 2e3, 1e3, 20000, kEmpty, 3, TMode::OrLess, 1945, std::nullopt},
      {"TypesA_15000_5_Exactly", 1e4, 2e3, 1e3, 15000, kEmpty, 5, TMode::Exactly, 67, std::nullopt},
      {"TypesA_EqualSizesTakeOneStep", 1e4, 2e3, 1e3, 10000, kEmpty, 1, TMode::OrMore, 2000,
       std::nullopt},
      {"TypesA_SmallerPlanMessageThenNoStep", 1e4, 2e3, 1e3, 9999, kEmpty, 1, TMode::OrMore, 2000,
       kSmallerPlanNotice},
      // ChcePocetTokenu on corpus A.
      {"TokensA_AlreadyReached", 1e4, 2e3, 1e3, kEmpty, 2000, 1, TMode::OrMore, 10000,
       std::nullopt},
      {"TokensA_2000p5_1_OrMore", 1e4, 2e3, 1e3, kEmpty, 2000.5, 1, TMode::OrMore, 10006,
       std::nullopt},
      {"TokensA_2500_1_OrMore", 1e4, 2e3, 1e3, kEmpty, 2500, 1, TMode::OrMore, 15626, std::nullopt},
      {"TokensA_1200_2_OrMore", 1e4, 2e3, 1e3, kEmpty, 1200, 2, TMode::OrMore, 14401, std::nullopt},
      {"TokensA_1500_1_Exactly", 1e4, 2e3, 1e3, kEmpty, 1500, 1, TMode::Exactly, 22501,
       std::nullopt},
      {"TokensA_500_2_Exactly", 1e4, 2e3, 1e3, kEmpty, 500, 2, TMode::Exactly, 40001, std::nullopt},
      {"TokensA_1600_3_OrLess", 1e4, 2e3, 1e3, kEmpty, 1600, 3, TMode::OrLess, 13541, std::nullopt},
      // ChceFrekvenci on corpus A, planned 20000 tokens. An answer of k for V types "or more" or
      // "exactly" needs k * V tokens; "or less" needs none.
      {"FreqA_1_OrMore", 1e4, 2e3, 1e3, 20000, 1, kNoTimes, TMode::OrMore, 3143919, std::nullopt,
       BeyondTokens(3143919, 1)},
      {"FreqA_1_Exactly", 1e4, 2e3, 1e3, 20000, 1, kNoTimes, TMode::Exactly, 86, std::nullopt},
      {"FreqA_1_OrLess", 1e4, 2e3, 1e3, 20000, 1, kNoTimes, TMode::OrLess, 0, std::nullopt},
      {"FreqA_10_OrMore", 1e4, 2e3, 1e3, 20000, 10, kNoTimes, TMode::OrMore, 25983, std::nullopt,
       BeyondTokens(25983, 10)},
      {"FreqA_10_Exactly", 1e4, 2e3, 1e3, 20000, 10, kNoTimes, TMode::Exactly, 19, std::nullopt},
      {"FreqA_10_OrLess", 1e4, 2e3, 1e3, 20000, 10, kNoTimes, TMode::OrLess, 0, std::nullopt},
      {"FreqA_100_OrMore", 1e4, 2e3, 1e3, 20000, 100, kNoTimes, TMode::OrMore, 255, std::nullopt,
       BeyondTokens(255, 100)},
      {"FreqA_100_Exactly", 1e4, 2e3, 1e3, 20000, 100, kNoTimes, TMode::Exactly, 4, std::nullopt},
      {"FreqA_100_OrLess", 1e4, 2e3, 1e3, 20000, 100, kNoTimes, TMode::OrLess, 0, std::nullopt},
      {"FreqA_1000_OrMore", 1e4, 2e3, 1e3, 20000, 1000, kNoTimes, TMode::OrMore, 3, std::nullopt},
      {"FreqA_1000_Exactly", 1e4, 2e3, 1e3, 20000, 1000, kNoTimes, TMode::Exactly, 1, std::nullopt},
      {"FreqA_1000_OrLess", 1e4, 2e3, 1e3, 20000, 1000, kNoTimes, TMode::OrLess, 0, std::nullopt},
      {"FreqA_1500_OrMore", 1e4, 2e3, 1e3, 20000, 1500, kNoTimes, TMode::OrMore, 1, std::nullopt},
      {"FreqA_1500_Exactly", 1e4, 2e3, 1e3, 20000, 1500, kNoTimes, TMode::Exactly, 1, std::nullopt},
      {"FreqA_1500_OrLess", 1e4, 2e3, 1e3, 20000, 1500, kNoTimes, TMode::OrLess, 1, std::nullopt},
      // ChceFrekvenci on corpus A, planned below the current size: no step, no message before the
      // answer.
      {"FreqA1_EqualDistancesMoveOn", 1e4, 2e3, 1e3, 1, 625, kNoTimes, TMode::Exactly, 2,
       std::nullopt, BeyondTokens(2, 625)},
      {"FreqA1_624_Exactly", 1e4, 2e3, 1e3, 1, 624, kNoTimes, TMode::Exactly, 2, std::nullopt,
       BeyondTokens(2, 624)},
      {"FreqA1_626_Exactly", 1e4, 2e3, 1e3, 1, 626, kNoTimes, TMode::Exactly, 1, std::nullopt,
       BeyondTokens(1, 626)},
      {"FreqA1_1000_OrMore", 1e4, 2e3, 1e3, 1, 1000, kNoTimes, TMode::OrMore, 2, std::nullopt,
       BeyondTokens(2, 1000)},
      {"FreqA1_1000p05_OrMore", 1e4, 2e3, 1e3, 1, 1000.05, kNoTimes, TMode::OrMore, 2, std::nullopt,
       BeyondTokens(2, 1000.05)},
      {"FreqA1_ToleranceTestIsStrict", 1e4, 2e3, 1e3, 1, 1000.1, kNoTimes, TMode::OrMore, 1,
       std::nullopt, BeyondTokens(1, 1000.1)},
      {"FreqA1_1000_OrLess", 1e4, 2e3, 1e3, 1, 1000, kNoTimes, TMode::OrLess, 0, std::nullopt},
      {"FreqA1_1000p5_OrLess", 1e4, 2e3, 1e3, 1, 1000.5, kNoTimes, TMode::OrLess, 1, std::nullopt},
      {"FreqA1_1250_OrLessIsNotFewer", 1e4, 2e3, 1e3, 1, 1250, kNoTimes, TMode::OrLess, 1,
       std::nullopt},
      {"FreqA1_1250p5_OrLess", 1e4, 2e3, 1e3, 1, 1250.5, kNoTimes, TMode::OrLess, 2, std::nullopt},
      // Types whose occurrences make up exactly the planned tokens fit the planned corpus.
      {"FreqA2000_TokensHeldExactly_OrMore", 1e4, 2e3, 1e3, 2000, 1000, kNoTimes, TMode::OrMore, 2,
       std::nullopt},
      {"FreqA1248_TokensHeldExactly_Exactly", 1e4, 2e3, 1e3, 1248, 624, kNoTimes, TMode::Exactly, 2,
       std::nullopt},
      // The current corpus's 2000 types are no count of the planned one, which is smaller.
      {"FreqA1_MoreTypesThanCorpus_OrMore", 1e4, 2e3, 1e3, 1, 5000, kNoTimes, TMode::OrMore, 1,
       std::nullopt, BeyondTokens(1, 5000)},
      {"FreqA1_MoreTypesThanCorpus_Exactly", 1e4, 2e3, 1e3, 1, 5000, kNoTimes, TMode::Exactly, 1,
       std::nullopt, BeyondTokens(1, 5000)},
      // Corpus A grown to 20000 tokens has 2828.48 types.
      {"FreqA_MoreTypesThanCorpus_OrMore",
       1e4,
       2e3,
       1e3,
       20000,
       5000,
       kNoTimes,
       TMode::OrMore,
       1,
       std::nullopt,
       {{TReason::FewerTypesInAll, 2828.4801556003968}}},
      {"FreqA_MoreTypesThanCorpus_Exactly",
       1e4,
       2e3,
       1e3,
       20000,
       5000,
       kNoTimes,
       TMode::Exactly,
       1,
       std::nullopt,
       {{TReason::FewerTypesInAll, 2828.4801556003968}}},
      {"FreqA_MoreTypesThanTokens_OrMore", 1e4, 2e3, 1e3, 20000, 30000, kNoTimes, TMode::OrMore, 1,
       std::nullopt, BeyondTokens(1, 30000, 2828.4801556003968)},
      // Corpus C.
      {"TypesC_1_OrMore", 1e7, 2e5, 1e5, 11e6, kEmpty, 1, TMode::OrMore, 209762, std::nullopt},
      {"TypesC_2_Exactly", 1e7, 2e5, 1e5, 11e6, kEmpty, 2, TMode::Exactly, 26220, std::nullopt},
      {"TypesC_10_OrLess", 1e7, 2e5, 1e5, 11e6, kEmpty, 10, TMode::OrLess, 172802, std::nullopt},
      {"TypesC_10_OrMore", 1e7, 2e5, 1e5, 11e6, kEmpty, 10, TMode::OrMore, 38905, std::nullopt},
      {"TokensC_210000_1_OrMore", 1e7, 2e5, 1e5, kEmpty, 210000, 1, TMode::OrMore, 11025001,
       std::nullopt},
      {"TokensC_26000_2_Exactly", 1e7, 2e5, 1e5, kEmpty, 26000, 2, TMode::Exactly, 10816001,
       std::nullopt},
      {"TokensC_56000_5_OrMore", 1e7, 2e5, 1e5, kEmpty, 56000, 5, TMode::OrMore, 10485761,
       std::nullopt},
      {"FreqC_100_OrMore", 1e7, 2e5, 1e5, 11e6, 100, kNoTimes, TMode::OrMore, 1403369, std::nullopt,
       BeyondTokens(1403369, 100)},
      {"FreqC_1000_OrMore", 1e7, 2e5, 1e5, 11e6, 1000, kNoTimes, TMode::OrMore, 14009, std::nullopt,
       BeyondTokens(14009, 1000)},
      {"FreqC_100_Exactly", 1e7, 2e5, 1e5, 11e6, 100, kNoTimes, TMode::Exactly, 71, std::nullopt},
      {"FreqC_1000_Exactly", 1e7, 2e5, 1e5, 11e6, 1000, kNoTimes, TMode::Exactly, 15, std::nullopt},
      {"FreqC_150000_OrLess", 1e7, 2e5, 1e5, 11e6, 150000, kNoTimes, TMode::OrLess, 3,
       std::nullopt},
      {"FreqC_HapaxAloneReaches", 1e7, 2e5, 1e5, 11e6, 104880, kNoTimes, TMode::OrLess, 0,
       std::nullopt},
      {"FreqC_104881_OrLess", 1e7, 2e5, 1e5, 11e6, 104881, kNoTimes, TMode::OrLess, 1,
       std::nullopt},
      // Every type a hapax legomenon.
      {"TypesAllHapax", 100, 100, 100, 200, kEmpty, 1, TMode::OrMore, 201, std::nullopt},
      // The growth cap.
      {"TokensCap_ZeroClassRunsToCap", 9999999995, 1000, 1000, kEmpty, 5, 2, TMode::Exactly, 1e10,
       kCapNotice},
      {"TokensCap_FractionalSizeEndsAboveCap", 9999999994.5, 1000, 1000, kEmpty, 5, 2,
       TMode::Exactly, 10000000000.5, kCapNotice},
      {"TokensCap_AlreadyReachedNoMessage", 9999999990, 1000, 500, kEmpty, 1000, 1, TMode::OrMore,
       9999999990, std::nullopt},
      {"TokensCap_TenStepsAreNotEnough", 9999999990, 1000, 500, kEmpty, 1000.5, 1, TMode::OrMore,
       1e10, kCapNotice},
      {"TokensCap_AboveCapNoStepButMessage", 10000000007, 1000, 500, kEmpty, 5, 1, TMode::OrMore,
       10000000007, kCapNotice},
  };
  return cases;
}

}  // namespace quorsel::test
