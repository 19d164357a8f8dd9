// Drives the main window on the offscreen platform: its size and layout in any font, typing,
// pasting, calculating, cancelling, its messages, and the windows it owns. Messages and error
// reports go to the fixture's recording sink instead of modal boxes.
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTextLayout>
#include <QXmlStreamReader>
#include <QtTest>

#include <cstdlib>

#include <memory>

#include "WindowFixture.h"
#include "ui/ApplicationTitle.h"
#include "ui/CHART/TfrmChart.h"
#include "ui/INFO/TfrmInfo.h"
#include "ui/MessageBox.h"
#include "ui/MessageSink.h"
#include "ui/Startup.h"
#include "ui/THlavni.h"
#include "ui/TRegionalSettings.h"

namespace {

const QString kTwoBoxes = QStringLiteral("Exactly two boxes should be filled.");
const QString kQuiteSmall = QStringLiteral(
    "Your current corpus is quite small and this algorithm cannot give you reliable results.  "
    "For reliable results you need at least 100 M tokens");
const QString kTooSmall = QStringLiteral(
    "Your current corpus is too small to use this algorithm. It gives reasonable results for 10 "
    "M corpora and larger and reliable results for 100 M corpora and larger.");

// The room the main window keeps between its controls and its right edge, and its frame's.
constexpr int kEdgeMargin = 8;

// The geometry of every widget of a form as its .ui file gives it, by name, in its parent's
// coordinates.
QHash<QString, QRect> DesignedGeometry(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QXmlStreamReader xml(&file);
  QStringList widgets;  // the <widget> elements open at the reader's place
  QString property;
  QHash<QString, QRect> geometry;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement() && xml.name() == u"widget") {
      widgets << xml.attributes().value(QStringLiteral("name")).toString();
    } else if (xml.isStartElement() && xml.name() == u"property") {
      property = xml.attributes().value(QStringLiteral("name")).toString();
    } else if (xml.isStartElement() && xml.name() == u"rect" && property == u"geometry") {
      QRect rect;
      while (xml.readNextStartElement()) {
        const QString side = xml.name().toString();
        const int value = xml.readElementText().toInt();
        if (side == u"x") rect.moveLeft(value);
        if (side == u"y") rect.moveTop(value);
        if (side == u"width") rect.setWidth(value);
        if (side == u"height") rect.setHeight(value);
      }
      geometry.insert(widgets.value(widgets.size() - 1), rect);
    } else if (xml.isEndElement() && xml.name() == u"widget") {
      widgets.removeLast();
    } else if (xml.isEndElement() && xml.name() == u"property") {
      property.clear();
    }
  }
  return geometry;
}

// Where a label draws its text, in its parent's coordinates, laid out as QLabel lays it out: as
// wide and high as the text, whatever the label's own size.
QRect DrawnText(const QLabel& label) {
  return label.style()
      ->itemTextRect(label.fontMetrics(), label.contentsRect(), label.alignment(),
                     label.isEnabled(), label.text())
      .translated(label.pos());
}

// The nearest control to the right of `label` whose height overlaps its text.
const QWidget* NextInRow(const QLabel& label) {
  const QRect text = DrawnText(label);
  const QWidget* next = nullptr;
  for (const QWidget* other :
       label.parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    const QRect place = other->geometry();
    if (other == &label || other->isWindow() || place.x() <= label.x() ||
        place.bottom() < text.top() || place.top() > text.bottom()) {
      continue;
    }
    if (!next || place.x() < next->x()) next = other;
  }
  return next;
}

// When a window test gives the main window a font of its own, or the application a style sheet
// that sets the size of every font.
enum class TFontChange { None, Shown, Hidden, StyleSheetAtStart, StyleSheetShown };

// The style sheet of a user who reads a larger font, given with -stylesheet.
const QString kLargerFontStyleSheet = QStringLiteral("* { font-size: 11pt; }");

// A wide font, and a large one, as Windows draws the window's Tahoma wider than Linux does.
QFont WindowFont(const QString& family, int points, bool bold) {
  QFont font(family, points);
  font.setBold(bold);
  return font;
}

}  // namespace

Q_DECLARE_METATYPE(TFontChange)

class TMainWindowTest : public TWindowFixture {
  Q_OBJECT

 private slots:
  void MainWindowHasFixedSize();
  void ApplicationTitleFollowsExecutableName();
  void LabelsSitRightOfTheirBoxes_data();
  void LabelsSitRightOfTheirBoxes();
  void LabelsShowTheirWholeTextClearOfTheNextControl_data();
  void LabelsShowTheirWholeTextClearOfTheNextControl();
  void WindowAsDesignedWhereTheTextsFit_data();
  void WindowAsDesignedWhereTheTextsFit();
  void TabMovesThroughTheControls();
  void NormaliserOnTypedAndPastedText_data();
  void NormaliserOnTypedAndPastedText();
  void BoxesTakeTextOfAnyLength();
  void ChangeEventOnEveryChangeOnly();
  void ModeListChangesNoBox();
  void CalculateWritesTheEmptyBox_data();
  void CalculateWritesTheEmptyBox();
  void WideResultShowsFromItsStart();
  void ValidationStopsWithoutCalculating();
  void GroupedFigureNamesItsBox_data();
  void GroupedFigureNamesItsBox();
  void SolverMessageArrivesInOrder();
  void AnswerRemarksStandInTheResultArea_data();
  void AnswerRemarksStandInTheResultArea();
  void ErrorReportLeavesBoxesAndGoesOn();
  void EventLoopRunsDuringLongCalculation();
  void CancelLeavesEveryBoxAsItWas();
  void EscapeCancelsTheCalculation_data();
  void EscapeCancelsTheCalculation();
  void CancelBeforeTheSolverMessageDropsMessageAndResult();
  void RunDestroyedFromItsMessageCallback();
  void MessageBoxCentredOnTheWorkArea_data();
  void MessageBoxCentredOnTheWorkArea();
  void MessageBoxKeepsAPathWhole_data();
  void MessageBoxKeepsAPathWhole();
  void ClosingDuringCalculationCancelsIt();
  void DecimalSeparatorFollowsRegionalSettings();

