// The text of the front end's progress line, for a calculation's steps, a batch's rows and a
// count's bytes: the whole and the time left once they can be told, the speed always.
#include "cli/ProgressLine.h"

#include <gtest/gtest.h>

namespace quorsel {
namespace {

TEST(ProgressLineTest, TextOfEachUnit) {
  const struct {
    const char* name;
    TProgressUnit unit;
    TProgressFigures figures;
    const char* text;
  } cases[] = {
      {"steps, a quarter in 2 s",
       TProgressUnit::Steps,
       {25000000, 100000000, 2.0, 25000000},
       " 25%  12.5 M steps/s  0:06 left"},
      {"steps, of no known whole",
       TProgressUnit::Steps,
       {1200000000, 0, 100.0, 1200000000},
       "1200 M steps  12.0 M steps/s"},
      {"steps, past the whole expected",
       TProgressUnit::Steps,
       {300, 200, 1.0, 300},
       "0 M steps  0.0 M steps/s"},
      {"steps, none yet", TProgressUnit::Steps, {0, 100, 0.5, 0}, "0 M steps  0.0 M steps/s"},
      // The rows' time left goes by the rows done, their speed by the steps.
      {"rows, 3 of 10 in 3 s",
       TProgressUnit::Rows,
       {3, 10, 3.0, 30000000},
       "3 of 10 rows  10.0 M steps/s  0:07 left"},
      {"rows, none done yet", TProgressUnit::Rows, {0, 10, 1.0, 5000000}, "0 rows  5.0 M steps/s"},
      {"rows, of a whole not yet read",
       TProgressUnit::Rows,
       {4, 0, 1.0, 7000000},
       "4 rows  7.0 M steps/s"},
      {"rows, an hour and more left",
       TProgressUnit::Rows,
       {1, 3, 1800.0, 0},
       "1 of 3 rows  0.0 M steps/s  1:00:00 left"},
      {"bytes, 12 of 50 MB",
       TProgressUnit::Bytes,
       {12000000, 50000000, 4.0, 12000000},
       "12 of 50 MB  3.0 MB/s  0:13 left"},
      {"bytes, a pipe of no size",
       TProgressUnit::Bytes,
       {12000000, 0, 4.0, 12000000},
       "12 MB  3.0 MB/s"},
  };
  for (const auto& c : cases) EXPECT_EQ(ProgressText(c.unit, c.figures), c.text) << c.name;
}

}  // namespace
}  // namespace quorsel
