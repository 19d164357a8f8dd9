// Drives what the Chart window does with files on the offscreen platform: the export of each
// view (the format the chosen filter or the name decides, a file that exists or cannot be
// written, a tab with nothing to save), and a corpus counted from a file as each tab shows it
// (its observed points, their axes and figures, and the Check table). Messages go to a recording
// sink instead of modal boxes.
#include <QApplication>
#include <QAreaSeries>
#include <QCategoryAxis>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QLineSeries>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScatterSeries>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QXmlStreamReader>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>

#include "ChartTestSupport.h"
#include "WindowFixture.h"
#include "command/Tables.h"
#include "ui/CHART/ChartAxes.h"
#include "ui/CHART/ChartSave.h"
#include "ui/CHART/TfrmChart.h"
#include "ui/THlavni.h"

using quorsel::test::AxisOf;
using quorsel::test::GrowingText;
using quorsel::test::kCurrent;
using quorsel::test::MoveMouse;
using quorsel::test::PointsOf;
using quorsel::test::SeriesOf;

class TChartFilesTest : public TWindowFixture {
  Q_OBJECT

 private slots:
  void ExportReadsBack_data();
  void ExportReadsBack();
  void FailedWriteLeavesNoFile();
  void SaveFollowsTheChosenFilter_data();
  void SaveFollowsTheChosenFilter();
  void SaveDialogAddsTheChosenFiltersEnding_data();
  void SaveDialogAddsTheChosenFiltersEnding();
  void SaveDialogOpensWhereTheLastChartWent();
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
  void CheckTabSetsTheForecastsSideBySide();
  void GrowthCsvHoldsEverySeriesTheTabDraws_data();
  void GrowthCsvHoldsEverySeriesTheTabDraws();
  void SeriesTableHoldsLinesPointsAndBands();
  void CheckImageHoldsTheTable_data();
  void CheckImageHoldsTheTable();
};

void TChartFilesTest::ExportReadsBack_data() {
  QTest::addColumn<int>("tab");
  QTest::addColumn<QString>("name");
  QTest::newRow("growth as PNG") << 0 << "growth.png";
  QTest::newRow("spectrum as PNG") << 1 << "spectrum.png";
  QTest::newRow("growth as SVG") << 0 << "growth.svg";
  QTest::newRow("spectrum as SVG") << 1 << "spectrum.svg";
  QTest::newRow("growth as CSV") << 0 << "growth.csv";
  QTest::newRow("spectrum as CSV") << 1 << "spectrum.csv";
}

void TChartFilesTest::ExportReadsBack() {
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
  } else if (tab == 0) {
    // Every series drawn (GrowthCsvHoldsEverySeriesTheTabDraws): the model's types among them.
    QList<QPointF> types;
    for (const quorsel::TPathPoint& point : frmChart->Plan()->Path.Points) {
      types.append({point.Tokens, point.Types});
    }
    QCOMPARE(quorsel::test::ColumnsOf(bytes.toStdString())["types"], types);
  } else {
    QCOMPARE(bytes, QByteArray::fromStdString(quorsel::SpectrumTable(frmChart->Plan()->Spectrum)));
  }
}

void TChartFilesTest::FailedWriteLeavesNoFile() {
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
    // The reason names the folder, not the temporary file beside the target.
    QVERIFY2(shown_[0].endsWith(QStringLiteral("\nThe folder %1 does not exist.")
                                    .arg(QDir::toNativeSeparators(folder.filePath("missing")))),
             qPrintable(shown_[0]));
    QVERIFY(!QFile::exists(path));
  }
  QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{});
#ifndef _WIN32
  // A folder that takes no new files, whoever asks.
  shown_.clear();
  QVERIFY(!frmChart->Save(QStringLiteral("/proc/growth.csv"), TfrmChart::TExport::Csv));
  QCOMPARE(shown_.size(), 1);
  QVERIFY2(shown_[0].contains(QStringLiteral("\nNo file can be created in the folder /proc (")),
           qPrintable(shown_[0]));
#endif
}

