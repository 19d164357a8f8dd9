#include "ui/CHART/TfrmChart.h"

#include <QCategoryAxis>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QSaveFile>
#include <QScatterSeries>
#include <QSvgGenerator>
#include <QTableWidgetItem>
#include <QTimer>
#include <QValueAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "command/Backtest.h"
#include "command/Tables.h"
#include "ui/Platform.h"

TfrmChart* frmChart = nullptr;

namespace {

// Half the width of the growth chart's largest marker (10 pixels) and one pixel more.
constexpr double kMarkerReach = 6.0;

QString Number(double value, int decimals) { return QLocale().toString(value, 'f', decimals); }

// The selected count in the main window's words.
QString ConditionName(const quorsel::TSolverCall& call) {
  const QString times = QLocale().toString(call.novykolikrat);
  switch (call.mód) {
    case quorsel::TMode::OrMore:
      return QStringLiteral("types that occur %1 times or more").arg(times);
    case quorsel::TMode::Exactly:
      return QStringLiteral("types that occur exactly %1 times").arg(times);
    case quorsel::TMode::OrLess:
      return QStringLiteral("types that occur %1 times or less").arg(times);
  }
  return {};
}

// The fitted forecast as the title names it: "fitted to this corpus's growth (0.547244): 63,487
// types".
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
  return QStringLiteral("fitted to this corpus's growth (%1): %2").arg(exponent, answer);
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

// Replaces the view's chart; the view hands the old one back to its caller.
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
  QChart* old = view->chart();
  view->setChart(chart);
  delete old;
  return chart;
}

struct TRange {
  double Min = std::numeric_limits<double>::infinity();
  double Max = -std::numeric_limits<double>::infinity();
  void Cover(double value) {
    Min = std::min(Min, value);
    Max = std::max(Max, value);
  }
};

// The counts of the path (the markers lie on them), of the types grown with the fitted exponent
// and of the observed growth, positive ones only for a logarithmic axis.
std::pair<TRange, TRange> RangesOf(const TPlanRecord* plan, const TObservedCorpus* observed,
                                   bool positiveOnly) {
  TRange x, y;
  const auto cover = [&](double tokens, double count) {
    if (positiveOnly && (tokens <= 0.0 || count <= 0.0)) return;
    x.Cover(tokens);
    y.Cover(count);
  };
  if (plan) {
    const quorsel::TGrowthPath& path = plan->Path;
    for (const quorsel::TPathPoint& point : path.Points) {
      for (double count : {point.Types, point.Hapax, path.HasSelected ? point.Selected : 0.0}) {
        cover(point.Tokens, count);
      }
    }
    for (const quorsel::TPathPoint& point : plan->FittedPath.Points) {
      cover(point.Tokens, point.Types);
    }
  }
  if (observed) {
    for (const quorsel::TCorpusFigures& figures : observed->Curve) {
      cover(static_cast<double>(figures.Tokens), static_cast<double>(figures.Types));
      cover(static_cast<double>(figures.Tokens), static_cast<double>(figures.Hapax));
    }
  }
  return {x, y};
}

// 1, 2 or 5 times a power of ten, near `rough`.
double RoundStep(double rough) {
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  return rough / power >= 5.0 ? 5.0 * power : rough / power >= 2.0 ? 2.0 * power : power;
}

// The round step after `step`: 1, 2, 5, 10, 20, …
double NextRoundStep(double step) {
  const double power = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
  const double factor = step / power;
  return (factor < 1.5 ? 2.0 : factor < 3.5 ? 5.0 : 10.0) * power;
}

// The axes' short form of a number: k, M, G or T for a thousand, a million, a billion and a
// trillion, with as many decimals (in the locale's decimal separator) as tell labels `step`
// apart: 0, 500k, 1.5M, 10.2M, 1G, and 100.0002T between labels 200 million apart.
QString ShortNumber(double value, double step) {
  struct TUnit {
    double Size;
    const char* Symbol;
  };
  static constexpr TUnit kUnits[] = {{1e12, "T"}, {1e9, "G"}, {1e6, "M"}, {1e3, "k"}, {1.0, ""}};
  TUnit unit = kUnits[4];
  for (const TUnit& one : kUnits) {
    if (std::abs(value) >= one.Size * (1.0 - 1e-9)) {
      unit = one;
      break;
    }
  }
  // A double carries 15 significant digits: more decimals than that tell nothing apart.
  int decimals = 0;
  while (decimals < 15 && step / unit.Size * std::pow(10.0, decimals) < 1.0 - 1e-9) ++decimals;
  const QLocale locale;
  QString text = locale.toString(value / unit.Size, 'f', decimals);
  if (decimals > 0) {
    while (text.endsWith(u'0')) text.chop(1);
    if (text.endsWith(locale.decimalPoint())) text.chop(locale.decimalPoint().size());
  }
  return text + QLatin1String(unit.Symbol);
}

