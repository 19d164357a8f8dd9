// The command line of quorsel-cli: what the user typed into each box, the mode, and whether to
// show progress; or, with --count, the corpus files to count. Standard library only.
#pragma once

#include <array>
#include <string>
#include <variant>
#include <vector>

#include "corpus/CorpusCount.h"

namespace quorsel {

enum class TProgressChoice { Auto, On, Off };

struct TCliOptions {
  // The box texts in the order of TBox, as typed (before the box normaliser).
  std::array<std::string, 6> Boxes;
  int Mode = 0;
  TProgressChoice Progress = TProgressChoice::Auto;
  bool Help = false;
  bool Version = false;
  // --count: the files to count ("-" is standard input), in which format, and whether to fold
  // case.
  bool Count = false;
  TInputFormat InputFormat = TInputFormat::Text;
  bool FoldCase = false;
  std::vector<std::string> Files;
};

// What is wrong with a command line, in a short sentence.
struct TUsageError {
  std::string What;
};

std::variant<TCliOptions, TUsageError> ParseCommandLine(const std::vector<std::string>& args);

extern const char* const kUsageText;
extern const char* const kHelpText;

}  // namespace quorsel
