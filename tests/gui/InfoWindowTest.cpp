// Drives the Info window on the offscreen platform: the main window's Info button, the two texts
// and the button that switches between them, their memos as the window is resized, Esc and Close,
// and the program's end with the window on view.
#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QtTest>

#include "WindowFixture.h"
#include "ui/INFO/TfrmInfo.h"
#include "ui/THlavni.h"

class TInfoWindowTest : public TWindowFixture {
  Q_OBJECT

 private slots:
  void InfoButtonShowsInfoWindow();
  void InfoWindowSizeHasNoLimits();
  void Button2TogglesTheTexts();
  void HidingKeepsTheState();
  void CloseBoxHidesInfoWindowOnly();
  void EscapeLeavesTheInfoWindowOnView();
  void CloseButtonHidesItsOwnWindow();
  void InfoTextsLineByLine();
  void MemosFollowResizing();
  void MemosAreReadOnly();
  void EveryLineOfTheTextsIsWithinReach();
  void ClosingMainWindowEndsProgramWhateverInfoShows();  // runs the message loop: keep it last
};

void TInfoWindowTest::InfoButtonShowsInfoWindow() {
  QVERIFY(!frmInfo->isVisible());
  QTest::mouseClick(window_->BtnInfo, Qt::LeftButton);
  QVERIFY(frmInfo->isVisible());
  QCOMPARE(frmInfo->windowTitle(), QStringLiteral("Info"));
  QCOMPARE(frmInfo->size(), QSize(537, 343));
}

void TInfoWindowTest::InfoWindowSizeHasNoLimits() {
  frmInfo->show();
  QVERIFY(QTest::qWaitForWindowExposed(frmInfo));
  for (const QSize size : {QSize(40, 20), QSize(100, 60), QSize(1600, 1000)}) {
    frmInfo->resize(size);
    QCOMPARE(frmInfo->size(), size);
  }
}

void TInfoWindowTest::Button2TogglesTheTexts() {
  frmInfo->show();
  QCOMPARE(frmInfo->Button2->text(), QStringLiteral("Documentation"));
  QVERIFY(frmInfo->Doc->isHidden());
  QTest::mouseClick(frmInfo->Button2, Qt::LeftButton);
  QVERIFY(frmInfo->Doc->isVisible());
  QVERIFY(frmInfo->terms->isVisible() || !frmInfo->terms->isHidden());
  QCOMPARE(frmInfo->Button2->text(), QStringLiteral("Terms Of Use"));
  QTest::mouseClick(frmInfo->Button2, Qt::LeftButton);
  QVERIFY(frmInfo->Doc->isHidden());
  QCOMPARE(frmInfo->Button2->text(), QStringLiteral("Documentation"));
}

void TInfoWindowTest::HidingKeepsTheState() {
  frmInfo->show();
  QTest::mouseClick(frmInfo->Button2, Qt::LeftButton);
  QTest::mouseClick(frmInfo->BtnClose, Qt::LeftButton);
  QVERIFY(!frmInfo->isVisible());
  frmInfo->Button2Click();  // toggling while hidden works on the memo's own visibility
  frmInfo->Button2Click();
  frmInfo->show();
  QVERIFY(frmInfo->Doc->isVisible());
  QCOMPARE(frmInfo->Button2->text(), QStringLiteral("Terms Of Use"));
}

void TInfoWindowTest::CloseBoxHidesInfoWindowOnly() {
  QPointer<TfrmInfo> info = frmInfo;
  info->show();
  QVERIFY(info->close());
  QVERIFY(info);
  QVERIFY(!info->isVisible());
  QVERIFY(window_->isVisible());
  info->show();
  QVERIFY(info->isVisible());
}

