#include "ui/CHART/TfrmChart.h"

#include <QCategoryAxis>
#include <QDir>
#include <QFileDialog>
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
#include <QValueAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>

#include <algorithm>
#include <cmath>
#include <limits>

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

// The counts of the path (the markers lie on them), positive ones only for a logarithmic axis.
std::pair<TRange, TRange> RangesOf(const quorsel::TGrowthPath& path, bool positiveOnly) {
  TRange x, y;
  for (const quorsel::TPathPoint& point : path.Points) {
    for (double count : {point.Types, point.Hapax, path.HasSelected ? point.Selected : 0.0}) {
      if (positiveOnly && (point.Tokens <= 0.0 || count <= 0.0)) continue;
      x.Cover(point.Tokens);
      y.Cover(count);
    }
  }
  return {x, y};
}

// 1, 2 or 5 times a power of ten, near `rough`.
double RoundStep(double rough) {
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  return rough / power >= 5.0 ? 5.0 * power : rough / power >= 2.0 ? 2.0 * power : power;
}

// The axes' short form of a number: k, M, G or T for a thousand, a million, a billion and a
// trillion, with as many decimals (at most three, in the locale's decimal separator) as tell
// labels `step` apart: 0, 500k, 1.5M, 10.2M, 1G.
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
  int decimals = 0;
  while (decimals < 3 && step / unit.Size * std::pow(10.0, decimals) < 1.0 - 1e-9) ++decimals;
  const QLocale locale;
  QString text = locale.toString(value / unit.Size, 'f', decimals);
  if (decimals > 0) {
    while (text.endsWith(u'0')) text.chop(1);
    if (text.endsWith(locale.decimalPoint())) text.chop(locale.decimalPoint().size());
  }
  return text + QLatin1String(unit.Symbol);
}

// An axis over [min, max] whose labels are ShortNumber at round values: a linear axis widened
// to round numbers unless `exact` (an exact one has its labels at round numbers inside the
// range), or a logarithmic one widened by `room` at both ends. The series on a logarithmic axis
// hold the base-10 logarithms of their values (Qt's logarithmic axis prints whole numbers only),
// less `origin`, the logarithm that stands at 0: bars grow from 0.
QCategoryAxis* ShortAxis(TRange range, bool log, bool exact, double room, double origin = 0.0) {
  auto* axis = new QCategoryAxis;
  axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  std::vector<std::pair<double, double>> labels;  // value and step
  if (!(range.Max > range.Min)) {
    // One value (an answer reached with no growth): an axis a tenth of it wide on either side,
    // so that the point stands in the middle between round labels.
    const double step = RoundStep(std::max(std::abs(range.Min), 1.0) / 10.0);
    range = {range.Min - step, range.Min + step};
  }
  if (log) {
    range.Min /= room;
    range.Max *= room;
    // Powers of ten when three of them fall inside; else 1, 2 and 5 times them when three of
    // those do; else round numbers, as on a linear axis.
    std::vector<double> powers, roundOnes;
    for (double power = std::floor(std::log10(range.Min)); power <= std::log10(range.Max);
         ++power) {
      for (double factor : {1.0, 2.0, 5.0}) {
        const double value = factor * std::pow(10.0, power);
        if (value < range.Min || value > range.Max) continue;
        roundOnes.push_back(value);
        if (factor == 1.0) powers.push_back(value);
      }
    }
    if (powers.size() >= 3) {
      for (double value : powers) labels.emplace_back(value, value);
    } else if (roundOnes.size() >= 3) {
      for (double value : roundOnes) labels.emplace_back(value, value);
    } else {
      const double step = RoundStep((range.Max - range.Min) / 3.0);
      for (double value = std::ceil(range.Min / step) * step; value <= range.Max; value += step) {
        labels.emplace_back(value, step);
      }
    }
    axis->setRange(std::log10(range.Min) - origin, std::log10(range.Max) - origin);
  } else {
    const double step = RoundStep((range.Max - range.Min) / 4.0);
    if (!exact) {
      range.Min = std::floor(range.Min / step) * step;
      range.Max = std::ceil(range.Max / step) * step;
    }
    const double first = std::ceil(range.Min / step);
    for (double i = first; i * step <= range.Max * (1.0 + 1e-12); ++i) {
      labels.emplace_back(i * step, step);
    }
    axis->setRange(range.Min, range.Max);
  }
  axis->setStartValue(log ? std::log10(range.Min) - origin : range.Min);
  for (const auto& [value, step] : labels) {
    axis->append(ShortNumber(value, step), log ? std::log10(value) - origin : value);
  }
  return axis;
}