  void StartUpMakesTheChartWindowAfterTheFirstPaint();
  void OwnedWindowIsAToolWindowOfTheMainWindow_data();
  void OwnedWindowIsAToolWindowOfTheMainWindow();
  void RestoreWithOwnedWindowsOpenStaysRestored_data();
  void RestoreWithOwnedWindowsOpenStaysRestored();
};

void TMainWindowTest::MainWindowHasFixedSize() {
  QCOMPARE(window_->windowTitle(), QStringLiteral("Quorsel"));
  // Linux draws the window's Tahoma as the form was designed for; Windows draws it wider, and the
  // window grows as wide as its labels need.
#ifdef Q_OS_WIN
  QVERIFY(window_->width() >= 484);
#else
  QCOMPARE(window_->width(), 484);
#endif
  QCOMPARE(window_->height(), 347);
  const QSize size = window_->size();
  QCOMPARE(window_->minimumSize(), size);
  QCOMPARE(window_->maximumSize(), size);
  window_->resize(700, 500);
  QCOMPARE(window_->size(), size);
  window_->resize(200, 100);
  QCOMPARE(window_->size(), size);
}

void TMainWindowTest::ApplicationTitleFollowsExecutableName() {
  // This test runs as "QUORSEL.main-window-test": cut at the first ".", the rest in lower case.
  QCOMPARE(quorsel::ui::ApplicationTitle(), QStringLiteral("Quorsel"));
}

void TMainWindowTest::LabelsSitRightOfTheirBoxes_data() {
  QTest::addColumn<int>("box");
  QTest::addColumn<QString>("label");
  QTest::newRow("LabelStaryTokenu") << 0 << QStringLiteral(" tokens ");
  QTest::newRow("LabelStaryTypu") << 1 << QStringLiteral(" types");
  QTest::newRow("LabelStaryHapaxu") << 2 << QStringLiteral(" hapax legomena");
  QTest::newRow("LabelNovyTokenu") << 3 << QStringLiteral(" tokens ");
  QTest::newRow("LabelNovyTypu") << 4 << QStringLiteral(" types that occur ");
  QTest::newRow("LabeKolikrat") << 5 << QStringLiteral(" times");
}

void TMainWindowTest::LabelsSitRightOfTheirBoxes() {
  QFETCH(int, box);
  QFETCH(QString, label);
  TLabeledEdit* edit = Boxes()[box];
  QLabel* caption = edit->EditLabel();
  QCOMPARE(caption->text(), label);
  QCOMPARE(caption->parentWidget(), edit->parentWidget());
  QCOMPARE(caption->x(), edit->x() + edit->width() + 3);
  QCOMPARE(caption->y(), edit->y() + (edit->height() - caption->height()) / 2);
  QVERIFY(caption->isVisible());
}

void TMainWindowTest::LabelsShowTheirWholeTextClearOfTheNextControl_data() {
  QTest::addColumn<TFontChange>("change");
  QTest::addColumn<QFont>("font");
  QTest::addColumn<bool>("frameWider");
  QTest::newRow("the font the window opens with") << TFontChange::None << QFont() << false;
  QTest::newRow("a wider font") << TFontChange::Shown
                                << WindowFont(QStringLiteral("DejaVu Sans"), 8, false) << false;
  QTest::newRow("a larger font") << TFontChange::Shown
                                 << WindowFont(QStringLiteral("Tahoma"), 11, false) << true;
  QTest::newRow("bold") << TFontChange::Shown << WindowFont(QStringLiteral("Tahoma"), 8, true)
                        << false;
  // As at start-up: the boxes move before their labels can follow on their own.
  QTest::newRow("a wider font while the window is hidden")
      << TFontChange::Hidden << WindowFont(QStringLiteral("DejaVu Sans"), 8, false) << false;
  QTest::newRow("wide enough to widen the frame as well")
      << TFontChange::Shown << WindowFont(QStringLiteral("Tahoma"), 15, true) << true;
  QTest::newRow("a style sheet of 11 pt from the start")
      << TFontChange::StyleSheetAtStart << QFont() << true;
  QTest::newRow("a style sheet of 11 pt while the window is shown")
      << TFontChange::StyleSheetShown << QFont() << true;
}

