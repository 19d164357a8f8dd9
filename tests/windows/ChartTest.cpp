// Drives the Chart button and the Chart window on the offscreen platform: the path the
// calculation records, the series and axes drawn from it, the export of each view, the keyboard,
// and the program's end. Messages go to a recording sink instead of modal boxes.
#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGraphicsTextItem>
#include <QImage>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLocale>
#include <QLogValueAxis>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScatterSeries>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QValueAxis>
#include <QXmlStreamReader>
#include <QtTest>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

#include "ChartTexts.h"
#include "WindowFixture.h"
#include "command/Tables.h"
#include "model/GrowthPath.h"
#include "ui/CHART/ChartAxes.h"
#include "ui/CHART/ChartSave.h"
#include "ui/CHART/TfrmChart.h"
#include "ui/INFO/TfrmInfo.h"
#include "ui/Platform.h"
#include "ui/Startup.h"
#include "ui/THlavni.h"

namespace {

class TSilentContext : public quorsel::TSolverContext {
 public:
  void ShowNotice(const quorsel::TNotice&) override {}
};

// One question of each kind, with the boxes that ask it and the solver call the same figures
// make when given to the core directly.
struct TQuestion {
  QStringList Boxes;
  int Mode;
  quorsel::TSolverCall Call;
};

const QStringList kCurrent = {"10000000", "200000", "100000"};

QList<QPointF> PointsOf(const QChart* chart, const QString& name) {
  for (QAbstractSeries* series : chart->series()) {
    if (series->name() == name) return static_cast<QXYSeries*>(series)->points();
  }
  return {};
}

// The move of a mouse with no button pressed, as the view's viewport receives it.
void MoveMouse(QWidget* widget, QPoint at) {
  QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &move);
}

QColor ColourOf(const QChart* chart, const QString& namePrefix) {
  for (QAbstractSeries* series : chart->series()) {
    if (series->name().startsWith(namePrefix)) return static_cast<QXYSeries*>(series)->color();
  }
  return {};
}

bool SameBits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// 20,000 tokens whose types keep growing, in lines of ten ended by CR LF.
QByteArray GrowingText() {
  QByteArray text;
  for (int i = 0; i < 20000; ++i) {
    text += "w" + QByteArray::number(i % 1000 + i / 40) + (i % 10 == 9 ? "\r\n" : " ");
  }
  return text;
}

QAbstractSeries* SeriesOf(const QChart* chart, const QString& name) {
  for (QAbstractSeries* series : chart->series()) {
    if (series->name() == name) return series;
  }
  return nullptr;
}

QCategoryAxis* AxisOf(const QChart* chart, Qt::Orientation orientation) {
  return qobject_cast<QCategoryAxis*>(chart->axes(orientation).value(0));
}

}  // namespace

Q_DECLARE_METATYPE(quorsel::TSolverCall)

class TChartTest : public TWindowFixture {
  Q_OBJECT

 private slots:
  void ChartButtonWaitsForAResult();
  void ChartButtonGivesWayToProgress();
  void RecordedPathIsTheCurveTable_data();
  void RecordedPathIsTheCurveTable();
  void SeriesHoldTheRecordedPoints();
  void LogCheckBoxSwitchesTheAxes();
  void AxesLabelNumbersInShortForm_data();
  void AxesLabelNumbersInShortForm();
  void LabelsFitTheirRoomAtRoundValues_data();
  void LabelsFitTheirRoomAtRoundValues();
  void ValueUnderTheMouseInTheLocalesFormat();
  void MouseOnAnEndMarkerFindsItsPoint_data();
  void MouseOnAnEndMarkerFindsItsPoint();
  void AnswerWithNoGrowthShowsItsPoint_data();
  void AnswerWithNoGrowthShowsItsPoint();
  void TextsStayWholeDownToTheMinimumSize_data();
  void TextsStayWholeDownToTheMinimumSize();
  void CurvesAndMarkersKeepTheirColours();
  void EndMarkersStayWhole_data();
  void EndMarkersStayWhole();
  void CoincidingCurvesShareOneLegendEntry();
  void SpectrumBarsAndLine();
  void MessageOrErrorLeavesTheLastChart();
  void NewResultReplacesTheChart();
  void ExportReadsBack_data();
  void ExportReadsBack();
  void FailedWriteLeavesNoFile();
  void KeyboardReachesEveryControl();
  void ChartWindowFitsOnTheScreen();
  void SaveFollowsTheChosenFilter_data();
  void SaveFollowsTheChosenFilter();
  void AddedEndingAsksBeforeReplacing_data();
  void AddedEndingAsksBeforeReplacing();
  void EmptyTabSaysWhyAndSavesNothing_data();
  void EmptyTabSaysWhyAndSavesNothing();
  void EveryTabShowsTheCountedCorpus();
  void ObservedPointsGoWithTheCountedFiguresFromTheBoxes();
  void LogAxesStartWhereTheDrawnPointsStart();
  void SizesAndCountsAreLabelledWhole_data();
  void SizesAndCountsAreLabelledWhole();
  void ObservedPointTellsItsFiguresUnderTheCurrentCorpusMarker();
  void CheckTableWritesEveryFigureAlike();
  void ClosingMainWindowEndsProgramWithChartOpen();  // runs the message loop: keep it last
};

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

