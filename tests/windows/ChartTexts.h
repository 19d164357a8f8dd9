// What the window tests of the chart share: the texts Qt Charts cut to their room. Qt Widgets.
#pragma once

#include <QGraphicsItem>
#include <QGraphicsTextItem>
#include <QStringList>

namespace quorsel::test {

// The texts of a chart that Qt Charts cut to its room, ending in an ellipsis.
inline QStringList CutTexts(const QGraphicsItem* item) {
  QStringList cut;
  for (const QGraphicsItem* child : item->childItems()) {
    if (!child->isVisible()) continue;
    if (const auto* text = dynamic_cast<const QGraphicsTextItem*>(child)) {
      const QString plain = text->toPlainText();
      if (plain.contains(QStringLiteral("…")) || plain.contains(QStringLiteral("..."))) {
        cut.append(plain);
      }
    }
    cut += CutTexts(child);
  }
  return cut;
}

}  // namespace quorsel::test
