// The figures of the windows' sentences in the user's number format. Qt Core.
#pragma once

#include <QString>

namespace quorsel::ui {

// A figure of a sentence in the user's number format: a whole number with the locale's grouping
// (63,487; in German 63.487), any other with two decimals.
QString FigureText(double value);

}  // namespace quorsel::ui