void TChartTest::AxesLabelNumbersInShortForm_data() {
  QTest::addColumn<QString>("locale");
  QTest::addColumn<bool>("log");
  QTest::addColumn<QString>("planned");
  QTest::addColumn<QStringList>("sizes");   // the labels of the size axis
  QTest::addColumn<QStringList>("counts");  // the labels of the count axis
  // From 10 to 11 million tokens: 200,000 types at first, 209,762 at the end.
  QTest::newRow("English") << "en_US" << false << "11000000"
                           << QStringList{"10M", "10.2M", "10.4M", "10.6M", "10.8M", "11M"}
                           << QStringList{"0", "50k", "100k", "150k", "200k", "250k"};
  QTest::newRow("German") << "de_DE" << false << "11000000"
                          << QStringList{"10M", "10,2M", "10,4M", "10,6M", "10,8M", "11M"}
                          << QStringList{"0", "50k", "100k", "150k", "200k", "250k"};
  QTest::newRow("German, logarithmic, less than tenfold")
      << "de_DE" << true << "11000000"
      << QStringList{"10M", "10,2M", "10,4M", "10,6M", "10,8M", "11M"}
      << QStringList{"100k", "150k", "200k", "250k"};
  QTest::newRow("German, logarithmic, tenfold")
      << "de_DE" << true << "100000000" << QStringList{"10M", "20M", "50M", "100M"}
      << QStringList{"100k", "200k", "500k"};
}

// At the size of a small window, and in German, the labels of the growth axes stay short
// enough to stand side by side.
void TChartTest::AxesLabelNumbersInShortForm() {
  QFETCH(QString, locale);
  QFETCH(bool, log);
  QFETCH(QString, planned);
  QFETCH(QStringList, sizes);
  QFETCH(QStringList, counts);
  const QLocale before;
  QLocale::setDefault(QLocale(locale));
  Calculate(kCurrent + QStringList{planned, "", "3"}, 0);
  frmChart->LogAxes->setChecked(log);
  frmChart->resize(460, 340);
  frmChart->show();
  QVERIFY(QTest::qWaitForWindowExposed(frmChart));
  QLocale::setDefault(before);
  QChart* chart = frmChart->GrowthView->chart();
  auto* x = qobject_cast<QCategoryAxis*>(chart->axes(Qt::Horizontal).value(0));
  auto* y = qobject_cast<QCategoryAxis*>(chart->axes(Qt::Vertical).value(0));
  QVERIFY(x && y);
  QCOMPARE(x->categoriesLabels(), sizes);
  QCOMPARE(y->categoriesLabels(), counts);
  // Each size label is narrower than the distance to the next.
  const QFontMetrics metrics(x->labelsFont());
  const qreal plotWidth = chart->plotArea().width();
  for (qsizetype i = 0; i + 1 < sizes.size(); ++i) {
    const qreal from = x->endValue(sizes[i]), to = x->endValue(sizes[i + 1]);
    const qreal room = (to - from) / (x->max() - x->min()) * plotWidth;
    QVERIFY2(metrics.horizontalAdvance(sizes[i]) < room,
             qPrintable(QStringLiteral("%1: %2 pixels").arg(sizes[i]).arg(room)));
  }
}

void TChartTest::LabelsFitTheirRoomAtRoundValues_data() {
  QTest::addColumn<QStringList>("boxes");
  QTest::addColumn<QSize>("size");
  QTest::addColumn<int>("fontScale");  // the window font's size times this, as at a scale of 2
  QTest::addColumn<QString>("locale");
  const QStringList hundredsOfMillions = {"100000000", "2000000", "1000000", "", "3000000", "1"};
  // A hundred trillion tokens and a growth of a millionth of them: labels that differ in their
  // seventh digit.
  const QStringList hundredTrillion = {
      "100000000000000", "2000000000000", "1000000000000", "100000100000000", "", "1"};
  const QStringList tenfold = kCurrent + QStringList{"100000000", "", "3"};
  for (const auto& [name, boxes] :
       {std::pair{"hundreds of millions", hundredsOfMillions},
        std::pair{"a hundred trillion", hundredTrillion}, std::pair{"tenfold", tenfold}}) {
    QTest::addRow("%s, first size", name) << boxes << QSize(640, 420) << 1 << "en_US";
    QTest::addRow("%s, minimum size", name) << boxes << QSize(460, 340) << 1 << "en_US";
    QTest::addRow("%s, wide", name) << boxes << QSize(1400, 900) << 1 << "en_US";
    QTest::addRow("%s, font twice as large", name) << boxes << QSize(920, 680) << 2 << "en_US";
  }
  QTest::addRow("a hundred trillion, German, minimum size")
      << hundredTrillion << QSize(460, 340) << 1 << "de_DE";
}

