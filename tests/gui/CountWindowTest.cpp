// Drives the counting of a corpus in the desktop program on the offscreen platform: the Count
// button and its dialog, files dropped on the main window (named in any script), the count with
// its progress strip and Cancel (also of input that keeps the count waiting, and by closing the
// window), and what the Chart window shows of a counted corpus (its observed growth and the
// backtest). Messages go to a recording sink instead of modal boxes.
#include <QApplication>
#include <QAreaSeries>
#include <QElapsedTimer>
#include <QFile>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMimeData>
#include <QRegularExpression>
#include <QScatterSeries>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include <chrono>
#include <cmath>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "ChartTestSupport.h"
#include "WindowFixture.h"
#ifndef _WIN32
#include "tests/Fifo.h"
#include "tests/TimeLimit.h"
#endif

#include "command/Backtest.h"
#include "command/FittedForecast.h"
#include "command/Messages.h"
#include "corpus/CorpusCount.h"
#include "ui/CHART/TfrmChart.h"
#include "ui/COUNT/TfrmCount.h"
#include "ui/FigureText.h"
#include "ui/Startup.h"
#include "ui/THlavni.h"

namespace {

// The three figures of a corpus as the command line's count gives them.
QStringList CountedFigures(const std::vector<std::string>& files, quorsel::TInputFormat format) {
  quorsel::TCountSettings settings;
  settings.Format = format;
  quorsel::TCountObserver observer;
  const quorsel::TCountResult result = quorsel::CountCorpus(files, settings, observer);
  if (result.Status != quorsel::TCountStatus::Counted) return {};
  return {QString::number(result.Tokens), QString::number(result.Types),
          QString::number(result.Hapax)};
}

using quorsel::test::GrowingText;

}  // namespace

class TCountWindowTest : public TWindowFixture {
  Q_OBJECT

 private slots:
  void CountButtonSitsLeftOfChart();
  void CountFillsTheCurrentCorpus_data();
  void CountFillsTheCurrentCorpus();
  void ProblemLeavesTheBoxesAsTheyWere_data();
  void ProblemLeavesTheBoxesAsTheyWere();
  void WarningsAreShownWholeOneALine_data();
  void WarningsAreShownWholeOneALine();
  void CancelStopsTheCount();
  void CancelEndsACountThatWaits_data();
  void CancelEndsACountThatWaits();
  void DroppedFilesOpenTheDialogAndCount_data();
  void DroppedFilesOpenTheDialogAndCount();
  void DialogChoosesHowTypesCompare_data();
  void DialogChoosesHowTypesCompare();
  void CountOfAnotherCorpusEmptiesTheLastAnswer_data();
  void CountOfAnotherCorpusEmptiesTheLastAnswer();
  void ObservedGrowthStandsBesideTheModelsWhileTheBoxesHoldTheCount();
  void CheckTabShowsTheBacktest();
  void FittedForecastFollowsTheCountedFigures();
  void CorpusWithoutAFitSaysWhy();
  void FittedGrowthStandsBesideTheModelsOnTheChart();
  void UnevenWarningStaysBesideTheForecast_data();
  void UnevenWarningStaysBesideTheForecast();
  // Last: it runs the application's event loop and ends it.
  void ClosingTheWindowEndsACountThatWaits();
};

void TCountWindowTest::CountButtonSitsLeftOfChart() {
  // As designed, by the window's right edge: a font wider than the design's widens the window.
  const int wider = window_->width() - 484;
  QCOMPARE(window_->BtnCount->geometry(), QRect(314 + wider, 314, 50, 25));
  QCOMPARE(window_->BtnCount->text(), QStringLiteral("Count…"));
  QVERIFY(window_->BtnCount->isEnabled());
  // In the tab order as the strip reads from left to right: Count…, Chart (disabled until there
  // is something to chart), Info.
  QApplication::setActiveWindow(window_.get());
  window_->Pocitej->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), window_->BtnCount);
  window_->BtnChart->setEnabled(true);
  window_->Pocitej->setFocus();
  for (QPushButton* next : {window_->BtnCount, window_->BtnChart, window_->BtnInfo}) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), next);
  }
}

void TCountWindowTest::CountFillsTheCurrentCorpus_data() {
  QTest::addColumn<QList<QByteArray>>("files");
  QTest::addColumn<int>("format");
  QTest::addColumn<QStringList>("figures");
  QTest::newRow("text, CR LF, a byte-order mark in the second file")
      << QList<QByteArray>{"The cat saw the dog.\r\nA dog, a cat.\r\n",
                           "\xEF\xBB\xBF"
                           "the end of the cat\r\n"}
      << 0 << QStringList{"14", "9", "6"};
  QTest::newRow("vertical, with tags")
      << QList<QByteArray>{"<doc>\na\tx\nb\ty\na\tz\n</doc>\n"} << 1 << QStringList{"3", "2", "1"};
  QTest::newRow("frequency list") << QList<QByteArray>{"the\t5\ncat\t1\ndog\t2\n"} << 2
                                  << QStringList{"8", "3", "1"};
}

// The boxes of the current corpus hold what the command line's count gives for the same files.
void TCountWindowTest::CountFillsTheCurrentCorpus() {
  QFETCH(QList<QByteArray>, files);
  QFETCH(int, format);
  QFETCH(QStringList, figures);
  QStringList paths;
  std::vector<std::string> names;
  for (qsizetype i = 0; i < files.size(); ++i) {
    paths.append(Write(QStringLiteral("corpus-%1.txt").arg(i), files[i]));
    names.push_back(paths.back().toStdString());
  }
  const auto inputFormat = static_cast<quorsel::TInputFormat>(format);
  CountAndWait(paths, inputFormat);
  QCOMPARE(CurrentCorpus(), figures);
  QCOMPARE(CurrentCorpus(), CountedFigures(names, inputFormat));
  QVERIFY2(shown_.isEmpty(), qPrintable(shown_.join('\n')));
  QVERIFY(!window_->Calculating());
  QVERIFY(window_->BtnCount->isVisible() && window_->BtnCount->isEnabled());
  QVERIFY(!window_->ProgressCalculation->isVisible());
}

