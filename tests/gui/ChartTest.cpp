// Drives the Chart button and the Chart window on the offscreen platform: the path the
// calculation records, the series and axes drawn from it on the Growth and Spectrum tabs, the
// value under the mouse, the window's sizes, the keyboard, and the program's end. The axes'
// labels and the texts at every size are ChartLabelsTest's, saving and counted corpora
// ChartFilesTest's. Messages go to a recording sink instead of modal boxes.
#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QDialog>
#include <QFile>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLocale>
#include <QLogValueAxis>
#include <QPushButton>
#include <QRegularExpression>
#include <QScatterSeries>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QValueAxis>
#include <QtTest>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

#include "ChartTestSupport.h"
#include "WindowFixture.h"
#include "command/Tables.h"
#include "model/GrowthPath.h"
#include "ui/CHART/TfrmChart.h"
#include "ui/INFO/TfrmInfo.h"
#include "ui/Startup.h"
#include "ui/THlavni.h"
#include "ui/WindowPlacement.h"

namespace {

using quorsel::test::GrowingText;
using quorsel::test::kCurrent;
using quorsel::test::MoveMouse;
using quorsel::test::PointsOf;

class TSilentContext : public quorsel::TSolverContext {
 public:
  void ShowNotice(const quorsel::TNotice&) override {}
};

QColor ColourOf(const QChart* chart, const QString& namePrefix) {
  for (QAbstractSeries* series : chart->series()) {
    if (series->name().startsWith(namePrefix)) return static_cast<QXYSeries*>(series)->color();
  }
  return {};
}

bool SameBits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

}  // namespace

Q_DECLARE_METATYPE(quorsel::TSolverCall)

class TChartTest : public TWindowFixture {
  Q_OBJECT

 private slots:
  void ChartButtonWaitsForAResult();
  void ChartGoesBesideItsOwner_data();
  void ChartGoesBesideItsOwner();
  void ChartButtonGivesWayToProgress();
  void RecordedPathIsTheCurveTable_data();
  void RecordedPathIsTheCurveTable();
  void SeriesHoldTheRecordedPoints();
  void LogCheckBoxSwitchesTheAxes();
  void ValueUnderTheMouseInTheLocalesFormat();
  void MouseOnAnEndMarkerFindsItsPoint_data();
  void MouseOnAnEndMarkerFindsItsPoint();
  void AnswerWithNoGrowthShowsItsPoint_data();
  void AnswerWithNoGrowthShowsItsPoint();
  void CurvesAndMarkersKeepTheirColours();
  void EndMarkersStayWhole_data();
  void EndMarkersStayWhole();
  void CoincidingCurvesShareOneLegendEntry();
  void SpectrumBarsAndLine();
  void MessageOrErrorLeavesTheLastChart();
  void NewResultReplacesTheChart();
  void KeyboardReachesEveryControl();
  void ChartWindowFitsOnTheScreen();
  void ClosingMainWindowEndsProgramWithChartOpen();  // runs the message loop: keep it last
};

void TChartTest::ChartGoesBesideItsOwner_data() {
  QTest::addColumn<QRect>("owner");  // the main window's frame
  QTest::addColumn<QSize>("size");   // the chart's, frame included
  QTest::addColumn<QRect>("placed");
  const QRect work(0, 0, 1280, 770);  // 1280 x 800 less a panel
  // At scale 1 the chart's 640 x 420 goes to the right, or the left, of the main window.
  QTest::newRow("to the right") << QRect(20, 30, 500, 330) << QSize(650, 450)
                                << QRect(520, 30, 650, 450);
  QTest::newRow("to the left") << QRect(700, 30, 500, 330) << QSize(650, 450)
                               << QRect(50, 30, 650, 450);
  QTest::newRow("kept within the work area's height")
      << QRect(20, 500, 500, 330) << QSize(650, 450) << QRect(520, 320, 650, 450);
  // At scale 2 it is as large as the screen: cascaded below the main window's title bar, shrunk
  // to the work area, never below its minimum size.
  QTest::newRow("cascaded at scale 2")
      << QRect(0, 0, 1000, 660) << QSize(1290, 880) << QRect(60, 60, 1220, 710);
  QTest::newRow("cascaded from the middle")
      << QRect(200, 100, 1000, 660) << QSize(1290, 880) << QRect(260, 160, 1020, 610);
  QTest::newRow("moved back for its minimum")
      << QRect(600, 300, 600, 400) << QSize(1290, 880) << QRect(240, 270, 900, 500);
}

