/*
 * Drives the main window from tests and checks what it shows. Input goes in through the six boxes
 * and the button, or as files handed to StartCount, and either way the helper waits for
 * CalculationFinished before it returns. window_ exists only between init() and cleanup(), while
 * the message sink is installed once and keeps writing to lists that init() empties. By default a
 * failed QVERIFY or QCOMPARE in a helper only returns from that helper, so the calling test goes
 * on unless it asks QTest::currentTestFailed().
 */
#include "WindowFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QtTest>

#include <string>
#include <vector>

#include "ui/CHART/TfrmChart.h"
#include "ui/INFO/TfrmInfo.h"
#include "ui/MessageSink.h"
#include "ui/Startup.h"
#include "ui/WindowFont.h"

// Entry i goes to box i of Boxes(), so the order matters. The extern declaration in the header
// gives this const external linkage; without it the list would be local to this file.
const QStringList kLongCalculation = {"100000000", "2000000", "1000000", "5000000000", "", "1"};

void TWindowFixture::initTestCase() {
  QVERIFY(folder_.isValid());
  quorsel::ui::ProvideWindowFont();
  RecordMessages();
}

void TWindowFixture::init() {
  // Set before the windows are created, so that warnings raised while they are built count too. Qt
  // Test drops the pattern after each test, hence the call here and not in initTestCase().
  QTest::failOnWarning(QRegularExpression(QStringLiteral("QObject::connect")));
  shown_.clear();
  errorReport_.clear();
  window_ = quorsel::ui::CreateWindows();
  window_->show();
  QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

void TWindowFixture::cleanup() {
  window_.reset();
  // The style sheet belongs to the application and outlives the windows, so one set by a test
  // would otherwise carry over to the next.
  qApp->setStyleSheet(QString());
}

void TWindowFixture::RecordMessages() {
  // Both lists grow together, so index i in each means the same message. The sink holds this
  // fixture's address and must not be called after the fixture is gone.
  quorsel::ui::SetMessageSink([this](const QString& text, bool errorReport) {
    shown_.append(text);
    errorReport_.append(errorReport);
  });
}

QList<TLabeledEdit*> TWindowFixture::Boxes() const {
  return {window_->LabelStaryTokenu, window_->LabelStaryTypu, window_->LabelStaryHapaxu,
          window_->LabelNovyTokenu,  window_->LabelNovyTypu,  window_->LabeKolikrat};
}

QWidget* TWindowFixture::Window(const QString& name) const {
  if (name == u"frmInfo") return frmInfo;
  if (name == u"frmChart") return frmChart;
  return name == u"Hlavni" ? window_.get() : nullptr;
}

void TWindowFixture::Fill(const QStringList& texts) {
  const QList<TLabeledEdit*> boxes = Boxes();
  // value(i) gives an empty string past the end of the list: with two texts, boxes 2 to 5 are
  // cleared. Texts beyond the sixth are ignored.
  for (int i = 0; i < boxes.size(); ++i) boxes[i]->setText(texts.value(i));
}

void TWindowFixture::ClickCalculateAndWait(int timeoutMs) {
  QSignalSpy finished(window_.get(), &THlavni::CalculationFinished);
  QTest::mouseClick(window_->Pocitej, Qt::LeftButton);
  // wait() succeeds only on a signal that arrives after it is called. If the calculation ended
  // during the click, the spy already holds the signal and waiting would time out.
  if (finished.isEmpty()) QVERIFY(finished.wait(timeoutMs));
}

void TWindowFixture::Calculate(const QStringList& boxes, int mode) {
  Fill(boxes);
  window_->ComboVicMinPresne->setCurrentIndex(mode);
  ClickCalculateAndWait();
}

QStringList TWindowFixture::CurrentCorpus() const {
  return {window_->LabelStaryTokenu->text(), window_->LabelStaryTypu->text(),
          window_->LabelStaryHapaxu->text()};
}

void TWindowFixture::CountAndWait(const QStringList& paths, quorsel::TInputFormat format) {
  std::vector<std::string> files;
  for (const QString& path : paths) files.push_back(path.toStdString());
  quorsel::TCountSettings settings;
  settings.Format = format;
  QSignalSpy finished(window_.get(), &THlavni::CalculationFinished);
  window_->StartCount(files, settings);
  if (finished.isEmpty()) QVERIFY(finished.wait(60000));
}

void TWindowFixture::Count(const QByteArray& text, quorsel::TInputFormat format) {
  // The name is fixed, so a second count in the same fixture overwrites the first corpus.
  const QString path = Write(QStringLiteral("corpus.txt"), text);
  QVERIFY(!path.isEmpty());
  CountAndWait({path}, format);
}

void TWindowFixture::RunMessageLoop(const std::function<void()>& first) {
  bool timedOut = false;
  // A zero timer fires only once an event loop runs, so `first` is called inside exec() below.
  QTimer::singleShot(0, first);
  QTimer::singleShot(60000, [&] {  // a safeguard against a loop that never returns
    timedOut = true;
    QCoreApplication::exit(1);
  });
  QCOMPARE(QApplication::exec(), 0);
  QVERIFY(!timedOut);
}

QString TWindowFixture::Write(const QString& name, const QByteArray& bytes) {
  const QString path = folder_.filePath(name);
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) return {};
  QFile file(path);
  // A short write and the -1 of a failed one both differ from the size. The file is closed when
  // `file` goes out of scope, so a caller can read it at once.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return {};
  return path;
}

