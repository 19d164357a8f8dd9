/*
 * Turns scales into Qt Charts axes and estimates the pixels a view leaves for their labels. The
 * room is needed first: SizeRoom or CountRoom gives it, ShortAxis picks a scale for it and
 * AttachAxes hangs the axis on the chart. NewChart sets the title font that AttachAxes reuses for
 * labels.
 */
#include "ui/CHART/ChartParts.h"

#include <QFontMetricsF>
#include <QLegend>
#include <QLocale>

#include <algorithm>

namespace quorsel::chart {

QString Number(double value, int decimals) { return QLocale().toString(value, 'f', decimals); }

QChart* NewChart(QChartView* view) {
  auto* chart = new QChart;
  chart->setLocalizeNumbers(true);
  chart->setLocale(QLocale());
  chart->legend()->setAlignment(Qt::AlignBottom);
  // The window's font, not the theme's larger one: the texts fit a small window whole.
  chart->setTitleFont(view->font());
  chart->legend()->setFont(view->font());
  // The last label of the size axis is centred on the plot's right edge: room for its half.
  chart->setMargins(QMargins(4, 4, 16, 4));
  // The view gives up its previous chart on setChart, so the old one is read before the call and
  // deleted after it.
  QChart* old = view->chart();
  view->setChart(chart);
  delete old;
  return chart;
}

QCategoryAxis* CategoryAxis(const TScale& scale, bool log, double origin) {
  auto* axis = new QCategoryAxis;
  axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  axis->setRange(Place(scale.Range.Min, log, origin), Place(scale.Range.Max, log, origin));
  axis->setStartValue(Place(scale.Range.Min, log, origin));
  // Each category ends where its label stands, so the ticks must ascend. On a logarithmic axis
  // with origin 1, the value 1000 goes to 3 - 1 = 2.
  for (const TTick& tick : scale.Ticks) axis->append(tick.Text, Place(tick.Value, log, origin));
  return axis;
}

QCategoryAxis* ShortAxis(TRange range, const TAxisKind& kind, const TAxisRoom& room,
                         double origin) {
  return CategoryAxis(AxisScale(range, kind, room), kind.Log, origin);
}

void AttachAxes(QChart* chart, QAbstractAxis* x, QAbstractAxis* y) {
  QFont titleFont = chart->titleFont();
  titleFont.setBold(true);
  for (auto [axis, alignment] : {std::pair{x, Qt::AlignBottom}, std::pair{y, Qt::AlignLeft}}) {
    if (!axis) continue;
    axis->setLabelsFont(chart->titleFont());
    axis->setTitleFont(titleFont);
    // A series can attach only to an axis the chart already has, and series added later are not
    // reached.
    chart->addAxis(axis, alignment);
    for (QAbstractSeries* series : chart->series()) series->attachAxis(axis);
  }
}

namespace {

TAxisRoom RoomOf(const QFont& font, double pixels, bool horizontal) {
  const QFontMetricsF metrics(font);
  return {pixels, horizontal,
          [metrics](const QString& text) { return metrics.horizontalAdvance(text); },
          metrics.height()};
}

}  // namespace

TAxisRoom SizeRoom(const QChartView* view, double countLabelWidth) {
  const QFontMetricsF metrics(view->font());
  return RoomOf(view->font(),
                view->viewport()->width() - 20.0 - countLabelWidth - 2.0 * metrics.height() - 16.0,
                true);
}

TAxisRoom CountRoom(const QChartView* view) {
  const QFontMetricsF metrics(view->font());
  // A title of more than two lines (the fitted forecast's) takes its further lines too.
  const QString title = view->chart() ? view->chart()->title() : QString();
  // One break adds nothing, two add 1, and a title without any is raised from -1 to 0; the title
  // must be set before this call.
  const auto moreLines =
      static_cast<double>(std::max<qsizetype>(title.count(QStringLiteral("<br>")) - 1, 0));
  return RoomOf(view->font(),
                view->viewport()->height() - 8.0 - (8.0 + moreLines) * metrics.height() - 24.0,
                false);
}

// An axis without labels gives 0. SizeRoom takes such a width, so the count axis has to be built
// first.
double WidestLabel(QCategoryAxis* axis, const QFont& font) {
  const QFontMetricsF metrics(font);
  double widest = 0.0;
  for (const QString& label : axis->categoriesLabels()) {
    widest = std::max(widest, metrics.horizontalAdvance(label));
  }
  return widest;
}

}  // namespace quorsel::chart
