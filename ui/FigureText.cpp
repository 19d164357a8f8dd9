#include "ui/FigureText.h"

#include <QLocale>

#include <cmath>

namespace quorsel::ui {

QString FigureText(double value) {
  const QLocale locale;
  // Whole numbers up to 2^53 are exact as a qlonglong.
  if (value == std::floor(value) && std::fabs(value) <= 9007199254740992.0) {
    return locale.toString(static_cast<qlonglong>(value));
  }
  return locale.toString(value, 'f', 2);
}

}  // namespace quorsel::ui