void TMainWindowTest::LabelsShowTheirWholeTextClearOfTheNextControl() {
  QFETCH(TFontChange, change);
  QFETCH(QFont, font);
  QFETCH(bool, frameWider);
  if (change == TFontChange::StyleSheetAtStart) {
    window_.reset();
    qApp->setStyleSheet(kLargerFontStyleSheet);
    window_ = quorsel::ui::CreateWindows();
  }
  if (change == TFontChange::StyleSheetShown) qApp->setStyleSheet(kLargerFontStyleSheet);
  if (change == TFontChange::Hidden) window_->hide();
  if (change == TFontChange::Shown || change == TFontChange::Hidden) window_->setFont(font);
  if (change != TFontChange::None) {
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    QCoreApplication::processEvents();  // what a change of style sheet posts
  }
  for (const QLabel* label : window_->findChildren<QLabel*>()) {
    if (label->window() != window_.get()) continue;  // the Info and Chart windows are children too
    // The result area wraps its text in the room the form gives it, clear of the buttons beside
    // it (its texts are tried in the count window's test).
    if (label->wordWrap()) {
      const QWidget* next = window_->BtnCount;
      QVERIFY2(label->geometry().right() < next->x(), qPrintable(label->objectName()));
      continue;
    }
    const QRect text = DrawnText(*label);
    const QString where = QStringLiteral("'%1' at %2..%3 in a label at %4..%5")
                              .arg(label->text())
                              .arg(text.left())
                              .arg(text.right())
                              .arg(label->x())
                              .arg(label->geometry().right());
    QVERIFY2(label->geometry().contains(text), qPrintable(where + " shows part of its text"));
    QString letters = label->text();
    while (!letters.isEmpty() && letters.back().isSpace()) letters.chop(1);
    const int lettersEnd =
        label->x() + label->fontMetrics().horizontalAdvance(letters + QLatin1Char(' '));
    if (const QWidget* next = NextInRow(*label)) {
      const QString before =
          where + QStringLiteral(" before %1 at %2: ").arg(next->objectName()).arg(next->x());
      QVERIFY2(text.right() < next->x(), qPrintable(before + "the text overlaps it"));
      QVERIFY2(lettersEnd <= next->x(), qPrintable(before + "no space after the last letter"));
    } else {
      const int edge = label->parentWidget()->width() - kEdgeMargin;
      QVERIFY2(
          text.right() < edge,
          qPrintable(where +
                     QStringLiteral(" closer to its right edge than %1 pixels").arg(kEdgeMargin)));
    }
  }
  // The panel's button and list show their whole text, in the part of them the style draws it
  // in; the list's with a space after it, so that its last letter does not touch the arrow.
  const QPushButton* calculate = window_->Pocitej;
  QStyleOptionButton buttonOption;
  buttonOption.initFrom(calculate);
  const QRect contents =
      calculate->style()->subElementRect(QStyle::SE_PushButtonContents, &buttonOption, calculate);
  QVERIFY2(
      contents.width() >= calculate->fontMetrics().horizontalAdvance(calculate->text().trimmed()),
      qPrintable(QStringLiteral("the button's text in %1 pixels").arg(contents.width())));
  const QComboBox* list = window_->ComboVicMinPresne;
  QStyleOptionComboBox listOption;
  listOption.initFrom(list);
  const QRect field = list->style()->subControlRect(QStyle::CC_ComboBox, &listOption,
                                                    QStyle::SC_ComboBoxEditField, list);
  for (int item = 0; item < list->count(); ++item) {
    const int needed =
        list->fontMetrics().horizontalAdvance(list->itemText(item) + QLatin1Char(' '));
    QVERIFY2(field.width() >= needed,
             qPrintable(QStringLiteral("'%1' in %2 pixels of the list, needing %3")
                            .arg(list->itemText(item))
                            .arg(field.width())
                            .arg(needed)));
  }
  for (const QWidget* container :
       {static_cast<QWidget*>(window_.get()), static_cast<QWidget*>(window_->Panel2)}) {
    for (const QWidget* control : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (control->isWindow()) continue;
      QVERIFY2(container->rect().contains(control->geometry()),
               qPrintable(control->objectName() + QStringLiteral(" sticks out of ") +
                          container->objectName()));
    }
  }
  // However wide, the window keeps a fixed size.
  QCOMPARE(window_->minimumSize(), window_->size());
  QCOMPARE(window_->maximumSize(), window_->size());
  QCOMPARE(window_->height(), 347);
  // What ends at the right margin as designed ends there still: the button in the frame, and the
  // strip at the bottom, whose buttons keep their distances and whose progress bar grows.
  const QHash<QString, QRect> designed = DesignedGeometry(QStringLiteral(":/forms/THlavni.ui"));
  QCOMPARE(window_->Panel2->width() > designed.value(QStringLiteral("Panel2")).width(), frameWider);
  QCOMPARE(window_->Pocitej->geometry().right() + 1 + kEdgeMargin, window_->Panel2->width());
  QCOMPARE(window_->BtnInfo->geometry().right() + 1 + kEdgeMargin, window_->width());
  for (const QWidget* button : {window_->BtnCount, window_->BtnChart, window_->BtnCancel}) {
    QCOMPARE(window_->BtnInfo->x() - button->x(), designed.value(QStringLiteral("BtnInfo")).x() -
                                                      designed.value(button->objectName()).x());
  }
  QCOMPARE(window_->BtnCancel->x() - window_->ProgressCalculation->geometry().right(),
           designed.value(QStringLiteral("BtnCancel")).x() -
               designed.value(QStringLiteral("ProgressCalculation")).right());
}

void TMainWindowTest::WindowAsDesignedWhereTheTextsFit_data() {
  QTest::addColumn<bool>("wideFirst");
  QTest::newRow("a small font") << false;
  QTest::newRow("a small font after a wide one") << true;
}

void TMainWindowTest::WindowAsDesignedWhereTheTextsFit() {
  QFETCH(bool, wideFirst);
  const QHash<QString, QRect> designed = DesignedGeometry(QStringLiteral(":/forms/THlavni.ui"));
  const QSize size = designed.value(QStringLiteral("Hlavni")).size();
  QVERIFY(size.isValid());
  if (wideFirst) {
    window_->setFont(WindowFont(QStringLiteral("DejaVu Sans"), 12, true));
    QVERIFY(window_->width() > size.width());
  }
  QFont small(QStringLiteral("Tahoma"));
  small.setPixelSize(9);
  window_->setFont(small);
  QCOMPARE(window_->size(), size);
  QCOMPARE(window_->minimumSize(), size);
  QCOMPARE(window_->maximumSize(), size);
  for (auto it = designed.cbegin(); it != designed.cend(); ++it) {
    if (it.key() == u"Hlavni") continue;
    const QWidget* widget = window_->findChild<QWidget*>(it.key());
    QVERIFY2(widget, qPrintable(it.key()));
    // A label is as wide as its text: the .ui gives only where it starts.
    if (qobject_cast<const QLabel*>(widget)) {
      QVERIFY2(widget->pos() == it.value().topLeft(), qPrintable(it.key()));
    } else {
      QVERIFY2(widget->geometry() == it.value(), qPrintable(it.key()));
    }
  }
  for (TLabeledEdit* box : Boxes()) {
    QCOMPARE(box->EditLabel()->x(), box->x() + box->width() + TLabeledEdit::kLabelSpacing);
  }
}

