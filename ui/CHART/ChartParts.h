// What the Chart window's tabs share: a fresh chart in a view, category axes made from the scales
// of ChartAxes.h, the room a view leaves its axes' labels, and numbers in the locale's form.
// Qt Widgets and Qt Charts.
#pragma once

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QFont>
#include <QString>

#include "ui/CHART/ChartAxes.h"

namespace quorsel::chart {

// A figure in the default locale's form, grouped, with `decimals` decimals.
QString Number(double value, int decimals);

// Replaces the view's chart with an empty one in the view's font, and deletes the old one.
QChart* NewChart(QChartView* view);

// A category axis with the labels of `scale`, each at its Place.
QCategoryAxis* CategoryAxis(const TScale& scale, bool log, double origin = 0.0);

// The axis of `range` with the labels that fit `room`.
QCategoryAxis* ShortAxis(TRange range, const TAxisKind& kind, const TAxisRoom& room,
                         double origin = 0.0);

// Gives the chart its axes, each series both; a null axis stays as it is.
void AttachAxes(QChart* chart, QAbstractAxis* x, QAbstractAxis* y);

// The plot's room in a chart view of the window's font: the view less the chart's margins, the
// title's lines, the legend, the axes' titles and a size axis's labels, and the width of a
// count axis's labels. Estimated before the axes exist, so that their labels can be chosen.
TAxisRoom SizeRoom(const QChartView* view, double countLabelWidth);
TAxisRoom CountRoom(const QChartView* view);

// The width of the axis's widest label in `font`.
double WidestLabel(QCategoryAxis* axis, const QFont& font);

}  // namespace quorsel::chart
