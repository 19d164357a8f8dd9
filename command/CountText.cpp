/*
 * Turns the result of a corpus count into sentences for the user. One path maps the status to a
 * problem text and an exit status; the other collects warnings about replaced bytes and zero
 * figures, which do not depend on the status. The command line and the window forms share the same
 * builders and differ in how a zero figure is worded and in whether the warnings stay a list or
 * become one text.
 */
#include "command/CountText.h"

#include <cstring>
#include <utility>

namespace quorsel {

namespace {

// An index past the end gives an empty name, so a result that points at no listed file still
// yields a sentence.
std::string FileName(const std::vector<std::string>& files, std::size_t index) {
  if (index >= files.size()) return {};
  return files[index] == "-" ? "standard input" : files[index];
}

}  // namespace

TCountMessage CountProblem(const TCountResult& result, const std::vector<std::string>& files) {
  const std::string file = FileName(files, result.File);
  switch (result.Status) {
    case TCountStatus::Counted:
      return {{}, 0};
    case TCountStatus::CannotOpen:
    case TCountStatus::CannotRead:
      return {file + ": " + std::strerror(result.SystemError), 2};
    case TCountStatus::MalformedLine:
      return {file + ":" + std::to_string(result.Line) +
                  ": not a frequency-list line (an item, a tab and a whole count from 1 to "
                  "9007199254740992)",
              1};
    case TCountStatus::TooManyTokens:
      return {"the counts add up to more than 9007199254740992", 1};
    case TCountStatus::Cancelled:
      break;
  }
  // A cancelled count has no text, just as a finished one, so only the status, 130 against 0,
  // tells the two apart.
  return {{}, 130};
}

std::vector<std::string> ReplacementWarnings(const TCountResult& result,
                                             const std::vector<std::string>& files) {
  std::vector<std::string> lines;
  if (result.ReplacedBytes > 0) {
    lines.push_back(std::to_string(result.ReplacedBytes) +
                    (result.ReplacedBytes == 1 ? " byte" : " bytes") +
                    " of invalid UTF-8 counted as U+FFFD, the first at byte offset " +
                    std::to_string(result.FirstReplacedOffset) + " of " +
                    FileName(files, result.FirstReplacedFile));
  }
  return lines;
}

std::vector<std::string> ZeroFigureWarnings(const TCountResult& result, TFigurePlace place) {
  std::vector<std::string> lines;
  // A figure of 0 is one the calculation cannot take as it is: its boxes turn 0 into 1.
  const struct {
    std::uint64_t Figure;
    const char* What;
    const char* Option;
  } figures[] = {{result.Tokens, "tokens", "--tokens"},
                 {result.Types, "types", "--types"},
                 {result.Hapax, "hapax legomena", "--hapax"}};
  for (const auto& figure : figures) {
    // Each zero figure gets its own line: 500 tokens, 400 types and 0 hapax give one, ending "a
    // calculation reads --hapax=0 as 1" for the options.
    if (figure.Figure != 0) continue;
    std::string line = std::string("the corpus has no ") + figure.What;
    if (place == TFigurePlace::Boxes) {
      line += std::string("; the current corpus's ") + figure.What + " box reads 0 as 1";
    } else {
      line += std::string("; a calculation reads ") + figure.Option + "=0 as 1";
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

std::vector<std::string> CountWarnings(const TCountResult& result,
                                       const std::vector<std::string>& files) {
  std::vector<std::string> lines = ReplacementWarnings(result, files);
  // The default place applies here, so the sentences name options. The temporary vector lives
  // until the loop ends, which lets its strings be moved out.
  for (std::string& line : ZeroFigureWarnings(result)) lines.push_back(std::move(line));
  return lines;
}

std::string CountProblemText(const TCountResult& result, const std::vector<std::string>& files) {
  return CountProblem(result, files).Text;
}

std::string CountWarningText(const TCountResult& result, const std::vector<std::string>& files) {
  std::vector<std::string> lines = ReplacementWarnings(result, files);
  for (std::string& line : ZeroFigureWarnings(result, TFigurePlace::Boxes)) {
    lines.push_back(std::move(line));
  }
  std::string text;
  for (const std::string& line : lines) {
    // The break goes before every line but the first, so the text has no trailing line feed and
    // stays empty without warnings.
    if (!text.empty()) text += "\n";
    text += line;
  }
  return text;
}

}  // namespace quorsel