void TChartFilesTest::SaveFollowsTheChosenFilter_data() {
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
void TChartFilesTest::SaveFollowsTheChosenFilter() {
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

void TChartFilesTest::SaveDialogAddsTheChosenFiltersEnding_data() {
  QTest::addColumn<int>("filter");  // in SaveFilters()
  QTest::addColumn<QString>("written");
  QTest::addColumn<QByteArray>("start");  // of the file written
  QTest::newRow("PNG image") << 0 << "chart.png" << QByteArray("\x89PNG");
  QTest::newRow("SVG image") << 1 << "chart.svg" << QByteArray("<?xml");
  QTest::newRow("CSV table") << 2 << "chart.csv" << QByteArray("tokens,");
}

// Save… itself, as a user goes through it: a type chosen in the dialog's list with the keyboard,
// "chart" typed as the name and Enter pressed. The dialog gives the name the chosen type's ending
// (its default suffix), and the window writes that file in that format.
void TChartFilesTest::SaveDialogAddsTheChosenFiltersEnding() {
  QFETCH(int, filter);
  QFETCH(QString, written);
  QFETCH(QByteArray, start);
  Calculate(kCurrent + QStringList{"11000000", "", "3"}, 0);
  frmChart->show();
  QVERIFY(QTest::qWaitForWindowExposed(frmChart));
  QTemporaryDir folder;
  QVERIFY(folder.isValid());
  // Qt's own dialog, whose controls a test can reach, on every platform.
  QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
  const auto nativeAgain =
      qScopeGuard([] { QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, false); });
  bool seen = false;
  QString fault;  // what the dialog lacked
  QTimer poll;
  connect(&poll, &QTimer::timeout, this, [&] {
    QFileDialog* dialog = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* found = qobject_cast<QFileDialog*>(widget); found && found->isVisible())
        dialog = found;
    }
    if (!dialog) return;
    poll.stop();
    seen = true;
    dialog->setDirectory(folder.path());
    auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!types || !name) {
      fault = QStringLiteral("no list of types or no name box in the dialog");
      dialog->reject();
      return;
    }
    types->setFocus();
    // As many steps as the list needs, not until it gets there: a list that does not move must
    // not hold the test.
    for (int step = types->currentIndex(); step < filter; ++step)
      QTest::keyClick(types, Qt::Key_Down);
    if (types->currentText() != quorsel::chart::SaveFilters().value(filter))
      fault = QStringLiteral("the list shows ") + types->currentText();
    // The suggested name follows the type chosen.
    const QString suggested = QStringLiteral("growth") + written.mid(written.indexOf('.'));
    if (name->text() != suggested) fault = QStringLiteral("the name suggested is ") + name->text();
    name->clear();
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("chart"));
    QTest::keyClick(name, Qt::Key_Return);
    if (dialog->isVisible()) {
      fault = QStringLiteral("Enter left the dialog open");
      dialog->reject();
    }
  });
  poll.start(20);
  QTest::mouseClick(frmChart->BtnSave, Qt::LeftButton);
  poll.stop();
  QVERIFY2(seen, "Save… showed no file dialog of Qt's own");
  QVERIFY2(fault.isEmpty(), qPrintable(fault));
  QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{written});
  QFile file(folder.filePath(written));
  QVERIFY(file.open(QIODevice::ReadOnly));
  QCOMPARE(file.read(start.size()), start);
}

// Save… twice. The first opens in the user's documents (or home) however a file dialog was
// left before, the second where the first saved; after each the chart window has the focus
// again, not the main window.
void TChartFilesTest::SaveDialogOpensWhereTheLastChartWent() {
  Calculate(kCurrent + QStringList{"11000000", "", "3"}, 0);
  frmChart->show();
  QVERIFY(QTest::qWaitForWindowExposed(frmChart));
  QTemporaryDir folder, elsewhere;
  QVERIFY(folder.isValid() && elsewhere.isValid());
  QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
  const auto nativeAgain =
      qScopeGuard([] { QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, false); });
  QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (!QFileInfo(documents).isDir()) documents = QDir::homePath();
  // Where a file dialog of the corpus's files was last left: Qt's dialogs start there unless told.
  {
    QFileDialog corpus(window_.get(), QStringLiteral("Add files"));
    corpus.setDirectory(elsewhere.path());
    corpus.open();
    static_cast<QDialog&>(corpus).accept();
  }
  const QStringList expected{QDir(documents).canonicalPath(), QDir(folder.path()).canonicalPath()};
  for (int round = 0; round < 2; ++round) {
    QString opened;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        if (!dialog || !dialog->isVisible()) continue;
        poll.stop();
        opened = dialog->directory().canonicalPath();
        dialog->setDirectory(folder.path());
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!name) {
          dialog->reject();
          return;
        }
        name->clear();
        QTest::keyClicks(name, QStringLiteral("round%1.png").arg(round));
        QTest::keyClick(name, Qt::Key_Return);
        if (dialog->isVisible()) dialog->reject();
        return;
      }
    });
    poll.start(20);
    window_->activateWindow();
    QTest::mouseClick(frmChart->BtnSave, Qt::LeftButton);
    poll.stop();
    QCOMPARE(opened, expected.at(round));
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(frmChart));
  }
  QCOMPARE(QDir(folder.path()).entryList(QDir::Files),
           (QStringList{QStringLiteral("round0.png"), QStringLiteral("round1.png")}));
}

