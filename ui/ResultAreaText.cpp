#include "ui/ResultAreaText.h"

#include <QFontMetricsF>
#include <QRegularExpression>

#include <cmath>

namespace quorsel::ui {

QString ResultAreaText(const QString& text, const QFont& font) {
  static const QRegularExpression unit(
      QStringLiteral("(\\d) (tokens|types|times|hapax legomena|%)"));
  QString bound = text.toHtmlEscaped();
  bound.replace(unit, QStringLiteral("\\1&nbsp;\\2"));
  // A fixed height: a proportional one is a share of the font's line spacing, which is no more
  // than its height.
  const int spacing = static_cast<int>(std::ceil(QFontMetricsF(font).height() * 1.2));
  return QStringLiteral("<p style=\"line-height:%1px\">").arg(spacing) + bound +
         QStringLiteral("</p>");
}

}  // namespace quorsel::ui