// The chart at its size next to the main window, within the work area, never over the whole of
// the main window.
void TChartTest::ChartGoesBesideItsOwner() {
  QFETCH(QRect, owner);
  QFETCH(QSize, size);
  QFETCH(QRect, placed);
  const QRect work(0, 0, 1280, 770);
  const QRect got = quorsel::ui::PlaceBeside(owner, size, QSize(900, 500), work, 60);
  QCOMPARE(got, placed);
  QVERIFY(work.contains(got));
  QVERIFY(!got.contains(owner));
}

void TChartTest::ChartButtonWaitsForAResult() {
  // As designed, by the window's right edge: a font wider than the design's widens the window.
  const int wider = window_->width() - 484;
  QCOMPARE(window_->BtnChart->geometry(), QRect(370 + wider, 314, 50, 25));
  QCOMPARE(window_->BtnChart->text(), QStringLiteral("Chart"));
  QVERIFY(!window_->BtnChart->isEnabled());
  // Calculations that stop with a message give nothing to draw: in the solver (a growth that
  // could never end) and before it (three planned figures).
  Calculate(kCurrent + QStringList{"1E16", "", "1"}, 0);
  QVERIFY(!window_->BtnChart->isEnabled());
  Calculate(kCurrent + QStringList{"11000000", "100", "1"}, 0);
  QVERIFY(!window_->BtnChart->isEnabled());
  Calculate(kCurrent + QStringList{"11000000", "", "1"}, 0);
  QVERIFY(window_->BtnChart->isEnabled());
  QVERIFY(!frmChart->isVisible());
  QTest::mouseClick(window_->BtnChart, Qt::LeftButton);
  QVERIFY(frmChart->isVisible());
  QCOMPARE(frmChart->windowTitle(), QStringLiteral("Chart"));
  QCOMPARE(frmChart->size(), QSize(640, 420));
  QVERIFY(frmChart->isWindow());
  QCOMPARE(frmChart->parentWidget(), window_.get());
  // Tab order: after Pocitej and Count…, before BtnInfo, as the buttons stand.
  QApplication::setActiveWindow(window_.get());
  window_->Pocitej->setFocus();
  QTest::keyClick(window_->Pocitej, Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), window_->BtnCount);
  QTest::keyClick(window_->BtnCount, Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), window_->BtnChart);
  QTest::keyClick(window_->BtnChart, Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), window_->BtnInfo);
}

void TChartTest::ChartButtonGivesWayToProgress() {
  window_->LabelStaryTokenu->setText(QStringLiteral("100000000"));
  window_->LabelStaryTypu->setText(QStringLiteral("2000000"));
  window_->LabelStaryHapaxu->setText(QStringLiteral("1000000"));
  window_->LabelNovyTokenu->setText(QStringLiteral("5000000000"));
  window_->LabeKolikrat->setText(QStringLiteral("1"));
  QSignalSpy finished(window_.get(), &THlavni::CalculationFinished);
  QTest::mouseClick(window_->Pocitej, Qt::LeftButton);
  QVERIFY(window_->Calculating());
  QVERIFY(window_->BtnChart->isHidden());
  QVERIFY(window_->BtnCancel->isVisible());
  QTest::mouseClick(window_->BtnCancel, Qt::LeftButton);
  if (finished.isEmpty()) QVERIFY(finished.wait(20000));
  QVERIFY(window_->BtnChart->isVisible());
  QVERIFY(!window_->BtnChart->isEnabled());  // a cancelled calculation gives no result
}

