// Worked examples of the three solvers, shared by the library's tests and the command-line
// front end's. A figure of kEmpty marks the planned figure that the solver computes.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "model/GrowthModel.h"

namespace quorsel::test {

inline constexpr double kEmpty = std::numeric_limits<double>::quiet_NaN();
inline constexpr std::int32_t kNoTimes = std::numeric_limits<std::int32_t>::min();

inline constexpr const char* kCapMessage =
    "Demanded number ot types you will never reach, the corpora would consist of more than "
    "10000000000 tokens.";
inline constexpr const char* kSmallerPlanMessage =
    "The current corpus contains more tokens than the planned one. You cannot have less tokens "
    "after upgrading your corpus.";

struct TSolverCase {
  const char* name;
  double tokens, types, hapax;  // the current corpus
  double plannedTokens;         // kEmpty: ChcePocetTokenu
  double plannedTypes;          // kEmpty: ChcePocetTypu
  std::int32_t times;           // kNoTimes: ChceFrekvenci
  TMode mód;
  double result;
  const char* message;  // the solver's own message, or nullptr
};

// Corpus A: 10000 tokens, 2000 types, 1000 hapax legomena (a = 0.5); corpus C: 10000000,
// 200000, 100000.
inline const std::vector<TSolverCase>& SolverCases() {
  static const std::vector<TSolverCase> cases = {
      // ChcePocetTypu on corpus A.
      {"TypesA_20000_1_OrMore", 1e4, 2e3, 1e3, 20000, kEmpty, 1, TMode::OrMore, 2828, nullptr},
      {"TypesA_Times0BehavesAs1", 1e4, 2e3, 1e3, 20000, kEmpty, 0, TMode::OrMore, 2828, nullptr},
      {"TypesA_20000_2_OrMore", 1e4, 2e3, 1e3, 20000, kEmpty, 2, TMode::OrMore, 1414, nullptr},
      {"TypesA_20000_2_Exactly", 1e4, 2e3, 1e3, 20000, kEmpty, 2, TMode::Exactly, 354, nullptr},
      {"TypesA_20000_1_OrLess", 1e4, 2e3, 1e3, 20000, kEmpty, 1, TMode::OrLess, 1414, nullptr},
      {"TypesA_20000_3_OrLess", 1e4, 2e3, 1e3, 20000, kEmpty, 3, TMode::OrLess, 1945, nullptr},
      {"TypesA_15000_5_Exactly", 1e4, 2e3, 1e3, 15000, kEmpty, 5, TMode::Exactly, 67, nullptr},
      {"TypesA_EqualSizesTakeOneStep", 1e4, 2e3, 1e3, 10000, kEmpty, 1, TMode::OrMore, 2000,
       nullptr},
      {"TypesA_SmallerPlanMessageThenNoStep", 1e4, 2e3, 1e3, 9999, kEmpty, 1, TMode::OrMore, 2000,
       kSmallerPlanMessage},
      // ChcePocetTokenu on corpus A.
      {"TokensA_AlreadyReached", 1e4, 2e3, 1e3, kEmpty, 2000, 1, TMode::OrMore, 10000, nullptr},
      {"TokensA_2000p5_1_OrMore", 1e4, 2e3, 1e3, kEmpty, 2000.5, 1, TMode::OrMore, 10006, nullptr},
      {"TokensA_2500_1_OrMore", 1e4, 2e3, 1e3, kEmpty, 2500, 1, TMode::OrMore, 15626, nullptr},
      {"TokensA_1200_2_OrMore", 1e4, 2e3, 1e3, kEmpty, 1200, 2, TMode::OrMore, 14401, nullptr},
      {"TokensA_1500_1_Exactly", 1e4, 2e3, 1e3, kEmpty, 1500, 1, TMode::Exactly, 22501, nullptr},
      {"TokensA_500_2_Exactly", 1e4, 2e3, 1e3, kEmpty, 500, 2, TMode::Exactly, 40001, nullptr},
      {"TokensA_1600_3_OrLess", 1e4, 2e3, 1e3, kEmpty, 1600, 3, TMode::OrLess, 13541, nullptr},
      // ChceFrekvenci on corpus A, planned 20000 tokens.
      {"FreqA_1_OrMore", 1e4, 2e3, 1e3, 20000, 1, kNoTimes, TMode::OrMore, 3143919, nullptr},
      {"FreqA_1_Exactly", 1e4, 2e3, 1e3, 20000, 1, kNoTimes, TMode::Exactly, 86, nullptr},
      {"FreqA_1_OrLess", 1e4, 2e3, 1e3, 20000, 1, kNoTimes, TMode::OrLess, 0, nullptr},
      {"FreqA_10_OrMore", 1e4, 2e3, 1e3, 20000, 10, kNoTimes, TMode::OrMore, 25983, nullptr},
      {"FreqA_10_Exactly", 1e4, 2e3, 1e3, 20000, 10, kNoTimes, TMode::Exactly, 19, nullptr},
      {"FreqA_10_OrLess", 1e4, 2e3, 1e3, 20000, 10, kNoTimes, TMode::OrLess, 0, nullptr},
      {"FreqA_100_OrMore", 1e4, 2e3, 1e3, 20000, 100, kNoTimes, TMode::OrMore, 255, nullptr},
      {"FreqA_100_Exactly", 1e4, 2e3, 1e3, 20000, 100, kNoTimes, TMode::Exactly, 4, nullptr},
      {"FreqA_100_OrLess", 1e4, 2e3, 1e3, 20000, 100, kNoTimes, TMode::OrLess, 0, nullptr},
      {"FreqA_1000_OrMore", 1e4, 2e3, 1e3, 20000, 1000, kNoTimes, TMode::OrMore, 3, nullptr},
      {"FreqA_1000_Exactly", 1e4, 2e3, 1e3, 20000, 1000, kNoTimes, TMode::Exactly, 1, nullptr},
      {"FreqA_1000_OrLess", 1e4, 2e3, 1e3, 20000, 1000, kNoTimes, TMode::OrLess, 0, nullptr},
      {"FreqA_1500_OrMore", 1e4, 2e3, 1e3, 20000, 1500, kNoTimes, TMode::OrMore, 1, nullptr},
      {"FreqA_1500_Exactly", 1e4, 2e3, 1e3, 20000, 1500, kNoTimes, TMode::Exactly, 1, nullptr},
      {"FreqA_1500_OrLess", 1e4, 2e3, 1e3, 20000, 1500, kNoTimes, TMode::OrLess, 1, nullptr},
      // ChceFrekvenci on corpus A, planned below the current size: no step, no message.
      {"FreqA1_EqualDistancesMoveOn", 1e4, 2e3, 1e3, 1, 625, kNoTimes, TMode::Exactly, 2, nullptr},
      {"FreqA1_624_Exactly", 1e4, 2e3, 1e3, 1, 624, kNoTimes, TMode::Exactly, 2, nullptr},
      {"FreqA1_626_Exactly", 1e4, 2e3, 1e3, 1, 626, kNoTimes, TMode::Exactly, 1, nullptr},
      {"FreqA1_1000_OrMore", 1e4, 2e3, 1e3, 1, 1000, kNoTimes, TMode::OrMore, 2, nullptr},
      {"FreqA1_1000p05_OrMore", 1e4, 2e3, 1e3, 1, 1000.05, kNoTimes, TMode::OrMore, 2, nullptr},
      {"FreqA1_ToleranceTestIsStrict", 1e4, 2e3, 1e3, 1, 1000.1, kNoTimes, TMode::OrMore, 1,
       nullptr},
      {"FreqA1_1000_OrLess", 1e4, 2e3, 1e3, 1, 1000, kNoTimes, TMode::OrLess, 0, nullptr},
      {"FreqA1_1000p5_OrLess", 1e4, 2e3, 1e3, 1, 1000.5, kNoTimes, TMode::OrLess, 1, nullptr},
      {"FreqA1_1250_OrLessIsNotFewer", 1e4, 2e3, 1e3, 1, 1250, kNoTimes, TMode::OrLess, 1, nullptr},
      {"FreqA1_1250p5_OrLess", 1e4, 2e3, 1e3, 1, 1250.5, kNoTimes, TMode::OrLess, 2, nullptr},
      {"FreqA1_MoreTypesThanCorpus_OrMore", 1e4, 2e3, 1e3, 1, 5000, kNoTimes, TMode::OrMore, 1,
       nullptr},
      {"FreqA1_MoreTypesThanCorpus_Exactly", 1e4, 2e3, 1e3, 1, 5000, kNoTimes, TMode::Exactly, 1,
       nullptr},
      // Corpus C.
      {"TypesC_1_OrMore", 1e7, 2e5, 1e5, 11e6, kEmpty, 1, TMode::OrMore, 209762, nullptr},
      {"TypesC_2_Exactly", 1e7, 2e5, 1e5, 11e6, kEmpty, 2, TMode::Exactly, 26220, nullptr},
      {"TypesC_10_OrLess", 1e7, 2e5, 1e5, 11e6, kEmpty, 10, TMode::OrLess, 172802, nullptr},
      {"TypesC_10_OrMore", 1e7, 2e5, 1e5, 11e6, kEmpty, 10, TMode::OrMore, 38905, nullptr},
      {"TokensC_210000_1_OrMore", 1e7, 2e5, 1e5, kEmpty, 210000, 1, TMode::OrMore, 11025001,
       nullptr},
      {"TokensC_26000_2_Exactly", 1e7, 2e5, 1e5, kEmpty, 26000, 2, TMode::Exactly, 10816001,
       nullptr},
      {"TokensC_56000_5_OrMore", 1e7, 2e5, 1e5, kEmpty, 56000, 5, TMode::OrMore, 10485761, nullptr},
      {"FreqC_100_OrMore", 1e7, 2e5, 1e5, 11e6, 100, kNoTimes, TMode::OrMore, 1403369, nullptr},
      {"FreqC_1000_OrMore", 1e7, 2e5, 1e5, 11e6, 1000, kNoTimes, TMode::OrMore, 14009, nullptr},
      {"FreqC_100_Exactly", 1e7, 2e5, 1e5, 11e6, 100, kNoTimes, TMode::Exactly, 71, nullptr},
      {"FreqC_1000_Exactly", 1e7, 2e5, 1e5, 11e6, 1000, kNoTimes, TMode::Exactly, 15, nullptr},
      {"FreqC_150000_OrLess", 1e7, 2e5, 1e5, 11e6, 150000, kNoTimes, TMode::OrLess, 3, nullptr},
      {"FreqC_HapaxAloneReaches", 1e7, 2e5, 1e5, 11e6, 104880, kNoTimes, TMode::OrLess, 0, nullptr},
      {"FreqC_104881_OrLess", 1e7, 2e5, 1e5, 11e6, 104881, kNoTimes, TMode::OrLess, 1, nullptr},
      // Every type a hapax legomenon.
      {"TypesAllHapax", 100, 100, 100, 200, kEmpty, 1, TMode::OrMore, 201, nullptr},
      // The growth cap.
      {"TokensCap_ZeroClassRunsToCap", 9999999995, 1000, 1000, kEmpty, 5, 2, TMode::Exactly, 1e10,
       kCapMessage},
      {"TokensCap_FractionalSizeEndsAboveCap", 9999999994.5, 1000, 1000, kEmpty, 5, 2,
       TMode::Exactly, 10000000000.5, kCapMessage},
      {"TokensCap_AlreadyReachedNoMessage", 9999999990, 1000, 500, kEmpty, 1000, 1, TMode::OrMore,
       9999999990, nullptr},
      {"TokensCap_TenStepsAreNotEnough", 9999999990, 1000, 500, kEmpty, 1000.5, 1, TMode::OrMore,
       1e10, kCapMessage},
      {"TokensCap_AboveCapNoStepButMessage", 10000000007, 1000, 500, kEmpty, 5, 1, TMode::OrMore,
       10000000007, kCapMessage},
  };
  return cases;
}

}  // namespace quorsel::test