// The room an axis gives its labels: its length in pixels, and what one label needs along it.
// Qt Charts draws a label as a text item with a margin of 4 pixels on every side, and cuts it to
// the room between its neighbours: a horizontal label needs its width, the margins and a gap, a
// vertical one a line and the margins.
struct TLabelRoom {
  double Pixels = 0.0;
  bool Horizontal = true;
  QFont Font;

  double Need(const QString& text) const {
    const QFontMetricsF metrics(Font);
    return Horizontal ? metrics.horizontalAdvance(text) + 8.0 + metrics.horizontalAdvance(u'M')
                      : metrics.height() + 8.0;
  }
};

struct TTick {
  double Value;
  QString Text;
};

// An axis's extent and its labelled values.
struct TScale {
  TRange Range;
  std::vector<TTick> Ticks;
};

// Labels at whole multiples of `step`, over a range widened to them unless `exact`.
TScale LinearScale(TRange range, double step, bool exact) {
  if (!exact) {
    range.Min = std::floor(range.Min / step) * step;
    range.Max = std::ceil(range.Max / step) * step;
  }
  TScale scale{range, {}};
  const double last = range.Max + std::abs(range.Max) * 1e-12;
  for (double i = std::ceil(range.Min / step); i * step <= last; ++i) {
    scale.Ticks.push_back({i * step, ShortNumber(i * step, step)});
  }
  return scale;
}

// Whether every label of `scale` has its room beside its neighbours, and each reads differently
// (a category axis shows a repeated label once).
bool Fits(const TScale& scale, bool log, const TLabelRoom& room) {
  const auto place = [log](double value) { return log ? std::log10(value) : value; };
  const double perUnit = room.Pixels / (place(scale.Range.Max) - place(scale.Range.Min));
  for (std::size_t i = 0; i + 1 < scale.Ticks.size(); ++i) {
    const TTick& one = scale.Ticks[i];
    const TTick& next = scale.Ticks[i + 1];
    if (one.Text == next.Text) return false;
    const double need = (room.Need(one.Text) + room.Need(next.Text)) / 2.0;
    if ((place(next.Value) - place(one.Value)) * perUnit < need) return false;
  }
  return true;
}

// The linear scale with the finest round step whose labels fit; with at least two labels even
// where two do not fit.
TScale FittingLinearScale(TRange range, bool log, bool exact, const TLabelRoom& room) {
  const double span = range.Max - range.Min;
  const double most = std::max(2.0, std::floor(room.Pixels / room.Need(QStringLiteral("0"))));
  TScale best;
  for (double step = RoundStep(span / most);; step = NextRoundStep(step)) {
    TScale scale = LinearScale(range, step, exact);
    if (scale.Ticks.size() < 2) break;
    best = std::move(scale);
    // A range widened to the step keeps two labels however large the step grows.
    if (best.Ticks.size() == 2 || Fits(best, log, room)) break;
  }
  if (best.Ticks.empty()) {
    // Not two round values inside an exact range: its two ends.
    const double step = span;
    best = {range,
            {{range.Min, ShortNumber(range.Min, step)}, {range.Max, ShortNumber(range.Max, step)}}};
  }
  return best;
}

// A logarithmic scale over `range` widened by `widen` at both ends: powers of ten when three of
// them fall inside (every second, third … when they do not fit); else 1, 2 and 5 times them
// when three of those do and fit; else round numbers as on a linear axis. Always two labels or
// more.
TScale LogScale(TRange range, double widen, const TLabelRoom& room) {
  range.Min /= widen;
  range.Max *= widen;
  std::vector<double> powers, roundOnes;
  for (double power = std::floor(std::log10(range.Min)); power <= std::log10(range.Max); ++power) {
    for (double factor : {1.0, 2.0, 5.0}) {
      const double value = factor * std::pow(10.0, power);
      if (value < range.Min || value > range.Max) continue;
      roundOnes.push_back(value);
      if (factor == 1.0) powers.push_back(value);
    }
  }
  const auto scaleOf = [range](const std::vector<double>& values, std::size_t every) {
    TScale scale{range, {}};
    for (std::size_t i = 0; i < values.size(); i += every) {
      scale.Ticks.push_back({values[i], ShortNumber(values[i], values[i])});
    }
    return scale;
  };
  if (powers.size() >= 3) {
    for (std::size_t every = 1;; ++every) {
      TScale scale = scaleOf(powers, every);
      if (Fits(scale, true, room) || (powers.size() - 1) / (every + 1) < 1) return scale;
    }
  }
  if (roundOnes.size() >= 3) {
    TScale scale = scaleOf(roundOnes, 1);
    if (Fits(scale, true, room)) return scale;
  }
  return FittingLinearScale(range, true, true, room);
}

