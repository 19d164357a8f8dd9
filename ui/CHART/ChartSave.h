// Saving a tab of the Chart window: the view as a PNG or SVG image of what is on screen, or its
// numbers as the command line's CSV table. Written whole or not at all. Qt Widgets, Qt Charts and
// Qt SVG.
#pragma once

#include <QChart>
#include <QChartView>
#include <QString>
#include <QStringList>

#include <string>

namespace quorsel::chart {

enum class TExport { Png, Svg, Csv };

// The format of a file name's extension; PNG when it has none of the three.
TExport ExportOf(const QString& path);

// The name filters of Save…: PNG, SVG and CSV, in that order.
QStringList SaveFilters();

// What Save… writes for the name the user gave and the filter chosen: the filter decides the
// format, and the name gains the filter's ending where it lacks it ("chart.txt" as a CSV table is
// "chart.txt.csv"); a filter that is none of SaveFilters goes by the name (ExportOf).
struct TSaveTarget {
  QString Path;
  TExport Format;
};
TSaveTarget SaveTargetOf(const QString& path, const QString& filter);

// Every point of every series the chart draws, as a CSV table: header "tokens" and each series's
// name (an area's as "NAME high" and "NAME low", its two edges), then a line for each size, in
// increasing order, with the series's count at that size in its column and nothing where it has
// none. A series with several points at one size (a marker on two curves) puts each on a line of
// its own. The series hold the values themselves: the chart's axes are linear.
std::string SeriesTable(const QChart* chart);

// Writes the widget's image (an SVG titled `title`) or `table` to `path` through a temporary
// file that replaces `path` only once it is complete. On a failure nothing is left under `path`
// (an existing file stays as it was) and `error` says why.
bool SaveView(QWidget* view, const QString& path, TExport format, const QString& title,
              const std::string& table, QString& error);

}  // namespace quorsel::chart
