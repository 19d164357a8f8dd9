// The application title that the windows and message boxes show as their caption, taken from the
// executable's name. Qt Core.
#pragma once

#include <QString>

namespace quorsel::ui {

// The executable's file name without its directory, cut at its first ".", with every character
// after the first in lower case.
QString ApplicationTitle();

}  // namespace quorsel::ui