void TWindowFixture::ExpectResultArea(const QString& text) {
  QLabel* area = window_->LabelFitted;
  QTextDocument shown;
  shown.setDefaultFont(area->font());
  // The default margin would narrow the lines and add to the height measured below.
  shown.setDocumentMargin(0);
  shown.setHtml(area->text());
  QCOMPARE(shown.toPlainText().replace(QChar::Nbsp, u' '), text);
  QVERIFY(area->isVisible());
  const QRect room = area->contentsRect();
  // Sets the wrapping width, on which both the height and the line positions checked below depend.
  shown.setTextWidth(room.width());
  QVERIFY2(
      shown.size().height() <= room.height(),
      qPrintable(
          QStringLiteral("%1 pixels of text in %2").arg(shown.size().height()).arg(room.height())));
  QVERIFY(area->geometry().right() < window_->BtnCount->x());
  // Inside the window, which may have grown with it.
  QVERIFY2(area->geometry().bottom() < window_->height(),
           qPrintable(QStringLiteral("the area ends at %1 of %2")
                          .arg(area->geometry().bottom())
                          .arg(window_->height())));
  // Each figure bound to its unit, so that no line begins with a unit torn from its figure;
  // and the lines stand apart.
  static const QRegularExpression unbound(QStringLiteral("\\d (tokens|types|times)"));
  // The raw text keeps the no-break spaces that the plain one turns into spaces.
  QVERIFY2(!unbound.match(shown.toRawText()).hasMatch(), qPrintable(shown.toPlainText()));
  // Only the first paragraph's lines are walked. It starts at position 0, so textStart() also
  // serves as an index into the whole plain text.
  const QTextLayout* lines = shown.firstBlock().layout();
  const QFontMetricsF metrics(area->font());
  for (int i = 0; i < lines->lineCount(); ++i) {
    const QTextLine line = lines->lineAt(i);
    if (i > 0) {
      QVERIFY2(line.y() - lines->lineAt(i - 1).y() >= metrics.height() + 1.0,
               qPrintable(QStringLiteral("line %1 at %2").arg(i).arg(line.y())));
    }
    // Six characters hold the longest unit, "tokens".
    const QString start = shown.toPlainText().mid(line.textStart(), 6);
    for (const QString& unit :
         {QStringLiteral("tokens"), QStringLiteral("types"), QStringLiteral("times")}) {
      QVERIFY2(!start.startsWith(unit), qPrintable(shown.toPlainText()));
    }
  }
}
