// Drives the Chart window's texts on the offscreen platform: the axes' labels in short form and
// as many as fit, and every title, label and legend entry whole down to the window's minimum
// size, in fonts and locales of several widths. Each case calculates a plan of its own (the round
// values' case shows its plan at each size and font in turn), which makes these the slowest of
// the chart's tests: they stand apart from ChartTest's.
#include <QApplication>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QLegend>
#include <QLegendMarker>
#include <QLocale>
#include <QMap>
#include <QScreen>
#include <QTableWidget>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "ChartTestSupport.h"
#include "WindowFixture.h"
#include "ui/CHART/TfrmChart.h"
#include "ui/THlavni.h"

namespace {

using quorsel::test::GrowingText;
using quorsel::test::kCurrent;

}  // namespace

class TChartLabelsTest : public TWindowFixture {
  Q_OBJECT

 private slots:
  void AxesLabelNumbersInShortForm_data();
  void AxesLabelNumbersInShortForm();
  void LabelsFitTheirRoomAtRoundValues_data();
  void LabelsFitTheirRoomAtRoundValues();
  void TextsStayWholeDownToTheMinimumSize_data();
  void TextsStayWholeDownToTheMinimumSize();
  void MinimumSizeStaysOnTheScreen();
};

void TChartLabelsTest::AxesLabelNumbersInShortForm_data() {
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
void TChartLabelsTest::AxesLabelNumbersInShortForm() {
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

void TChartLabelsTest::LabelsFitTheirRoomAtRoundValues_data() {
  QTest::addColumn<QStringList>("boxes");
  QTest::addColumn<bool>("german");  // shown in German at the minimum size as well
  QTest::newRow("hundreds of millions")
      << QStringList{"100000000", "2000000", "1000000", "", "3000000", "1"} << false;
  // A hundred trillion tokens and a growth of a millionth of them: labels that differ in their
  // seventh digit.
  QTest::newRow("a hundred trillion") << QStringList{"100000000000000",
                                                     "2000000000000",
                                                     "1000000000000",
                                                     "100000100000000",
                                                     "",
                                                     "1"}
                                      << true;
  QTest::newRow("tenfold") << kCurrent + QStringList{"100000000", "", "3"} << false;
}

// On both kinds of axes, each label has the room it needs beside its neighbours, reads
// differently from them, and stands at a round value: a multiple of 1, 2 or 5 times a power of
// ten at least a tenth of the distance between neighbours (not 106,528,696 and 134,217,746).
// There are always two or more, and a wider window has more size labels than a narrow one.
// One calculation for each plan, shown in turn at each size, font and locale: the axes are
// built again for each, as the log axes are turned off and on.
void TChartLabelsTest::LabelsFitTheirRoomAtRoundValues() {
  QFETCH(QStringList, boxes);
  QFETCH(bool, german);
  struct TShown {
    const char* name;
    QSize size;
    int fontScale;  // the window font's size times this, as at a scale of 2
    const char* locale;
  };
  QList<TShown> shown = {{"first size", QSize(640, 420), 1, "en_US"},
                         {"minimum size", QSize(460, 340), 1, "en_US"},
                         {"wide", QSize(1400, 900), 1, "en_US"},
                         {"font twice as large", QSize(920, 680), 2, "en_US"}};
  if (german) shown.append({"German, minimum size", QSize(460, 340), 1, "de_DE"});
  const QLocale formerLocale;
  Calculate(boxes, 0);
  QVERIFY(frmChart->Plan());
  const QFont before = frmChart->font();
  for (const TShown& form : shown) {
    QLocale::setDefault(QLocale(QString::fromLatin1(form.locale)));
    QFont font = before;
    font.setPointSizeF(font.pointSizeF() * form.fontScale);
    frmChart->setFont(font);
    frmChart->resize(form.size);
    frmChart->show();
    QVERIFY(QTest::qWaitForWindowExposed(frmChart));
    // Turned off below, the log axes build the axes anew in this form's font and locale.
    frmChart->LogAxes->setChecked(true);
    QMap<bool, qsizetype> sizeLabels;
    for (const bool log : {false, true}) {
      frmChart->LogAxes->setChecked(log);
      QApplication::processEvents();
      QChart* chart = frmChart->GrowthView->chart();
      for (const Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
        auto* axis = qobject_cast<QCategoryAxis*>(chart->axes(orientation).value(0));
        QVERIFY(axis);
        const QStringList labels = axis->categoriesLabels();
        const QString where = QStringLiteral("%1, log %2, %3: %4")
                                  .arg(QLatin1String(form.name))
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
    if (form.size.width() > 1000) {
      frmChart->resize(460, 340);
      frmChart->LogAxes->setChecked(false);
      QApplication::processEvents();
      auto* x = qobject_cast<QCategoryAxis*>(
          frmChart->GrowthView->chart()->axes(Qt::Horizontal).value(0));
      QVERIFY(x);
      QVERIFY2(x->categoriesLabels().size() < sizeLabels[false],
               qPrintable(x->categoriesLabels().join(QStringLiteral(" | "))));
    }
    frmChart->setFont(before);
    QLocale::setDefault(formerLocale);
  }
}

void TChartLabelsTest::TextsStayWholeDownToTheMinimumSize_data() {
  QTest::addColumn<QStringList>("boxes");  // the planned figures after a count
  QTest::addColumn<int>("mode");
  QTest::addColumn<QString>("locale");
  QTest::addColumn<bool>("counted");  // a corpus counted first, whose figures the boxes hold
  QTest::addColumn<QString>("styleSheet");
  QTest::newRow("types") << kCurrent + QStringList{"11000000", "", "3"} << 0 << "en_US" << false
                         << QString();
  QTest::newRow("tokens") << kCurrent + QStringList{"", "26000", "2"} << 1 << "en_US" << false
                          << QString();
  QTest::newRow("frequency") << kCurrent + QStringList{"11000000", "1000", ""} << 2 << "en_US"
                             << false << QString();
  QTest::newRow("frequency, German")
      << kCurrent + QStringList{"11000000", "1000", ""} << 2 << "de_DE" << false << QString();
  // The figures whose size labels ran together before they had a short form.
  QTest::newRow("tokens, hundreds of millions")
      << QStringList{"100000000", "2000000", "1000000", "", "3000000", "1"} << 0 << "en_US" << false
      << QString();
  // The model's curves, the observed points, the fitted growth and the Check tab.
  QTest::newRow("counted, types of 3 times or more")
      << QStringList{"40000", "", "3"} << 0 << "en_US" << true << QString();
  QTest::newRow("counted, types of 1 time or more, German")
      << QStringList{"40000", "", "1"} << 0 << "de_DE" << true << QString();
  QTest::newRow("counted, exactly 2 times")
      << QStringList{"30000", "", "2"} << 1 << "en_US" << true << QString();
  // The longest line of the title: the fitted tokens and their range's band.
  QTest::newRow("counted, tokens until the types occur 1 time or more")
      << QStringList{"", "1800", "1"} << 0 << "en_US" << true << QString();
  // A larger font grows the minimum size by as much as its texts take.
  const QString larger = QStringLiteral("* { font-size: 11pt; }");
  QTest::newRow("tokens, hundreds of millions, 11 pt")
      << QStringList{"100000000", "2000000", "1000000", "", "3000000", "1"} << 0 << "en_US" << false
      << larger;
  QTest::newRow("counted, types of 1 time or more, German, 11 pt")
      << QStringList{"40000", "", "1"} << 0 << "de_DE" << true << larger;
}

// At the window's first size and at its minimum size, on every tab and both kinds of axes, no
// title, axis label or legend entry is cut, and the Check table shows three rows; in a larger
// font too, whose minimum size is larger.
void TChartLabelsTest::TextsStayWholeDownToTheMinimumSize() {
  QFETCH(QStringList, boxes);
  QFETCH(int, mode);
  QFETCH(QString, locale);
  QFETCH(bool, counted);
  QFETCH(QString, styleSheet);
  const QLocale before;
  QLocale::setDefault(QLocale(locale));
  qApp->setStyleSheet(styleSheet);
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
  // The first size grows with the minimum.
  for (const QSize size : {QSize(640, 420).expandedTo(minimum), minimum}) {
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

// A font so large that the texts' minimum size would pass the screen's edge grows the window to
// the screen and no further: its buttons stay on it.
void TChartLabelsTest::MinimumSizeStaysOnTheScreen() {
  const QSize before = frmChart->minimumSize();
  qApp->setStyleSheet(QStringLiteral("* { font-size: 40pt; }"));
  QApplication::processEvents();
  const QSize grown = frmChart->minimumSize();
  const QSize screen = frmChart->screen()->availableGeometry().size();
  QVERIFY2(grown.width() > before.width() && grown.height() > before.height(),
           qPrintable(QStringLiteral("%1 x %2").arg(grown.width()).arg(grown.height())));
  QVERIFY2(grown.width() <= screen.width() && grown.height() <= screen.height(),
           qPrintable(QStringLiteral("%1 x %2 on a screen of %3 x %4")
                          .arg(grown.width())
                          .arg(grown.height())
                          .arg(screen.width())
                          .arg(screen.height())));
}

QTEST_MAIN(TChartLabelsTest)
#include "ChartLabelsTest.moc"