// Gives the chart its axes, each series both.
void AttachAxes(QChart* chart, QAbstractAxis* x, QAbstractAxis* y) {
  QFont titleFont = chart->titleFont();
  titleFont.setBold(true);
  for (QAbstractAxis* axis : {x, y}) {
    axis->setLabelsFont(chart->titleFont());
    axis->setTitleFont(titleFont);
  }
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  for (QAbstractSeries* series : chart->series()) {
    series->attachAxis(x);
    series->attachAxis(y);
  }
}

}  // namespace

// A tool window of its owner, as the Info window is: kept in front of it, minimised and restored
// with it by the window manager, without a taskbar entry of its own.
TfrmChart::TfrmChart(QWidget* parent) : QWidget(parent, Qt::Tool) {
  setupUi(this);
  for (QChartView* view : {GrowthView, SpectrumView}) {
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

void TfrmChart::BuildGrowth() {
  QChart* chart = NewChart(GrowthView);
  if (!plan_ || plan_->Path.Points.empty()) return;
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
  // Each curve and marker keeps its colour whatever the question, the first three of Qt's light
  // theme for the curves.
  types->setColor(QColor(0x20, 0x9f, 0xdf));
  hapax->setColor(QColor(0x99, 0xca, 0x53));
  chart->addSeries(types);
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
  // The markers are named in the title, so that the legend has room for the curves' names.
  for (QScatterSeries* marker : {current, answer}) {
    for (QLegendMarker* entry : chart->legend()->markers(marker)) entry->setVisible(false);
  }
  // On two lines, so that a long answer fits a narrow window whole.
  chart->setTitle(current->name() + QStringLiteral(" (circles)<br>") + answer->name() +
                  QStringLiteral(" (squares)"));
  SetGrowthAxes();
}

void TfrmChart::SetGrowthAxes() {
  QChart* chart = GrowthView->chart();
  for (QAbstractAxis* axis : chart->axes()) {
    chart->removeAxis(axis);
    delete axis;
  }
  if (chart->series().isEmpty() || !plan_) return;
  const bool log = LogAxes->isChecked();
  auto [x, y] = RangesOf(plan_->Path, log);
  if (!(x.Min <= x.Max) || !(y.Min <= y.Max)) return;
  QAbstractAxis* xAxis;
  QAbstractAxis* yAxis;
  // The sizes from the current to the final one, with room for the markers at both ends (2% of
  // the 380 pixels of the plot in a window 460 pixels wide is more than half a marker).
  constexpr double kEndRoom = 0.02;
  if (log) {
    // A little room beyond the counts, so that a curve does not run along the frame.
    xAxis = ShortAxis(x, true, true, std::pow(x.Max / x.Min, kEndRoom));
    yAxis = ShortAxis(y, true, false, 1.2);
  } else {
    y.Min = std::min(y.Min, 0.0);  // counts read best from zero
    // Room above the highest marker, which would otherwise touch the frame when the count lies
    // just below a round number: 6% of the 120 pixels of the plot at the window's minimum size
    // is more than half a marker.
    y.Max += (y.Max - y.Min) * 0.06;
    const double room = (x.Max - x.Min) * kEndRoom;
    xAxis = ShortAxis({x.Min - room, x.Max + room}, false, true, 1.0);
    yAxis = ShortAxis(y, false, false, 1.0);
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
  TRange counts;
  for (const quorsel::TSpectrumRow& row : plan_->Spectrum) {
    for (double count : {row.Exactly, row.OrMore}) {
      if (count > 0.0) counts.Cover(count);
    }
  }
  if (!(counts.Min <= counts.Max)) return;
  // The count axis is logarithmic (ShortAxis), its bottom a little below the least count: the
  // series hold the logarithms of the counts over it, so that the bars grow from the bottom; a
  // count of 0 has no bar.
  constexpr double kRoom = 1.5;
  const double origin = std::log10(counts.Min / kRoom);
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
  QCategoryAxis* countAxis = ShortAxis(counts, true, false, kRoom, origin);
  countAxis->setTitleText(QStringLiteral("number of types"));
  AttachAxes(chart, kAxis, countAxis);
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
  QChartView* view = Tabs->currentIndex() == 0 ? GrowthView : SpectrumView;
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
      if (watched != view->viewport() || view->chart()->series().isEmpty()) continue;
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