void TCountWindowTest::ProblemLeavesTheBoxesAsTheyWere_data() {
  QTest::addColumn<QByteArray>("bytes");  // empty: no such file
  QTest::addColumn<int>("format");
  QTest::addColumn<QString>("message");  // a part of it
  QTest::newRow("no such file") << QByteArray() << 0 << ": No such file or directory";
  QTest::newRow("malformed frequency list")
      << QByteArray("the\t5\ncat five\n") << 2 << ":2: not a frequency-list line";
}

void TCountWindowTest::ProblemLeavesTheBoxesAsTheyWere() {
  QFETCH(QByteArray, bytes);
  QFETCH(int, format);
  QFETCH(QString, message);
  const QStringList before = {"1000", "200", "100"};
  window_->LabelStaryTokenu->setText(before[0]);
  window_->LabelStaryTypu->setText(before[1]);
  window_->LabelStaryHapaxu->setText(before[2]);
  const QString path = bytes.isEmpty() ? folder_.filePath(QStringLiteral("missing.txt"))
                                       : Write(QStringLiteral("bad.tsv"), bytes);
  CountAndWait({path}, static_cast<quorsel::TInputFormat>(format));
  QCOMPARE(CurrentCorpus(), before);
  QCOMPARE(shown_.size(), 1);
  QVERIFY2(shown_[0].contains(message), qPrintable(shown_[0]));
  QVERIFY2(shown_[0].contains(QFileInfo(path).fileName()), qPrintable(shown_[0]));
  QVERIFY(!window_->Calculating());
}

void TCountWindowTest::WarningsAreShownWholeOneALine_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<int>("format");
  QTest::addColumn<QStringList>("figures");  // as the boxes show them, which turn 0 into 1
  QTest::addColumn<QString>("message");      // %1: the file's path
  // In the window's words: its boxes, not the command line's options.
  const QString noTokens =
      QStringLiteral("the corpus has no tokens; the current corpus's tokens box reads 0 as 1");
  const QString noTypes =
      QStringLiteral("the corpus has no types; the current corpus's types box reads 0 as 1");
  const QString noHapax = QStringLiteral(
      "the corpus has no hapax legomena; the current corpus's hapax legomena box reads 0 as 1");
  QTest::newRow("empty file: three warnings") << QByteArray() << 0 << QStringList{"1", "1", "1"}
                                              << noTokens + "\n" + noTypes + "\n" + noHapax;
  QTest::newRow("invalid UTF-8 and no word: four warnings")
      << QByteArray("\r\n\xFF\r\n") << 0 << QStringList{"1", "1", "1"}
      << "1 byte of invalid UTF-8 counted as U+FFFD, the first at byte offset 2 of %1\n" +
             noTokens + "\n" + noTypes + "\n" + noHapax;
  QTest::newRow("frequency list without hapax: one warning")
      << QByteArray("the\t7\ncat\t2\n") << 2 << QStringList{"9", "2", "1"} << noHapax;
}

// Each warning of a count is a sentence on a line of its own, in one message after the figures
// have filled the boxes.
void TCountWindowTest::WarningsAreShownWholeOneALine() {
  QFETCH(QByteArray, bytes);
  QFETCH(int, format);
  QFETCH(QStringList, figures);
  QFETCH(QString, message);
  const QString path = Write(QStringLiteral("warned.txt"), bytes);
  QVERIFY(!path.isEmpty());
  CountAndWait({path}, static_cast<quorsel::TInputFormat>(format));
  QCOMPARE(CurrentCorpus(), figures);
  QCOMPARE(shown_, QStringList{QString(message).replace(QStringLiteral("%1"), path)});
}

// Cancel during a count of some 60 MB ends it with no figures and no message.
void TCountWindowTest::CancelStopsTheCount() {
  QByteArray line;
  for (int i = 0; i < 1000; ++i) line += "word" + QByteArray::number(i) + ' ';
  line += '\n';
  QFile file(folder_.filePath(QStringLiteral("large.txt")));
  QVERIFY(file.open(QIODevice::WriteOnly));
  for (int i = 0; i < 7000; ++i) QVERIFY(file.write(line) == line.size());
  file.close();
  window_->LabelStaryTokenu->setText(QStringLiteral("5"));
  quorsel::TCountSettings settings;
  QSignalSpy finished(window_.get(), &THlavni::CalculationFinished);
  window_->StartCount({file.fileName().toStdString()}, settings);
  QVERIFY(window_->Calculating());
  QVERIFY(window_->BtnCancel->isVisible());
  QVERIFY(!window_->BtnCount->isVisible());
  QTest::mouseClick(window_->BtnCancel, Qt::LeftButton);
  if (finished.isEmpty()) QVERIFY(finished.wait(60000));
  QCOMPARE(window_->LabelStaryTokenu->text(), QStringLiteral("5"));
  QVERIFY(window_->LabelStaryTypu->text().isEmpty());
  QVERIFY(shown_.isEmpty());
  QVERIFY(!window_->Calculating());
}

