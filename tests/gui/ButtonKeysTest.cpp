// The keys that press a button in every window, on the offscreen platform: Return, Enter and
// Space on the focused button of the main, Info and Chart windows, and the rule that gives Return
// and Enter to a button no code names.
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <utility>

#include "WindowFixture.h"
#include "ui/CHART/TfrmChart.h"
#include "ui/INFO/TfrmInfo.h"
#include "ui/THlavni.h"

class TButtonKeysTest : public TWindowFixture {
  Q_OBJECT

 private slots:
  void EnterPressesTheFocusedButton_data();
  void EnterPressesTheFocusedButton();
  void EnterPressesAButtonAddedToAnyWindow_data();
  void EnterPressesAButtonAddedToAnyWindow();
};

void TButtonKeysTest::EnterPressesTheFocusedButton_data() {
  QTest::addColumn<QString>("window");
  QTest::addColumn<QString>("button");
  QTest::addColumn<int>("key");
  const std::pair<const char*, const char*> buttons[] = {
      {"Hlavni", "Pocitej"},   {"Hlavni", "BtnInfo"},   {"Hlavni", "BtnCancel"},
      {"Hlavni", "BtnChart"},  {"frmInfo", "BtnClose"}, {"frmInfo", "Button2"},
      {"frmChart", "BtnSave"}, {"frmChart", "BtnClose"}};
  for (const auto& [window, button] : buttons) {
    for (const auto& [name, key] :
         {std::pair{"Return", Qt::Key_Return}, std::pair{"Enter", Qt::Key_Enter},
          std::pair{"Space", Qt::Key_Space}}) {
      QTest::newRow(qPrintable(QStringLiteral("%1 %2 %3").arg(window, button, name)))
          << QString::fromLatin1(window) << QString::fromLatin1(button) << static_cast<int>(key);
    }
  }
}

// A button is pressed by the key that has it in focus, and no button is the window's default
// that Enter would press from anywhere.
void TButtonKeysTest::EnterPressesTheFocusedButton() {
  QFETCH(QString, window);
  QFETCH(QString, button);
  QFETCH(int, key);
  // The Chart window and its button need a result to draw.
  if (window == u"frmChart" || button == u"BtnChart") {
    Calculate({"10000000", "200000", "100000", "11000000", "", "3"}, 0);
    QVERIFY(window_->BtnChart->isEnabled());
  }
  if (button == u"BtnCancel") {
    Fill(kLongCalculation);
    window_->PocitejClick();
    QVERIFY(window_->Calculating());
  }
  QWidget* owner = Window(window);
  QVERIFY(owner);
  if (owner != window_.get()) {
    owner->show();
    QVERIFY(QTest::qWaitForWindowExposed(owner));
  }
  auto* pushButton = owner->findChild<QPushButton*>(button);
  QVERIFY(pushButton);
  QVERIFY(!pushButton->isDefault());
  QVERIFY(!pushButton->autoDefault());
  QApplication::setActiveWindow(owner);
  pushButton->setFocus();
  // The save dialog is modal: it is dismissed once it is on screen.
  bool dialogShown = false;
  QTimer dismiss;
  connect(&dismiss, &QTimer::timeout, [&] {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      dialogShown = true;
      dialog->reject();
    }
  });
  dismiss.start(10);
  QSignalSpy finished(window_.get(), &THlavni::CalculationFinished);
  QTest::keyClick(pushButton, static_cast<Qt::Key>(key));
  if (button == u"Pocitej") {
    QCOMPARE(finished.size(), 1);  // empty boxes: the validation message
    QCOMPARE(shown_.size(), 1);
  } else if (button == u"BtnInfo") {
    QVERIFY(frmInfo->isVisible());
  } else if (button == u"BtnCancel") {
    QVERIFY(finished.wait(20000));
    QVERIFY(!window_->Calculating());
  } else if (button == u"BtnChart") {
    QVERIFY(frmChart->isVisible());
  } else if (button == u"BtnSave") {
    QVERIFY(dialogShown);
  } else if (button == u"BtnClose") {
    QVERIFY(!owner->isVisible());
    QVERIFY(window_->isVisible());
  } else {
    QVERIFY(!frmInfo->Doc->isHidden());
  }
}

void TButtonKeysTest::EnterPressesAButtonAddedToAnyWindow_data() {
  QTest::addColumn<QString>("window");
  QTest::addColumn<int>("key");
  for (const char* window : {"Hlavni", "frmInfo", "frmChart"}) {
    for (const auto& [name, key] :
         {std::pair{"Return", Qt::Key_Return}, std::pair{"Enter", Qt::Key_Enter}}) {
      QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(window, name)))
          << QString::fromLatin1(window) << static_cast<int>(key);
    }
  }
}

// One rule for every push button of every window: a button that no code names gets it too, and
// a box keeps its Enter.
void TButtonKeysTest::EnterPressesAButtonAddedToAnyWindow() {
  QFETCH(QString, window);
  QFETCH(int, key);
  QWidget* owner = Window(window);
  auto* button = new QPushButton(QStringLiteral("New"), owner);
  owner->show();
  button->show();
  QVERIFY(QTest::qWaitForWindowExposed(owner));
  QApplication::setActiveWindow(owner);
  QSignalSpy clicked(button, &QPushButton::clicked);
  button->setFocus();
  QTest::keyClick(button, static_cast<Qt::Key>(key));
  QCOMPARE(clicked.size(), 1);
  QTest::keyClick(button, static_cast<Qt::Key>(key), Qt::ControlModifier);
  QCOMPARE(clicked.size(), 1);
  button->setEnabled(false);
  QTest::keyClick(button, static_cast<Qt::Key>(key));
  QCOMPARE(clicked.size(), 1);
  delete button;
  if (window == "Hlavni") {
    QSignalSpy finished(window_.get(), &THlavni::CalculationFinished);
    window_->LabelStaryTokenu->setFocus();
    QTest::keyClick(window_->LabelStaryTokenu, static_cast<Qt::Key>(key));
    QVERIFY(finished.isEmpty());
    QVERIFY(shown_.isEmpty());
  }
}

QTEST_MAIN(TButtonKeysTest)
#include "ButtonKeysTest.moc"