// On both kinds of axes, each label has the room it needs beside its neighbours, reads
// differently from them, and stands at a round value: a multiple of 1, 2 or 5 times a power of
// ten at least a tenth of the distance between neighbours (not 106,528,696 and 134,217,746).
// There are always two or more, and a wider window has more size labels than a narrow one.
void TChartTest::LabelsFitTheirRoomAtRoundValues() {
  QFETCH(QStringList, boxes);
  QFETCH(QSize, size);
  QFETCH(int, fontScale);
  QFETCH(QString, locale);
  const QLocale formerLocale;
  QLocale::setDefault(QLocale(locale));
  Calculate(boxes, 0);
  QVERIFY(frmChart->Plan());
  QFont font = frmChart->font();
  const QFont before = font;
  font.setPointSizeF(font.pointSizeF() * fontScale);
  frmChart->setFont(font);
  frmChart->resize(size);
  frmChart->show();
  QVERIFY(QTest::qWaitForWindowExposed(frmChart));
  QMap<bool, qsizetype> sizeLabels;
  for (const bool log : {false, true}) {
    frmChart->LogAxes->setChecked(log);
    QApplication::processEvents();
    QChart* chart = frmChart->GrowthView->chart();
    for (const Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
      auto* axis = qobject_cast<QCategoryAxis*>(chart->axes(orientation).value(0));
      QVERIFY(axis);
      const QStringList labels = axis->categoriesLabels();
      const QString where = QStringLiteral("log %1, %2: %3")
                                .arg(log)
                                .arg(orientation == Qt::Horizontal ? "sizes" : "counts")
                                .arg(labels.join(QStringLiteral(" | ")));
      QVERIFY2(labels.size() >= 2, qPrintable(where));
      if (orientation == Qt::Horizontal) sizeLabels[log] = labels.size();
      const QFontMetricsF metrics(axis->labelsFont());
      const qreal length =
          orientation == Qt::Horizontal ? chart->plotArea().width() : chart->plotArea().height();
      const auto valueOf = [&](const QString& label) {
        const qreal at = axis->endValue(label);
        return log ? std::pow(10.0, at) : at;
      };
      double least = std::numeric_limits<double>::infinity();
      for (qsizetype i = 0; i + 1 < labels.size(); ++i) {
        QVERIFY2(labels[i] != labels[i + 1], qPrintable(where));
        const qreal pixels = (axis->endValue(labels[i + 1]) - axis->endValue(labels[i])) /
                             (axis->max() - axis->min()) * length;
        const qreal need = orientation == Qt::Horizontal
                               ? (metrics.horizontalAdvance(labels[i]) +
                                  metrics.horizontalAdvance(labels[i + 1])) /
                                     2.0
                               : metrics.height();
        QVERIFY2(pixels > need, qPrintable(QStringLiteral("%1: %2 and %3, %4 pixels for %5")
                                               .arg(where, labels[i], labels[i + 1])
                                               .arg(pixels)
                                               .arg(need)));
        least = std::min(least, valueOf(labels[i + 1]) - valueOf(labels[i]));
      }
      // The largest round number that every label's value is a multiple of.
      double divisor = 0.0;
      for (double power = std::floor(std::log10(least)) + 1.0; divisor == 0.0 && power > -3.0;
           --power) {
        for (const double factor : {5.0, 2.0, 1.0}) {
          const double round = factor * std::pow(10.0, power);
          const bool divides = std::all_of(labels.begin(), labels.end(), [&](const QString& l) {
            const double ratio = valueOf(l) / round;
            return std::abs(ratio - std::round(ratio)) < 1e-6 * std::max(1.0, std::abs(ratio));
          });
          if (divides) {
            divisor = round;
            break;
          }
        }
      }
      QVERIFY2(divisor >= least / 10.0, qPrintable(where));
    }
  }
  if (size.width() > 1000) {
    frmChart->resize(460, 340);
    frmChart->LogAxes->setChecked(false);
    QApplication::processEvents();
    auto* x =
        qobject_cast<QCategoryAxis*>(frmChart->GrowthView->chart()->axes(Qt::Horizontal).value(0));
    QVERIFY(x);
    QVERIFY2(x->categoriesLabels().size() < sizeLabels[false],
             qPrintable(x->categoriesLabels().join(QStringLiteral(" | "))));
  }
  frmChart->setFont(before);
  QLocale::setDefault(formerLocale);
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
  QTest::newRow("current corpus, left of its point") << false;
  QTest::newRow("answer, right of its point") << true;
}

// The markers at the plot's ends reach past its edges; the mouse on them, on the outer side of
// their point, finds that point and not its neighbour.
void TChartTest::MouseOnAnEndMarkerFindsItsPoint() {
  QFETCH(bool, last);
  Calculate(kCurrent + QStringList{"11000000", "", "3"}, 0);
  frmChart->show();
  QVERIFY(QTest::qWaitForWindowExposed(frmChart));
  QChart* chart = frmChart->GrowthView->chart();
  const quorsel::TPathPoint& point =
      last ? frmChart->Plan()->Path.Points.back() : frmChart->Plan()->Path.Points.front();
  QAbstractSeries* types = chart->series().constFirst();
  QCOMPARE(types->name(), QStringLiteral("types"));
  const QPointF at = chart->mapToPosition(QPointF(point.Tokens, point.Types), types);
  const QPoint mouse = frmChart->GrowthView->mapFromScene(at + QPointF(last ? 4.0 : -4.0, 0.0));
  MoveMouse(frmChart->GrowthView->viewport(), mouse);
  const QString expected = QLocale().toString(point.Tokens, 'f', 0) + QStringLiteral(" tokens:");
  QVERIFY2(frmChart->Position->text().startsWith(expected), qPrintable(frmChart->Position->text()));
}