void TCountWindowTest::CancelEndsACountThatWaits_data() {
  QTest::addColumn<QString>("input");  // "fifo" or a device
  QTest::addColumn<bool>("idleWriter");
  QTest::addColumn<bool>("escape");  // Esc, or a click on Cancel
  QTest::newRow("a FIFO without a writer, Cancel") << "fifo" << false << false;
  QTest::newRow("a FIFO without a writer, Esc") << "fifo" << false << true;
  QTest::newRow("a FIFO whose writer writes nothing, Cancel") << "fifo" << true << false;
  QTest::newRow("/dev/zero, Esc") << "/dev/zero" << false << true;
}

// Cancel or Esc ends a count within a second, with no figures and no message, whether it waits
// to open a FIFO, waits for bytes that do not come, or reads without end.
void TCountWindowTest::CancelEndsACountThatWaits() {
#ifdef _WIN32
  QSKIP("FIFOs and /dev/zero are POSIX files");
#else
  QFETCH(QString, input);
  QFETCH(bool, idleWriter);
  QFETCH(bool, escape);
  quorsel::test::TFifo fifo(folder_.filePath(QStringLiteral("fifo")).toStdString());
  QVERIFY(fifo.Made());
  if (idleWriter) fifo.OpenIdleWriter();
  window_->LabelStaryTokenu->setText(QStringLiteral("5"));
  QSignalSpy finished(window_.get(), &THlavni::CalculationFinished);
  window_->StartCount({input == "fifo" ? fifo.Path : input.toStdString()}, {});
  QVERIFY(window_->Calculating());
  QTest::qWait(300);
  QElapsedTimer cancelled;
  cancelled.start();
  if (escape) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  } else {
    QTest::mouseClick(window_->BtnCancel, Qt::LeftButton);
  }
  const bool ended = !finished.isEmpty() || finished.wait(1000);
  // A count that goes on waiting is let go, so that the window can go; one of a device without
  // end only the end of the test program can stop.
  if (!ended) {
    fifo.ComeAndGo();
    const quorsel::test::TTimeLimit limit("CancelEndsACountThatWaits: a count of " +
                                          input.toStdString() + " that Cancel did not end");
    while (window_->Calculating()) QTest::qWait(50);
  }
  QVERIFY2(ended,
           qPrintable(QStringLiteral("still counting after %1 ms").arg(cancelled.elapsed())));
  QCOMPARE(window_->LabelStaryTokenu->text(), QStringLiteral("5"));
  QVERIFY(window_->LabelStaryTypu->text().isEmpty());
  QVERIFY2(shown_.isEmpty(), qPrintable(shown_.join('\n')));
  QVERIFY(!window_->Calculating());
  QVERIFY(window_->BtnCount->isVisible() && window_->BtnCount->isEnabled());
#endif
}

void TCountWindowTest::DroppedFilesOpenTheDialogAndCount_data() {
  QTest::addColumn<QString>("first");
  QTest::addColumn<QString>("second");
  QTest::newRow("plain names") << "first.txt"
                               << "second.txt";
  // Outside the ANSI code page of a Western Windows, in a folder of such a name.
  QTest::newRow("Czech and Japanese names")
      << QStringLiteral("složka/Příliš žluťoučký.txt") << QStringLiteral("složka/語.txt");
}

// Files dropped on the main window open the dialog with them listed; its Count counts them,
// whatever script their names are written in.
void TCountWindowTest::DroppedFilesOpenTheDialogAndCount() {
  QFETCH(QString, first);
  QFETCH(QString, second);
  QVERIFY(QDir(folder_.path()).mkpath(QFileInfo(folder_.filePath(first)).path()));
  first = Write(first, "one two three\n");
  second = Write(second, "three four\n");
  QStringList listed;
  QTimer::singleShot(100, this, [&] {
    auto* dialog = qobject_cast<TfrmCount*>(QApplication::activeModalWidget());
    if (!dialog) return;
    listed = dialog->Paths();
    QTest::mouseClick(dialog->BtnCount, Qt::LeftButton);
  });
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)});
  const QPoint at(200, 20);
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window_.get(), &enter);
  QVERIFY(enter.isAccepted());
  QSignalSpy finished(window_.get(), &THlavni::CalculationFinished);
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window_.get(), &drop);
  QVERIFY(finished.wait(20000));
  QCOMPARE(listed,
           (QStringList{QDir::toNativeSeparators(first), QDir::toNativeSeparators(second)}));
  QCOMPARE(CurrentCorpus(), (QStringList{"5", "4", "3"}));
}

void TCountWindowTest::DialogChoosesHowTypesCompare_data() {
  QTest::addColumn<bool>("foldCase");
  QTest::addColumn<bool>("normalize");
  QTest::addColumn<QString>("types");
  QTest::newRow("as written") << false << false << "3";
  QTest::newRow("case folded") << true << false << "2";
  QTest::newRow("normalised") << false << true << "2";
  QTest::newRow("normalised, then folded") << true << true << "1";
}

// "Café", "café" with a combining accent and "café" precomposed, through the dialog's boxes.
void TCountWindowTest::DialogChoosesHowTypesCompare() {
  QFETCH(bool, foldCase);
  QFETCH(bool, normalize);
  QFETCH(QString, types);
  const QString path = Write(QStringLiteral("cafe.txt"), "Caf\xC3\xA9 cafe\xCC\x81 caf\xC3\xA9\n");
  QTimer::singleShot(100, this, [&] {
    auto* dialog = qobject_cast<TfrmCount*>(QApplication::activeModalWidget());
    if (!dialog) return;
    dialog->FoldCase->setChecked(foldCase);
    dialog->Normalize->setChecked(normalize);
    QTest::mouseClick(dialog->BtnCount, Qt::LeftButton);
  });
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(path)});
  const QPoint at(200, 20);
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window_.get(), &enter);
  QSignalSpy finished(window_.get(), &THlavni::CalculationFinished);
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window_.get(), &drop);
  QVERIFY(finished.wait(20000));
  QCOMPARE(CurrentCorpus().at(0), QStringLiteral("3"));
  QCOMPARE(CurrentCorpus().at(1), types);
}