void TChartTest::RecordedPathIsTheCurveTable_data() {
  using quorsel::TMode;
  using quorsel::TSolverKind;
  QTest::addColumn<QStringList>("boxes");
  QTest::addColumn<int>("mode");
  QTest::addColumn<quorsel::TSolverCall>("call");
  QTest::newRow("types")
      << kCurrent + QStringList{"11000000", "", "3"} << 0
      << quorsel::TSolverCall{
             TSolverKind::ChcePocetTypu, 1e7, 2e5, 1e5, 11e6, 0.0, 3, TMode::OrMore};
  QTest::newRow("tokens")
      << kCurrent + QStringList{"", "26000", "2"} << 1
      << quorsel::TSolverCall{
             TSolverKind::ChcePocetTokenu, 1e7, 2e5, 1e5, 0.0, 26000.0, 2, TMode::Exactly};
  QTest::newRow("frequency")
      << kCurrent + QStringList{"11000000", "1000", ""} << 2
      << quorsel::TSolverCall{
             TSolverKind::ChceFrekvenci, 1e7, 2e5, 1e5, 11e6, 1000.0, 0, TMode::OrLess};
  QTest::newRow("fractional sizes")
      << QStringList{"10000000.5", "200000", "100000", "", "1500", "20"} << 0
      << quorsel::TSolverCall{
             TSolverKind::ChcePocetTokenu, 10000000.5, 2e5, 1e5, 0.0, 1500.0, 20, TMode::OrMore};
}

void TChartTest::RecordedPathIsTheCurveTable() {
  QFETCH(QStringList, boxes);
  QFETCH(int, mode);
  QFETCH(quorsel::TSolverCall, call);
  Calculate(boxes, mode);
  const TPlanRecord* plan = frmChart->Plan();
  QVERIFY(plan);

  TSilentContext context;
  quorsel::TGrowthPath expected;
  const double result = quorsel::SolveAlongPath(call, kChartPoints, context, expected);
  QVERIFY(SameBits(plan->Result, result));
  QCOMPARE(plan->Path.Steps, expected.Steps);
  QCOMPARE(plan->Path.HasSelected, expected.HasSelected);
  QCOMPARE(plan->Path.Points.size(), expected.Points.size());
  for (std::size_t i = 0; i < expected.Points.size(); ++i) {
    const quorsel::TPathPoint& got = plan->Path.Points[i];
    const quorsel::TPathPoint& want = expected.Points[i];
    QVERIFY2(SameBits(got.Tokens, want.Tokens) && SameBits(got.Types, want.Types) &&
                 SameBits(got.Hapax, want.Hapax) &&
                 (!expected.HasSelected || SameBits(got.Selected, want.Selected)),
             qPrintable(QStringLiteral("point %1").arg(i)));
  }
  QCOMPARE(quorsel::PathTable(plan->Path), quorsel::PathTable(expected));
  // The spectrum at the planned size, or at the size the token question found.
  const std::vector<quorsel::TSpectrumRow> spectrum = quorsel::PlannedSpectrum(
      call.StaryTokenu, call.StaryTypu, call.StaryHapaxu,
      call.Solver == quorsel::TSolverKind::ChcePocetTokenu ? result : call.novytokenu,
      kChartSpectrumRows, context);
  QCOMPARE(quorsel::SpectrumTable(plan->Spectrum), quorsel::SpectrumTable(spectrum));
}

void TChartTest::SeriesHoldTheRecordedPoints() {
  Calculate(kCurrent + QStringList{"", "26000", "2"}, 1);
  const TPlanRecord* plan = frmChart->Plan();
  QVERIFY(plan);
  const QChart* chart = frmChart->GrowthView->chart();
  const QList<QPointF> types = PointsOf(chart, QStringLiteral("types"));
  const QList<QPointF> hapax = PointsOf(chart, QStringLiteral("hapax legomena"));
  const QList<QPointF> selected =
      PointsOf(chart, QStringLiteral("types that occur exactly 2 times"));
  QCOMPARE(types.size(), static_cast<qsizetype>(plan->Path.Points.size()));
  QCOMPARE(hapax.size(), types.size());
  QCOMPARE(selected.size(), types.size());
  for (qsizetype i = 0; i < types.size(); ++i) {
    const quorsel::TPathPoint& point = plan->Path.Points[static_cast<std::size_t>(i)];
    QVERIFY(SameBits(types[i].x(), point.Tokens) && SameBits(types[i].y(), point.Types));
    QVERIFY(SameBits(hapax[i].x(), point.Tokens) && SameBits(hapax[i].y(), point.Hapax));
    QVERIFY(SameBits(selected[i].x(), point.Tokens) && SameBits(selected[i].y(), point.Selected));
  }
  // The current size and the answer are marked.
  const QString answer =
      QStringLiteral("answer: %1 tokens").arg(QLocale().toString(10816001.0, 'f', 0));
  QCOMPARE(window_->LabelNovyTokenu->text(), QStringLiteral("10816001"));
  const QList<QPointF> marked = PointsOf(chart, answer);
  QVERIFY(!marked.isEmpty());
  QVERIFY(SameBits(marked[0].x(), plan->Path.Points.back().Tokens));
}