// The Info window has no cancel button: Esc changes nothing there, wherever the focus is.
void TInfoWindowTest::EscapeLeavesTheInfoWindowOnView() {
  frmInfo->show();
  QVERIFY(QTest::qWaitForWindowExposed(frmInfo));
  QApplication::setActiveWindow(frmInfo);
  for (QWidget* focus : std::initializer_list<QWidget*>{frmInfo->terms, frmInfo->Button2}) {
    focus->setFocus();
    QTest::keyClick(focus, Qt::Key_Escape);
    QVERIFY(frmInfo->isVisible());
    QVERIFY(frmInfo->Doc->isHidden());
  }
  QVERIFY(window_->isVisible());
}

// Close hides the window whose button it is: not the Info window of the global variable, not the
// main window.
void TInfoWindowTest::CloseButtonHidesItsOwnWindow() {
  auto* other = new TfrmInfo(window_.get());  // destroyed with the main window
  frmInfo->show();
  other->show();
  QVERIFY(QTest::qWaitForWindowExposed(other));
  QTest::mouseClick(other->BtnClose, Qt::LeftButton);
  QVERIFY(!other->isVisible());
  QVERIFY(frmInfo->isVisible());
  QVERIFY(window_->isVisible());
  QTest::mouseClick(frmInfo->BtnClose, Qt::LeftButton);
  QVERIFY(!frmInfo->isVisible());
  QVERIFY(window_->isVisible());
  // With no Info window in the global variable, Close still hides its own.
  frmInfo = nullptr;
  other->show();
  QTest::mouseClick(other->BtnClose, Qt::LeftButton);
  QVERIFY(!other->isVisible());
  QVERIFY(window_->isVisible());
}

void TInfoWindowTest::ClosingMainWindowEndsProgramWhateverInfoShows() {
  // The program's message loop must return when the main window is closed, with the Info
  // window still on screen.
  RunMessageLoop([this] {
    frmInfo->show();
    window_->close();
  });
}

void TInfoWindowTest::InfoTextsLineByLine() {
  const QStringList terms = frmInfo->terms->toPlainText().split(QLatin1Char('\n'));
  QCOMPARE(terms.size(), 16);
  QCOMPARE(terms[0], QStringLiteral("Quorsel"));
  QCOMPARE(terms[11], QStringLiteral("Terms of Use"));
  for (int empty : {1, 4, 5, 9, 10, 12}) QVERIFY2(terms[empty].isEmpty(), qPrintable(terms[empty]));
  const QString noPerson = frmInfo->terms->toPlainText();
  QVERIFY(noPerson.contains(QStringLiteral("the Quorsel authors")));

  const QStringList doc = frmInfo->Doc->toPlainText().split(QLatin1Char('\n'));
  QCOMPARE(doc.size(), 30);
  QCOMPARE(doc[0], QStringLiteral("Documentation"));
  QVERIFY(doc[2].count(QLatin1Char('"')) == 1);
  QVERIFY(doc[3].endsWith(
      QStringLiteral("\". The algorithms are valid only for big corpora (the number ")));
  QCOMPARE(doc[4], QStringLiteral("of tokens should exceed 100,000,000 )"));
  QCOMPARE(doc[6], QStringLiteral("The application helps you to plan the size of a new corpus."));
  QCOMPARE(doc[9],
           QStringLiteral(
               "1) Specify the number of tokens (or \"positions\") in your corpus / corpora"));
  QCOMPARE(doc[13], QStringLiteral("4) Fill arbitrary 2 of the 3 following values: "));
  QCOMPARE(doc[14], QStringLiteral("  a) The number of tokens in your planned corpus, if you need "
                                   "b) types of frequency c)"));
  QCOMPARE(doc[15],
           QStringLiteral("  b) The number or types of frequency c) in the corpus of size a)"));
  QCOMPARE(doc[16],
           QStringLiteral("  c) The frequency of b) types in a corpus that contains a) tokens "));
  QCOMPARE(
      doc[18],
      QStringLiteral("5) The remainning value will be calculated after pushing the main button."));
  // The strip below the panel shows the progress: the guide no longer says it is not visible.
  QCOMPARE(doc[20], QStringLiteral("The algorithm is quite greedy so please be patient."));
  // After the guide, a step each for counting, the chart and its check, each naming what to push,
  // and one for the second forecast, fitted to the counted corpus's growth.
  const QList<std::pair<int, QString>> steps = {{23, QStringLiteral("6) ")},
                                                {25, QStringLiteral("7) ")},
                                                {27, QStringLiteral("8) ")},
                                                {29, QStringLiteral("9) ")}};
  const QStringList named = {QStringLiteral("\"Count…\""), QStringLiteral("\"Chart\""),
                             QStringLiteral("\"Check\""), QStringLiteral("second forecast")};
  for (int i = 0; i < steps.size(); ++i) {
    QVERIFY2(doc[steps[i].first].startsWith(steps[i].second), qPrintable(doc[steps[i].first]));
    QVERIFY2(doc[steps[i].first].contains(named[i]), qPrintable(doc[steps[i].first]));
    QVERIFY(doc[steps[i].first - 1].isEmpty());
  }
  QVERIFY(doc[21].isEmpty());
  // The forecast's step says what the range in the result area is and how often one held.
  for (const QString& said :
       {QStringLiteral("\"likely between … and …\""), QStringLiteral("minus and plus the spread"),
        QStringLiteral("held the true number in 53 of 56 cases")}) {
    QVERIFY2(doc[29].contains(said), qPrintable(said));
  }
}

