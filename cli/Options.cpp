#include "cli/Options.h"

#include <optional>
#include <string_view>

namespace quorsel {

const char* const kUsageText =
    "usage: quorsel-cli [--tokens=TEXT] [--types=TEXT] [--hapax=TEXT]\n"
    "                   [--planned-tokens=TEXT] [--planned-types=TEXT] [--times=TEXT]\n"
    "                   [--mode=MODE] [--progress | --no-progress] [--help] [--version]\n";

const char* const kHelpText =
    "quorsel-cli: plan the size of a text corpus from the one you have.\n"
    "\n"
    "usage: quorsel-cli [--tokens=TEXT] [--types=TEXT] [--hapax=TEXT]\n"
    "                   [--planned-tokens=TEXT] [--planned-types=TEXT] [--times=TEXT]\n"
    "                   [--mode=MODE] [--progress | --no-progress] [--help] [--version]\n"
    "\n"
    "The current corpus:\n"
    "  --tokens=TEXT          its tokens\n"
    "  --types=TEXT           its types\n"
    "  --hapax=TEXT           its hapax legomena (types that occur once)\n"
    "The planned corpus: give exactly two of the three, the third is calculated.\n"
    "  --planned-tokens=TEXT  its size in tokens\n"
    "  --planned-types=TEXT   a number of types that occur --times times\n"
    "  --times=TEXT           a frequency (a whole number; $10, x10 and 0x10 are hexadecimal)\n"
    "  --mode=MODE            how --times is meant: 'or more' (the default), 'exactly' or\n"
    "                         'or less'; also or-more, or-less, 0, 1, 2\n"
    "Output:\n"
    "  --progress             show progress on standard error even when it is not a terminal\n"
    "  --no-progress          never show progress\n"
    "  --help                 show this text\n"
    "  --version              show the version\n"
    "\n"
    "Every option also takes its TEXT as the next argument (--times -5). Each TEXT is what you\n"
    "would type into the matching box of the window, and is treated the same way: a leading\n"
    "'-' is dropped and '0' becomes '1'. An option left out is an empty box. Numbers use the\n"
    "decimal point of the locale (LC_NUMERIC); the separator is never a thousands mark.\n"
    "\n"
    "The result, as the window would show it in the empty box, goes to standard output. Every\n"
    "message and warning the window would show goes to standard error, one line each.\n"
    "Progress (percentage, steps per second, time left) is drawn on standard error when it is\n"
    "a terminal; Ctrl-C cancels the calculation.\n"
    "\n"
    "Exit status:\n"
    "  0    the result was printed\n"
    "  1    the calculation stopped with a message (invalid figures, not exactly two planned\n"
    "       figures, or a calculation that cannot end)\n"
    "  2    the command line was not understood\n"
    "  3    a floating-point error ended the calculation (for example an overflow)\n"
    "  70   an internal error of the program (a fault to report, never a result)\n"
    "  130  cancelled with Ctrl-C\n"
    "\n"
    "Example: how many tokens until 500 types occur exactly twice?\n"
    "  quorsel-cli --tokens=100000000 --types=2000000 --hapax=1000000 \\\n"
    "              --planned-types=500 --times=2 --mode=exactly\n";

namespace {

std::optional<TMode> ParseMode(std::string_view text) {
  if (text == "or more" || text == "or-more" || text == "0") return TMode::OrMore;
  if (text == "exactly" || text == "1") return TMode::Exactly;
  if (text == "or less" || text == "or-less" || text == "2") return TMode::OrLess;
  return std::nullopt;
}

// The box index of an option that takes a box's text.
std::optional<std::size_t> BoxOption(std::string_view name) {
  constexpr std::array<std::string_view, 6> kNames = {
      "--tokens", "--types", "--hapax", "--planned-tokens", "--planned-types", "--times"};
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (kNames[i] == name) return i;
  }
  return std::nullopt;
}

}  // namespace

std::variant<TCliOptions, TUsageError> ParseCommandLine(const std::vector<std::string>& args) {
  TCliOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!arg.starts_with("--") || arg == "--")
      return TUsageError{"unexpected argument '" + arg + "'"};
    const std::size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    std::optional<std::string> value;
    if (equals != std::string::npos) value = arg.substr(equals + 1);

    const std::optional<std::size_t> box = BoxOption(name);
    if (box || name == "--mode") {
      if (!value) {
        if (i + 1 == args.size()) return TUsageError{name + " needs a value"};
        value = args[++i];
      }
      if (box) {
        options.Boxes[*box] = *value;
      } else if (const std::optional<TMode> mode = ParseMode(*value)) {
        options.Mode = *mode;
      } else {
        return TUsageError{"unknown mode '" + *value + "'"};
      }
      continue;
    }
    if (value) return TUsageError{name + " takes no value"};
    if (name == "--progress") {
      options.Progress = TProgressChoice::On;
    } else if (name == "--no-progress") {
      options.Progress = TProgressChoice::Off;
    } else if (name == "--help") {
      options.Help = true;
    } else if (name == "--version") {
      options.Version = true;
    } else {
      return TUsageError{"unknown option '" + name + "'"};
    }
  }
  return options;
}

}  // namespace quorsel