void TChartTest::LogCheckBoxSwitchesTheAxes() {
  Calculate(kCurrent + QStringList{"11000000", "", "3"}, 0);
  frmChart->show();
  const TPlanRecord* plan = frmChart->Plan();
  QVERIFY(plan);
  const auto covers = [&](bool log) {
    QChart* chart = frmChart->GrowthView->chart();
    QCOMPARE(chart->axes().size(), 2);
    auto* x = qobject_cast<QCategoryAxis*>(chart->axes(Qt::Horizontal).value(0));
    auto* y = qobject_cast<QCategoryAxis*>(chart->axes(Qt::Vertical).value(0));
    QVERIFY(x && y);
    // On logarithmic axes the series hold the logarithms of the recorded counts.
    const auto shown = [log](double value) { return log ? std::log10(value) : value; };
    const QList<QPointF> types = PointsOf(chart, QStringLiteral("types"));
    QCOMPARE(types.size(), static_cast<qsizetype>(plan->Path.Points.size()));
    for (qsizetype i = 0; i < types.size(); ++i) {
      const quorsel::TPathPoint& point = plan->Path.Points[static_cast<std::size_t>(i)];
      QVERIFY(SameBits(types[i].x(), shown(point.Tokens)));
      QVERIFY(SameBits(types[i].y(), shown(point.Types)));
    }
    for (QAbstractSeries* series : chart->series()) {
      QCOMPARE(series->attachedAxes().size(), 2);
      for (const QPointF& point : static_cast<QXYSeries*>(series)->points()) {
        QVERIFY2(x->min() <= point.x() && point.x() <= x->max(), qPrintable(series->name()));
        QVERIFY2(y->min() <= point.y() && point.y() <= y->max(), qPrintable(series->name()));
      }
    }
  };
  covers(false);
  if (QTest::currentTestFailed()) return;
  QTest::mouseClick(frmChart->LogAxes, Qt::LeftButton);
  QVERIFY(frmChart->LogAxes->isChecked());
  covers(true);
  if (QTest::currentTestFailed()) return;
  // The value under the mouse is the size, not its logarithm.
  QChart* chart = frmChart->GrowthView->chart();
  MoveMouse(frmChart->GrowthView->viewport(),
            frmChart->GrowthView->mapFromScene(chart->plotArea().center()));
  QVERIFY2(frmChart->Position->text().startsWith(QLocale().toString(10.0, 'f', 0)),
           qPrintable(frmChart->Position->text()));
  QTest::mouseClick(frmChart->LogAxes, Qt::LeftButton);
  covers(false);
}

void TChartTest::ValueUnderTheMouseInTheLocalesFormat() {
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  Calculate(kCurrent + QStringList{"11000000", "", "3"}, 0);
  QTest::mouseClick(window_->BtnChart, Qt::LeftButton);
  QVERIFY(QTest::qWaitForWindowExposed(frmChart));
  QChart* chart = frmChart->GrowthView->chart();
  const QPoint middle = frmChart->GrowthView->mapFromScene(chart->plotArea().center());
  MoveMouse(frmChart->GrowthView->viewport(), middle);
  const QString shown = frmChart->Position->text();
  QLocale::setDefault(before);
  // About halfway from 10 to 11 million tokens, grouped with "." and with "," before decimals.
  static const QRegularExpression german(QStringLiteral(
      "^10\\.[0-9]{3}\\.[0-9]{3} tokens: [0-9.]+,[0-9] types, [0-9.]+,[0-9] hapax legomena, "
      "[0-9.]+,[0-9] types that occur 3 times or more$"));
  QVERIFY2(german.match(shown).hasMatch(), qPrintable(shown));
  MoveMouse(frmChart->GrowthView->viewport(), QPoint(1, 1));  // outside the plot area
  QCOMPARE(frmChart->Position->text(), QString());
  // In a window 460 pixels wide the German line wraps onto the label's second line, whole.
  frmChart->resize(460, 340);
  QTRY_COMPARE(frmChart->width(), 460);
  QLabel* position = frmChart->Position;
  const int height = position->height();
  const QRect needed = position->fontMetrics().boundingRect(
      QRect(0, 0, position->contentsRect().width(), 1000), Qt::TextWordWrap, shown);
  QVERIFY(position->fontMetrics().horizontalAdvance(shown) > position->contentsRect().width());
  QVERIFY(position->wordWrap());
  QVERIFY2(needed.height() <= position->contentsRect().height(),
           qPrintable(QStringLiteral("%1 of %2").arg(needed.height()).arg(height)));
  position->setText(shown);
  QCOMPARE(position->height(), height);  // the chart does not move
}

