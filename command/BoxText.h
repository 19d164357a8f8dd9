// The box normaliser: what every box of the main window does with a new text. Standard library
// and the model's mode; the window applies one rewrite per change event, the command-line front end
// the whole chain at once.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model/GrowthModel.h"

namespace quorsel {

// The text the normaliser writes into a box that now holds `text`, or nothing when the text
// stays: a leading "-" is removed, and "0" becomes "1". Writing the new text is itself a change,
// so a box applies this again to what it wrote.
std::optional<std::string> NormaliserRewrite(const std::string& text);

// The text a box ends up with after the chain of rewrites that `text` sets off.
std::string NormalizedBoxText(std::string text);

// The mode named by a text, as scripts name the items of the mode list: "or more" (or "or-more",
// "0"), "exactly" ("1"), "or less" ("or-less", "2"). Nothing for any other text.
std::optional<TMode> ModeOfText(std::string_view text);

}  // namespace quorsel