// An axis over [min, max] whose labels are ShortNumber at round values, as many as fit the
// room: a linear axis widened to round numbers unless `exact` (an exact one has its labels at
// round numbers inside the range), or a logarithmic one widened by `widen` at both ends. The
// series on a logarithmic axis hold the base-10 logarithms of their values (Qt's logarithmic
// axis prints whole numbers only), less `origin`, the logarithm that stands at 0: bars grow
// from 0.
QCategoryAxis* ShortAxis(TRange range, bool log, bool exact, double widen, const TLabelRoom& room,
                         double origin = 0.0) {
  if (!(range.Max > range.Min)) {
    // One value (an answer reached with no growth): an axis a tenth of it wide on either side,
    // so that the point stands in the middle between round labels.
    const double step = RoundStep(std::max(std::abs(range.Min), 1.0) / 10.0);
    range = {range.Min - step, range.Min + step};
  }
  const TScale scale =
      log ? LogScale(range, widen, room) : FittingLinearScale(range, false, exact, room);
  const auto place = [log, origin](double value) {
    return log ? std::log10(value) - origin : value;
  };
  auto* axis = new QCategoryAxis;
  axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  axis->setRange(place(scale.Range.Min), place(scale.Range.Max));
  axis->setStartValue(place(scale.Range.Min));
  for (const TTick& tick : scale.Ticks) axis->append(tick.Text, place(tick.Value));
  return axis;
}

// The plot's room in a chart view of the window's font: the view less the chart's margins, the
// title's two lines, the legend, the axes' titles and a size axis's labels, and the width of a
// count axis's labels. Estimated before the axes exist, so that their labels can be chosen.
TLabelRoom SizeRoom(const QChartView* view, double countLabelWidth) {
  const QFontMetricsF metrics(view->font());
  return {view->viewport()->width() - 20.0 - countLabelWidth - 2.0 * metrics.height() - 16.0, true,
          view->font()};
}

TLabelRoom CountRoom(const QChartView* view) {
  const QFontMetricsF metrics(view->font());
  // A title of more than two lines (the fitted forecast's) takes its further lines too.
  const QString title = view->chart() ? view->chart()->title() : QString();
  const auto moreLines =
      static_cast<double>(std::max<qsizetype>(title.count(QStringLiteral("<br>")) - 1, 0));
  return {view->viewport()->height() - 8.0 - (8.0 + moreLines) * metrics.height() - 24.0, false,
          view->font()};
}

double WidestLabel(QCategoryAxis* axis, const QFont& font) {
  const QFontMetricsF metrics(font);
  double widest = 0.0;
  for (const QString& label : axis->categoriesLabels()) {
    widest = std::max(widest, metrics.horizontalAdvance(label));
  }
  return widest;
}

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

// The spectrum's count axis is logarithmic (ShortAxis), its bottom a little below the least
// count, by this factor: the series hold the logarithms of the counts over that bottom (the
// origin), so that the bars grow from it. None when no count is positive.
constexpr double kSpectrumRoom = 1.5;
std::optional<double> SpectrumOrigin(const std::vector<quorsel::TSpectrumRow>& spectrum) {
  const TRange counts = SpectrumCounts(spectrum);
  if (!(counts.Min <= counts.Max)) return std::nullopt;
  return std::log10(counts.Min / kSpectrumRoom);
}

// Gives the chart its axes, each series both; a null axis stays as it is.
void AttachAxes(QChart* chart, QAbstractAxis* x, QAbstractAxis* y) {
  QFont titleFont = chart->titleFont();
  titleFont.setBold(true);
  for (auto [axis, alignment] : {std::pair{x, Qt::AlignBottom}, std::pair{y, Qt::AlignLeft}}) {
    if (!axis) continue;
    axis->setLabelsFont(chart->titleFont());
    axis->setTitleFont(titleFont);
    chart->addAxis(axis, alignment);
    for (QAbstractSeries* series : chart->series()) series->attachAxis(axis);
  }
}

}  // namespace

// A tool window of its owner, as the Info window is: kept in front of it, minimised and restored
// with it by the window manager, without a taskbar entry of its own.
TfrmChart::TfrmChart(QWidget* parent) : QWidget(parent, Qt::Tool) {
  setupUi(this);
  for (QChartView* view : {GrowthView, SpectrumView, CheckView}) {
    view->setRenderHint(QPainter::Antialiasing);
    view->viewport()->setMouseTracking(true);
    view->viewport()->installEventFilter(this);
  }
  connect(LogAxes, &QCheckBox::toggled, this, &TfrmChart::LogAxesClick);
  connect(BtnSave, &QPushButton::clicked, this, &TfrmChart::BtnSaveClick);
  connect(BtnClose, &QPushButton::clicked, this, &TfrmChart::BtnCloseClick);
  connect(Tabs, &QTabWidget::currentChanged, this, [this](int tab) {
    LogAxes->setEnabled(tab == 0);  // the spectrum's count axis is always logarithmic
    Position->clear();
  });
}

