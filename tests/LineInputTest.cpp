// Line input of the command-line front end: LF and CR LF ends, and CRs that are not line ends.
#include <gtest/gtest.h>

#include <sstream>

#include "TestSupport.h"
#include "cli/LineInput.h"

namespace quorsel {
namespace {

struct TLinesCase {
  // gtest test names may hold only letters, digits and underscores, and must be unique within a
  // suite, so a new row needs a name of that kind.
  const char* name;
  std::string text;
  std::vector<std::string> lines;
};

class LineInputTest : public ::testing::TestWithParam<TLinesCase> {};

TEST_P(LineInputTest, ReadsEachLineWithoutItsEnd) {
  std::istringstream in(GetParam().text);
  std::vector<std::string> lines;
  // ReadLine both fills the line and says whether there was one, so the loop stops at its first
  // false. "NoText" thereby expects no line at all, not one empty line.
  for (std::string line; ReadLine(in, line);) lines.push_back(line);
  EXPECT_EQ(lines, GetParam().lines);
}

// In "100\r\r\n" the LF takes just one CR with it, which leaves "100\r".
INSTANTIATE_TEST_SUITE_P(
    LineEnds, LineInputTest,
    ::testing::Values(TLinesCase{"Lf", "100\n200\n", {"100", "200"}},
                      TLinesCase{"CrLf", "100\r\n200\r\n", {"100", "200"}},
                      TLinesCase{"MixedEnds", "100\r\n200\n300\r\n", {"100", "200", "300"}},
                      TLinesCase{"LastLineWithoutEnd", "100\r\n200", {"100", "200"}},
                      TLinesCase{"EmptyLinesStay", "\r\n\n\r\n", {"", "", ""}},
                      TLinesCase{"OnlyOneCrIsTheEnd", "100\r\r\n", {"100\r"}},
                      TLinesCase{"CrInsideStays", "1\r0\n", {"1\r0"}},
                      TLinesCase{"NoText", "", {}}),
    test::CaseName<TLinesCase>);

}  // namespace
}  // namespace quorsel