void TChartTest::AnswerWithNoGrowthShowsItsPoint_data() {
  QTest::addColumn<bool>("log");
  QTest::newRow("linear") << false;
  QTest::newRow("logarithmic") << true;
}

// 500 types that occur exactly twice: the current corpus has more, so the answer is its own
// size. The one point stands inside the plot with both markers, between labels of a readable
// axis, and the CSV has its one row, as --curve prints it.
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
  QCOMPARE(table.count('\n'), 2);  // the header and the one state
  QCOMPARE(table.toStdString(), quorsel::PathTable(frmChart->Plan()->Path));
}

void TChartTest::TextsStayWholeDownToTheMinimumSize_data() {
  QTest::addColumn<QStringList>("boxes");  // the planned figures after a count
  QTest::addColumn<int>("mode");
  QTest::addColumn<QString>("locale");
  QTest::addColumn<bool>("counted");  // a corpus counted first, whose figures the boxes hold
  QTest::newRow("types") << kCurrent + QStringList{"11000000", "", "3"} << 0 << "en_US" << false;
  QTest::newRow("tokens") << kCurrent + QStringList{"", "26000", "2"} << 1 << "en_US" << false;
  QTest::newRow("frequency") << kCurrent + QStringList{"11000000", "1000", ""} << 2 << "en_US"
                             << false;
  QTest::newRow("frequency, German")
      << kCurrent + QStringList{"11000000", "1000", ""} << 2 << "de_DE" << false;
  // The figures whose size labels ran together before they had a short form.
  QTest::newRow("tokens, hundreds of millions")
      << QStringList{"100000000", "2000000", "1000000", "", "3000000", "1"} << 0 << "en_US"
      << false;
  // The model's curves, the observed points, the fitted growth and the Check tab.
  QTest::newRow("counted, types of 3 times or more")
      << QStringList{"40000", "", "3"} << 0 << "en_US" << true;
  QTest::newRow("counted, types of 1 time or more, German")
      << QStringList{"40000", "", "1"} << 0 << "de_DE" << true;
  QTest::newRow("counted, exactly 2 times")
      << QStringList{"30000", "", "2"} << 1 << "en_US" << true;
}

// At the window's first size and at its minimum size, on every tab and both kinds of axes, no
// title, axis label or legend entry is cut, and the Check table shows three rows.
void TChartTest::TextsStayWholeDownToTheMinimumSize() {
  QFETCH(QStringList, boxes);
  QFETCH(int, mode);
  QFETCH(QString, locale);
  QFETCH(bool, counted);
  const QLocale before;
  QLocale::setDefault(QLocale(locale));
  if (counted) {
    Count(GrowingText());
    Calculate(CurrentCorpus() + boxes, mode);
    QVERIFY(frmChart->Observed());
  } else {
    Calculate(boxes, mode);
  }
  QVERIFY(frmChart->Plan());
  frmChart->show();
  QVERIFY(QTest::qWaitForWindowExposed(frmChart));
  const QSize minimum = frmChart->minimumSize();
  QVERIFY(minimum.width() > 0 && minimum.height() > 0);
  frmChart->resize(1, 1);
  QCOMPARE(frmChart->size(), minimum);
  QList<QChartView*> views = {frmChart->GrowthView, frmChart->SpectrumView};
  if (counted) views.append(frmChart->CheckView);
  for (const QSize size : {QSize(640, 420), minimum}) {
    frmChart->resize(size);
    for (const bool log : {false, true}) {
      frmChart->LogAxes->setChecked(log);
      for (QChartView* view : views) {
        frmChart->Tabs->setCurrentWidget(view == frmChart->CheckView ? frmChart->CheckPage
                                                                     : view->parentWidget());
        QApplication::processEvents();
        const QString where = QStringLiteral("%1, %2 x %3, log %4")
                                  .arg(view->objectName())
                                  .arg(size.width())
                                  .arg(size.height())
                                  .arg(log);
        const QStringList cut = quorsel::test::CutTexts(view->chart());
        QVERIFY2(cut.isEmpty(),
                 qPrintable(QStringLiteral("%1: %2").arg(where, cut.join(QStringLiteral(" | ")))));
        // The legend's entries, each a square a line high, its label and a gap, fill at most
        // four fifths of its row: a wider font (Wine's Tahoma) keeps them whole too.
        const QLegend* legend = view->chart()->legend();
        const QFontMetricsF metrics(legend->font());
        double entries = 0.0;
        for (QLegendMarker* marker : legend->markers()) {
          if (marker->isVisible()) {
            entries += metrics.horizontalAdvance(marker->label()) + 2.0 * metrics.height();
          }
        }
        QVERIFY2(entries <= 0.8 * legend->geometry().width(),
                 qPrintable(QStringLiteral("%1: legend entries of %2 pixels in %3")
                                .arg(where)
                                .arg(entries)
                                .arg(legend->geometry().width())));
        if (view == frmChart->CheckView) {
          const QTableWidget* table = frmChart->CheckTable;
          QVERIFY2(
              table->rowViewportPosition(2) + table->rowHeight(2) <= table->viewport()->height(),
              qPrintable(QStringLiteral("%1: %2 of %3 pixels")
                             .arg(where)
                             .arg(table->rowViewportPosition(2) + table->rowHeight(2))
                             .arg(table->viewport()->height())));
        }
      }
    }
  }
  QLocale::setDefault(before);
}