void TfrmChart::ShowPlan(std::shared_ptr<const TPlanRecord> plan) {
  plan_ = std::move(plan);
  Position->clear();
  BuildGrowth();
  BuildSpectrum();
}

void TfrmChart::ShowObserved(std::shared_ptr<const TObservedCorpus> observed) {
  observed_ = std::move(observed);
  Position->clear();
  BuildGrowth();
  BuildCheck();
}

const TObservedCorpus* TfrmChart::ObservedGrowth() const {
  if (!observed_) return nullptr;
  if (!plan_) return observed_.get();
  return IsCountedCorpus(plan_->Call, observed_->Whole) ? observed_.get() : nullptr;
}

void TfrmChart::BuildGrowth() {
  QChart* chart = NewChart(GrowthView);
  if (plan_ && !plan_->Path.Points.empty()) AddModelGrowth(chart);
  if (const TObservedCorpus* observed = ObservedGrowth()) AddObservedGrowth(chart, *observed);
  SetGrowthAxes();
}

void TfrmChart::AddObservedGrowth(QChart* chart, const TObservedCorpus& observed) {
  const bool log = LogAxes->isChecked();
  const auto series = [&](const QString& name, QColor colour, auto count) {
    auto* points = new QScatterSeries;
    points->setName(name);
    points->setMarkerSize(5.0);
    points->setBorderColor(colour);
    points->setColor(colour);
    // A few dozen points show the curve; a thousand would blot it out.
    const std::size_t every = std::max<std::size_t>(1, observed.Curve.size() / 40);
    for (std::size_t i = 0; i < observed.Curve.size(); i += every) {
      const quorsel::TCorpusFigures& figures = observed.Curve[i];
      const double tokens = static_cast<double>(figures.Tokens);
      const double value = static_cast<double>(count(figures));
      if (!log) {
        points->append(tokens, value);
      } else if (tokens > 0.0 && value > 0.0) {
        points->append(std::log10(tokens), std::log10(value));
      }
    }
    chart->addSeries(points);
  };
  series(QStringLiteral("observed types"), QColor(0x10, 0x50, 0x70),
         [](const quorsel::TCorpusFigures& figures) { return figures.Types; });
  series(QStringLiteral("observed hapax legomena"), QColor(0x4c, 0x65, 0x2a),
         [](const quorsel::TCorpusFigures& figures) { return figures.Hapax; });
  if (!plan_) {
    chart->setTitle(QStringLiteral("counted corpus: %1 tokens (points)")
                        .arg(Number(static_cast<double>(observed.Whole.Tokens), 0)));
  }
}

void TfrmChart::AddModelGrowth(QChart* chart) {
  const quorsel::TGrowthPath& path = plan_->Path;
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
    types->setName(QStringLiteral("types = %1").arg(ConditionName(plan_->Call)));
  } else if (path.HasSelected) {
    selected = new QLineSeries;
    selected->setName(ConditionName(plan_->Call));
  }
  // On logarithmic axes the series hold the logarithms (ShortAxis); a count of 0 has none and
  // is left out there.
  const bool log = LogAxes->isChecked();
  const auto at = [log](double tokens, double count) {
    return log ? QPointF(std::log10(tokens), std::log10(count)) : QPointF(tokens, count);
  };
  const auto shown = [log](double tokens, double count) {
    return !log || (tokens > 0.0 && count > 0.0);
  };
  QList<QPointF> typesPoints, hapaxPoints, selectedPoints;
  for (const quorsel::TPathPoint& point : path.Points) {
    if (shown(point.Tokens, point.Types)) typesPoints.append(at(point.Tokens, point.Types));
    if (shown(point.Tokens, point.Hapax)) hapaxPoints.append(at(point.Tokens, point.Hapax));
    if (selected && shown(point.Tokens, point.Selected)) {
      selectedPoints.append(at(point.Tokens, point.Selected));
    }
  }
  types->replace(typesPoints);
  hapax->replace(hapaxPoints);
  // The types grown with the exponent fitted to the counted corpus: the second forecast, dashed
  // in a darker blue than the model's types.
  QLineSeries* fitted = nullptr;
  if (plan_->Fitted && !plan_->FittedPath.Points.empty()) {
    fitted = new QLineSeries;
    fitted->setName(QStringLiteral("fitted types"));
    QList<QPointF> fittedPoints;
    for (const quorsel::TPathPoint& point : plan_->FittedPath.Points) {
      if (shown(point.Tokens, point.Types)) fittedPoints.append(at(point.Tokens, point.Types));
    }
    fitted->replace(fittedPoints);
  }
  // Each curve and marker keeps its colour whatever the question, the first three of Qt's light
  // theme for the curves.
  types->setColor(QColor(0x20, 0x9f, 0xdf));
  hapax->setColor(QColor(0x99, 0xca, 0x53));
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
  }

  const quorsel::TPathPoint& first = path.Points.front();
  const quorsel::TPathPoint& last = path.Points.back();
  auto* current = new QScatterSeries;
  current->setName(QStringLiteral("current corpus: %1 tokens").arg(Number(first.Tokens, 0)));
  current->setMarkerSize(9.0);
  current->setColor(QColor(0x6d, 0x5f, 0xd5));
  auto* answer = new QScatterSeries;
  answer->setName(AnswerName(*plan_));
  answer->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
  answer->setMarkerSize(10.0);
  answer->setColor(QColor(0xbf, 0x59, 0x3e));
  for (const auto& [marker, point] : {std::pair{current, first}, std::pair{answer, last}}) {
    for (double count : {path.HasSelected ? point.Selected : point.Hapax, point.Types}) {
      if (shown(point.Tokens, count)) marker->append(at(point.Tokens, count));
    }
  }
  chart->addSeries(current);
  chart->addSeries(answer);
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
  if (fitted) title += QStringLiteral("<br>") + FittedName(*plan_) + QStringLiteral(" (dashed)");
  chart->setTitle(title);
}