void TChartTest::MouseOnAnEndMarkerFindsItsPoint_data() {
  QTest::addColumn<bool>("last");
  QTest::addColumn<double>("offset");  // pixels right of the point
  QTest::newRow("current corpus, left of its point") << false << -4.0;
  QTest::newRow("current corpus, right of its point") << false << 4.0;
  QTest::newRow("answer, right of its point") << true << 4.0;
  QTest::newRow("answer, left of its point") << true << -4.0;
}

// The markers at the plot's ends reach past its edges; the mouse anywhere on them finds their
// point and not its neighbour, in whole numbers where the counts are whole, and the answer says
// that its count is taken one token past the planned size.
void TChartTest::MouseOnAnEndMarkerFindsItsPoint() {
  QFETCH(bool, last);
  QFETCH(double, offset);
  Calculate(kCurrent + QStringList{"11000000", "", "3"}, 0);
  frmChart->show();
  QVERIFY(QTest::qWaitForWindowExposed(frmChart));
  QChart* chart = frmChart->GrowthView->chart();
  const quorsel::TPathPoint& point =
      last ? frmChart->Plan()->Path.Points.back() : frmChart->Plan()->Path.Points.front();
  QAbstractSeries* types = chart->series().constFirst();
  QCOMPARE(types->name(), QStringLiteral("types"));
  const QPointF at = chart->mapToPosition(QPointF(point.Tokens, point.Types), types);
  const QPoint mouse = frmChart->GrowthView->mapFromScene(at + QPointF(offset, 0.0));
  MoveMouse(frmChart->GrowthView->viewport(), mouse);
  const QString shown = frmChart->Position->text();
  const QString tokens = QLocale().toString(point.Tokens, 'f', 0) + QStringLiteral(" tokens");
  QVERIFY2(shown.startsWith(last ? tokens + QStringLiteral(" (the first size above the planned ") +
                                       QLocale().toString(11000000) +
                                       QStringLiteral(", where the count is taken): ")
                                 : tokens + QStringLiteral(": 200,000 types, 100,000 hapax")),
           qPrintable(shown));
}

void TChartTest::AnswerWithNoGrowthShowsItsPoint_data() {
  QTest::addColumn<bool>("log");
  QTest::newRow("linear") << false;
  QTest::newRow("logarithmic") << true;
}