// The colours are the curves' own, not the order in which a question adds them.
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

// "1 times or more" selects every type: one curve, and the legend says it stands for both.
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
  QCOMPARE(lines, (QStringList{"types = types that occur 1 times or more", "hapax legomena"}));
  // The legend says it shorter, so that it stands whole in a narrow window.
  QCOMPARE(legend, (QStringList{"types = 1 times or more", "hapax legomena"}));
  // The value under the mouse still names the selected count.
  MoveMouse(frmChart->GrowthView->viewport(),
            frmChart->GrowthView->mapFromScene(chart->plotArea().center()));
  QVERIFY2(frmChart->Position->text().endsWith(QStringLiteral("types that occur 1 times or more")),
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

void TChartTest::ExportReadsBack_data() {
  QTest::addColumn<int>("tab");
  QTest::addColumn<QString>("name");
  QTest::newRow("growth as PNG") << 0 << "growth.png";
  QTest::newRow("spectrum as PNG") << 1 << "spectrum.png";
  QTest::newRow("growth as SVG") << 0 << "growth.svg";
  QTest::newRow("spectrum as SVG") << 1 << "spectrum.svg";
  QTest::newRow("growth as CSV") << 0 << "growth.csv";
  QTest::newRow("spectrum as CSV") << 1 << "spectrum.csv";
}

void TChartTest::ExportReadsBack() {
  QFETCH(int, tab);
  QFETCH(QString, name);
  Calculate(kCurrent + QStringList{"", "26000", "2"}, 1);
  frmChart->show();
  QVERIFY(QTest::qWaitForWindowExposed(frmChart));
  frmChart->Tabs->setCurrentIndex(tab);
  QChartView* view = tab == 0 ? frmChart->GrowthView : frmChart->SpectrumView;
  QTemporaryDir folder;
  QVERIFY(folder.isValid());
  const QString path = folder.filePath(name);
  shown_.clear();
  // An existing file is replaced.
  {
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old contents that are longer than nothing");
  }
  QVERIFY(frmChart->Save(path, TfrmChart::ExportOf(path)));
  QVERIFY(shown_.isEmpty());
  QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{name});
  QFile file(path);
  QVERIFY(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  if (name.endsWith(QStringLiteral(".png"))) {
    QImage image;
    QVERIFY(image.loadFromData(bytes, "PNG"));
    QCOMPARE(image.size(), view->size() * view->devicePixelRatio());
  } else if (name.endsWith(QStringLiteral(".svg"))) {
    QVERIFY(bytes.contains("<svg"));
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) xml.readNext();
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
  } else {
    const std::string table = tab == 0 ? quorsel::PathTable(frmChart->Plan()->Path)
                                       : quorsel::SpectrumTable(frmChart->Plan()->Spectrum);
    QCOMPARE(bytes, QByteArray::fromStdString(table));
  }
}

void TChartTest::FailedWriteLeavesNoFile() {
  Calculate(kCurrent + QStringList{"11000000", "", "3"}, 0);
  QTemporaryDir folder;
  QVERIFY(folder.isValid());
  for (const QString& name :
       {QStringLiteral("growth.png"), QStringLiteral("growth.svg"), QStringLiteral("growth.csv")}) {
    shown_.clear();
    const QString path = folder.filePath(QStringLiteral("missing/") + name);
    QVERIFY(!frmChart->Save(path, TfrmChart::ExportOf(path)));
    QCOMPARE(shown_.size(), 1);
    QVERIFY(shown_[0].startsWith(QStringLiteral("The chart could not be saved to ")));
    QVERIFY(!QFile::exists(path));
  }
  QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{});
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

void TChartTest::SaveFollowsTheChosenFilter_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<int>("filter");  // in SaveFilters(), -1 for one that is not there
  QTest::addColumn<QString>("written");
  QTest::addColumn<QByteArray>("start");  // of the file written
  QTest::newRow("a .txt name as a CSV table")
      << "chart.txt" << 2 << "chart.txt.csv" << QByteArray("tokens,");
  QTest::newRow("an upper-case ending kept")
      << "chart.CSV" << 2 << "chart.CSV" << QByteArray("tokens,");
  QTest::newRow("a .png name as SVG") << "chart.png" << 1 << "chart.png.svg" << QByteArray("<?xml");
  QTest::newRow("no ending as PNG") << "chart" << 0 << "chart.png" << QByteArray("\x89PNG");
  QTest::newRow("a .csv name as PNG")
      << "chart.csv" << 0 << "chart.csv.png" << QByteArray("\x89PNG");
  QTest::newRow("another filter goes by the name")
      << "chart.svg" << -1 << "chart.svg" << QByteArray("<?xml");
}

