// The command line of quorsel-cli: what the user typed into each box, the mode, and whether to
// show progress. Standard library and the model's mode.
#pragma once

#include <array>
#include <string>
#include <variant>
#include <vector>

#include "model/GrowthModel.h"

namespace quorsel {

enum class TProgressChoice { Auto, On, Off };

struct TCliOptions {
  // The box texts in the order of TBox, as typed (before the box normaliser).
  std::array<std::string, 6> Boxes;
  TMode Mode = TMode::OrMore;
  TProgressChoice Progress = TProgressChoice::Auto;
  bool Help = false;
  bool Version = false;
};

// What is wrong with a command line, in a short sentence.
struct TUsageError {
  std::string What;
};

std::variant<TCliOptions, TUsageError> ParseCommandLine(const std::vector<std::string>& args);

extern const char* const kUsageText;
extern const char* const kHelpText;

}  // namespace quorsel
