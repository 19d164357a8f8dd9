// The box normaliser: what every box of the main window does with a new text. Standard library
// only; the window applies one rewrite per change event, the command-line front end the whole
// chain at once.
#pragma once

#include <optional>
#include <string>

namespace quorsel {

// The text the normaliser writes into a box that now holds `text`, or nothing when the text
// stays: a leading "-" is removed, and "0" becomes "1". Writing the new text is itself a change,
// so a box applies this again to what it wrote.
std::optional<std::string> NormaliserRewrite(const std::string& text);

// The text a box ends up with after the chain of rewrites that `text` sets off.
std::string NormalizedBoxText(std::string text);

}  // namespace quorsel