// While the boxes hold the counted figures, the Growth tab shows the counted corpus's growth
// beside the model's, at the figures of its prefixes; another current corpus drops it.
void TCountWindowTest::CountOfAnotherCorpusEmptiesTheLastAnswer_data() {
  QTest::addColumn<QStringList>("current");  // empty: the counted corpus itself
  QTest::addColumn<QStringList>("planned");
  QTest::addColumn<QString>("typedOver");  // typed into the answer's box before the count
  QTest::addColumn<int>("emptied");        // the planned box emptied, -1 for none
  // Near the counted corpus (20,000 tokens, 1,499 types), so that each question has a quick
  // answer from both.
  const QStringList other = {"20000", "1400", "60"};
  QTest::newRow("a size") << other << QStringList{"", "1550", "1"} << QString() << 3;
  QTest::newRow("a number of types") << other << QStringList{"40000", "", "2"} << QString() << 4;
  QTest::newRow("a frequency") << other << QStringList{"40000", "1300", ""} << QString() << 5;
  QTest::newRow("typed over, the user's")
      << other << QStringList{"", "1550", "1"} << QStringLiteral("30000") << -1;
  QTest::newRow("the same corpus counted again")
      << QStringList() << QStringList{"40000", "", "1"} << QString() << -1;
}

// The answer of the last calculation stays in its box after a count only while it is about the
// corpus the boxes hold: a count of another corpus empties that box alone, and the next Calculate
// asks the same question of the counted corpus.
void TCountWindowTest::CountOfAnotherCorpusEmptiesTheLastAnswer() {
  QFETCH(QStringList, current);
  QFETCH(QStringList, planned);
  QFETCH(QString, typedOver);
  QFETCH(int, emptied);
  const QString path = Write(QStringLiteral("growing.txt"), GrowingText());
  if (current.isEmpty()) {
    CountAndWait({path}, quorsel::TInputFormat::Text);
    current = CurrentCorpus();
  }
  Calculate(current + planned, 0);
  QStringList before;
  for (TLabeledEdit* box : Boxes().mid(3)) before.append(box->text());
  const int target = static_cast<int>(planned.indexOf(QString())) + 3;
  QVERIFY(!Boxes()[target]->text().isEmpty());
  if (!typedOver.isEmpty()) {
    Boxes()[target]->setText(typedOver);
    before[target - 3] = typedOver;
  }
  CountAndWait({path}, quorsel::TInputFormat::Text);
  for (int box = 3; box < 6; ++box) {
    QCOMPARE(Boxes()[box]->text(), box == emptied ? QString() : before[box - 3]);
  }
  if (emptied < 0) return;
  shown_.clear();
  ClickCalculateAndWait();
  QVERIFY2(!shown_.contains(QStringLiteral("Exactly two boxes should be filled.")),
           qPrintable(shown_.join('\n')));
  QVERIFY(!Boxes()[emptied]->text().isEmpty());
}

void TCountWindowTest::ObservedGrowthStandsBesideTheModelsWhileTheBoxesHoldTheCount() {
  const QString path = Write(QStringLiteral("growing.txt"), GrowingText());
  CountAndWait({path}, quorsel::TInputFormat::Text);
  QVERIFY(frmChart->Observed());
  QVERIFY(window_->BtnChart->isEnabled());
  const auto observedTypes = [] {
    for (QAbstractSeries* series : frmChart->GrowthView->chart()->series()) {
      if (series->name() == QStringLiteral("observed types")) {
        return static_cast<QScatterSeries*>(series)->points();
      }
    }
    return QList<QPointF>();
  };
  // Before any calculation, the counted growth alone.
  QList<QPointF> points = observedTypes();
  QVERIFY(points.size() >= 20);
  QCOMPARE(points.front(), QPointF(0.0, 0.0));
  // Every point is the count of its prefix, written out and counted on its own.
  const std::string text = GrowingText().toStdString();
  for (const QPointF& point : {points[points.size() / 3], points.back()}) {
    std::size_t tokens = 0, cut = 0;
    for (; cut < text.size() && tokens < static_cast<std::size_t>(point.x()); ++cut) {
      if (text[cut] == ' ' || text[cut] == '\n') ++tokens;
    }
    const QString prefix =
        Write(QStringLiteral("prefix.txt"), QByteArray::fromStdString(text.substr(0, cut)));
    const QStringList figures = CountedFigures({prefix.toStdString()}, quorsel::TInputFormat::Text);
    QCOMPARE(QString::number(point.y()), figures.value(1));
  }
  // A calculation from the counted figures keeps it, with the model's curves.
  window_->LabelNovyTokenu->setText(QStringLiteral("40000"));
  window_->LabeKolikrat->setText(QStringLiteral("1"));
  ClickCalculateAndWait();
  QVERIFY(frmChart->Plan());
  QCOMPARE(observedTypes(), points);
  // Another current corpus: the model's growth alone.
  window_->LabelStaryTypu->setText(QString::number(window_->LabelStaryTypu->text().toInt() + 1));
  window_->LabelNovyTypu->clear();
  ClickCalculateAndWait();
  QVERIFY(frmChart->Plan());
  QVERIFY(observedTypes().isEmpty());
}