// The filter chosen in Save… decides the format, and the name gains its ending.
void TChartTest::SaveFollowsTheChosenFilter() {
  QFETCH(QString, name);
  QFETCH(int, filter);
  QFETCH(QString, written);
  QFETCH(QByteArray, start);
  Calculate(kCurrent + QStringList{"11000000", "", "3"}, 0);
  frmChart->show();
  QVERIFY(QTest::qWaitForWindowExposed(frmChart));
  QTemporaryDir folder;
  QVERIFY(folder.isValid());
  const QString chosen = quorsel::chart::SaveFilters().value(filter, QStringLiteral("All (*)"));
  const quorsel::chart::TSaveTarget target =
      quorsel::chart::SaveTargetOf(folder.filePath(name), chosen);
  QCOMPARE(target.Path, folder.filePath(written));
  QVERIFY(frmChart->Save(target.Path, target.Format));
  QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{written});
  QFile file(target.Path);
  QVERIFY(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.read(start.size());
  QCOMPARE(bytes, start);
}

void TChartTest::AddedEndingAsksBeforeReplacing_data() {
  QTest::addColumn<bool>("exists");  // chart.txt.csv, before Save…
  QTest::addColumn<QMessageBox::StandardButton>("answer");
  QTest::addColumn<bool>("saved");
  QTest::newRow("a new file, no question") << false << QMessageBox::NoButton << true;
  QTest::newRow("an existing file kept") << true << QMessageBox::No << false;
  QTest::newRow("an existing file replaced") << true << QMessageBox::Yes << true;
}

// The file dialog asks before replacing the name it was given; when the filter's ending is added
// to that name, the window asks about the file that is then written.
void TChartTest::AddedEndingAsksBeforeReplacing() {
  QFETCH(bool, exists);
  QFETCH(QMessageBox::StandardButton, answer);
  QFETCH(bool, saved);
  Calculate(kCurrent + QStringList{"11000000", "", "3"}, 0);
  frmChart->show();
  QVERIFY(QTest::qWaitForWindowExposed(frmChart));
  QTemporaryDir folder;
  QVERIFY(folder.isValid());
  const QString target = folder.filePath(QStringLiteral("chart.txt.csv"));
  if (exists) {
    QFile file(target);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("kept");
  }
  QStringList asked;
  QTimer answering;
  connect(&answering, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    asked << box->text();
    box->button(answer == QMessageBox::NoButton ? QMessageBox::No : answer)->click();
  });
  answering.start(20);
  const bool written = frmChart->SaveChosen(folder.filePath(QStringLiteral("chart.txt")),
                                            quorsel::chart::SaveFilters().value(2));
  answering.stop();
  QCOMPARE(written, saved);
  QCOMPARE(asked.size(), exists ? 1 : 0);
  if (exists) QVERIFY(asked.constFirst().contains(QDir::toNativeSeparators(target)));
  QFile file(target);
  QVERIFY(file.open(QIODevice::ReadOnly));
  QCOMPARE(file.read(7), saved ? QByteArray("tokens,") : QByteArray("kept"));
}

void TChartTest::EmptyTabSaysWhyAndSavesNothing_data() {
  QTest::addColumn<QByteArray>("corpus");
  QTest::addColumn<bool>("frequencyList");
  QTest::addColumn<int>("tab");
  QTest::addColumn<QString>("why");  // a part of what the tab says
  QTest::newRow("spectrum after a count alone")
      << GrowingText() << false << 1 << "No calculation yet";
  QTest::newRow("check of a corpus too small")
      << QByteArray("one two three two one\n") << false << 2 << "too small to check";
  QTest::newRow("check after a frequency list")
      << QByteArray("a\t3\nb\t1\n") << true << 2 << "A frequency list has no order";
}

// A tab with nothing to show says why in the tab itself; Save… is disabled there, and a save
// from it says why and writes no file.
void TChartTest::EmptyTabSaysWhyAndSavesNothing() {
  QFETCH(QByteArray, corpus);
  QFETCH(bool, frequencyList);
  QFETCH(int, tab);
  QFETCH(QString, why);
  Count(corpus, frequencyList ? quorsel::TInputFormat::FrequencyList : quorsel::TInputFormat::Text);
  // A frequency list alone draws nothing: the tabs are there once a calculation is.
  QCOMPARE(window_->BtnChart->isEnabled(), !frequencyList);
  frmChart->show();
  QVERIFY(QTest::qWaitForWindowExposed(frmChart));
  frmChart->Tabs->setCurrentIndex(tab);
  const QString shown = tab == 1 ? frmChart->SpectrumView->chart()->title()
                                 : frmChart->CheckTable->item(0, 0)->text();
  QVERIFY2(shown.contains(why), qPrintable(shown));
  QVERIFY(!frmChart->BtnSave->isEnabled());
  QVERIFY(!frmChart->BtnSave->toolTip().isEmpty());
  const QString path = folder_.filePath(QStringLiteral("empty.csv"));
  shown_.clear();
  QVERIFY(!frmChart->Save(path, TfrmChart::TExport::Csv));
  QCOMPARE(shown_.size(), 1);
  QVERIFY2(shown_[0].startsWith(QStringLiteral("There is nothing to save")), qPrintable(shown_[0]));
  QVERIFY(!QFile::exists(path));
  // The Growth tab of the same count has its curve to save.
  frmChart->Tabs->setCurrentIndex(0);
  QCOMPARE(frmChart->BtnSave->isEnabled(), !frequencyList);
}

