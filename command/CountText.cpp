#include "command/CountText.h"

#include <cstring>

namespace quorsel {

std::string CountProblemText(const TCountResult& result, const std::vector<std::string>& files) {
  const std::string file = result.File < files.size() ? files[result.File] : std::string();
  switch (result.Status) {
    case TCountStatus::Counted:
    case TCountStatus::Cancelled:
      return {};
    case TCountStatus::CannotOpen:
      return "The file " + file + " could not be opened.\n" + std::strerror(result.SystemError);
    case TCountStatus::CannotRead:
      return "The file " + file + " could not be read.\n" + std::strerror(result.SystemError);
    case TCountStatus::MalformedLine:
      return "Line " + std::to_string(result.Line) + " of " + file +
             " is not a line of a frequency list: an item, a tab and a whole count from 1 to "
             "9007199254740992.";
    case TCountStatus::TooManyTokens:
      return "The counts of the frequency list add up to more than 9007199254740992.";
  }
  return {};
}

std::string CountWarningText(const TCountResult& result, const std::vector<std::string>& files) {
  std::string text;
  if (result.ReplacedBytes > 0) {
    const std::string file =
        result.FirstReplacedFile < files.size() ? files[result.FirstReplacedFile] : std::string();
    text += std::to_string(result.ReplacedBytes) +
            (result.ReplacedBytes == 1 ? " byte" : " bytes") +
            " of invalid UTF-8 counted as U+FFFD, the first at byte offset " +
            std::to_string(result.FirstReplacedOffset) + " of " + file + ".";
  }
  const struct {
    std::uint64_t Figure;
    const char* What;
  } figures[] = {
      {result.Tokens, "tokens"}, {result.Types, "types"}, {result.Hapax, "hapax legomena"}};
  for (const auto& figure : figures) {
    if (figure.Figure != 0) continue;
    if (!text.empty()) text += "\n";
    text += std::string("The corpus has no ") + figure.What + "; a calculation reads 0 as 1.";
  }
  return text;
}

}  // namespace quorsel