// The Check tab holds a row for each prefix of the backtest, with its figures, and its CSV is
// the command line's table.
void TCountWindowTest::CheckTabShowsTheBacktest() {
  const QString path = Write(QStringLiteral("growing.txt"), GrowingText());
  CountAndWait({path}, quorsel::TInputFormat::Text);
  const TObservedCorpus* observed = frmChart->Observed();
  QVERIFY(observed);
  QCOMPARE(observed->Check.size(), std::size_t{3});
  QTableWidget* table = frmChart->CheckTable;
  QCOMPARE(table->rowCount(), 3);
  const QStringList fractions = {"0.1", "0.25", "0.5"};
  for (int row = 0; row < 3; ++row) {
    QCOMPARE(table->item(row, 0)->text(), fractions[row]);
    const quorsel::TBacktestRow& check = observed->Check[static_cast<std::size_t>(row)];
    QCOMPARE(check.Prefix.Tokens, check.Fraction.Of(20000));
    // In the table's one number format: grouped, whole, as the locale writes it.
    QVERIFY(check.Types.Value);
    QCOMPARE(table->item(row, 7)->text(), QLocale().toString(*check.Types.Value, 'f', 0));
    QVERIFY(!table->item(row, 7)->text().isEmpty());
  }
  frmChart->Tabs->setCurrentWidget(frmChart->CheckPage);
  int predicted = 0;
  for (QAbstractSeries* series : frmChart->CheckView->chart()->series()) {
    if (auto* points = qobject_cast<QScatterSeries*>(series)) predicted = points->count();
  }
  QCOMPARE(predicted, 3);
  const QString csv = folder_.filePath(QStringLiteral("check.csv"));
  QVERIFY(frmChart->Save(csv, TfrmChart::TExport::Csv));
  QFile file(csv);
  QVERIFY(file.open(QIODevice::ReadOnly));
  QCOMPARE(file.readAll().toStdString(), quorsel::BacktestTable(observed->Check));
}

// After a count in reading order the result area says what the corpus's growth exponent is;
// each calculation from the counted figures then shows the forecast with it beside the model's
// answer, in the locale's number format. An edited box drops it, another current corpus has
// none, and another count brings its own.
void TCountWindowTest::FittedForecastFollowsTheCountedFigures() {
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  const QString path = Write(QStringLiteral("growing.txt"), GrowingText());
  CountAndWait({path}, quorsel::TInputFormat::Text);
  const TObservedCorpus* observed = frmChart->Observed();
  QVERIFY(observed);
  const auto* fit = std::get_if<quorsel::TGrowthFit>(&observed->Fit);
  QVERIFY(fit);
  const quorsel::TNumberFormat format =
      quorsel::NumberFormatFromDecimalPoint(QLocale::system().decimalPoint().toStdString());
  ExpectResultArea(QString::fromStdString(quorsel::FitSummaryText(observed->Fit, format)));

  // The forecast of the calculation, figure by figure the core's.
  window_->LabelNovyTokenu->setText(QStringLiteral("400000"));
  window_->LabeKolikrat->setText(QStringLiteral("1"));
  ClickCalculateAndWait();
  const quorsel::TSolverCall call{quorsel::TSolverKind::ChcePocetTypu,
                                  static_cast<double>(observed->Whole.Tokens),
                                  static_cast<double>(observed->Whole.Types),
                                  static_cast<double>(observed->Whole.Hapax),
                                  400000,
                                  0,
                                  1,
                                  quorsel::TMode::OrMore};
  class TQuiet : public quorsel::TSolverContext {
    void ShowNotice(const quorsel::TNotice&) override {}
  } quiet;
  const double model = quorsel::Solve(call, quiet);
  const quorsel::TFittedForecast forecast =
      quorsel::ForecastWithFit(call, *fit, {observed->Spectrum}, model, quiet);
  QVERIFY(forecast.Value && forecast.Low && forecast.High);
  QVERIFY(*forecast.Low < *forecast.High);
  const QString expected =
      QString::fromStdString(quorsel::FittedForecastText(forecast, call, format, [](double figure) {
        return quorsel::ui::FigureText(figure).toStdString();
      }));
  ExpectResultArea(expected);
  // German grouping of the figures: a point every three digits.
  QVERIFY2(expected.contains(QLocale().toString(static_cast<qlonglong>(*forecast.Value))),
           qPrintable(expected));
  QVERIFY2(QLocale().toString(static_cast<qlonglong>(*forecast.Value)).contains(u'.'),
           qPrintable(expected));
  // The model's own answer is in its box as ever, and differs.
  QCOMPARE(window_->LabelNovyTypu->text(),
           QString::fromStdString(quorsel::FormatGeneral(frmChart->Plan()->Result, format)));
  QVERIFY(frmChart->Plan()->Result != *forecast.Value);

  // Typing into a planned box drops it, and what the count says of its fit (with any warning of
  // uneven growth) comes back, as it is about the corpus the boxes still hold; the next
  // calculation from the counted figures brings the forecast back.
  const QString summary = QString::fromStdString(quorsel::FitSummaryText(observed->Fit, format));
  window_->LabelNovyTypu->setFocus();
  window_->LabelNovyTypu->selectAll();
  QTest::keyClick(window_->LabelNovyTypu, Qt::Key_Delete);
  ExpectResultArea(summary);
  ClickCalculateAndWait();
  ExpectResultArea(expected);
  // A keystroke that takes a current box off the counted figure drops both; typing it back
  // brings the count's words back.
  const QString tokens = window_->LabelStaryTokenu->text();
  window_->LabelStaryTokenu->setFocus();
  window_->LabelStaryTokenu->end(false);
  QTest::keyClick(window_->LabelStaryTokenu, Qt::Key_9);
  QVERIFY(window_->LabelFitted->isHidden());
  QCOMPARE(window_->LabelFitted->text(), QString());
  QTest::keyClick(window_->LabelStaryTokenu, Qt::Key_Backspace);
  QCOMPARE(window_->LabelStaryTokenu->text(), tokens);
  ExpectResultArea(summary);
  // The progress strip takes its place while a calculation runs.
  window_->LabelNovyTypu->clear();
  window_->LabelNovyTokenu->setText(QStringLiteral("300000000"));
  QSignalSpy finished(window_.get(), &THlavni::CalculationFinished);
  QTest::mouseClick(window_->Pocitej, Qt::LeftButton);
  QVERIFY(window_->Calculating());
  QVERIFY(window_->LabelFitted->isHidden());
  window_->BtnCancelClick();
  QVERIFY(finished.wait(20000));

  // Another current corpus: the model's answer alone.
  window_->LabelNovyTokenu->setText(QStringLiteral("400000"));
  window_->LabelNovyTypu->clear();
  window_->LabelStaryTypu->setText(QString::number(observed->Whole.Types + 1));
  ClickCalculateAndWait();
  QVERIFY(window_->LabelFitted->isHidden());
  QVERIFY(!frmChart->Plan()->Fitted);

  // Another count: its own exponent.
  QByteArray other;
  for (int i = 0; i < 5000; ++i) other += "v" + QByteArray::number(i % 300 + i / 9) + "\n";
  CountAndWait({Write(QStringLiteral("other.vert"), other)}, quorsel::TInputFormat::Vertical);
  const TObservedCorpus* second = frmChart->Observed();
  QVERIFY(second && second != observed);
  ExpectResultArea(QString::fromStdString(quorsel::FitSummaryText(second->Fit, format)));
  QLocale::setDefault(before);
}