// 500 types that occur exactly twice: the current corpus has more, so the answer is its own
// size. The one point stands inside the plot with both markers, between labels of a readable
// axis, and the CSV has its one size.
void TChartTest::AnswerWithNoGrowthShowsItsPoint() {
  QFETCH(bool, log);
  Calculate({"100000000", "2000000", "1000000", "", "500", "2"}, 1);
  QVERIFY(frmChart->Plan());
  QCOMPARE(frmChart->Plan()->Path.Points.size(), std::size_t{1});
  frmChart->LogAxes->setChecked(log);
  frmChart->show();
  QVERIFY(QTest::qWaitForWindowExposed(frmChart));
  QChart* chart = frmChart->GrowthView->chart();
  auto* x = qobject_cast<QCategoryAxis*>(chart->axes(Qt::Horizontal).value(0));
  QVERIFY(x);
  QVERIFY(!x->titleText().isEmpty());
  QVERIFY(x->min() < x->max());
  QVERIFY2(x->categoriesLabels().size() >= 2, qPrintable(x->categoriesLabels().join(' ')));
  QVERIFY(x->categoriesLabels().contains(QStringLiteral("100M")));
  int markers = 0;
  for (QAbstractSeries* series : chart->series()) {
    auto* scatter = qobject_cast<QScatterSeries*>(series);
    if (!scatter) continue;
    QCOMPARE(scatter->count(), 2);  // the types and the selected count
    const qreal half = scatter->markerSize() / 2.0;
    for (const QPointF& value : scatter->points()) {
      const QPointF at = chart->mapToPosition(value, scatter);
      QVERIFY2(chart->plotArea().contains(QRectF(at.x() - half, at.y() - half, 2 * half, 2 * half)),
               qPrintable(scatter->name()));
    }
    ++markers;
  }
  QCOMPARE(markers, 2);
  QTemporaryDir folder;
  QVERIFY(folder.isValid());
  const QString path = folder.filePath(QStringLiteral("growth.csv"));
  QVERIFY(frmChart->Save(path, TfrmChart::TExport::Csv));
  QFile file(path);
  QVERIFY(file.open(QIODevice::ReadOnly));
  const QByteArray table = file.readAll();
  // The one state, in the curves' columns and on the markers' lines.
  const quorsel::TPathPoint& state = frmChart->Plan()->Path.Points.front();
  const auto columns = quorsel::test::ColumnsOf(table.toStdString());
  QCOMPARE(columns.at("types"), QList<QPointF>{QPointF(state.Tokens, state.Types)});
  QCOMPARE(columns.at("hapax legomena"), QList<QPointF>{QPointF(state.Tokens, state.Hapax)});
  for (const QString& line : QString::fromUtf8(table).split(u'\n', Qt::SkipEmptyParts).mid(1)) {
    QCOMPARE(line.section(u',', 0, 0).toStdString(), quorsel::ShortestText(state.Tokens));
  }
}

void TChartTest::CurvesAndMarkersKeepTheirColours() {
  QMap<QString, QColor> first;
  for (const auto& [boxes, mode] : {std::pair{kCurrent + QStringList{"11000000", "", "3"}, 0},
                                    std::pair{kCurrent + QStringList{"11000000", "1000", ""}, 2}}) {
    Calculate(boxes, mode);
    QChart* chart = frmChart->GrowthView->chart();
    for (const QString& name :
         {QStringLiteral("types"), QStringLiteral("hapax"), QStringLiteral("current corpus"),
          QStringLiteral("planned"), QStringLiteral("answer")}) {
      const QColor colour = ColourOf(chart, name);
      if (!colour.isValid()) continue;
      const QString key = name == "planned" ? QStringLiteral("answer") : name;
      if (!first.contains(key)) {
        first[key] = colour;
      } else {
        QCOMPARE(colour, first[key]);
      }
    }
  }
  QCOMPARE(first.size(), 4);  // both questions had each of the four
}

void TChartTest::EndMarkersStayWhole_data() {
  QTest::addColumn<QStringList>("boxes");
  QTest::addColumn<int>("mode");
  QTest::addColumn<bool>("log");
  QTest::newRow("linear") << kCurrent + QStringList{"11000000", "", "3"} << 0 << false;
  QTest::newRow("logarithmic") << kCurrent + QStringList{"11000000", "", "3"} << 0 << true;
  // The last count, 2,449,490 types, lies just below the count axis's round top of 2.5M.
  QTest::newRow("linear, the highest count just below a round number")
      << QStringList{"100000000", "2000000", "1000000", "150000000", "1000", ""} << 2 << false;
}