void TMainWindowTest::TabMovesThroughTheControls() {
  QApplication::setActiveWindow(window_.get());
  window_->BtnInfo->setFocus();
  const QList<QWidget*> expected = {window_->LabelStaryTokenu,  window_->LabelStaryTypu,
                                    window_->LabelStaryHapaxu,  window_->LabelNovyTokenu,
                                    window_->LabelNovyTypu,     window_->LabeKolikrat,
                                    window_->ComboVicMinPresne, window_->Pocitej,
                                    window_->BtnCount,          window_->BtnInfo};
  for (QWidget* next : expected) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), next);
  }
}

void TMainWindowTest::NormaliserOnTypedAndPastedText_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("pasted");
  QTest::addColumn<int>("deletedFromStart");  // characters then deleted at the box's start
  QTest::addColumn<QString>("shown");
  QTest::newRow("typed minus leaves empty") << "-"
                                            << "" << 0 << "";
  QTest::newRow("pasted two minuses and five") << ""
                                               << "--5" << 0 << "5";
  QTest::newRow("typed zero shows one") << "0"
                                        << "" << 0 << "1";
  QTest::newRow("typed minus then zero") << "-0"
                                         << "" << 0 << "1";
  QTest::newRow("pasted minus zero") << ""
                                     << "-0" << 0 << "1";
  QTest::newRow("plus zero stays") << "+0"
                                   << "" << 0 << "+0";
  QTest::newRow("pasted double zero stays") << ""
                                            << "00" << 0 << "00";
  QTest::newRow("pasted zero point zero stays") << ""
                                                << "0.0" << 0 << "0.0";
  QTest::newRow("typed double zero is one then ten") << "00"
                                                     << "" << 0 << "10";
  QTest::newRow("zero reached by editing shows one") << "10"
                                                     << "" << 1 << "1";
  QTest::newRow("minus reached by editing is dropped") << "5-7"
                                                       << "" << 1 << "7";
  QTest::newRow("space zero stays") << " 0"
                                    << "" << 0 << " 0";
  QTest::newRow("space minus five keeps sign") << " -5"
                                               << "" << 0 << " -5";
  QTest::newRow("pasted Windows line ending") << ""
                                              << "2000000\r\n"
                                              << 0 << "2000000";
  QTest::newRow("pasted two lines keep the first") << ""
                                                   << "12\n34" << 0 << "12";
  QTest::newRow("pasted carriage return alone") << "7"
                                                << "5\r" << 0 << "75";
  QTest::newRow("pasted minus and line break") << ""
                                               << "-5\r\n"
                                               << 0 << "5";
}

void TMainWindowTest::NormaliserOnTypedAndPastedText() {
  QFETCH(QString, typed);
  QFETCH(QString, pasted);
  QFETCH(int, deletedFromStart);
  QFETCH(QString, shown);
  for (TLabeledEdit* box : Boxes()) {
    box->setFocus();
    QTest::keyClicks(box, typed);
    if (!pasted.isEmpty()) {
      QGuiApplication::clipboard()->setText(pasted);
      box->paste();
    }
    if (deletedFromStart > 0) {
      QTest::keyClick(box, Qt::Key_Home);
      for (int i = 0; i < deletedFromStart; ++i) QTest::keyClick(box, Qt::Key_Delete);
    }
    QCOMPARE(box->text(), shown);
  }
}

void TMainWindowTest::BoxesTakeTextOfAnyLength() {
  const QString typed(40000, QLatin1Char('7'));
  const QString pasted(70000, QLatin1Char('8'));
  for (TLabeledEdit* box : Boxes()) {
    box->setText(typed);
    QCOMPARE(box->text().size(), typed.size());
    box->clear();
    QGuiApplication::clipboard()->setText(pasted);
    box->paste();
    QCOMPARE(box->text().size(), pasted.size());
  }
}

void TMainWindowTest::ChangeEventOnEveryChangeOnly() {
  TLabeledEdit* box = window_->LabelNovyTypu;
  QStringList seen;
  connect(box, &QLineEdit::textChanged, box, [&](const QString& text) { seen << text; });
  box->setText(QStringLiteral("-0"));
  // Each rewrite is a change of its own, run nested inside the one before it: the innermost
  // change reaches a later handler first.
  QCOMPARE(seen, (QStringList{"1", "0", "-0"}));
  QCOMPARE(box->text(), QStringLiteral("1"));
  seen.clear();
  box->setText(QStringLiteral("1"));  // the text it holds: no change
  QVERIFY(seen.isEmpty());
}

void TMainWindowTest::ModeListChangesNoBox() {
  Fill({"1", "2", "3", "4", "5", "6"});
  window_->ComboVicMinPresne->setCurrentIndex(2);
  for (TLabeledEdit* box : Boxes()) QCOMPARE(box->text().size(), 1);
  QCOMPARE(window_->ComboVicMinPresne->count(), 3);
  QCOMPARE(window_->ComboVicMinPresne->itemText(1), QStringLiteral("exactly"));
  QVERIFY(!window_->ComboVicMinPresne->isEditable());
}

void TMainWindowTest::CalculateWritesTheEmptyBox_data() {
  QTest::addColumn<QStringList>("boxes");
  QTest::addColumn<int>("mode");
  QTest::addColumn<int>("target");
  QTest::addColumn<QString>("result");
  const QString t = QStringLiteral("10000000"), v = QStringLiteral("200000"),
                h = QStringLiteral("100000");
  QTest::newRow("types") << QStringList{t, v, h, "11000000", "", "1"} << 0 << 4 << "209762";
  QTest::newRow("tokens") << QStringList{t, v, h, "", "26000", "2"} << 1 << 3 << "10816001";
  QTest::newRow("frequency") << QStringList{t, v, h, "11000000", "1000", ""} << 1 << 5 << "15";
  QTest::newRow("frequency zero shows as one")
      << QStringList{t, v, h, "11000000", "104880", ""} << 2 << 5 << "1";
  QTest::newRow("text that does not convert is replaced")
      << QStringList{t, v, h, "11000000", "many", "10"} << 2 << 4 << "172802";
}