// A count after a calculation of other figures: the Growth tab shows the counted corpus, not
// the old plan, as the boxes and the Check tab do.
void TChartTest::EveryTabShowsTheCountedCorpus() {
  Calculate(kCurrent + QStringList{"11000000", "", "3"}, 0);
  QVERIFY(frmChart->Plan());
  Count(GrowingText());
  QCOMPARE(CurrentCorpus().value(0), QStringLiteral("20000"));
  QVERIFY(!frmChart->Plan());
  const QChart* growth = frmChart->GrowthView->chart();
  QVERIFY(!PointsOf(growth, QStringLiteral("observed types")).isEmpty());
  QVERIFY(PointsOf(growth, QStringLiteral("types")).isEmpty());
  QVERIFY2(growth->title().contains(QLocale().toString(20000)), qPrintable(growth->title()));
  QVERIFY(frmChart->SpectrumView->chart()->series().isEmpty());
  QCOMPARE(frmChart->CheckTable->rowCount(), 3);
  // A calculation from the counted figures has both.
  window_->LabelNovyTypu->clear();
  window_->LabelNovyTokenu->setText(QStringLiteral("40000"));
  window_->LabeKolikrat->setText(QStringLiteral("1"));
  ClickCalculateAndWait();
  QVERIFY(frmChart->Plan());
  QVERIFY(!PointsOf(growth = frmChart->GrowthView->chart(), QStringLiteral("observed types"))
               .isEmpty());
  QVERIFY(!PointsOf(growth, QStringLiteral("types = types that occur 1 times or more")).isEmpty());
}

// The observed points stand on the Growth tab while the boxes hold the counted figures: typing
// into a box drops them at once, and typing the counted figure back brings them back.
void TChartTest::ObservedPointsGoWithTheCountedFiguresFromTheBoxes() {
  Count(GrowingText());
  window_->LabelNovyTokenu->setText(QStringLiteral("40000"));
  window_->LabeKolikrat->setText(QStringLiteral("1"));
  ClickCalculateAndWait();
  const auto observed = [] {
    return PointsOf(frmChart->GrowthView->chart(), QStringLiteral("observed types")).size();
  };
  QVERIFY(observed() > 0);
  const QString types = window_->LabelStaryTypu->text();
  window_->LabelStaryTypu->setFocus();
  QTest::keyClick(window_->LabelStaryTypu, Qt::Key_End);
  QTest::keyClick(window_->LabelStaryTypu, Qt::Key_Backspace);
  QCOMPARE(observed(), 0);
  QVERIFY(frmChart->Plan());  // the last result stays until the next calculation
  QTest::keyClicks(window_->LabelStaryTypu, types.right(1));
  QCOMPARE(window_->LabelStaryTypu->text(), types);
  QVERIFY(observed() > 0);
  // Before any calculation too.
  Count(GrowingText());
  QVERIFY(observed() > 0);
  window_->LabelStaryTokenu->setFocus();
  QTest::keyClicks(window_->LabelStaryTokenu, QStringLiteral("0"));
  QCOMPARE(observed(), 0);
}

// On logarithmic axes the size axis begins at the first point drawn, not at a size the chart
// leaves out: the points fill the plot from its left edge.
void TChartTest::LogAxesStartWhereTheDrawnPointsStart() {
  Count(GrowingText());
  frmChart->LogAxes->setChecked(true);
  frmChart->resize(640, 420);
  frmChart->show();
  QVERIFY(QTest::qWaitForWindowExposed(frmChart));
  const QChart* chart = frmChart->GrowthView->chart();
  QCategoryAxis* x = AxisOf(chart, Qt::Horizontal);
  QVERIFY(x);
  double first = std::numeric_limits<double>::infinity();
  for (const QPointF& point : PointsOf(chart, QStringLiteral("observed types"))) {
    first = std::min(first, point.x());
  }
  const double share = (first - x->min()) / (x->max() - x->min());
  QVERIFY2(share >= 0.0 && share < 0.05, qPrintable(QString::number(share)));
}

void TChartTest::SizesAndCountsAreLabelledWhole_data() {
  QTest::addColumn<QStringList>("boxes");  // empty: counted
  QTest::addColumn<bool>("log");
  for (const bool log : {false, true}) {
    const char* axes = log ? "logarithmic" : "linear";
    QTest::addRow("an eight-token corpus counted, %s", axes) << QStringList{} << log;
    QTest::addRow("a calculation from eight tokens, %s", axes)
        << QStringList{"8", "5", "3", "20", "", "1"} << log;
  }
}