void TInfoWindowTest::MemosFollowResizing() {
  frmInfo->show();
  QVERIFY(QTest::qWaitForWindowExposed(frmInfo));
  QCOMPARE(frmInfo->terms->geometry(), QRect(0, 0, 537, 312));
  QCOMPARE(frmInfo->BtnClose->geometry(), QRect(480, 318, 57, 25));
  QCOMPARE(frmInfo->Button2->geometry(), QRect(384, 318, 96, 25));
  frmInfo->resize(700, 500);
  QTRY_COMPARE(frmInfo->terms->geometry(), QRect(0, 0, 700, 469));
  frmInfo->Button2Click();
  QTRY_COMPARE(frmInfo->Doc->geometry(), QRect(0, 0, 700, 469));
  QCOMPARE(frmInfo->BtnClose->geometry(), QRect(643, 475, 57, 25));
  QCOMPARE(frmInfo->Button2->geometry(), QRect(547, 475, 96, 25));
}

void TInfoWindowTest::MemosAreReadOnly() {
  frmInfo->show();
  const QString before = frmInfo->terms->toPlainText();
  frmInfo->terms->setFocus();
  QTest::keyClicks(frmInfo->terms, QStringLiteral("typed"));
  QCOMPARE(frmInfo->terms->toPlainText(), before);
  QVERIFY(frmInfo->terms->textInteractionFlags() & Qt::TextSelectableByMouse);
  frmInfo->terms->selectAll();
  frmInfo->terms->copy();
  QCOMPARE(QGuiApplication::clipboard()->text(), before);
}

// A text longer than its memo is high (the guide, at the window's designed size) has a scroll
// bar to reach its end.
void TInfoWindowTest::EveryLineOfTheTextsIsWithinReach() {
  frmInfo->show();
  QVERIFY(QTest::qWaitForWindowExposed(frmInfo));
  for (int shown = 0; shown < 2; ++shown) {
    QPlainTextEdit* memo = frmInfo->Doc->isHidden() ? frmInfo->terms : frmInfo->Doc;
    const QScrollBar* bar = memo->verticalScrollBar();
    QTRY_VERIFY2(bar->maximum() == 0 || bar->isVisible(),
                 qPrintable(memo->objectName() + QStringLiteral(" has lines out of reach")));
    frmInfo->Button2Click();
  }
}

QTEST_MAIN(TInfoWindowTest)
#include "InfoWindowTest.moc"