void TMainWindowTest::CalculateWritesTheEmptyBox() {
  QFETCH(QStringList, boxes);
  QFETCH(int, mode);
  QFETCH(int, target);
  QFETCH(QString, result);
  Fill(boxes);
  window_->ComboVicMinPresne->setCurrentIndex(mode);
  ClickCalculateAndWait();
  QCOMPARE(Boxes()[target]->text(), result);
  QCOMPARE(shown_.size(), 1);
  QCOMPARE(shown_[0], kQuiteSmall);
  QVERIFY(window_->Pocitej->isEnabled());
  // All three planned boxes are filled now.
  shown_.clear();
  ClickCalculateAndWait();
  QCOMPARE(shown_.size(), 2);
  QCOMPARE(shown_[1], kTwoBoxes);
}

void TMainWindowTest::GroupedFigureNamesItsBox_data() {
  QTest::addColumn<QStringList>("boxes");
  QTest::addColumn<QString>("message");  // the specified message, then the added sentence
  const QString t = QStringLiteral("100000000"), v = QStringLiteral("2000000"),
                h = QStringLiteral("1000000");
  const QString said = QStringLiteral(
      ", which is not a number to it: numbers are written without group separators.");
  QTest::newRow("a planned size as the result area writes it")
      << QStringList{t, v, h, "150,000,000", "", "2"}
      << kTwoBoxes + "\nThe planned corpus's tokens box holds 150,000,000" + said;
  QTest::newRow("the current corpus's types")
      << QStringList{t, "2,000,000", h, "150000000", "", "2"}
      << QStringLiteral(
             "Number of tokens, types and hapax legomena must be greater than 0.\n"
             "The current corpus's types box holds 2,000,000") +
             said;
  QTest::newRow("a word: the message alone") << QStringList{t, v, h, "many", "", "2"} << kTwoBoxes;
}

// The message a figure with group separators causes is the program's own, and a sentence after
// it names the box and says how numbers are written; the box reads it as ever, as no number.
void TMainWindowTest::GroupedFigureNamesItsBox() {
  QFETCH(QStringList, boxes);
  QFETCH(QString, message);
  Fill(boxes);
  ClickCalculateAndWait();
  QCOMPARE(shown_, QStringList{message});
  QCOMPARE(Boxes()[4]->text(), QString());
}

void TMainWindowTest::WideResultShowsFromItsStart() {
  Fill({"1E15", "12345678901234", "5E12", "1000000000001000", "", "1"});
  ClickCalculateAndWait();
  TLabeledEdit* box = window_->LabelNovyTypu;
  QCOMPARE(box->text(), QStringLiteral("12345678901239"));
  QVERIFY(box->fontMetrics().horizontalAdvance(box->text()) > box->width());
  box->repaint();
  // The start is on view: the cursor sits before the first digit, at the box's left edge.
  QCOMPARE(box->cursorPosition(), 0);
  const int cursorX = box->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
  QVERIFY2(cursorX < box->width() / 4, qPrintable(QString::number(cursorX)));
}

void TMainWindowTest::ValidationStopsWithoutCalculating() {
  ClickCalculateAndWait();
  QCOMPARE(shown_.size(), 1);
  QCOMPARE(shown_[0],
           QStringLiteral("Number of tokens, types and hapax legomena must be greater than 0."));
  QVERIFY(!errorReport_[0]);
  QVERIFY(!window_->Calculating());
}

void TMainWindowTest::SolverMessageArrivesInOrder() {
  Fill({"10000", "2000", "1000", "9999", "", "1"});
  ClickCalculateAndWait();
  QCOMPARE(shown_.size(), 3);
  QCOMPARE(shown_[0], kTooSmall);
  QCOMPARE(shown_[1], kQuiteSmall);
  QCOMPARE(shown_[2],
           QStringLiteral("The current corpus contains more tokens than the planned one. You "
                          "cannot have less tokens after upgrading your corpus."));
  QCOMPARE(window_->LabelNovyTypu->text(), QStringLiteral("2000"));
}

void TMainWindowTest::AnswerRemarksStandInTheResultArea_data() {
  QTest::addColumn<QStringList>("boxes");
  QTest::addColumn<QString>("result");
  QTest::addColumn<QString>("area");
  const QString beyondTokens = QStringLiteral(
      "No corpus of the planned size holds these types so often: they need at least %1 tokens.");
  // Corpus A grown to 20000 tokens: 10 types reach 25983 times or more.
  QTest::newRow("FrequencyTimesTypesAboveThePlannedTokens")
      << QStringList{"10000", "2000", "1000", "20000", "10", ""} << QStringLiteral("25983")
      << beyondTokens.arg(259830);
  // Corpus A grown to 20000 tokens has 2828 types. The two remarks run on, so that they fit the
  // area's lines.
  QTest::newRow("FewerTypesInAllThanAsked")
      << QStringList{"10000", "2000", "1000", "20000", "30000", ""} << QStringLiteral("1")
      << beyondTokens.arg(30000) + QLatin1Char(' ') +
             QStringLiteral(
                 "The planned corpus has only 2828 types in all, fewer than asked "
                 "for.");
  QTest::newRow("PossibleAnswerHasNone")
      << QStringList{"10000", "2000", "1000", "20000", "1000", ""} << QStringLiteral("3")
      << QString();
}

// The answer is written as ever; what it cannot be stands under the panel, not in a message box
// before it.
void TMainWindowTest::AnswerRemarksStandInTheResultArea() {
  QFETCH(QStringList, boxes);
  QFETCH(QString, result);
  QFETCH(QString, area);
  Fill(boxes);
  ClickCalculateAndWait();
  QCOMPARE(window_->LabeKolikrat->text(), result);
  QCOMPARE(shown_, (QStringList{kTooSmall, kQuiteSmall}));
  if (area.isEmpty()) {
    QVERIFY(window_->LabelFitted->isHidden());
    return;
  }
  ExpectResultArea(area);
  // The remark belongs to the answer: an edited box takes it away.
  QTest::keyClick(window_->LabelNovyTokenu, Qt::Key_0);
  QVERIFY(window_->LabelFitted->isHidden());
}

