// What the window tests of the chart share: the current corpus they plan from, a corpus to count
// whose types keep growing, the mouse moved over a view, the series and axes found by name, and
// the texts Qt Charts cut to their room. Qt Widgets and Qt Charts.
#pragma once

#include <QByteArray>
#include <QCategoryAxis>
#include <QChart>
#include <QCoreApplication>
#include <QGraphicsItem>
#include <QGraphicsTextItem>
#include <QList>
#include <QMouseEvent>
#include <QPoint>
#include <QPointF>
#include <QStringList>
#include <QWidget>
#include <QXYSeries>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "command/Csv.h"

namespace quorsel::test {

// The current corpus's boxes of most charts: 10 million tokens, 200,000 types and 100,000
// hapax legomena.
inline const QStringList kCurrent = {"10000000", "200000", "100000"};

// Running text in which a word's first occurrences are spread along it: the 20,000 tokens of
// "w<i mod 1000 + i / 40>", in lines of ten ended by CR LF.
inline QByteArray GrowingText() {
  QByteArray text;
  for (int i = 0; i < 20000; ++i) {
    text += "w" + QByteArray::number(i % 1000 + i / 40) + (i % 10 == 9 ? "\r\n" : " ");
  }
  return text;
}

// The move of a mouse with no button pressed, as the view's viewport receives it.
inline void MoveMouse(QWidget* widget, QPoint at) {
  QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &move);
}

inline QAbstractSeries* SeriesOf(const QChart* chart, const QString& name) {
  for (QAbstractSeries* series : chart->series()) {
    if (series->name() == name) return series;
  }
  return nullptr;
}

// The points of the line or scatter series `name`; none when the chart has no such series.
inline QList<QPointF> PointsOf(const QChart* chart, const QString& name) {
  const auto* series = static_cast<const QXYSeries*>(SeriesOf(chart, name));
  return series ? series->points() : QList<QPointF>{};
}

inline QCategoryAxis* AxisOf(const QChart* chart, Qt::Orientation orientation) {
  return qobject_cast<QCategoryAxis*>(chart->axes(orientation).value(0));
}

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

// The columns of a table that SeriesTable wrote, by name: each column's points, the size of its
// line and its count, in the order of the lines. Empty when the table does not read.
inline std::map<std::string, QList<QPointF>> ColumnsOf(const std::string& table) {
  std::istringstream in(table);
  TCsvReader reader(in);
  std::vector<std::string> header, row;
  std::map<std::string, QList<QPointF>> columns;
  if (!reader.ReadHeader(header) || header.empty() || header[0] != "tokens") return {};
  for (std::size_t i = 1; i < header.size(); ++i) columns[header[i]];
  while (reader.ReadRow(row)) {
    if (row.size() != header.size()) return {};
    const double tokens = std::strtod(row[0].c_str(), nullptr);
    for (std::size_t i = 1; i < row.size(); ++i) {
      if (!row[i].empty())
        columns[header[i]].append({tokens, std::strtod(row[i].c_str(), nullptr)});
    }
  }
  return columns;
}

}  // namespace quorsel::test
