// The pages that document quorsel-cli's command line (the count's options on a page of their own)
// name exactly the options of the table that the parser reads and --help is made from: none it
// lacks, none the pages leave out.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "cli/Options.h"

namespace quorsel {
namespace {

// The level of a Markdown heading ("## Development" is 2), 0 for any other line.
std::size_t HeadingLevel(const std::string& line) {
  const std::size_t hashes = line.find_first_not_of('#');
  if (hashes == 0 || hashes == std::string::npos || line[hashes] != ' ') return 0;
  return hashes;
}

// A letter, a digit or a hyphen: what an option's name is made of, and what may not stand just
// before its two hyphens.
bool IsNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

// Every option name ("--tokens") that the page shows, in a synopsis, a code span or the text,
// except in the sections on other programs, with their subsections: "Development" names the
// options of the tools that build and check the program, and the Dask cluster's section those of
// the cluster's programs and of the script that drives it.
std::set<std::string> OptionsOfPage(std::istream& page) {
  static constexpr std::string_view kOtherPrograms[] = {"Development",
                                                        "On a Dask cluster: `tools/dask-count.py`"};
  std::set<std::string> names;
  std::size_t skippedLevel = 0;  // the level of a skipped section's heading while in it
  bool inFence = false;
  for (std::string line; std::getline(page, line);) {
    if (line.starts_with("```")) inFence = !inFence;
    const std::size_t level = inFence ? 0 : HeadingLevel(line);
    if (level != 0) {
      if (skippedLevel != 0 && level <= skippedLevel) skippedLevel = 0;
      if (skippedLevel == 0 &&
          std::ranges::find(kOtherPrograms, line.substr(level + 1)) != std::end(kOtherPrograms)) {
        skippedLevel = level;
      }
    }
    if (skippedLevel != 0) continue;
    for (std::size_t at = line.find("--"); at != std::string::npos; at = line.find("--", at + 2)) {
      const bool startsName = at == 0 || !IsNameCharacter(line[at - 1]);
      if (!startsName || at + 2 >= line.size() || line[at + 2] < 'a' || line[at + 2] > 'z')
        continue;
      std::size_t end = at + 2;
      while (end < line.size() && IsNameCharacter(line[end]) &&
             (line[end] < 'A' || line[end] > 'Z')) {
        ++end;
      }
      names.insert(line.substr(at, end - at));
    }
  }
  return names;
}

std::set<std::string> OptionsOfTable() {
  std::set<std::string> names;
  for (const std::string_view name : OptionNames()) names.emplace(name);
  return names;
}

std::set<std::string> OptionsOfText(const std::string& text) {
  std::istringstream page(text);
  return OptionsOfPage(page);
}

TEST(CommandLinePageTest, ReadsOptionsWhereverThePageWritesThemButNotInDevelopment) {
  const std::string page =
      "# Tool\n"
      "    quorsel-cli [--tokens=TEXT] [--progress | --no-progress]\n"
      "The option `--fold-case` and $(quorsel-cli --count x) and --fit in the text.\n"
      "## Development\n"
      "`clang-format --dry-run --Werror`\n"
      "### Packages\n"
      "`cmake --install build`\n"
      "## License\n"
      "#### On a Dask cluster: `tools/dask-count.py`\n"
      "`dask worker --nworkers 4`\n"
      "### Counting on many machines: --combine\n"
      "`--help`, but not a dash (-- x) nor an en dash.\n"
      "```\n"
      "# Development\n"
      "--csv\n"
      "```\n";
  EXPECT_EQ(OptionsOfText(page),
            (std::set<std::string>{"--tokens", "--progress", "--no-progress", "--fold-case",
                                   "--count", "--fit", "--help", "--csv", "--combine"}));
}

TEST(CommandLinePageTest, PagesNameExactlyTheOptionsOfTheTable) {
  constexpr const char* kPages = QUORSEL_COMMAND_LINE_PAGE " and " QUORSEL_COUNT_PAGE;
  std::set<std::string> page;
  for (const char* path : {QUORSEL_COMMAND_LINE_PAGE, QUORSEL_COUNT_PAGE}) {
    std::ifstream file(path);
    ASSERT_TRUE(file) << "cannot read " << path;
    page.merge(OptionsOfPage(file));
  }
  const std::set<std::string> table = OptionsOfTable();
  for (const std::string& name : page) {
    EXPECT_TRUE(table.contains(name))
        << kPages << " name " << name << ", which the option table lacks";
  }
  for (const std::string& name : table) {
    EXPECT_TRUE(page.contains(name)) << kPages << " lack " << name << " of the option table";
  }
}

}  // namespace
}  // namespace quorsel