// The plot clips what lies outside it: the markers of the first and the last size stand far
// enough inside for their whole width, also in a window 460 pixels wide.
void TChartTest::EndMarkersStayWhole() {
  QFETCH(QStringList, boxes);
  QFETCH(int, mode);
  QFETCH(bool, log);
  Calculate(boxes, mode);
  frmChart->LogAxes->setChecked(log);
  frmChart->resize(460, 340);
  frmChart->show();
  QVERIFY(QTest::qWaitForWindowExposed(frmChart));
  QApplication::processEvents();
  QChart* chart = frmChart->GrowthView->chart();
  int markers = 0;
  for (QAbstractSeries* series : chart->series()) {
    auto* scatter = qobject_cast<QScatterSeries*>(series);
    if (!scatter) continue;
    const qreal half = scatter->markerSize() / 2.0;
    for (const QPointF& value : scatter->points()) {
      const QPointF at = chart->mapToPosition(value, scatter);
      const QRectF marker(at.x() - half, at.y() - half, 2.0 * half, 2.0 * half);
      QVERIFY2(chart->plotArea().contains(marker),
               qPrintable(QStringLiteral("%1 at %2").arg(scatter->name()).arg(at.x())));
      ++markers;
    }
  }
  QCOMPARE(markers, 4);
}

// "1 time or more" selects every type: one curve, and the legend says it stands for both.
void TChartTest::CoincidingCurvesShareOneLegendEntry() {
  Calculate(kCurrent + QStringList{"11000000", "", "1"}, 0);
  frmChart->show();
  QVERIFY(QTest::qWaitForWindowExposed(frmChart));
  QChart* chart = frmChart->GrowthView->chart();
  QStringList lines, legend;
  for (QAbstractSeries* series : chart->series()) {
    if (qobject_cast<QLineSeries*>(series) && !qobject_cast<QScatterSeries*>(series)) {
      lines.append(series->name());
    }
  }
  for (QLegendMarker* marker : chart->legend()->markers()) {
    if (marker->isVisible()) legend.append(marker->label());
  }
  QCOMPARE(lines, (QStringList{"types = types that occur 1 time or more", "hapax legomena"}));
  // The legend says it shorter, so that it stands whole in a narrow window.
  QCOMPARE(legend, (QStringList{"types = 1 time or more", "hapax legomena"}));
  // The value under the mouse still names the selected count.
  MoveMouse(frmChart->GrowthView->viewport(),
            frmChart->GrowthView->mapFromScene(chart->plotArea().center()));
  QVERIFY2(frmChart->Position->text().endsWith(QStringLiteral("types that occur 1 time or more")),
           qPrintable(frmChart->Position->text()));
}

void TChartTest::SpectrumBarsAndLine() {
  Calculate(kCurrent + QStringList{"11000000", "", "3"}, 0);
  const TPlanRecord* plan = frmChart->Plan();
  QVERIFY(plan);
  QCOMPARE(plan->Spectrum.size(), kChartSpectrumRows);
  // The labels are as many as the shown view has room for.
  frmChart->Tabs->setCurrentIndex(1);
  frmChart->show();
  QVERIFY(QTest::qWaitForWindowExposed(frmChart));
  const QChart* chart = frmChart->SpectrumView->chart();
  QBarSeries* bars = nullptr;
  for (QAbstractSeries* series : chart->series()) {
    if (auto* found = qobject_cast<QBarSeries*>(series)) bars = found;
  }
  QVERIFY(bars);
  QCOMPARE(bars->barSets().size(), 1);
  const QBarSet* exactly = bars->barSets().constFirst();
  QCOMPARE(exactly->count(), 50);
  const QList<QPointF> orMore = PointsOf(chart, QStringLiteral("types that occur k times or more"));
  QCOMPARE(orMore.size(), 50);
  // A logarithmic count axis: the series hold the logarithms of the counts over the axis's
  // bottom, at 0, from which the bars grow.
  const QList<QAbstractAxis*> counts = chart->axes(Qt::Vertical);
  QCOMPARE(counts.size(), 1);
  auto* countAxis = qobject_cast<QCategoryAxis*>(counts[0]);
  QVERIFY(countAxis);
  QCOMPARE(countAxis->min(), 0.0);
  const double origin = std::log10(plan->Spectrum.back().Exactly / 1.5);
  for (int k = 1; k <= 50; ++k) {
    const quorsel::TSpectrumRow& row = plan->Spectrum[static_cast<std::size_t>(k - 1)];
    QVERIFY(SameBits(exactly->at(k - 1), std::log10(row.Exactly) - origin));
    QVERIFY(SameBits(orMore[k - 1].y(), std::log10(row.OrMore) - origin));
  }
  // Short labels at powers of ten, each where its count lies.
  for (const QString& label : countAxis->categoriesLabels()) {
    QVERIFY2(QRegularExpression(QStringLiteral("^1(0|00)?[kM]?$")).match(label).hasMatch(),
             qPrintable(label));
  }
  QCOMPARE(countAxis->categoriesLabels(), (QStringList{"1k", "10k", "100k"}));
  QVERIFY(SameBits(countAxis->endValue(QStringLiteral("100k")), 5.0 - origin));
}