// A small corpus has sizes and counts of whole tokens and types: no label at a fraction.
void TChartTest::SizesAndCountsAreLabelledWhole() {
  QFETCH(QStringList, boxes);
  QFETCH(bool, log);
  if (boxes.isEmpty()) {
    Count("a b c a b d e a\n");
    QCOMPARE(CurrentCorpus().value(0), QStringLiteral("8"));
  } else {
    Calculate(boxes, 0);
    QVERIFY(frmChart->Plan());
  }
  frmChart->LogAxes->setChecked(log);
  frmChart->resize(640, 420);
  frmChart->show();
  QVERIFY(QTest::qWaitForWindowExposed(frmChart));
  const QChart* chart = frmChart->GrowthView->chart();
  for (const Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
    QCategoryAxis* axis = AxisOf(chart, orientation);
    QVERIFY(axis);
    const QStringList labels = axis->categoriesLabels();
    QVERIFY2(labels.size() >= 2, qPrintable(labels.join(QStringLiteral(" | "))));
    for (const QString& label : labels) {
      const double value = quorsel::chart::ValueAt(axis->endValue(label), log);
      QVERIFY2(std::abs(value - std::round(value)) < 1e-9 * std::max(1.0, value),
               qPrintable(labels.join(QStringLiteral(" | "))));
      QVERIFY2(!label.contains(QLocale().decimalPoint()), qPrintable(label));
    }
  }
}

// The mouse on an observed point shows its figures; where the whole counted corpus's points lie
// under the current corpus's marker, the marker is drawn on top.
void TChartTest::ObservedPointTellsItsFiguresUnderTheCurrentCorpusMarker() {
  Count(GrowingText());
  window_->LabelNovyTokenu->setText(QStringLiteral("40000"));
  window_->LabeKolikrat->setText(QStringLiteral("3"));
  ClickCalculateAndWait();
  frmChart->resize(640, 420);
  frmChart->show();
  QVERIFY(QTest::qWaitForWindowExposed(frmChart));
  QApplication::processEvents();
  QChartView* view = frmChart->GrowthView;
  QChart* chart = view->chart();
  auto* types = static_cast<QXYSeries*>(SeriesOf(chart, QStringLiteral("observed types")));
  QVERIFY(types);
  const QList<QPointF> points = types->points();
  QVERIFY(points.size() > 10);
  const QPointF middle = points[points.size() / 2];
  const TObservedCorpus* observed = frmChart->Observed();
  const auto at = std::find_if(observed->Curve.begin(), observed->Curve.end(),
                               [&](const quorsel::TCorpusFigures& figures) {
                                 return static_cast<double>(figures.Tokens) == middle.x();
                               });
  QVERIFY(at != observed->Curve.end());
  MoveMouse(view->viewport(), view->mapFromScene(chart->mapToPosition(middle, types)));
  QCOMPARE(frmChart->Position->text(),
           QStringLiteral("counted corpus, its first %1 tokens: %2 types, %3 hapax legomena")
               .arg(QLocale().toString(static_cast<qulonglong>(at->Tokens)),
                    QLocale().toString(static_cast<qulonglong>(at->Types)),
                    QLocale().toString(static_cast<qulonglong>(at->Hapax))));
  // The current corpus's marker, at the whole counted corpus's types.
  auto* current = qobject_cast<QScatterSeries*>(
      SeriesOf(chart, QStringLiteral("current corpus: %1 tokens").arg(QLocale().toString(20000))));
  QVERIFY(current);
  QCOMPARE(current->points().constLast(),
           QPointF(20000.0, static_cast<double>(observed->Whole.Types)));
  QVERIFY(points.contains(current->points().constLast()));
  const QImage image = view->grab().toImage();
  const QPoint centre =
      view->mapFromScene(chart->mapToPosition(current->points().constLast(), current)) *
      view->devicePixelRatio();
  const QColor pixel = image.pixelColor(centre);
  const QColor marker = current->color();
  QVERIFY2(std::abs(pixel.red() - marker.red()) < 24 &&
               std::abs(pixel.green() - marker.green()) < 24 &&
               std::abs(pixel.blue() - marker.blue()) < 24,
           qPrintable(pixel.name()));
}

// The Check table writes every figure in one format, the locale's: grouped, whole, and the
// errors with two decimals.
void TChartTest::CheckTableWritesEveryFigureAlike() {
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  Count(GrowingText());
  QLocale::setDefault(before);
  const QTableWidget* table = frmChart->CheckTable;
  QCOMPARE(table->rowCount(), 3);
  static const QRegularExpression figure(QStringLiteral("^[0-9]{1,3}(\\.[0-9]{3})*$"));
  static const QRegularExpression error(QStringLiteral("^-?[0-9]{1,3}(\\.[0-9]{3})*,[0-9]{2} %$"));
  for (int row = 0; row < table->rowCount(); ++row) {
    for (const int column : {1, 2, 3, 4, 6, 8, 11, 13, 15}) {
      const QString text = table->item(row, column)->text();
      QVERIFY2(figure.match(text).hasMatch(),
               qPrintable(QStringLiteral("row %1, column %2: %3").arg(row).arg(column).arg(text)));
    }
    for (const int column : {5, 7, 9, 12, 14, 16}) {
      const QString text = table->item(row, column)->text();
      QVERIFY2(error.match(text).hasMatch(),
               qPrintable(QStringLiteral("row %1, column %2: %3").arg(row).arg(column).arg(text)));
    }
  }
  // The figures of at least a thousand are grouped, predictions as well as counts.
  QVERIFY(table->item(0, 1)->text().contains(u'.'));
  QVERIFY(table->item(0, 4)->text().contains(u'.'));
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