void TfrmChart::SetGrowthAxes() {
  QChart* chart = GrowthView->chart();
  const QList<QAbstractAxis*> before = chart->axes();
  if (chart->series().isEmpty()) return;
  const bool log = LogAxes->isChecked();
  auto [x, y] = RangesOf(plan_.get(), ObservedGrowth(), log);
  if (!(x.Min <= x.Max) || !(y.Min <= y.Max)) return;
  QCategoryAxis* xAxis;
  QCategoryAxis* yAxis;
  // The count axis first: the size axis has the room its labels leave.
  const TLabelRoom countRoom = CountRoom(GrowthView);
  const auto sizeRoom = [this](QCategoryAxis* countAxis) {
    return SizeRoom(GrowthView, WidestLabel(countAxis, GrowthView->font()));
  };
  // The sizes from the current to the final one, with room for the markers at both ends (2% of
  // the 380 pixels of the plot in a window 460 pixels wide is more than half a marker).
  constexpr double kEndRoom = 0.02;
  if (log) {
    // A little room beyond the counts, so that a curve does not run along the frame.
    yAxis = ShortAxis(y, true, false, 1.2, countRoom);
    xAxis = ShortAxis(x, true, true, std::pow(x.Max / x.Min, kEndRoom), sizeRoom(yAxis));
  } else {
    y.Min = std::min(y.Min, 0.0);  // counts read best from zero
    // Room above the highest marker, which would otherwise touch the frame when the count lies
    // just below a round number: 6% of the 120 pixels of the plot at the window's minimum size
    // is more than half a marker.
    y.Max += (y.Max - y.Min) * 0.06;
    const double room = (x.Max - x.Min) * kEndRoom;
    yAxis = ShortAxis(y, false, false, 1.0, countRoom);
    xAxis = ShortAxis({x.Min - room, x.Max + room}, false, true, 1.0, sizeRoom(yAxis));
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

void TfrmChart::BuildSpectrum() {
  QChart* chart = NewChart(SpectrumView);
  if (!plan_ || plan_->Spectrum.empty()) {
    chart->setTitle(plan_ ? QStringLiteral("No spectrum for this calculation") : QString());
    return;
  }
  const double plannedTokens = plan_->Call.Solver == quorsel::TSolverKind::ChcePocetTokenu
                                   ? plan_->Result
                                   : plan_->Call.novytokenu;
  chart->setTitle(QStringLiteral("The planned corpus of %1 tokens").arg(Number(plannedTokens, 0)));
  const std::optional<double> start = SpectrumOrigin(plan_->Spectrum);
  if (!start) return;
  const double origin = *start;
  const auto height = [origin](double count) {
    return count > 0.0 ? std::log10(count) - origin : 0.0;
  };
  auto* exactly = new QBarSet(QStringLiteral("types that occur exactly k times"));
  auto* orMore = new QLineSeries;
  orMore->setName(QStringLiteral("types that occur k times or more"));
  for (std::size_t k = 1; k <= plan_->Spectrum.size(); ++k) {
    const quorsel::TSpectrumRow& row = plan_->Spectrum[k - 1];
    exactly->append(height(row.Exactly));
    if (row.OrMore > 0.0) orMore->append(static_cast<double>(k - 1), height(row.OrMore));
  }
  auto* bars = new QBarSeries;
  bars->append(exactly);
  bars->setBarWidth(0.7);
  chart->addSeries(bars);
  chart->addSeries(orMore);

  // Bar k stands at k - 1: label every fifth.
  auto* kAxis = new QCategoryAxis;
  kAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  kAxis->setRange(-0.5, static_cast<double>(plan_->Spectrum.size()) - 0.5);
  kAxis->append(QStringLiteral("1"), 0.0);
  for (std::size_t k = 5; k <= plan_->Spectrum.size(); k += 5) {
    kAxis->append(QLocale().toString(static_cast<int>(k)), static_cast<double>(k - 1));
  }
  kAxis->setTitleText(QStringLiteral("k (times)"));
  AttachAxes(chart, kAxis, SpectrumCountAxis());
}

QCategoryAxis* TfrmChart::SpectrumCountAxis() const {
  const std::optional<double> origin = SpectrumOrigin(plan_->Spectrum);
  auto* axis = ShortAxis(SpectrumCounts(plan_->Spectrum), true, false, kSpectrumRoom,
                         CountRoom(SpectrumView), *origin);
  axis->setTitleText(QStringLiteral("number of types"));
  return axis;
}

void TfrmChart::FitSpectrumAxis() {
  QChart* chart = SpectrumView->chart();
  auto* old = qobject_cast<QCategoryAxis*>(chart->axes(Qt::Vertical).value(0));
  if (!old || !plan_) return;
  QCategoryAxis* axis = SpectrumCountAxis();
  if (axis->categoriesLabels() == old->categoriesLabels()) {
    delete axis;
    return;
  }
  chart->removeAxis(old);
  delete old;
  AttachAxes(chart, nullptr, axis);
}

void TfrmChart::BuildCheck() {
  QChart* chart = NewChart(CheckView);
  CheckTable->clear();
  CheckTable->setRowCount(0);
  if (!observed_ || observed_->Check.empty()) {
    CheckTable->setColumnCount(1);
    CheckTable->setHorizontalHeaderLabels({QString()});
    CheckTable->horizontalHeader()->setStretchLastSection(true);
    CheckTable->setRowCount(1);
    CheckTable->setItem(
        0, 0,
        new QTableWidgetItem(observed_ ? QStringLiteral("The corpus is too small to check: its "
                                                        "first tenth has no tokens.")
                                       : QStringLiteral("Count a corpus (Count… in the main "
                                                        "window) to check the model on it.")));
    return;
  }
  const quorsel::TCorpusFigures& whole = observed_->Whole;
  const auto number = [](std::uint64_t value) { return Number(static_cast<double>(value), 0); };
  const QStringList headers = {
      QStringLiteral("prefix"),
      QStringLiteral("tokens"),
      QStringLiteral("types"),
      QStringLiteral("hapax"),
      QStringLiteral("predicted types\n(counted %1)").arg(number(whole.Types)),
      QStringLiteral("error"),
      QStringLiteral("predicted hapax\n(counted %1)").arg(number(whole.Hapax)),
      QStringLiteral("error"),
      QStringLiteral("predicted tokens for\n%1 types (counted %2)")
          .arg(number(whole.Types), number(whole.Tokens)),
      QStringLiteral("error"),
      QStringLiteral("fitted\nexponent"),
      QStringLiteral("fitted\ntypes"),
      QStringLiteral("error"),
      QStringLiteral("fitted\nhapax"),
      QStringLiteral("error"),
      QStringLiteral("fitted\ntokens"),
      QStringLiteral("error"),
      QStringLiteral("messages")};
  CheckTable->horizontalHeader()->setStretchLastSection(false);
  CheckTable->setColumnCount(static_cast<int>(headers.size()));
  CheckTable->setHorizontalHeaderLabels(headers);
  const auto percent = [](const quorsel::TBacktestAnswer& answer) {
    return answer.ErrorPercent
               ? QStringLiteral("%1 %").arg(QLocale().toString(*answer.ErrorPercent, 'f', 1))
               : QString();
  };
  CheckTable->setRowCount(static_cast<int>(observed_->Check.size()));
  auto* predicted = new QScatterSeries;
  predicted->setName(QStringLiteral("the model's"));
  predicted->setMarkerSize(9.0);
  predicted->setColor(QColor(0xbf, 0x59, 0x3e));
  auto* fittedPredicted = new QScatterSeries;
  fittedPredicted->setName(QStringLiteral("fitted to the prefix's growth"));
  fittedPredicted->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
  fittedPredicted->setMarkerSize(9.0);
  fittedPredicted->setColor(QColor(0x10, 0x60, 0x90));
  auto* counted = new QLineSeries;
  counted->setName(QStringLiteral("counted in the whole corpus"));
  counted->setColor(QColor(0x20, 0x9f, 0xdf));
  TRange x, y;
  for (int row = 0; row < CheckTable->rowCount(); ++row) {
    const quorsel::TBacktestRow& check = observed_->Check[static_cast<std::size_t>(row)];
    QString messages;
    for (const std::string& message : check.Messages) {
      if (!messages.isEmpty()) messages += QLatin1Char('\n');
      messages += QString::fromStdString(message);
    }
    const QStringList cells = {
        QString::fromStdString(check.Fraction.Text())
            .replace(QLatin1Char('.'), QLocale().decimalPoint()),
        number(check.Prefix.Tokens),
        number(check.Prefix.Types),
        number(check.Prefix.Hapax),
        QString::fromStdString(check.Types.Predicted),
        percent(check.Types),
        QString::fromStdString(check.Hapax.Predicted),
        percent(check.Hapax),
        QString::fromStdString(check.Tokens.Predicted),
        percent(check.Tokens),
        check.FittedExponent ? QLocale().toString(*check.FittedExponent, 'g', 6) : QString(),
        QString::fromStdString(check.FittedTypes.Predicted),
        percent(check.FittedTypes),
        QString::fromStdString(check.FittedHapax.Predicted),
        percent(check.FittedHapax),
        QString::fromStdString(check.FittedTokens.Predicted),
        percent(check.FittedTokens),
        messages};
    for (int column = 0; column < cells.size(); ++column) {
      auto* item = new QTableWidgetItem(cells[column]);
      if (column < cells.size() - 1) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      CheckTable->setItem(row, column, item);
    }
    // Each prediction from its error: the table holds it as the calculation writes it.
    for (const auto& [answer, series] :
         {std::pair{&check.Types, predicted}, std::pair{&check.FittedTypes, fittedPredicted}}) {
      if (!answer->ErrorPercent) continue;
      const double tokens = static_cast<double>(check.Prefix.Tokens);
      const double types = static_cast<double>(whole.Types) * (1.0 + *answer->ErrorPercent / 100.0);
      series->append(tokens, types);
      x.Cover(tokens);
      y.Cover(types);
    }
  }
  CheckTable->resizeColumnsToContents();
  CheckTable->resizeRowsToContents();
  if (predicted->count() == 0 && fittedPredicted->count() == 0) {
    delete predicted;
    delete fittedPredicted;
    delete counted;
    return;
  }
  y.Cover(static_cast<double>(whole.Types));
  y.Cover(0.0);
  y.Max *= 1.1;
  x.Cover(0.0);
  x.Cover(static_cast<double>(whole.Tokens) / 2.0);
  x.Max *= 1.1;
  counted->append(x.Min, static_cast<double>(whole.Types));
  counted->append(x.Max, static_cast<double>(whole.Types));
  chart->addSeries(counted);
  chart->addSeries(predicted);
  chart->addSeries(fittedPredicted);
  chart->setTitle(QStringLiteral("The whole corpus's types, predicted from each prefix"));
  QCategoryAxis* countAxis = ShortAxis(y, false, false, 1.0, CountRoom(CheckView));
  QCategoryAxis* sizeAxis = ShortAxis(
      x, false, true, 1.0, SizeRoom(CheckView, WidestLabel(countAxis, CheckView->font())));
  sizeAxis->setTitleText(QStringLiteral("prefix in tokens"));
  countAxis->setTitleText(QStringLiteral("types"));
  AttachAxes(chart, sizeAxis, countAxis);
}

void TfrmChart::LogAxesClick() {
  BuildGrowth();
  Position->clear();
}

TfrmChart::TExport TfrmChart::ExportOf(const QString& path) {
  if (path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) return TExport::Svg;
  if (path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive)) return TExport::Csv;
  return TExport::Png;
}

bool TfrmChart::Save(const QString& path, TExport format) {
  QChartView* view = Tabs->currentIndex() == 0   ? GrowthView
                     : Tabs->currentIndex() == 1 ? SpectrumView
                                                 : CheckView;
  // QSaveFile writes a temporary file beside the target and renames it only on commit.
  QSaveFile file(path);
  bool written = file.open(QIODevice::WriteOnly);
  if (written) {
    switch (format) {
      case TExport::Png:
        written = view->grab().toImage().save(&file, "PNG");
        break;
      case TExport::Svg: {
        QSvgGenerator generator;
        generator.setOutputDevice(&file);
        generator.setSize(view->size());
        generator.setViewBox(QRect(QPoint(0, 0), view->size()));
        generator.setTitle(windowTitle());
        QPainter painter;
        written = painter.begin(&generator);
        if (written) {
          view->render(&painter);
          written = painter.end();
        }
        break;
      }
      case TExport::Csv: {
        std::string table;
        if (plan_) {
          table = view == GrowthView ? quorsel::PathTable(plan_->Path)
                                     : quorsel::SpectrumTable(plan_->Spectrum);
        }
        if (view == CheckView) {
          table = observed_ ? quorsel::BacktestTable(observed_->Check) : std::string();
        } else if (view == GrowthView && !plan_ && observed_) {
          table = quorsel::CountCurveTable(observed_->Curve);
        }
        written = file.write(table.data(), static_cast<qint64>(table.size())) ==
                  static_cast<qint64>(table.size());
        break;
      }
    }
    written = written && file.commit();
  }
  if (!written) {
    const QString reason = file.errorString();
    file.cancelWriting();
    quorsel::ui::ShowMessage(QStringLiteral("The chart could not be saved to %1.\n%2")
                                 .arg(QDir::toNativeSeparators(path), reason));
  }
  return written;
}

void TfrmChart::BtnSaveClick() {
  const QString png = QStringLiteral("PNG image (*.png)"),
                svg = QStringLiteral("SVG image (*.svg)"),
                csv = QStringLiteral("CSV table (*.csv)");
  QFileDialog dialog(this, QStringLiteral("Save"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilters({png, svg, csv});
  dialog.setDefaultSuffix(QStringLiteral("png"));
  connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& filter) {
    dialog.setDefaultSuffix(filter == svg   ? QStringLiteral("svg")
                            : filter == csv ? QStringLiteral("csv")
                                            : QStringLiteral("png"));
  });
  quorsel::ui::FitOnScreen(&dialog, this);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const QString path = dialog.selectedFiles().constFirst();
  Save(path, ExportOf(path));
}

void TfrmChart::BtnCloseClick() { hide(); }

void TfrmChart::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    hide();
    return;
  }
  QWidget::keyPressEvent(event);
}