void TChartTest::MessageOrErrorLeavesTheLastChart() {
  Calculate(kCurrent + QStringList{"11000000", "", "3"}, 0);
  const TPlanRecord* plan = frmChart->Plan();
  QVERIFY(plan);
  const QString table = QString::fromStdString(quorsel::PathTable(plan->Path));
  Calculate(kCurrent + QStringList{"1E16", "", "3"}, 0);        // the solver stops with a message
  Calculate({"1E200", "1E200", "1E200", "1E200", "", "1"}, 0);  // ends in an error report
  QCOMPARE(shown_.constLast(), QStringLiteral("Floating point overflow."));
  QCOMPARE(frmChart->Plan(), plan);
  QCOMPARE(QString::fromStdString(quorsel::PathTable(frmChart->Plan()->Path)), table);
  QVERIFY(window_->BtnChart->isEnabled());
}

void TChartTest::NewResultReplacesTheChart() {
  Calculate(kCurrent + QStringList{"11000000", "", "3"}, 0);
  frmChart->show();
  Calculate(kCurrent + QStringList{"12000000", "", "5"}, 2);
  QVERIFY(frmChart->isVisible());
  // The growth ends at the first size above the planned one.
  QCOMPARE(frmChart->Plan()->Path.Points.back().Tokens, 12000001.0);
  const QChart* chart = frmChart->GrowthView->chart();
  QVERIFY(!PointsOf(chart, QStringLiteral("types that occur 5 times or less")).isEmpty());
  QVERIFY(PointsOf(chart, QStringLiteral("types that occur 3 times or more")).isEmpty());
}

void TChartTest::KeyboardReachesEveryControl() {
  Calculate(kCurrent + QStringList{"11000000", "", "3"}, 0);
  QTest::mouseClick(window_->BtnChart, Qt::LeftButton);
  QVERIFY(QTest::qWaitForWindowExposed(frmChart));
  QApplication::setActiveWindow(frmChart);
  frmChart->Tabs->setFocus();
  const QList<QWidget*> expected = {frmChart->LogAxes, frmChart->BtnSave, frmChart->BtnClose,
                                    frmChart->Tabs->tabBar()};
  for (QWidget* next : expected) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), next);
  }
  QTest::keyClick(frmChart->Tabs->tabBar(), Qt::Key_Right);
  QCOMPARE(frmChart->Tabs->currentIndex(), 1);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  QVERIFY(!frmChart->isVisible());
  QVERIFY(window_->isVisible());
  QVERIFY(frmChart->Plan());
}

// A window larger than the screen (the Chart window at a scale factor of 2 on a 1280 x 800
// screen) is shrunk to fit, buttons and all; one that fits keeps its size.
void TChartTest::ChartWindowFitsOnTheScreen() {
  Calculate(kCurrent + QStringList{"11000000", "", "3"}, 0);
  const QRect work = window_->screen()->availableGeometry();
  frmChart->resize(work.size() * 2);
  QTest::mouseClick(window_->BtnChart, Qt::LeftButton);
  QVERIFY(QTest::qWaitForWindowExposed(frmChart));
  QVERIFY2(frmChart->width() <= work.width() && frmChart->height() <= work.height(),
           qPrintable(QStringLiteral("%1 x %2").arg(frmChart->width()).arg(frmChart->height())));
  frmChart->hide();
  frmChart->resize(640, 420);
  QTest::mouseClick(window_->BtnChart, Qt::LeftButton);
  QCOMPARE(frmChart->size(), QSize(640, 420));
}

void TChartTest::ClosingMainWindowEndsProgramWithChartOpen() {
  Calculate(kCurrent + QStringList{"11000000", "", "3"}, 0);
  RunMessageLoop([this] {
    QTest::mouseClick(window_->BtnChart, Qt::LeftButton);
    window_->close();
  });
}

QTEST_MAIN(TChartTest)
#include "ChartTest.moc"