// A corpus whose second half grew in fits and starts: new words in its second and fourth
// quarters, none in the others.
QByteArray UnevenText() {
  QByteArray text;
  for (int i = 0; i < 20000; ++i) {
    const int quarter = i < 10000 ? -1 : (i - 10000) / 2500;
    text += (quarter % 2 == 1 && i % 20 == 0) ? "n" + QByteArray::number(i)
                                              : "w" + QByteArray::number(i % 1000 + i / 10);
    text += ' ';
  }
  return text;
}

void TCountWindowTest::UnevenWarningStaysBesideTheForecast_data() {
  QTest::addColumn<QStringList>("planned");  // tokens, types, times
  QTest::addColumn<qsizetype>("remarks");
  QTest::addColumn<bool>("warned");
  QTest::addColumn<QString>("styleSheet");
  QTest::newRow("types of 1 time or more")
      << QStringList{"400000", "", "1"} << qsizetype{0} << true << QString();
  // The longest text the area holds: a remark, the forecast and the warning.
  QTest::newRow("frequency of 1000 types, beyond the planned tokens")
      << QStringList{"30000", "1000", ""} << qsizetype{1} << true << QString();
  QTest::newRow("frequency of 1000 types, beyond the planned tokens, 11 pt")
      << QStringList{"30000", "1000", ""} << qsizetype{1} << true
      << QStringLiteral("* { font-size: 11pt; }");
  // A forecast without an answer has nothing to be uncertain about.
  QTest::newRow("more types than the planned corpus holds")
      << QStringList{"30000", "40000", ""} << qsizetype{2} << false << QString();
}

// After a count of a corpus that grew unevenly, the warning stands beside each forecast from
// its figures that has an answer, after any remark on the answer; the area and the window grow by
// the lines that takes, and go back to their size once the area is empty.
void TCountWindowTest::UnevenWarningStaysBesideTheForecast() {
  QFETCH(QStringList, planned);
  QFETCH(qsizetype, remarks);
  QFETCH(bool, warned);
  QFETCH(QString, styleSheet);
  qApp->setStyleSheet(styleSheet);
  QApplication::processEvents();
  const int designed = window_->height();
  CountAndWait({Write(QStringLiteral("uneven.txt"), UnevenText())}, quorsel::TInputFormat::Text);
  const TObservedCorpus* observed = frmChart->Observed();
  QVERIFY(observed);
  const auto* fit = std::get_if<quorsel::TGrowthFit>(&observed->Fit);
  QVERIFY(fit && fit->Uneven());
  const quorsel::TNumberFormat format =
      quorsel::NumberFormatFromDecimalPoint(QLocale::system().decimalPoint().toStdString());
  ExpectResultArea(QString::fromStdString(quorsel::FitSummaryText(observed->Fit, format)));
  window_->LabelNovyTokenu->setText(planned[0]);
  window_->LabelNovyTypu->setText(planned[1]);
  window_->LabeKolikrat->setText(planned[2]);
  ClickCalculateAndWait();
  const TPlanRecord* plan = frmChart->Plan();
  QVERIFY(plan && plan->Fitted);
  QCOMPARE(static_cast<qsizetype>(plan->Remarks.size()), remarks);
  QStringList sentences;
  for (const std::string& remark : plan->Remarks) sentences.append(QString::fromStdString(remark));
  sentences.append(QString::fromStdString(quorsel::FittedForecastText(
      *plan->Fitted, plan->Call, format,
      [](double figure) { return quorsel::ui::FigureText(figure).toStdString(); })));
  QCOMPARE(plan->Fitted->Value.has_value(), warned);
  if (warned) sentences.append(QString::fromStdString(quorsel::UnevenGrowthText(format)));
  ExpectResultArea(sentences.join(QLatin1Char(' ')));
  // The buttons stay where they were.
  QCOMPARE(window_->BtnCount->geometry().bottom(), window_->BtnInfo->geometry().bottom());
  QVERIFY(window_->BtnCount->geometry().bottom() < designed);
  // A keystroke that takes a current box off the counted figure empties the area.
  window_->LabelStaryTokenu->setFocus();
  window_->LabelStaryTokenu->end(false);
  QTest::keyClick(window_->LabelStaryTokenu, Qt::Key_9);
  QVERIFY(window_->LabelFitted->isHidden());
  QCOMPARE(window_->height(), designed);
}