bool TfrmChart::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseMove) {
    const QPointF at = static_cast<QMouseEvent*>(event)->position();
    for (QChartView* view : {GrowthView, SpectrumView}) {
      if (watched != view->viewport() || view->chart()->series().isEmpty() || !plan_) continue;
      QChart* chart = view->chart();
      const QPointF value =
          chart->mapToValue(view->mapToScene(at.toPoint()), chart->series().constLast());
      // The markers at the plot's ends reach past its edges by half their width: the mouse on
      // any of their pixels finds their point.
      const QRectF hoverArea = chart->plotArea().adjusted(-kMarkerReach, 0.0, kMarkerReach, 0.0);
      if (!hoverArea.contains(view->mapToScene(at.toPoint()))) {
        Position->clear();
      } else if (view == GrowthView) {
        ShowGrowthPosition(LogAxes->isChecked() ? QPointF(std::pow(10.0, value.x()), 0.0) : value);
      } else {
        ShowSpectrumPosition(value);
      }
    }
  } else if (event->type() == QEvent::Leave) {
    Position->clear();
  } else if (event->type() == QEvent::Resize) {
    // The labels that fit depend on the view's size.
    if (watched == GrowthView->viewport()) {
      SetGrowthAxes();
    } else if (watched == SpectrumView->viewport()) {
      FitSpectrumAxis();
    } else if (watched == CheckView->viewport()) {
      QTimer::singleShot(0, this, &TfrmChart::BuildCheck);
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TfrmChart::ShowGrowthPosition(QPointF value) {
  if (!plan_ || plan_->Path.Points.empty()) return;
  // The recorded point nearest to the mouse's size.
  const std::vector<quorsel::TPathPoint>& points = plan_->Path.Points;
  auto next = std::lower_bound(
      points.begin(), points.end(), value.x(),
      [](const quorsel::TPathPoint& point, double tokens) { return point.Tokens < tokens; });
  if (next == points.end()) --next;
  if (next != points.begin() && value.x() - std::prev(next)->Tokens < next->Tokens - value.x()) {
    --next;
  }
  QString text = QStringLiteral("%1 tokens: %2 types, %3 hapax legomena")
                     .arg(Number(next->Tokens, 0), Number(next->Types, 1), Number(next->Hapax, 1));
  if (plan_->Path.HasSelected) {
    text += QStringLiteral(", %1 %2").arg(Number(next->Selected, 1), ConditionName(plan_->Call));
  }
  // The fitted growth at the recorded size nearest to the same one, where it goes that far.
  const std::vector<quorsel::TPathPoint>& fitted = plan_->FittedPath.Points;
  if (!fitted.empty() && next->Tokens <= fitted.back().Tokens) {
    auto near = std::lower_bound(
        fitted.begin(), fitted.end(), next->Tokens,
        [](const quorsel::TPathPoint& point, double tokens) { return point.Tokens < tokens; });
    text += QStringLiteral("; fitted: %1 types").arg(Number(near->Types, 1));
  }
  Position->setText(text);
}

void TfrmChart::ShowSpectrumPosition(QPointF value) {
  if (!plan_) return;
  const double k = std::round(value.x()) + 1.0;
  if (!(k >= 1.0 && k <= static_cast<double>(plan_->Spectrum.size()))) {
    Position->clear();
    return;
  }
  const quorsel::TSpectrumRow& row = plan_->Spectrum[static_cast<std::size_t>(k) - 1];
  Position->setText(QStringLiteral("k = %1: %2 types exactly, %3 or more")
                        .arg(QLocale().toString(static_cast<int>(k)), Number(row.Exactly, 1),
                             Number(row.OrMore, 1)));
}