void TMainWindowTest::ErrorReportLeavesBoxesAndGoesOn() {
  Fill({"1E200", "1E200", "1E200", "1E200", "", "1"});
  ClickCalculateAndWait();
  QCOMPARE(shown_.size(), 1);
  QCOMPARE(shown_[0], QStringLiteral("Floating point overflow."));
  QVERIFY(errorReport_[0]);
  QCOMPARE(window_->LabelNovyTypu->text(), QString());
  QVERIFY(window_->LabelNovyTypu->isEnabled());
  // The program goes on: the next calculation runs as usual.
  shown_.clear();
  Fill({"10000000", "200000", "100000", "11000000", "", "1"});
  ClickCalculateAndWait();
  QCOMPARE(window_->LabelNovyTypu->text(), QStringLiteral("209762"));
}

// Some 10^15 steps of growth, years on any machine: a test that waits for its end ends only
// because the calculation was cancelled, however slow or busy the machine.
const QStringList kEndlessCalculation = {"100000000",        "2000000", "1000000",
                                         "1000000000000000", "",        "1"};

void TMainWindowTest::EventLoopRunsDuringLongCalculation() {
  Fill(kLongCalculation);
  QTest::mouseClick(window_->Pocitej, Qt::LeftButton);
  QVERIFY(window_->Calculating());
  int ticks = 0;
  QTimer timer;
  connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start(10);
  // However fast the machine: the timer ticks and the progress moves while the solver runs.
  QTRY_VERIFY_WITH_TIMEOUT(ticks >= 5 && window_->ProgressCalculation->value() > 0, 60000);
  QVERIFY(window_->Calculating());
  QVERIFY(window_->ProgressCalculation->isVisible());
  // The strip's text gives the share its bar shows, in per cent, to the per cent. Past 3 %, a
  // text off by a factor of ten is off by more than that (an unoptimised build with sanitizers
  // takes some 20 s to get there).
  QTRY_VERIFY_WITH_TIMEOUT(window_->ProgressCalculation->value() >= 30, 120000);
  const QString text = window_->ProgressCalculation->format();
  const int percent = text.left(text.indexOf(QLatin1Char('%'))).toInt();
  const int perMille = window_->ProgressCalculation->value();
  QVERIFY2(std::abs(percent - perMille / 10) <= 1, qPrintable(text));
  QVERIFY2(text.contains(QStringLiteral(" left")), qPrintable(text));
  QVERIFY(window_->BtnCancel->isVisible());
  for (TLabeledEdit* box : Boxes()) QVERIFY(!box->isEnabled());
  QVERIFY(!window_->Pocitej->isEnabled());
  QVERIFY(!window_->ComboVicMinPresne->isEnabled());
  // The Info window works meanwhile.
  QTest::mouseClick(window_->BtnInfo, Qt::LeftButton);
  QVERIFY(frmInfo->isVisible());
  QTest::mouseClick(frmInfo->Button2, Qt::LeftButton);
  QVERIFY(!frmInfo->Doc->isHidden());
  // A second click on the button cannot start another calculation.
  window_->PocitejClick();
  QVERIFY(window_->Calculating());
}

void TMainWindowTest::CancelLeavesEveryBoxAsItWas() {
  Fill(kEndlessCalculation);
  window_->ComboVicMinPresne->setCurrentIndex(0);
  QSignalSpy finished(window_.get(), &THlavni::CalculationFinished);
  QTest::mouseClick(window_->Pocitej, Qt::LeftButton);
  // The solver is under way: it has reported progress.
  QTRY_VERIFY_WITH_TIMEOUT(window_->ProgressCalculation->maximum() > 0, 60000);
  QVERIFY(window_->Calculating());
  QVERIFY(finished.isEmpty());
  QTest::mouseClick(window_->BtnCancel, Qt::LeftButton);
  // Only the cancel can end this calculation.
  if (finished.isEmpty()) QVERIFY(finished.wait(60000));
  QCOMPARE(finished.size(), 1);
  QVERIFY(!window_->Calculating());
  const QList<TLabeledEdit*> boxes = Boxes();
  for (int i = 0; i < boxes.size(); ++i) {
    QCOMPARE(boxes[i]->text(), kEndlessCalculation[i]);
    QVERIFY(boxes[i]->isEnabled());
  }
  QVERIFY(window_->Pocitej->isEnabled());
  QVERIFY(!window_->ProgressCalculation->isVisible());
  QVERIFY(!window_->BtnCancel->isVisible());
  QVERIFY(shown_.isEmpty());
}

void TMainWindowTest::EscapeCancelsTheCalculation_data() {
  QTest::addColumn<QString>("focus");  // the control that has the focus when Esc is pressed
  QTest::newRow("Cancel button") << "BtnCancel";
  QTest::newRow("Info button") << "BtnInfo";
}

void TMainWindowTest::EscapeCancelsTheCalculation() {
  QFETCH(QString, focus);
  QApplication::setActiveWindow(window_.get());
  Fill(kLongCalculation);
  window_->Pocitej->setFocus();
  QTest::keyClick(window_->Pocitej, Qt::Key_Space);
  QVERIFY(window_->Calculating());
  QCOMPARE(QApplication::focusWidget(), window_->BtnCancel);
  QSignalSpy finished(window_.get(), &THlavni::CalculationFinished);
  QWidget* target = window_->findChild<QWidget*>(focus);
  target->setFocus();
  QTest::keyClick(target, Qt::Key_Escape);
  QVERIFY(finished.wait(20000));
  QVERIFY(!window_->Calculating());
  QVERIFY(shown_.isEmpty());
  QCOMPARE(window_->LabelNovyTypu->text(), QString());
  // The focus goes back to the button that started the calculation.
  QCOMPARE(QApplication::focusWidget(), window_->Pocitej);
}