// A corpus too small for a fit says why after the count, and after each calculation from it.
void TCountWindowTest::CorpusWithoutAFitSaysWhy() {
  const QString path = Write(QStringLiteral("few.txt"), "one two three two one four\n");
  CountAndWait({path}, quorsel::TInputFormat::Text);
  const QString why =
      QStringLiteral("No growth exponent can be fitted to 6 tokens: a fit needs at least 200.");
  ExpectResultArea(why);
  window_->LabelNovyTokenu->setText(QStringLiteral("100"));
  window_->LabeKolikrat->setText(QStringLiteral("1"));
  shown_.clear();
  ClickCalculateAndWait();
  QVERIFY(!window_->LabelNovyTypu->text().isEmpty());
  ExpectResultArea(why);
  QVERIFY(!frmChart->Plan()->Fitted);
  // A frequency list has no order, and so no fit: the area says so after the count and after
  // each calculation from its figures, not after one from others.
  CountAndWait({Write(QStringLiteral("list.tsv"), "a\t300\nb\t100\nc\t1\nd\t1\n")},
               quorsel::TInputFormat::FrequencyList);
  const QString unordered = QString::fromStdString(quorsel::UnorderedCountText());
  ExpectResultArea(unordered);
  window_->LabelNovyTypu->clear();
  ClickCalculateAndWait();
  QVERIFY(!window_->LabelNovyTypu->text().isEmpty());
  ExpectResultArea(unordered);
  window_->LabelStaryTokenu->setText(QStringLiteral("403"));
  window_->LabelNovyTypu->clear();
  ClickCalculateAndWait();
  QVERIFY(!window_->LabelNovyTypu->text().isEmpty());
  QVERIFY(window_->LabelFitted->isHidden());
}

