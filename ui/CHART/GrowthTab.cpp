#include "ui/CHART/GrowthTab.h"

#include <QAreaSeries>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLocale>
#include <QScatterSeries>

#include <algorithm>
#include <cmath>

#include "ui/CHART/ChartParts.h"

namespace quorsel::chart {

namespace {

// The selected count as the legend names it, short enough to stand beside the other curves in a
// narrow window.
QString ConditionLegend(const quorsel::TSolverCall& call) {
  const QString times =
      QLocale().toString(call.novykolikrat) +
      (call.novykolikrat == 1 ? QStringLiteral(" time") : QStringLiteral(" times"));
  switch (call.mód) {
    case quorsel::TMode::OrMore:
      return QStringLiteral("%1 or more").arg(times);
    case quorsel::TMode::Exactly:
      return QStringLiteral("exactly %1").arg(times);
    case quorsel::TMode::OrLess:
      return QStringLiteral("%1 or less").arg(times);
  }
  return {};
}

// A count under the mouse: whole as a whole number is, with a decimal otherwise.
QString CountText(double count) { return Number(count, count == std::floor(count) ? 0 : 1); }

// The selected count in the main window's words.
QString ConditionName(const quorsel::TSolverCall& call) {
  return QStringLiteral("types that occur ") + ConditionLegend(call);
}

void SetLegendLabel(QChart* chart, QAbstractSeries* series, const QString& label) {
  for (QLegendMarker* entry : chart->legend()->markers(series)) entry->setLabel(label);
}

// A coloured dot for a title that names points in place of the legend.
QString Dot(QColor colour) {
  return QStringLiteral("<span style=\"color:%1\">&#9679;</span>").arg(colour.name());
}

// The fitted forecast as the title names it, under the counted corpus's line: "fitted
// (0.547244): 63,487 types".
QString FittedName(const TPlanRecord& plan) {
  const double value = *plan.Fitted->Value;
  const QString exponent = QLocale().toString(plan.Fitted->Exponent, 'g', 6);
  QString answer;
  switch (plan.Call.Solver) {
    case quorsel::TSolverKind::ChcePocetTokenu:
      answer = QStringLiteral("%1 tokens").arg(Number(value, 0));
      break;
    case quorsel::TSolverKind::ChcePocetTypu:
      answer = QStringLiteral("%1 types").arg(Number(value, 0));
      break;
    case quorsel::TSolverKind::ChceFrekvenci:
      answer = QStringLiteral("%1 times").arg(Number(value, 0));
      break;
  }
  return QStringLiteral("fitted (%1): %2").arg(exponent, answer);
}

QString AnswerName(const TPlanRecord& plan) {
  switch (plan.Call.Solver) {
    case quorsel::TSolverKind::ChcePocetTokenu:
      return QStringLiteral("answer: %1 tokens").arg(Number(plan.Result, 0));
    case quorsel::TSolverKind::ChcePocetTypu:
      return QStringLiteral("answer: %1 types").arg(Number(plan.Result, 0));
    case quorsel::TSolverKind::ChceFrekvenci:
      return QStringLiteral("planned corpus, answer: %1 times").arg(Number(plan.Result, 0));
  }
  return {};
}

// A point of a series: on logarithmic axes the logarithms (Place), and none for a count of 0.
bool Shown(bool log, double tokens, double count) { return !log || (tokens > 0.0 && count > 0.0); }
QPointF At(bool log, double tokens, double count) {
  return {Place(tokens, log), Place(count, log)};
}

// The points of the observed growth that the chart draws: a few dozen show the curve, where a
// thousand would blot it out; the whole corpus always.
std::vector<std::size_t> DrawnPoints(const TObservedCorpus& observed) {
  std::vector<std::size_t> drawn;
  const std::size_t every = std::max<std::size_t>(1, observed.Curve.size() / 40);
  for (std::size_t i = 0; i < observed.Curve.size(); i += every) drawn.push_back(i);
  if (!drawn.empty() && drawn.back() + 1 != observed.Curve.size()) {
    drawn.push_back(observed.Curve.size() - 1);
  }
  return drawn;
}

// The counts of the path (the markers lie on them), of the types grown with the fitted exponent,
// of the range's band and of the observed growth, positive ones only for a logarithmic axis.
std::pair<TRange, TRange> RangesOf(const TGrowthContents& contents) {
  TRange x, y;
  const auto cover = [&](double tokens, double count) {
    if (!Shown(contents.Log, tokens, count)) return;
    x.Cover(tokens);
    y.Cover(count);
  };
  if (const TPlanRecord* plan = contents.Plan) {
    const quorsel::TGrowthPath& path = plan->Path;
    for (const quorsel::TPathPoint& point : path.Points) {
      for (double count : {point.Types, point.Hapax, path.HasSelected ? point.Selected : 0.0}) {
        cover(point.Tokens, count);
      }
    }
    for (const quorsel::TPathPoint& point : plan->FittedPath.Points) {
      cover(point.Tokens, point.Types);
    }
    // The range's band, of the count the fitted line draws.
    for (const quorsel::TGrowthPath* grown : {&plan->LowPath, &plan->HighPath}) {
      for (const quorsel::TPathPoint& point : grown->Points) {
        cover(point.Tokens, grown->HasSelected ? point.Selected : point.Types);
      }
    }
  }
  if (const TObservedCorpus* observed = contents.Observed) {
    // The points drawn, not the whole curve: a logarithmic axis starts at the first of them.
    for (const std::size_t i : DrawnPoints(*observed)) {
      const quorsel::TCorpusFigures& figures = observed->Curve[i];
      cover(static_cast<double>(figures.Tokens), static_cast<double>(figures.Types));
      cover(static_cast<double>(figures.Tokens), static_cast<double>(figures.Hapax));
    }
  }
  return {x, y};
}

// The observed points; alone they have the title and the legend to themselves, beside the model
// they are named on a line of the title (returned), which the legend has no room for.
QString AddObservedGrowth(QChart* chart, const TObservedCorpus& observed, bool log, bool alone) {
  const QColor typesColour(0x10, 0x50, 0x70), hapaxColour(0x4c, 0x65, 0x2a);
  const auto series = [&](const QString& name, QColor colour, auto count) {
    auto* points = new QScatterSeries;
    points->setName(name);
    points->setMarkerSize(5.0);
    points->setBorderColor(colour);
    points->setColor(colour);
    for (const std::size_t i : DrawnPoints(observed)) {
      const quorsel::TCorpusFigures& figures = observed.Curve[i];
      const double tokens = static_cast<double>(figures.Tokens);
      const double value = static_cast<double>(count(figures));
      if (Shown(log, tokens, value)) points->append(At(log, tokens, value));
    }
    chart->addSeries(points);
    if (!alone) {
      for (QLegendMarker* entry : chart->legend()->markers(points)) entry->setVisible(false);
    }
  };
  series(QStringLiteral("observed types"), typesColour,
         [](const quorsel::TCorpusFigures& figures) { return figures.Types; });
  series(QStringLiteral("observed hapax legomena"), hapaxColour,
         [](const quorsel::TCorpusFigures& figures) { return figures.Hapax; });
  if (alone) {
    chart->setTitle(QStringLiteral("counted corpus: %1 tokens (points)")
                        .arg(Number(static_cast<double>(observed.Whole.Tokens), 0)));
    return {};
  }
  return QStringLiteral("counted: %1 types %2 hapax legomena (points)")
      .arg(Dot(typesColour), Dot(hapaxColour));
}

void AddModelGrowth(QChart* chart, const TPlanRecord& plan, bool log) {
  const quorsel::TGrowthPath& path = plan.Path;
  auto* types = new QLineSeries;
  types->setName(QStringLiteral("types"));
  auto* hapax = new QLineSeries;
  hapax->setName(QStringLiteral("hapax legomena"));
  // The selected count of "1 times or more" is the types' curve itself: one line, named for
  // both, rather than one hidden under the other.
  const bool sameAsTypes = path.HasSelected && std::all_of(path.Points.begin(), path.Points.end(),
                                                           [](const quorsel::TPathPoint& point) {
                                                             return point.Selected == point.Types;
                                                           });
  QLineSeries* selected = nullptr;
  if (sameAsTypes) {
    types->setName(QStringLiteral("types = %1").arg(ConditionName(plan.Call)));
  } else if (path.HasSelected) {
    selected = new QLineSeries;
    selected->setName(ConditionName(plan.Call));
  }
  QList<QPointF> typesPoints, hapaxPoints, selectedPoints;
  for (const quorsel::TPathPoint& point : path.Points) {
    if (Shown(log, point.Tokens, point.Types)) {
      typesPoints.append(At(log, point.Tokens, point.Types));
    }
    if (Shown(log, point.Tokens, point.Hapax)) {
      hapaxPoints.append(At(log, point.Tokens, point.Hapax));
    }
    if (selected && Shown(log, point.Tokens, point.Selected)) {
      selectedPoints.append(At(log, point.Tokens, point.Selected));
    }
  }
  types->replace(typesPoints);
  hapax->replace(hapaxPoints);
  // The count asked for grown with the exponent fitted to the counted corpus, from the corpus's
  // own count of it: the second forecast, dashed in a darker blue than the model's types. The
  // frequency question has no such count, and its types are drawn.
  QLineSeries* fitted = nullptr;
  if (plan.Fitted && !plan.FittedPath.Points.empty()) {
    fitted = new QLineSeries;
    const bool ownCount = plan.FittedPath.HasSelected && !sameAsTypes;
    fitted->setName(ownCount ? QStringLiteral("fitted %1").arg(ConditionLegend(plan.Call))
                             : QStringLiteral("fitted types"));
    QList<QPointF> fittedPoints;
    for (const quorsel::TPathPoint& point : plan.FittedPath.Points) {
      const double count = ownCount ? point.Selected : point.Types;
      if (Shown(log, point.Tokens, count)) fittedPoints.append(At(log, point.Tokens, count));
    }
    fitted->replace(fittedPoints);
  }
  // The range: the same count grown with the range's lower and upper exponent, shaded between.
  // An exponent of 0 does not grow, and its end stays at the counted figure.
  QAreaSeries* band = nullptr;
  if (fitted && (!plan.LowPath.Points.empty() || !plan.HighPath.Points.empty())) {
    const bool ownCount = plan.FittedPath.HasSelected && !sameAsTypes;
    const auto line = [&](const quorsel::TGrowthPath& grown, const quorsel::TGrowthPath& other) {
      auto* edge = new QLineSeries;
      QList<QPointF> points;
      if (grown.Points.empty()) {
        const quorsel::TPathPoint& start = other.Points.front();
        const double count = ownCount ? start.Selected : start.Types;
        for (const double tokens : {start.Tokens, other.Points.back().Tokens}) {
          if (Shown(log, tokens, count)) points.append(At(log, tokens, count));
        }
      }
      for (const quorsel::TPathPoint& point : grown.Points) {
        const double count = ownCount ? point.Selected : point.Types;
        if (Shown(log, point.Tokens, count)) points.append(At(log, point.Tokens, count));
      }
      edge->replace(points);
      return edge;
    };
    if (!plan.LowPath.Points.empty() && !plan.HighPath.Points.empty()) {
      band = new QAreaSeries(line(plan.HighPath, plan.LowPath), line(plan.LowPath, plan.HighPath));
    } else if (plan.Fitted->LowExponent == 0.0 && !plan.HighPath.Points.empty()) {
      band = new QAreaSeries(line(plan.HighPath, plan.HighPath),
                             line(quorsel::TGrowthPath{}, plan.HighPath));
    }
  }
  // Each curve and marker keeps its colour whatever the question, the first three of Qt's light
  // theme for the curves.
  types->setColor(QColor(0x20, 0x9f, 0xdf));
  hapax->setColor(QColor(0x99, 0xca, 0x53));
  if (band) {
    // The band does not own its edges; they go with it.
    band->upperSeries()->setParent(band);
    if (band->lowerSeries()) band->lowerSeries()->setParent(band);
    band->setName(QStringLiteral("range of the fitted forecast"));
    band->setColor(QColor(0x10, 0x60, 0x90, 0x30));
    band->setBorderColor(Qt::transparent);
    chart->addSeries(band);
    // Named in the Info window's guide and the README; the legend keeps its room for the curves.
    for (QLegendMarker* entry : chart->legend()->markers(band)) entry->setVisible(false);
  }
  chart->addSeries(types);
  if (fitted) {
    QPen pen(QColor(0x10, 0x60, 0x90));
    pen.setWidthF(2.0);
    pen.setStyle(Qt::DashLine);
    fitted->setPen(pen);
    chart->addSeries(fitted);
  }
  chart->addSeries(hapax);
  if (selected) {
    selected->setColor(QColor(0xf6, 0xa6, 0x25));
    selected->replace(selectedPoints);
    chart->addSeries(selected);
    SetLegendLabel(chart, selected, ConditionLegend(plan.Call));
  }
  if (sameAsTypes) {
    SetLegendLabel(chart, types, QStringLiteral("types = %1").arg(ConditionLegend(plan.Call)));
  }
}

// The markers of the current corpus and the answer, named in the title with the observed points'
// line, if any, and the fitted growth.
void AddModelMarkers(QChart* chart, const TPlanRecord& plan, bool log, const QString& observed) {
  const quorsel::TGrowthPath& path = plan.Path;
  const quorsel::TPathPoint& first = path.Points.front();
  const quorsel::TPathPoint& last = path.Points.back();
  auto* current = new QScatterSeries;
  current->setName(QStringLiteral("current corpus: %1 tokens").arg(Number(first.Tokens, 0)));
  current->setMarkerSize(9.0);
  current->setColor(QColor(0x6d, 0x5f, 0xd5));
  auto* answer = new QScatterSeries;
  answer->setName(AnswerName(plan));
  answer->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
  answer->setMarkerSize(10.0);
  answer->setColor(QColor(0xbf, 0x59, 0x3e));
  for (const auto& [marker, point] : {std::pair{current, first}, std::pair{answer, last}}) {
    for (double count : {path.HasSelected ? point.Selected : point.Hapax, point.Types}) {
      if (Shown(log, point.Tokens, count)) marker->append(At(log, point.Tokens, count));
    }
  }
  chart->addSeries(current);
  chart->addSeries(answer);
  QLineSeries* fitted = nullptr;
  bool band = false;
  for (QAbstractSeries* series : chart->series()) {
    // The fitted count is named "fitted " and the count's legend (AddModelGrowth).
    if (series->name().startsWith(QStringLiteral("fitted ")))
      fitted = qobject_cast<QLineSeries*>(series);
    // The range's band, which has no entry in the legend either.
    if (qobject_cast<QAreaSeries*>(series)) band = true;
  }
  // The markers and the fitted growth are named in the title, so that the legend has room for
  // the curves' names.
  for (QXYSeries* named : {static_cast<QXYSeries*>(current), static_cast<QXYSeries*>(answer),
                           static_cast<QXYSeries*>(fitted)}) {
    if (!named) continue;
    for (QLegendMarker* entry : chart->legend()->markers(named)) entry->setVisible(false);
  }
  // A line each, so that a long answer fits a narrow window whole.
  QString title = current->name() + QStringLiteral(" (circles)<br>") + answer->name() +
                  QStringLiteral(" (squares)");
  if (!observed.isEmpty()) title += QStringLiteral("<br>") + observed;
  if (fitted) {
    // Short, so that the line fits a chart of the least width with an answer of millions, also
    // in a font of 11 pt.
    title += QStringLiteral("<br>") + FittedName(plan) +
             (band ? QStringLiteral(" (dashed, range shaded)") : QStringLiteral(" (dashed)"));
  }
  chart->setTitle(title);
}

}  // namespace

void BuildGrowth(QChartView* view, const TGrowthContents& contents) {
  QChart* chart = NewChart(view);
  if (!contents.Plan && !contents.Observed) {
    chart->setTitle(QString(contents.Empty).replace(QLatin1Char('\n'), QStringLiteral("<br>")));
    return;
  }
  const bool model = contents.Plan && !contents.Plan->Path.Points.empty();
  if (model) AddModelGrowth(chart, *contents.Plan, contents.Log);
  const QString observed = contents.Observed
                               ? AddObservedGrowth(chart, *contents.Observed, contents.Log, !model)
                               : QString();
  // The markers last, above the observed points: the current corpus's marker stands where the
  // whole counted corpus's points do.
  if (model) AddModelMarkers(chart, *contents.Plan, contents.Log, observed);
  FitGrowthAxes(view, contents);
}

void FitGrowthAxes(QChartView* view, const TGrowthContents& contents) {
  QChart* chart = view->chart();
  const QList<QAbstractAxis*> before = chart->axes();
  if (chart->series().isEmpty()) return;
  const bool log = contents.Log;
  auto [x, y] = RangesOf(contents);
  if (!x.Holds() || !y.Holds()) return;
  QCategoryAxis* xAxis;
  QCategoryAxis* yAxis;
  // The count axis first: the size axis has the room its labels leave.
  const TAxisRoom countRoom = CountRoom(view);
  const auto sizeRoom = [view](QCategoryAxis* countAxis) {
    return SizeRoom(view, WidestLabel(countAxis, view->font()));
  };
  // The sizes from the current to the final one, with room for the markers at both ends (2% of
  // the 380 pixels of the plot in a window 460 pixels wide is more than half a marker).
  constexpr double kEndRoom = 0.02;
  if (log) {
    // A little room beyond the counts, so that a curve does not run along the frame.
    yAxis = ShortAxis(y, {true, false, 1.2, TUnits::Whole}, countRoom);
    xAxis = ShortAxis(x, {true, true, std::pow(x.Max / x.Min, kEndRoom), TUnits::Whole},
                      sizeRoom(yAxis));
  } else {
    y.Min = std::min(y.Min, 0.0);  // counts read best from zero
    // Room above the highest marker, which would otherwise touch the frame when the count lies
    // just below a round number: 6% of the 120 pixels of the plot at the window's minimum size
    // is more than half a marker.
    y.Max += (y.Max - y.Min) * 0.06;
    const double room = (x.Max - x.Min) * kEndRoom;
    yAxis = ShortAxis(y, {false, false, 1.0, TUnits::Whole}, countRoom);
    TRange widened;
    widened.Cover(x.Min - room);
    widened.Cover(x.Max + room);
    xAxis = ShortAxis(widened, {false, true, 1.0, TUnits::Whole}, sizeRoom(yAxis));
  }
  // A resize that keeps the labels keeps the axes.
  if (before.size() == 2) {
    const auto same = [](QAbstractAxis* old, QCategoryAxis* now) {
      auto* category = qobject_cast<QCategoryAxis*>(old);
      return category && category->categoriesLabels() == now->categoriesLabels() &&
             category->min() == now->min() && category->max() == now->max();
    };
    if (same(chart->axes(Qt::Horizontal).value(0), xAxis) &&
        same(chart->axes(Qt::Vertical).value(0), yAxis)) {
      delete xAxis;
      delete yAxis;
      return;
    }
  }
  for (QAbstractAxis* axis : before) {
    chart->removeAxis(axis);
    delete axis;
  }
  xAxis->setTitleText(QStringLiteral("corpus size in tokens"));
  yAxis->setTitleText(QStringLiteral("number of types"));
  AttachAxes(chart, xAxis, yAxis);
}

QString GrowthPositionText(const TPlanRecord& plan, double tokens) {
  if (plan.Path.Points.empty()) return {};
  // The recorded point nearest to the mouse's size.
  const std::vector<quorsel::TPathPoint>& points = plan.Path.Points;
  auto next = std::lower_bound(
      points.begin(), points.end(), tokens,
      [](const quorsel::TPathPoint& point, double size) { return point.Tokens < size; });
  if (next == points.end()) --next;
  if (next != points.begin() && tokens - std::prev(next)->Tokens < next->Tokens - tokens) {
    --next;
  }
  QString text = Number(next->Tokens, 0) + QStringLiteral(" tokens");
  // The questions of a planned size take their count one token past it.
  const bool past = plan.Call.Solver != quorsel::TSolverKind::ChcePocetTokenu &&
                    std::next(next) == points.end() && next->Tokens > plan.Call.novytokenu;
  if (past) {
    text += QStringLiteral(" (the first size above the planned %1, where the count is taken)")
                .arg(Number(plan.Call.novytokenu, 0));
  }
  text += QStringLiteral(": %1 types, %2 hapax legomena")
              .arg(CountText(next->Types), CountText(next->Hapax));
  if (plan.Path.HasSelected) {
    text += QStringLiteral(", %1 %2").arg(CountText(next->Selected), ConditionName(plan.Call));
  }
  // The fitted growth at the recorded size nearest to the same one, where it goes that far.
  const std::vector<quorsel::TPathPoint>& fitted = plan.FittedPath.Points;
  if (!fitted.empty() && next->Tokens <= fitted.back().Tokens) {
    auto near = std::lower_bound(
        fitted.begin(), fitted.end(), next->Tokens,
        [](const quorsel::TPathPoint& point, double size) { return point.Tokens < size; });
    text += plan.FittedPath.HasSelected && plan.Path.HasSelected
                ? QStringLiteral("; fitted: %1 %2")
                      .arg(CountText(near->Selected), ConditionName(plan.Call))
                : QStringLiteral("; fitted: %1 types").arg(CountText(near->Types));
  }
  return text;
}

double MarkerSize(const QChartView* view, const TPlanRecord& plan, bool log, QPointF scene,
                  double reach, double tokens) {
  QChart* chart = view->chart();
  if (plan.Path.Points.empty() || chart->series().isEmpty()) return tokens;
  QAbstractSeries* any = chart->series().constFirst();
  for (const quorsel::TPathPoint* end : {&plan.Path.Points.back(), &plan.Path.Points.front()}) {
    if (!Shown(log, end->Tokens, end->Types)) continue;
    const double x = chart->mapToPosition(At(log, end->Tokens, end->Types), any).x();
    if (std::abs(x - scene.x()) <= reach) return end->Tokens;
  }
  return tokens;
}

QString ObservedPositionText(const QChartView* view, const TGrowthContents& contents, QPointF scene,
                             double reach) {
  QChart* chart = view->chart();
  if (!contents.Observed || chart->series().isEmpty()) return {};
  QAbstractSeries* any = chart->series().constFirst();
  const quorsel::TCorpusFigures* nearest = nullptr;
  double best = reach;
  for (const std::size_t i : DrawnPoints(*contents.Observed)) {
    const quorsel::TCorpusFigures& figures = contents.Observed->Curve[i];
    const auto tokens = static_cast<double>(figures.Tokens);
    for (const std::uint64_t count : {figures.Types, figures.Hapax}) {
      const auto value = static_cast<double>(count);
      if (!Shown(contents.Log, tokens, value)) continue;
      const QPointF at = chart->mapToPosition(At(contents.Log, tokens, value), any);
      const double distance = std::hypot(at.x() - scene.x(), at.y() - scene.y());
      if (distance <= best) {
        best = distance;
        nearest = &figures;
      }
    }
  }
  if (!nearest) return {};
  return QStringLiteral("counted corpus, its first %1 tokens: %2 types, %3 hapax legomena")
      .arg(Number(static_cast<double>(nearest->Tokens), 0),
           Number(static_cast<double>(nearest->Types), 0),
           Number(static_cast<double>(nearest->Hapax), 0));
}

}  // namespace quorsel::chart