// The solver's message ("more tokens than the planned one") and its result both come after the
// cancel: neither reaches the window.
void TMainWindowTest::CancelBeforeTheSolverMessageDropsMessageAndResult() {
  Fill({"10000", "2000", "1000", "9999", "", "1"});
  QSignalSpy finished(window_.get(), &THlavni::CalculationFinished);
  QTest::mouseClick(window_->Pocitej, Qt::LeftButton);  // the two warnings come first
  QVERIFY(window_->Calculating());
  window_->BtnCancelClick();  // before any event of the run has been delivered
  QVERIFY(finished.wait(20000));
  QCOMPARE(shown_.size(), 2);
  QCOMPARE(shown_[1], kQuiteSmall);
  QCOMPARE(window_->LabelNovyTypu->text(), QString());
}

void TMainWindowTest::RunDestroyedFromItsMessageCallback() {
  // The solver shows "more tokens than the planned one", then returns at once.
  const quorsel::TSolveOrder order{
      {quorsel::TSolverKind::ChcePocetTypu, 10000, 2000, 1000, 9999, 0, 1, quorsel::TMode::OrMore},
      quorsel::TBox::LabelNovyTypu};
  std::unique_ptr<TSolverRun> run;
  int messages = 0;
  bool finished = false;
  run = std::make_unique<TSolverRun>(
      order, quorsel::TNumberFormat{},
      [&](const QString&) {
        ++messages;
        run.reset();  // the owner gives the run up while its message is on view
      },
      [&](const TSolveOutcome&) { finished = true; });
  QTRY_VERIFY_WITH_TIMEOUT(!run, 20000);
  QTest::qWait(100);  // whatever the run left queued is delivered now
  QCOMPARE(messages, 1);
  QVERIFY(!finished);
}

void TMainWindowTest::MessageBoxCentredOnTheWorkArea_data() {
  QTest::addColumn<QString>("text");
  QTest::newRow("one line") << kTwoBoxes;
  QTest::newRow("two lines") << kQuiteSmall;
  QTest::newRow("three lines") << kQuiteSmall + QLatin1Char(' ') + kTooSmall;
}

void TMainWindowTest::MessageBoxCentredOnTheWorkArea() {
  QFETCH(QString, text);
  QRect shownAt;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    shownAt = box->frameGeometry();
    box->accept();
  });
  quorsel::ui::SetMessageSink({});  // the real box, for once
  quorsel::ui::ShowMessage(text);
  RecordMessages();  // the recording sink again
  QVERIFY(shownAt.isValid());
  const QPoint centre = window_->screen()->availableGeometry().center();
  QVERIFY2((shownAt.center() - centre).manhattanLength() <= 2,
           qPrintable(QStringLiteral("box centre %1,%2, work area centre %3,%4")
                          .arg(shownAt.center().x())
                          .arg(shownAt.center().y())
                          .arg(centre.x())
                          .arg(centre.y())));
}

void TMainWindowTest::MessageBoxKeepsAPathWhole_data() {
  QTest::addColumn<QString>("separator");
  QTest::addColumn<QString>("name");  // of the file, a word that may break after its hyphens
  QTest::addColumn<QString>("folder");
  QTest::addColumn<int>("wide");  // the path's width in pixels at least
  QTest::newRow("slashes") << "/"
                           << "corpus-part-1.txt"
                           << "folder-of-the-corpus" << 560;
  QTest::newRow("backslashes") << "\\"
                               << "corpus-part-1.txt"
                               << "folder-of-the-corpus" << 560;
  // Wider than any box on the offscreen screen's 800 pixels.
  QTest::newRow("slashes, wider than the box") << "/"
                                               << "corpus-part-1.txt"
                                               << "folder-of-the-corpus" << 2400;
  QTest::newRow("one long name, wider than the box")
      << "/" << QString(300, u'x') << "corpus" << 2400;
  QTest::newRow("spaces, wider than the box") << "/"
                                              << "corpus part 1.txt"
                                              << "folder of the corpus" << 2400;
}

// A file's path in a message stays on one line, however the lines around it break, and the box
// grows as wide as it takes (up to its own limit); a path wider than that wraps at the box's edge,
// every character of it shown. What is copied from the box is the text as written.
void TMainWindowTest::MessageBoxKeepsAPathWhole() {
  QFETCH(QString, separator);
  QFETCH(QString, name);
  QFETCH(QString, folder);
  QFETCH(int, wide);
  QString path;
  QString text;
  QStringList lines;  // the label's lines as it lays its text out
  QList<qreal> widths;
  int room = 0;
  qreal tall = 0.0;  // how much taller the lines are than the label
  QString copied;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (label) {
      QTextLayout layout(label->text(), label->font());
      QTextOption option;
      option.setWrapMode(QTextOption::WordWrap);
      layout.setTextOption(option);
      layout.beginLayout();
      room = label->contentsRect().width();
      for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(room);
        lines.append(label->text().mid(line.textStart(), line.textLength()));
        widths.append(line.naturalTextWidth());
        tall += line.height();
      }
      tall -= label->contentsRect().height();
      layout.endLayout();
    }
    QGuiApplication::clipboard()->clear();
    QTest::keySequence(box, QKeySequence::Copy);
    copied = QGuiApplication::clipboard()->text();
    box->accept();
  });
  // Wider than the box's usual 500 pixels, narrower than the offscreen screen's 800.
  const QFontMetrics metrics(QApplication::font("QMessageBox"));
  path = separator + QStringLiteral("home") + separator + name;
  while (metrics.horizontalAdvance(path) < wide) path.insert(0, separator + folder);
  QVERIFY(wide > 700 || metrics.horizontalAdvance(path) < 700);
  text = QStringLiteral("The file ") + path +
         QStringLiteral(" could not be opened.\nNo such file or directory");
  quorsel::ui::SetMessageSink({});  // the real box, for once
  quorsel::ui::ShowMessage(text);
  RecordMessages();  // the recording sink again
  QVERIFY(!lines.isEmpty());
  bool whole = false;
  QString shown;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    QString line = lines[i];
    line.remove(QChar(0x2060)).remove(QChar(0x200B));
    whole = whole || line.trimmed() == path;
    shown += line;
    QVERIFY2(widths[i] <= room,
             qPrintable(QStringLiteral("%1 of %2 pixels: %3").arg(widths[i]).arg(room).arg(line)));
  }
  QVERIFY2(whole || wide > 700, qPrintable(lines.join(QStringLiteral(" | "))));
  QCOMPARE(shown, text);
  QVERIFY2(tall <= 1.0, qPrintable(QString::number(tall)));
  if (!copied.isEmpty()) QVERIFY2(copied.contains(text), qPrintable(copied));
}