// The Growth tab draws the types grown with the fitted exponent beside the model's curves, the
// points of the fitted growth's recorded path; the Check tab gives both forecasts of each prefix.
void TCountWindowTest::FittedGrowthStandsBesideTheModelsOnTheChart() {
  CountAndWait({Write(QStringLiteral("growing.txt"), GrowingText())}, quorsel::TInputFormat::Text);
  window_->LabelNovyTokenu->setText(QStringLiteral("40000"));
  window_->LabeKolikrat->setText(QStringLiteral("1"));
  ClickCalculateAndWait();
  const TPlanRecord* plan = frmChart->Plan();
  QVERIFY(plan && plan->Fitted);
  QChart* growth = frmChart->GrowthView->chart();
  QLineSeries* fitted = nullptr;
  for (QAbstractSeries* series : growth->series()) {
    if (series->name() == QStringLiteral("fitted types")) {
      fitted = qobject_cast<QLineSeries*>(series);
    }
  }
  QVERIFY(fitted);
  // Named in the title's third line with its range's band, not in the legend, which keeps its
  // room for the others.
  QVERIFY2(
      growth->title().endsWith(QStringLiteral("<br>fitted (%1): %2 types (dashed, range shaded)")
                                   .arg(QLocale().toString(plan->Fitted->Exponent, 'g', 6),
                                        QLocale().toString(*plan->Fitted->Value, 'f', 0))),
      qPrintable(growth->title()));
  frmChart->show();
  QVERIFY(QTest::qWaitForWindowExposed(frmChart));
  frmChart->resize(640, 420);
  QApplication::processEvents();
  const QList<QLegendMarker*> markers = growth->legend()->markers(fitted);
  QCOMPARE(markers.size(), 1);
  QVERIFY(!markers.front()->isVisible());
  // The title's lines are not cut, in the window's first size nor in its smallest. The legend of
  // the model's curves and the observed points is crowded in both with some fonts (Wine's), so
  // it is not looked at here.
  for (const QSize size : {frmChart->size(), frmChart->minimumSize()}) {
    frmChart->resize(size);
    QApplication::processEvents();
    const QStringList cut = quorsel::test::CutTexts(growth);
    for (const QString& text : cut) {
      QVERIFY2(!text.contains(QStringLiteral("corpus")) && !text.contains(QStringLiteral("answer")),
               qPrintable(text));
    }
  }
  QCOMPARE(fitted->count(), static_cast<int>(plan->FittedPath.Points.size()));
  QCOMPARE(fitted->points().back(),
           QPointF(plan->FittedPath.Points.back().Tokens, plan->FittedPath.Points.back().Types));
  // The types question's answer is the last types count, rounded.
  QCOMPARE(std::nearbyint(plan->FittedPath.Points.back().Types), *plan->Fitted->Value);

  QTableWidget* table = frmChart->CheckTable;
  QCOMPARE(table->columnCount(), 24);
  const TObservedCorpus* observed = frmChart->Observed();
  for (int row = 0; row < table->rowCount(); ++row) {
    const quorsel::TBacktestRow& check = observed->Check[static_cast<std::size_t>(row)];
    QVERIFY(check.FittedExponent);
    QCOMPARE(table->item(row, 19)->text(), QLocale().toString(*check.FittedExponent, 'g', 6));
    QVERIFY(check.FittedTypes.Value);
    QCOMPARE(table->item(row, 9)->text(), QLocale().toString(*check.FittedTypes.Value, 'f', 0));
    QCOMPARE(table->item(row, 10)->text(), QStringLiteral("%1 %").arg(QLocale().toString(
                                               *check.FittedTypes.ErrorPercent, 'f', 2)));
    // Each question's range, and whether the whole corpus's figure lies in it, after the
    // prefix's figures.
    const struct {
      const std::optional<quorsel::TBacktestRange>& range;
      std::uint64_t observed;
    } ranges[] = {{check.TypesRange, check.Types.Observed},
                  {check.HapaxRange, check.Hapax.Observed},
                  {check.TokensRange, check.Tokens.Observed}};
    for (int q = 0; q < 3; ++q) {
      const quorsel::TForecastRange& range = ranges[q].range->Range;
      QVERIFY(range.Low);
      const auto whole = static_cast<double>(ranges[q].observed);
      const bool held = *range.Low <= whole && (!range.High || whole <= *range.High);
      const QString low = QLocale().toString(*range.Low, 'f', 0);
      const QString ends =
          range.High ? low + QStringLiteral(" to ") + QLocale().toString(*range.High, 'f', 0)
                     : low + QStringLiteral(" or more");
      QCOMPARE(table->item(row, 20 + q)->text(), ends);
      QCOMPARE(table->item(row, 4 + q)->text(),
               held ? QStringLiteral("held") : QStringLiteral("missed"));
    }
  }
  int scatters = 0;
  for (QAbstractSeries* series : frmChart->CheckView->chart()->series()) {
    if (auto* points = qobject_cast<QScatterSeries*>(series)) {
      ++scatters;
      QCOMPARE(points->count(), 3);
    }
  }
  QCOMPARE(scatters, 2);

  // Asked for another count, the dashed line is that count grown from the corpus's own number
  // of it, not the types.
  window_->LabelNovyTypu->clear();
  window_->LabeKolikrat->setText(QStringLiteral("2"));
  window_->ComboVicMinPresne->setCurrentIndex(1);
  ClickCalculateAndWait();
  const TPlanRecord* twice = frmChart->Plan();
  QVERIFY(twice && twice->Fitted && twice->Fitted->Value && twice->FittedPath.HasSelected);
  QLineSeries* own = nullptr;
  for (QAbstractSeries* series : frmChart->GrowthView->chart()->series()) {
    if (series->name() == QStringLiteral("fitted exactly 2 times")) {
      own = qobject_cast<QLineSeries*>(series);
    }
  }
  QVERIFY(own);
  const quorsel::TPathPoint& first = twice->FittedPath.Points.front();
  const quorsel::TPathPoint& last = twice->FittedPath.Points.back();
  QVERIFY(last.Selected < last.Types);
  QCOMPARE(own->points().front(), QPointF(first.Tokens, first.Selected));
  QCOMPARE(own->points().back(), QPointF(last.Tokens, last.Selected));
  QCOMPARE(std::nearbyint(last.Selected), *twice->Fitted->Value);
  // The range shaded around it: the same count grown with the range's two exponents, each
  // ending at its answer.
  QAreaSeries* band = nullptr;
  for (QAbstractSeries* series : frmChart->GrowthView->chart()->series()) {
    if (series->name() == QStringLiteral("range of the fitted forecast")) {
      band = qobject_cast<QAreaSeries*>(series);
    }
  }
  QVERIFY(band && band->upperSeries() && band->lowerSeries());
  QVERIFY(twice->Fitted->LowAnswer && twice->Fitted->HighAnswer);
  QVERIFY(twice->Fitted->LowExponent > 0.0);
  for (const auto& [edge, grown, answer] :
       {std::tuple{band->upperSeries(), &twice->HighPath, *twice->Fitted->HighAnswer},
        std::tuple{band->lowerSeries(), &twice->LowPath, *twice->Fitted->LowAnswer}}) {
    QCOMPARE(edge->count(), static_cast<int>(grown->Points.size()));
    QCOMPARE(edge->points().back(),
             QPointF(grown->Points.back().Tokens, grown->Points.back().Selected));
    QCOMPARE(std::nearbyint(grown->Points.back().Selected), answer);
  }
  QVERIFY(*twice->Fitted->LowAnswer < *twice->Fitted->HighAnswer);
  const QList<QLegendMarker*> bandMarkers = frmChart->GrowthView->chart()->legend()->markers(band);
  QVERIFY(std::none_of(bandMarkers.begin(), bandMarkers.end(),
                       [](const QLegendMarker* marker) { return marker->isVisible(); }));
}

// Closing the main window while a count waits for a FIFO's writer ends the event loop, and the
// windows then go within a second, as when the program ends (ui/main.cpp): nothing waits on.
void TCountWindowTest::ClosingTheWindowEndsACountThatWaits() {
#ifdef _WIN32
  QSKIP("FIFOs are POSIX files");
#else
  quorsel::test::TFifo fifo(folder_.filePath(QStringLiteral("fifo")).toStdString());
  QVERIFY(fifo.Made());
  window_->StartCount({fifo.Path}, {});
  QVERIFY(window_->Calculating());
  QTimer::singleShot(300, window_.get(), [this] { window_->close(); });
  // A loop the close did not end ends here, with another status.
  QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(3); });
  QCOMPARE(QApplication::exec(), 0);
  QVERIFY(!window_->isVisible());
  // A count that goes on waiting is let go after two seconds, so that the test ends.
  std::promise<void> gone;
  std::thread rescue([&fifo, wait = gone.get_future()] {
    if (wait.wait_for(std::chrono::seconds(2)) != std::future_status::ready) fifo.ComeAndGo();
  });
  QElapsedTimer closing;
  closing.start();
  window_.reset();
  const qint64 took = closing.elapsed();
  gone.set_value();
  rescue.join();
  QVERIFY2(took < 1000, qPrintable(QStringLiteral("the windows took %1 ms to go").arg(took)));
#endif
}

QTEST_MAIN(TCountWindowTest)
#include "CountWindowTest.moc"
