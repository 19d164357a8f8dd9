/*
 * Rewrites a box text one step at a time, or in a loop until no step applies, and matches mode
 * names exactly, case included.
 */
#include "command/BoxText.h"

namespace quorsel {

std::optional<std::string> NormaliserRewrite(const std::string& text) {
  if (text.empty()) return std::nullopt;
  if (text.front() == '-') return text.substr(1);
  if (text == "0") return std::string("1");
  return std::nullopt;
}

// The loop ends because each removed "-" shortens the text and "1" is left alone: "--0" becomes
// "-0", "0", then "1", while "-" ends empty.
std::string NormalizedBoxText(std::string text) {
  while (auto rewritten = NormaliserRewrite(text)) text = std::move(*rewritten);
  return text;
}

std::optional<TMode> ModeOfText(std::string_view text) {
  if (text == "or more" || text == "or-more" || text == "0") return TMode::OrMore;
  if (text == "exactly" || text == "1") return TMode::Exactly;
  if (text == "or less" || text == "or-less" || text == "2") return TMode::OrLess;
  return std::nullopt;
}

}  // namespace quorsel