void TChartFilesTest::AddedEndingAsksBeforeReplacing_data() {
  QTest::addColumn<bool>("exists");  // chart.txt.csv, before Save…
  QTest::addColumn<QMessageBox::StandardButton>("answer");
  QTest::addColumn<bool>("saved");
  QTest::newRow("a new file, no question") << false << QMessageBox::NoButton << true;
  QTest::newRow("an existing file kept") << true << QMessageBox::No << false;
  QTest::newRow("an existing file replaced") << true << QMessageBox::Yes << true;
}

// The file dialog asks before replacing the name it was given; when the filter's ending is added
// to that name, the window asks about the file that is then written.
void TChartFilesTest::AddedEndingAsksBeforeReplacing() {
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

void TChartFilesTest::EmptyTabSaysWhyAndSavesNothing_data() {
  QTest::addColumn<QByteArray>("corpus");
  QTest::addColumn<bool>("frequencyList");
  QTest::addColumn<bool>("calculated");  // a calculation of other figures before the count
  QTest::addColumn<bool>("edited");      // a box of the current corpus typed into after it
  QTest::addColumn<int>("tab");
  QTest::addColumn<QString>("why");  // a part of what the tab and Save…'s tooltip say
  QTest::newRow("spectrum after a count alone")
      << GrowingText() << false << false << false << 1 << "No calculation yet";
  QTest::newRow("check of a corpus too small") << QByteArray("one two three two one\n") << false
                                               << false << false << 2 << "too small to check";
  QTest::newRow("check after a frequency list") << QByteArray("a\t3\nb\t1\n") << true << false
                                                << false << 2 << "A frequency list has no order";
  QTest::newRow("growth after a frequency list") << QByteArray("a\t3\nb\t1\n") << true << false
                                                 << false << 0 << "A frequency list has no order";
  QTest::newRow("growth after a frequency list replaced a calculation")
      << QByteArray("a\t3\nb\t1\n") << true << true << false << 0
      << "A frequency list has no order";
  QTest::newRow("growth of a count the boxes no longer hold")
      << GrowingText() << false << false << true << 0
      << "The boxes no longer hold the counted corpus";
}

// A tab with nothing to show says why in the tab itself; Save… is disabled there, and a save
// from it says why and writes no file.
void TChartFilesTest::EmptyTabSaysWhyAndSavesNothing() {
  QFETCH(QByteArray, corpus);
  QFETCH(bool, frequencyList);
  QFETCH(bool, calculated);
  QFETCH(bool, edited);
  QFETCH(int, tab);
  QFETCH(QString, why);
  if (calculated) {
    Calculate(kCurrent + QStringList{"11000000", "", "3"}, 0);
    window_->BtnChartClick();
    QVERIFY(QTest::qWaitForWindowExposed(frmChart));
  }
  Count(corpus, frequencyList ? quorsel::TInputFormat::FrequencyList : quorsel::TInputFormat::Text);
  if (edited) {
    window_->LabelStaryTokenu->setFocus();
    QTest::keyClick(window_->LabelStaryTokenu, Qt::Key_1);
  }
  // Every tab says why it is empty, so Chart opens them after any count.
  QVERIFY(window_->BtnChart->isEnabled());
  window_->BtnChartClick();
  QVERIFY(QTest::qWaitForWindowExposed(frmChart));
  frmChart->Tabs->setCurrentIndex(tab);
  const QString shown = tab == 0   ? frmChart->GrowthView->chart()->title()
                        : tab == 1 ? frmChart->SpectrumView->chart()->title()
                                   : frmChart->CheckTable->item(0, 0)->text();
  QVERIFY2(shown.contains(why), qPrintable(shown));
  QVERIFY(!frmChart->BtnSave->isEnabled());
  QVERIFY(!frmChart->BtnSave->toolTip().isEmpty());
  // The Growth tab's title in lines, the tooltip in one.
  if (tab == 0) QCOMPARE(frmChart->BtnSave->toolTip(), QString(shown).replace("<br>", " "));
  const QString path = folder_.filePath(QStringLiteral("empty.csv"));
  shown_.clear();
  QVERIFY(!frmChart->Save(path, TfrmChart::TExport::Csv));
  QCOMPARE(shown_.size(), 1);
  QVERIFY2(shown_[0].startsWith(QStringLiteral("There is nothing to save")), qPrintable(shown_[0]));
  QVERIFY(!QFile::exists(path));
  // The Growth tab of the same count has its curve to save, while the boxes hold it.
  frmChart->Tabs->setCurrentIndex(0);
  QCOMPARE(frmChart->BtnSave->isEnabled(), !frequencyList && !edited);
}

// A count after a calculation of other figures: the Growth tab shows the counted corpus, not
// the old plan, as the boxes and the Check tab do.
void TChartFilesTest::EveryTabShowsTheCountedCorpus() {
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
  QVERIFY(!PointsOf(growth, QStringLiteral("types = types that occur 1 time or more")).isEmpty());
}

// The observed points stand on the Growth tab while the boxes hold the counted figures: typing
// into a box drops them at once, and typing the counted figure back brings them back.
void TChartFilesTest::ObservedPointsGoWithTheCountedFiguresFromTheBoxes() {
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
void TChartFilesTest::LogAxesStartWhereTheDrawnPointsStart() {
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

void TChartFilesTest::SizesAndCountsAreLabelledWhole_data() {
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
void TChartFilesTest::SizesAndCountsAreLabelledWhole() {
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
void TChartFilesTest::ObservedPointTellsItsFiguresUnderTheCurrentCorpusMarker() {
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
void TChartFilesTest::CheckTableWritesEveryFigureAlike() {
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  Count(GrowingText());
  QLocale::setDefault(before);
  const QTableWidget* table = frmChart->CheckTable;
  QCOMPARE(table->rowCount(), 3);
  static const QRegularExpression figure(QStringLiteral("^[0-9]{1,3}(\\.[0-9]{3})*$"));
  static const QRegularExpression error(QStringLiteral("^-?[0-9]{1,3}(\\.[0-9]{3})*,[0-9]{2} %$"));
  for (int row = 0; row < table->rowCount(); ++row) {
    for (const int column : {1, 2, 3, 7, 9, 11, 13, 15, 17}) {
      const QString text = table->item(row, column)->text();
      QVERIFY2(figure.match(text).hasMatch(),
               qPrintable(QStringLiteral("row %1, column %2: %3").arg(row).arg(column).arg(text)));
    }
    for (const int column : {8, 10, 12, 14, 16, 18}) {
      const QString text = table->item(row, column)->text();
      QVERIFY2(error.match(text).hasMatch(),
               qPrintable(QStringLiteral("row %1, column %2: %3").arg(row).arg(column).arg(text)));
    }
  }
  // The figures of at least a thousand are grouped, predictions as well as counts.
  QVERIFY(table->item(0, 1)->text().contains(u'.'));
  QVERIFY(table->item(0, 7)->text().contains(u'.'));
}

// The Check tab is for comparing the model's forecast with the fitted one: at the window's first
// size the table shows both answers for the types and whether each range held (this down to
// the minimum size), the plot's count
// axis spans the answers (not from 0, where errors of 1 % and 14 % look alike), a fitted square on
// the model's circle leaves a ring of it in sight, and the plot keeps its title down to the minimum
// size.
void TChartFilesTest::CheckTabSetsTheForecastsSideBySide() {
  Count(GrowingText());
  window_->BtnChartClick();
  QVERIFY(QTest::qWaitForWindowExposed(frmChart));
  frmChart->resize(640, 420);
  frmChart->Tabs->setCurrentWidget(frmChart->CheckPage);
  QApplication::processEvents();
  const QTableWidget* table = frmChart->CheckTable;
  for (const QString& header :
       {QStringLiteral("fitted\ntypes"), QStringLiteral("error"), QStringLiteral("range of\ntypes"),
        QStringLiteral("range of\nhapax"), QStringLiteral("range of\ntokens")}) {
    int column = 0;
    while (column < table->columnCount() && table->horizontalHeaderItem(column)->text() != header) {
      ++column;
    }
    if (header == u"error") column = 10;  // the fitted types' error, beside them
    QVERIFY(column < table->columnCount());
    if (header.startsWith(u"range")) {
      QVERIFY2(
          table->item(0, column)->text() == u"held" || table->item(0, column)->text() == u"missed",
          qPrintable(table->item(0, column)->text()));
    }
    QVERIFY2(table->columnViewportPosition(column) + table->columnWidth(column) <=
                 table->viewport()->width(),
             qPrintable(QStringLiteral("%1 ends at %2 of %3 pixels")
                            .arg(header)
                            .arg(table->columnViewportPosition(column) + table->columnWidth(column))
                            .arg(table->viewport()->width())));
  }
  // Whether each range held stays in view down to the minimum size.
  frmChart->resize(frmChart->minimumSize());
  QApplication::processEvents();
  for (int column = 4; column < 7; ++column) {
    QVERIFY(table->horizontalHeaderItem(column)->text().startsWith(u"range of"));
    QVERIFY2(table->columnViewportPosition(column) + table->columnWidth(column) <=
                 table->viewport()->width(),
             qPrintable(QStringLiteral("column %1 ends at %2 of %3 pixels")
                            .arg(column)
                            .arg(table->columnViewportPosition(column) + table->columnWidth(column))
                            .arg(table->viewport()->width())));
  }
  frmChart->resize(640, 420);
  QApplication::processEvents();
  const QChart* chart = frmChart->CheckView->chart();
  quorsel::chart::TRange values;
  QList<const QScatterSeries*> markers;
  for (QAbstractSeries* series : chart->series()) {
    for (const QPointF& point : static_cast<QXYSeries*>(series)->points()) values.Cover(point.y());
    if (auto* scatter = qobject_cast<const QScatterSeries*>(series)) markers.append(scatter);
  }
  auto* axis = qobject_cast<QCategoryAxis*>(chart->axes(Qt::Vertical).value(0));
  QVERIFY(axis && values.Max > values.Min);
  QVERIFY2(axis->min() > 0.0 && values.Max - values.Min >= 0.5 * (axis->max() - axis->min()),
           qPrintable(QStringLiteral("answers %1 to %2 on an axis from %3 to %4")
                          .arg(values.Min)
                          .arg(values.Max)
                          .arg(axis->min())
                          .arg(axis->max())));
  QCOMPARE(markers.size(), 2);
  const QScatterSeries* model = markers[0];
  const QScatterSeries* fitted = markers[1];
  QCOMPARE(model->color().alpha(), 0);  // a ring
  QVERIFY(model->markerSize() - 2.0 * model->pen().widthF() >
          fitted->markerSize() * std::sqrt(2.0));
  QVERIFY(!chart->title().isEmpty());
  frmChart->resize(frmChart->minimumSize());
  QApplication::processEvents();
  QVERIFY(!frmChart->CheckView->chart()->title().isEmpty());
  QVERIFY(quorsel::test::CutTexts(frmChart->CheckView->chart()).isEmpty());
}

void TChartFilesTest::GrowthCsvHoldsEverySeriesTheTabDraws_data() {
  QTest::addColumn<bool>("counted");
  QTest::addColumn<bool>("calculated");
  QTest::addColumn<bool>("log");  // the tab's axes; the table holds the values either way
  QTest::newRow("the model's curves and markers") << false << true << false;
  QTest::newRow("the model's, on logarithmic axes") << false << true << true;
  QTest::newRow("the counted points alone") << true << false << false;
  QTest::newRow("counted points, fitted growth and the model's") << true << true << true;
}

// The Growth tab's CSV holds every series the tab draws, each in a column named as the series,
// with every point of it: the model's curves and markers, the counted points and the fitted
// growth alike.
void TChartFilesTest::GrowthCsvHoldsEverySeriesTheTabDraws() {
  QFETCH(bool, counted);
  QFETCH(bool, calculated);
  QFETCH(bool, log);
  if (counted) Count(GrowingText());
  if (calculated) {
    Calculate((counted ? CurrentCorpus() : kCurrent) + QStringList{"40000", "", "3"}, 0);
  }
  frmChart->LogAxes->setChecked(false);
  std::map<std::string, QList<QPointF>> drawn;
  for (QAbstractSeries* series : frmChart->GrowthView->chart()->series()) {
    const std::string name = series->name().toStdString();
    if (auto* band = qobject_cast<QAreaSeries*>(series)) {
      // A band is its two edges.
      drawn[name + " high"] = band->upperSeries()->points();
      if (band->lowerSeries()) drawn[name + " low"] = band->lowerSeries()->points();
    } else {
      drawn[name] = static_cast<QXYSeries*>(series)->points();
    }
  }
  QVERIFY(drawn.size() >= 2);
  if (counted) QVERIFY(drawn.count("observed types") == 1);
  if (counted && calculated) {
    QVERIFY(std::any_of(drawn.begin(), drawn.end(),
                        [](const auto& column) { return column.first.starts_with("fitted "); }));
  }
  frmChart->LogAxes->setChecked(log);
  const QString path = folder_.filePath(QStringLiteral("growth.csv"));
  QVERIFY(frmChart->Save(path, TfrmChart::TExport::Csv));
  QFile file(path);
  QVERIFY(file.open(QIODevice::ReadOnly));
  const std::map<std::string, QList<QPointF>> saved =
      quorsel::test::ColumnsOf(file.readAll().toStdString());
  QCOMPARE(saved.size(), drawn.size());
  for (const auto& [name, points] : drawn) {
    QVERIFY2(saved.count(name) == 1, name.c_str());
    // Each size of the series in increasing order, which the curves' points already are.
    QList<QPointF> sorted = points;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
    QCOMPARE(saved.at(name), sorted);
  }
}

// The table of a chart's series takes any kind of series the chart draws, a band included,
// without knowing what it stands for.
void TChartFilesTest::SeriesTableHoldsLinesPointsAndBands() {
  QChart chart;
  auto* line = new QLineSeries;
  line->setName(QStringLiteral("types"));
  line->append(QList<QPointF>{{0.0, 1.0}, {10.0, 0.1}});
  auto* marker = new QScatterSeries;
  marker->setName(QStringLiteral("answer: 10,000 tokens"));
  marker->append(QList<QPointF>{{10.0, 0.1}, {10.0, 2.5}});
  // A band does not own its edges: the chart does, and frees them with the band.
  auto* high = new QLineSeries(&chart);
  auto* low = new QLineSeries(&chart);
  high->append(QList<QPointF>{{0.0, 2.0}, {5.0, 3.0}});
  low->append(QList<QPointF>{{0.0, 0.5}, {5.0, 1.0}});
  auto* band = new QAreaSeries(high, low);
  band->setName(QStringLiteral("range"));
  for (QAbstractSeries* series :
       {static_cast<QAbstractSeries*>(line), static_cast<QAbstractSeries*>(marker),
        static_cast<QAbstractSeries*>(band)}) {
    chart.addSeries(series);
  }
  QCOMPARE(quorsel::chart::SeriesTable(&chart),
           std::string("tokens,types,\"answer: 10,000 tokens\",range high,range low\n"
                       "0,1,,2,0.5\n"
                       "5,,,3,1\n"
                       "10,0.1,0.1,,\n"
                       "10,,2.5,,\n"));
}

void TChartFilesTest::CheckImageHoldsTheTable_data() {
  QTest::addColumn<int>("format");
  QTest::newRow("PNG") << static_cast<int>(TfrmChart::TExport::Png);
  QTest::newRow("SVG") << static_cast<int>(TfrmChart::TExport::Svg);
}

// The Check tab's image is the tab as it shows: the table above the plot.
void TChartFilesTest::CheckImageHoldsTheTable() {
  QFETCH(int, format);
  Count(GrowingText());
  window_->BtnChartClick();
  QVERIFY(QTest::qWaitForWindowExposed(frmChart));
  frmChart->Tabs->setCurrentWidget(frmChart->CheckPage);
  QApplication::processEvents();
  const auto exported = static_cast<TfrmChart::TExport>(format);
  const QString path =
      folder_.filePath(exported == TfrmChart::TExport::Png ? QStringLiteral("check.png")
                                                           : QStringLiteral("check.svg"));
  QVERIFY(frmChart->Save(path, exported));
  QFile file(path);
  QVERIFY(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  const QWidget* page = frmChart->CheckPage;
  QVERIFY(page->height() >= frmChart->CheckTable->height() + frmChart->CheckView->height());
  if (exported == TfrmChart::TExport::Png) {
    QImage image;
    QVERIFY(image.loadFromData(bytes, "PNG"));
    QCOMPARE(image.size(), page->size() * page->devicePixelRatio());
  } else {
    // The table's headers and figures are texts of the drawing.
    for (const QString& text :
         {QStringLiteral("prefix"), frmChart->CheckTable->item(0, 1)->text()}) {
      QVERIFY2(bytes.contains(text.toUtf8()), qPrintable(text));
    }
  }
}

QTEST_MAIN(TChartFilesTest)
#include "ChartFilesTest.moc"