void TMainWindowTest::ClosingDuringCalculationCancelsIt() {
  Fill(kEndlessCalculation);
  QTest::mouseClick(window_->Pocitej, Qt::LeftButton);
  QTRY_VERIFY_WITH_TIMEOUT(window_->ProgressCalculation->maximum() > 0, 60000);
  QVERIFY(window_->Calculating());
  window_->close();
  // What the end of the program does: it returns only once the solver has stopped, which this
  // calculation does only when cancelled. No result and no message reach the closed window.
  window_.reset();
  QVERIFY(!Hlavni && !frmInfo && !frmChart);
  QVERIFY(shown_.isEmpty());
}

void TMainWindowTest::DecimalSeparatorFollowsRegionalSettings() {
  QString decimalPoint = QStringLiteral(".");
  quorsel::ui::TRegionalSettings settings([&] { return decimalPoint; });
  QCOMPARE(settings.Format().DecimalSeparator, std::string("."));
  decimalPoint = QStringLiteral(",");
  QCOMPARE(settings.Format().DecimalSeparator, std::string("."));  // read at announcements only
  QEvent change(QEvent::LocaleChange);
  QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
  QCOMPARE(settings.Format().DecimalSeparator, std::string(","));
  decimalPoint = QString();
  QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
  QCOMPARE(settings.Format().DecimalSeparator, std::string("."));  // unreadable: "."
}

void TMainWindowTest::StartUpMakesTheChartWindowAfterTheFirstPaint() {
  window_.reset();
  QVERIFY(!frmInfo && !frmChart);
  window_ = quorsel::ui::ShowWindows();
  QVERIFY(frmInfo && !frmChart);  // the main window is on screen before the chart
  QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  QTRY_VERIFY(frmChart);
  QCOMPARE(frmInfo->parentWidget(), window_.get());
  QCOMPARE(frmChart->parentWidget(), window_.get());
  QVERIFY(!frmInfo->isVisible() && !frmChart->isVisible());
  QTest::mouseClick(window_->BtnInfo, Qt::LeftButton);
  QVERIFY(frmInfo->isVisible());
}

// Counts the hides of a window by the program itself (hide(), setVisible(false)); a window
// system that minimises the window sends spontaneous ones.
class THideCount : public QObject {
 public:
  explicit THideCount(QWidget* window) : QObject(window) { window->installEventFilter(this); }
  int Count = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Hide && !event->spontaneous()) ++Count;
    return QObject::eventFilter(watched, event);
  }
};

void TMainWindowTest::OwnedWindowIsAToolWindowOfTheMainWindow_data() {
  QTest::addColumn<QString>("owned");
  QTest::newRow("Info") << "frmInfo";
  QTest::newRow("Chart") << "frmChart";
}

// A tool window of its owner: in front of it, minimised with it, no taskbar entry of its own.
void TMainWindowTest::OwnedWindowIsAToolWindowOfTheMainWindow() {
  QFETCH(QString, owned);
  QWidget* window = Window(owned);
  QCOMPARE(window->parentWidget(), window_.get());
  QVERIFY(window->isWindow());
  QCOMPARE(window->windowType(), Qt::Tool);
  window->show();
  QVERIFY(QTest::qWaitForWindowExposed(window));
  QCOMPARE(window->windowHandle()->transientParent(), window_->windowHandle());
}

void TMainWindowTest::RestoreWithOwnedWindowsOpenStaysRestored_data() {
  QTest::addColumn<QStringList>("owned");
  // Whether the window manager minimises the owned windows with their owner, as openbox does.
  QTest::addColumn<bool>("minimisedToo");
  for (const bool minimisedToo : {false, true}) {
    const char* how = minimisedToo ? " minimised with it" : "";
    QTest::newRow(qPrintable(QStringLiteral("Info%1").arg(how)))
        << QStringList{"frmInfo"} << minimisedToo;
    QTest::newRow(qPrintable(QStringLiteral("Info and Chart%1").arg(how)))
        << QStringList{"frmInfo", "frmChart"} << minimisedToo;
  }
}

// The window manager minimises and restores owned windows with their owner. A window that hid
// them itself and showed them again on restore raced the window manager, which minimised the
// owner again on that show: the owned windows get no hide and no show of the program's own.
void TMainWindowTest::RestoreWithOwnedWindowsOpenStaysRestored() {
  QFETCH(QStringList, owned);
  QFETCH(bool, minimisedToo);
  QList<THideCount*> hides;
  for (const QString& name : owned) {
    Window(name)->show();
    QVERIFY(QTest::qWaitForWindowExposed(Window(name)));
    hides.append(new THideCount(Window(name)));
  }
  for (int round = 1; round <= 5; ++round) {
    const QByteArray where = QByteArray::number(round);
    window_->showMinimized();
    for (const QString& name : owned) {
      QWidget* window = Window(name);
      if (minimisedToo) window->setWindowState(window->windowState() | Qt::WindowMinimized);
    }
    QTRY_VERIFY2(window_->isMinimized(), where);
    window_->showNormal();
    for (const QString& name : owned) {
      QWidget* window = Window(name);
      if (minimisedToo) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    }
    QCoreApplication::processEvents();
    QVERIFY2(!window_->isMinimized(), where);
    for (int i = 0; i < owned.size(); ++i) {
      QVERIFY2(Window(owned[i])->isVisible(), where + ' ' + owned[i].toLatin1());
      QCOMPARE(hides[i]->Count, 0);
    }
  }
}

QTEST_MAIN(TMainWindowTest)
#include "MainWindowTest.moc"
