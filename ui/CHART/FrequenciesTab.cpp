#include "ui/CHART/FrequenciesTab.h"

#include <QBarSeries>
#include <QBarSet>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLocale>

#include <cmath>
#include <optional>

#include "ui/CHART/ChartParts.h"

namespace quorsel::chart {

namespace {

// The positive counts of a spectrum.
TRange SpectrumCounts(const std::vector<quorsel::TSpectrumRow>& spectrum) {
  TRange counts;
  for (const quorsel::TSpectrumRow& row : spectrum) {
    for (double count : {row.Exactly, row.OrMore}) {
      if (count > 0.0) counts.Cover(count);
    }
  }
  return counts;
}

// The count axis is logarithmic, its bottom a little below the least count, by this factor: the
// series hold the logarithms of the counts over that bottom (the origin of Place), so that the
// bars grow from it. None when no count is positive.
constexpr double kSpectrumRoom = 1.5;
std::optional<double> SpectrumOrigin(const std::vector<quorsel::TSpectrumRow>& spectrum) {
  const TRange counts = SpectrumCounts(spectrum);
  if (!counts.Holds()) return std::nullopt;
  return Place(counts.Min / kSpectrumRoom, true);
}

QCategoryAxis* SpectrumCountAxis(const QChartView* view, const TPlanRecord& plan) {
  const std::optional<double> origin = SpectrumOrigin(plan.Spectrum);
  auto* axis = ShortAxis(SpectrumCounts(plan.Spectrum), {true, false, kSpectrumRoom},
                         CountRoom(view), *origin);
  axis->setTitleText(QStringLiteral("number of types"));
  return axis;
}

}  // namespace

void BuildSpectrum(QChartView* view, const TPlanRecord* plan) {
  QChart* chart = NewChart(view);
  if (!plan || plan->Spectrum.empty()) {
    // An empty tab says why it is empty.
    chart->setTitle(plan ? QStringLiteral("No spectrum for this calculation")
                         : QStringLiteral("No calculation yet: the spectrum of the planned "
                                          "corpus<br>shows here once Calculate gives a result."));
    return;
  }
  const double plannedTokens = plan->Call.Solver == quorsel::TSolverKind::ChcePocetTokenu
                                   ? plan->Result
                                   : plan->Call.novytokenu;
  chart->setTitle(QStringLiteral("The planned corpus of %1 tokens").arg(Number(plannedTokens, 0)));
  const std::optional<double> start = SpectrumOrigin(plan->Spectrum);
  if (!start) return;
  const double origin = *start;
  const auto height = [origin](double count) {
    return count > 0.0 ? Place(count, true, origin) : 0.0;
  };
  auto* exactly = new QBarSet(QStringLiteral("types that occur exactly k times"));
  auto* orMore = new QLineSeries;
  orMore->setName(QStringLiteral("types that occur k times or more"));
  for (std::size_t k = 1; k <= plan->Spectrum.size(); ++k) {
    const quorsel::TSpectrumRow& row = plan->Spectrum[k - 1];
    exactly->append(height(row.Exactly));
    if (row.OrMore > 0.0) orMore->append(static_cast<double>(k - 1), height(row.OrMore));
  }
  auto* bars = new QBarSeries;
  bars->append(exactly);
  bars->setBarWidth(0.7);
  chart->addSeries(bars);
  chart->addSeries(orMore);
  // The count axis says they are types: the legend names the k alone, short enough for a
  // narrow window in a wide font.
  for (QLegendMarker* entry : chart->legend()->markers(bars)) {
    entry->setLabel(QStringLiteral("exactly k times"));
  }
  for (QLegendMarker* entry : chart->legend()->markers(orMore)) {
    entry->setLabel(QStringLiteral("k times or more"));
  }

  // Bar k stands at k - 1: label every fifth.
  auto* kAxis = new QCategoryAxis;
  kAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  kAxis->setRange(-0.5, static_cast<double>(plan->Spectrum.size()) - 0.5);
  kAxis->append(QStringLiteral("1"), 0.0);
  for (std::size_t k = 5; k <= plan->Spectrum.size(); k += 5) {
    kAxis->append(QLocale().toString(static_cast<int>(k)), static_cast<double>(k - 1));
  }
  kAxis->setTitleText(QStringLiteral("k (times)"));
  AttachAxes(chart, kAxis, SpectrumCountAxis(view, *plan));
}

void FitSpectrumAxis(QChartView* view, const TPlanRecord* plan) {
  QChart* chart = view->chart();
  auto* old = qobject_cast<QCategoryAxis*>(chart->axes(Qt::Vertical).value(0));
  if (!old || !plan) return;
  QCategoryAxis* axis = SpectrumCountAxis(view, *plan);
  if (axis->categoriesLabels() == old->categoriesLabels()) {
    delete axis;
    return;
  }
  chart->removeAxis(old);
  delete old;
  AttachAxes(chart, nullptr, axis);
}

QString SpectrumPositionText(const TPlanRecord& plan, double place) {
  const double k = std::round(place) + 1.0;
  if (!(k >= 1.0 && k <= static_cast<double>(plan.Spectrum.size()))) return {};
  const quorsel::TSpectrumRow& row = plan.Spectrum[static_cast<std::size_t>(k) - 1];
  return QStringLiteral("k = %1: %2 types exactly, %3 or more")
      .arg(QLocale().toString(static_cast<int>(k)), Number(row.Exactly, 1), Number(row.OrMore, 1));
}

}  // namespace quorsel::chart
