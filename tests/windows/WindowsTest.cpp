// Drives the real windows on the offscreen platform: typing, pasting, clicking, and reading the
// boxes back. Messages and error reports go to a recording sink instead of modal boxes.
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTextLayout>
#include <QXmlStreamReader>
#include <QtTest>

#include <cstdlib>

#include <memory>

#include "ui/CHART/TfrmChart.h"
#include "ui/INFO/TfrmInfo.h"
#include "ui/Platform.h"
#include "ui/Startup.h"
#include "ui/THlavni.h"

namespace {

struct TShown {
  QString Text;
  bool ErrorReport;
};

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

class TWindowsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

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
  void SolverMessageArrivesInOrder();
  void ErrorReportLeavesBoxesAndGoesOn();
  void EventLoopRunsDuringLongCalculation();
  void CancelLeavesEveryBoxAsItWas();
  void EscapeCancelsTheCalculation_data();
  void EscapeCancelsTheCalculation();
  void CancelBeforeTheSolverMessageDropsMessageAndResult();
  void RunDestroyedFromItsMessageCallback();
  void EnterPressesTheFocusedButton_data();
  void EnterPressesTheFocusedButton();
  void MessageBoxCentredOnTheWorkArea_data();
  void MessageBoxCentredOnTheWorkArea();
  void MessageBoxKeepsAPathWhole_data();
  void MessageBoxKeepsAPathWhole();
  void ClosingDuringCalculationCancelsIt();
  void DecimalSeparatorFollowsRegionalSettings();

  void InfoButtonShowsInfoWindow();
  void StartUpMakesTheChartWindowAfterTheFirstPaint();
  void OwnedWindowIsAToolWindowOfTheMainWindow_data();
  void OwnedWindowIsAToolWindowOfTheMainWindow();
  void RestoreWithOwnedWindowsOpenStaysRestored_data();
  void RestoreWithOwnedWindowsOpenStaysRestored();
  void EnterPressesAButtonAddedToAnyWindow_data();
  void EnterPressesAButtonAddedToAnyWindow();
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

 private:
  void Fill(const QStringList& texts);
  QList<TLabeledEdit*> Boxes() const;
  void ClickCalculateAndWait(int timeoutMs = 20000);

  std::unique_ptr<THlavni> window_;
  QList<TShown> shown_;
};

void TWindowsTest::initTestCase() {
  quorsel::ui::ProvideWindowFont();
  quorsel::ui::SetMessageSink([this](const QString& text, bool errorReport) {
    shown_.append({text, errorReport});
  });
}

void TWindowsTest::init() {
  shown_.clear();
  window_ = quorsel::ui::CreateWindows();
  window_->show();
  QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

void TWindowsTest::cleanup() {
  window_.reset();
  qApp->setStyleSheet(QString());
}

QList<TLabeledEdit*> TWindowsTest::Boxes() const {
  return {window_->LabelStaryTokenu, window_->LabelStaryTypu, window_->LabelStaryHapaxu,
          window_->LabelNovyTokenu,  window_->LabelNovyTypu,  window_->LabeKolikrat};
}

void TWindowsTest::Fill(const QStringList& texts) {
  const QList<TLabeledEdit*> boxes = Boxes();
  for (int i = 0; i < boxes.size(); ++i) boxes[i]->setText(texts.value(i));
}

void TWindowsTest::ClickCalculateAndWait(int timeoutMs) {
  QSignalSpy finished(window_.get(), &THlavni::CalculationFinished);
  QTest::mouseClick(window_->Pocitej, Qt::LeftButton);
  if (finished.isEmpty()) QVERIFY(finished.wait(timeoutMs));
}

void TWindowsTest::MainWindowHasFixedSize() {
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

void TWindowsTest::ApplicationTitleFollowsExecutableName() {
  // This test runs as "QUORSEL.window-test": cut at the first ".", the rest in lower case.
  QCOMPARE(quorsel::ui::ApplicationTitle(), QStringLiteral("Quorsel"));
}

void TWindowsTest::LabelsSitRightOfTheirBoxes_data() {
  QTest::addColumn<int>("box");
  QTest::addColumn<QString>("label");
  QTest::newRow("LabelStaryTokenu") << 0 << QStringLiteral(" tokens ");
  QTest::newRow("LabelStaryTypu") << 1 << QStringLiteral(" types");
  QTest::newRow("LabelStaryHapaxu") << 2 << QStringLiteral(" hapax legomena");
  QTest::newRow("LabelNovyTokenu") << 3 << QStringLiteral(" tokens ");
  QTest::newRow("LabelNovyTypu") << 4 << QStringLiteral(" types that occur ");
  QTest::newRow("LabeKolikrat") << 5 << QStringLiteral(" times");
}

void TWindowsTest::LabelsSitRightOfTheirBoxes() {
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

void TWindowsTest::LabelsShowTheirWholeTextClearOfTheNextControl_data() {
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

void TWindowsTest::LabelsShowTheirWholeTextClearOfTheNextControl() {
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
  // in.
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
    QVERIFY2(field.width() >= list->fontMetrics().horizontalAdvance(list->itemText(item)),
             qPrintable(list->itemText(item) +
                        QStringLiteral(" in %1 pixels of the list").arg(field.width())));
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

void TWindowsTest::WindowAsDesignedWhereTheTextsFit_data() {
  QTest::addColumn<bool>("wideFirst");
  QTest::newRow("a small font") << false;
  QTest::newRow("a small font after a wide one") << true;
}

void TWindowsTest::WindowAsDesignedWhereTheTextsFit() {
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

void TWindowsTest::TabMovesThroughTheControls() {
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

void TWindowsTest::NormaliserOnTypedAndPastedText_data() {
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

void TWindowsTest::NormaliserOnTypedAndPastedText() {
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

void TWindowsTest::BoxesTakeTextOfAnyLength() {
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

void TWindowsTest::ChangeEventOnEveryChangeOnly() {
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

void TWindowsTest::ModeListChangesNoBox() {
  Fill({"1", "2", "3", "4", "5", "6"});
  window_->ComboVicMinPresne->setCurrentIndex(2);
  for (TLabeledEdit* box : Boxes()) QCOMPARE(box->text().size(), 1);
  QCOMPARE(window_->ComboVicMinPresne->count(), 3);
  QCOMPARE(window_->ComboVicMinPresne->itemText(1), QStringLiteral("exactly"));
  QVERIFY(!window_->ComboVicMinPresne->isEditable());
}

void TWindowsTest::CalculateWritesTheEmptyBox_data() {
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

void TWindowsTest::CalculateWritesTheEmptyBox() {
  QFETCH(QStringList, boxes);
  QFETCH(int, mode);
  QFETCH(int, target);
  QFETCH(QString, result);
  Fill(boxes);
  window_->ComboVicMinPresne->setCurrentIndex(mode);
  ClickCalculateAndWait();
  QCOMPARE(Boxes()[target]->text(), result);
  QCOMPARE(shown_.size(), 1);
  QCOMPARE(shown_[0].Text, kQuiteSmall);
  QVERIFY(window_->Pocitej->isEnabled());
  // All three planned boxes are filled now.
  shown_.clear();
  ClickCalculateAndWait();
  QCOMPARE(shown_.size(), 2);
  QCOMPARE(shown_[1].Text, kTwoBoxes);
}

void TWindowsTest::WideResultShowsFromItsStart() {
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

void TWindowsTest::ValidationStopsWithoutCalculating() {
  ClickCalculateAndWait();
  QCOMPARE(shown_.size(), 1);
  QCOMPARE(shown_[0].Text,
           QStringLiteral("Number of tokens, types and hapax legomena must be greater than 0."));
  QVERIFY(!shown_[0].ErrorReport);
  QVERIFY(!window_->Calculating());
}

void TWindowsTest::SolverMessageArrivesInOrder() {
  Fill({"10000", "2000", "1000", "9999", "", "1"});
  ClickCalculateAndWait();
  QCOMPARE(shown_.size(), 3);
  QCOMPARE(shown_[0].Text, kTooSmall);
  QCOMPARE(shown_[1].Text, kQuiteSmall);
  QCOMPARE(shown_[2].Text,
           QStringLiteral("The current corpus contains more tokens than the planned one. You "
                          "cannot have less tokens after upgrading your corpus."));
  QCOMPARE(window_->LabelNovyTypu->text(), QStringLiteral("2000"));
}

void TWindowsTest::ErrorReportLeavesBoxesAndGoesOn() {
  Fill({"1E200", "1E200", "1E200", "1E200", "", "1"});
  ClickCalculateAndWait();
  QCOMPARE(shown_.size(), 1);
  QCOMPARE(shown_[0].Text, QStringLiteral("Floating point overflow."));
  QVERIFY(shown_[0].ErrorReport);
  QCOMPARE(window_->LabelNovyTypu->text(), QString());
  QVERIFY(window_->LabelNovyTypu->isEnabled());
  // The program goes on: the next calculation runs as usual.
  shown_.clear();
  Fill({"10000000", "200000", "100000", "11000000", "", "1"});
  ClickCalculateAndWait();
  QCOMPARE(window_->LabelNovyTypu->text(), QStringLiteral("209762"));
}

// About half a minute of growth: far longer than any of these tests waits.
const QStringList kLongCalculation = {"100000000", "2000000", "1000000", "5000000000", "", "1"};
// Some 10^15 steps of growth, years on any machine: a test that waits for its end ends only
// because the calculation was cancelled, however slow or busy the machine.
const QStringList kEndlessCalculation = {"100000000",        "2000000", "1000000",
                                         "1000000000000000", "",        "1"};

void TWindowsTest::EventLoopRunsDuringLongCalculation() {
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

void TWindowsTest::CancelLeavesEveryBoxAsItWas() {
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

void TWindowsTest::EscapeCancelsTheCalculation_data() {
  QTest::addColumn<QString>("focus");  // the control that has the focus when Esc is pressed
  QTest::newRow("Cancel button") << "BtnCancel";
  QTest::newRow("Info button") << "BtnInfo";
}

void TWindowsTest::EscapeCancelsTheCalculation() {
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
void TWindowsTest::CancelBeforeTheSolverMessageDropsMessageAndResult() {
  Fill({"10000", "2000", "1000", "9999", "", "1"});
  QSignalSpy finished(window_.get(), &THlavni::CalculationFinished);
  QTest::mouseClick(window_->Pocitej, Qt::LeftButton);  // the two warnings come first
  QVERIFY(window_->Calculating());
  window_->BtnCancelClick();  // before any event of the run has been delivered
  QVERIFY(finished.wait(20000));
  QCOMPARE(shown_.size(), 2);
  QCOMPARE(shown_[1].Text, kQuiteSmall);
  QCOMPARE(window_->LabelNovyTypu->text(), QString());
}

void TWindowsTest::RunDestroyedFromItsMessageCallback() {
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

void TWindowsTest::EnterPressesTheFocusedButton_data() {
  QTest::addColumn<QString>("button");
  QTest::addColumn<int>("key");
  for (const char* button : {"Pocitej", "BtnInfo", "BtnCancel", "BtnClose", "Button2"}) {
    for (const auto& [name, key] :
         {std::pair{"Return", Qt::Key_Return}, std::pair{"Enter", Qt::Key_Enter},
          std::pair{"Space", Qt::Key_Space}}) {
      QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(button, name)))
          << QString::fromLatin1(button) << static_cast<int>(key);
    }
  }
}

void TWindowsTest::EnterPressesTheFocusedButton() {
  QFETCH(QString, button);
  QFETCH(int, key);
  QWidget* owner = window_.get();
  if (button == "BtnClose" || button == "Button2") {
    frmInfo->show();
    owner = frmInfo;
  }
  if (button == "BtnCancel") {
    Fill(kLongCalculation);
    window_->PocitejClick();
    QVERIFY(window_->Calculating());
  }
  auto* pushButton = owner->findChild<QPushButton*>(button);
  QVERIFY(pushButton);
  QVERIFY(!pushButton->isDefault());
  QVERIFY(!pushButton->autoDefault());
  QApplication::setActiveWindow(owner);
  pushButton->setFocus();
  QSignalSpy finished(window_.get(), &THlavni::CalculationFinished);
  QTest::keyClick(pushButton, static_cast<Qt::Key>(key));
  if (button == "Pocitej") {
    QCOMPARE(finished.size(), 1);  // empty boxes: the validation message
    QCOMPARE(shown_.size(), 1);
  } else if (button == "BtnInfo") {
    QVERIFY(frmInfo->isVisible());
  } else if (button == "BtnCancel") {
    QVERIFY(finished.wait(20000));
    QVERIFY(!window_->Calculating());
  } else if (button == "BtnClose") {
    QVERIFY(!frmInfo->isVisible());
  } else {
    QVERIFY(!frmInfo->Doc->isHidden());
  }
}

void TWindowsTest::MessageBoxCentredOnTheWorkArea_data() {
  QTest::addColumn<QString>("text");
  QTest::newRow("one line") << kTwoBoxes;
  QTest::newRow("two lines") << kQuiteSmall;
  QTest::newRow("three lines") << kQuiteSmall + QLatin1Char(' ') + kTooSmall;
}

void TWindowsTest::MessageBoxCentredOnTheWorkArea() {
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
  initTestCase();  // the recording sink again
  QVERIFY(shownAt.isValid());
  const QPoint centre = window_->screen()->availableGeometry().center();
  QVERIFY2((shownAt.center() - centre).manhattanLength() <= 2,
           qPrintable(QStringLiteral("box centre %1,%2, work area centre %3,%4")
                          .arg(shownAt.center().x())
                          .arg(shownAt.center().y())
                          .arg(centre.x())
                          .arg(centre.y())));
}

void TWindowsTest::MessageBoxKeepsAPathWhole_data() {
  QTest::addColumn<QString>("separator");
  QTest::addColumn<QString>("name");  // of the file, a word that may break after its hyphens
  QTest::newRow("slashes") << "/"
                           << "corpus-part-1.txt";
  QTest::newRow("backslashes") << "\\"
                               << "corpus-part-1.txt";
}

// A file's path in a message stays on one line, however the lines around it break, and the box
// grows as wide as it takes (up to its own limit); what is copied from the box is the text as
// written.
void TWindowsTest::MessageBoxKeepsAPathWhole() {
  QFETCH(QString, separator);
  QFETCH(QString, name);
  QString path;
  QString text;
  QStringList lines;  // the label's lines as it lays its text out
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
      for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(label->contentsRect().width());
        lines.append(label->text().mid(line.textStart(), line.textLength()));
      }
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
  while (metrics.horizontalAdvance(path) < 560) {
    path.insert(0, separator + QStringLiteral("folder-of-the-corpus"));
  }
  QVERIFY(metrics.horizontalAdvance(path) < 700);
  text = QStringLiteral("The file ") + path +
         QStringLiteral(" could not be opened.\nNo such file or directory");
  quorsel::ui::SetMessageSink({});  // the real box, for once
  quorsel::ui::ShowMessage(text);
  initTestCase();  // the recording sink again
  QVERIFY(!lines.isEmpty());
  bool whole = false;
  for (QString line : lines) {
    line.remove(QChar(0x2060));
    whole = whole || line.trimmed() == path;
  }
  QVERIFY2(whole, qPrintable(lines.join(QStringLiteral(" | "))));
  if (!copied.isEmpty()) QVERIFY2(copied.contains(text), qPrintable(copied));
}

void TWindowsTest::ClosingDuringCalculationCancelsIt() {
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

void TWindowsTest::DecimalSeparatorFollowsRegionalSettings() {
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

void TWindowsTest::InfoButtonShowsInfoWindow() {
  QVERIFY(!frmInfo->isVisible());
  QTest::mouseClick(window_->BtnInfo, Qt::LeftButton);
  QVERIFY(frmInfo->isVisible());
  QCOMPARE(frmInfo->windowTitle(), QStringLiteral("Info"));
  QCOMPARE(frmInfo->size(), QSize(537, 343));
}

void TWindowsTest::StartUpMakesTheChartWindowAfterTheFirstPaint() {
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

QWidget* OwnedWindow(const QString& name) {
  return name == "frmInfo" ? static_cast<QWidget*>(frmInfo) : static_cast<QWidget*>(frmChart);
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

void TWindowsTest::OwnedWindowIsAToolWindowOfTheMainWindow_data() {
  QTest::addColumn<QString>("owned");
  QTest::newRow("Info") << "frmInfo";
  QTest::newRow("Chart") << "frmChart";
}

// A tool window of its owner: in front of it, minimised with it, no taskbar entry of its own.
void TWindowsTest::OwnedWindowIsAToolWindowOfTheMainWindow() {
  QFETCH(QString, owned);
  QWidget* window = OwnedWindow(owned);
  QCOMPARE(window->parentWidget(), window_.get());
  QVERIFY(window->isWindow());
  QCOMPARE(window->windowType(), Qt::Tool);
  window->show();
  QVERIFY(QTest::qWaitForWindowExposed(window));
  QCOMPARE(window->windowHandle()->transientParent(), window_->windowHandle());
}

void TWindowsTest::RestoreWithOwnedWindowsOpenStaysRestored_data() {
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
void TWindowsTest::RestoreWithOwnedWindowsOpenStaysRestored() {
  QFETCH(QStringList, owned);
  QFETCH(bool, minimisedToo);
  QList<THideCount*> hides;
  for (const QString& name : owned) {
    OwnedWindow(name)->show();
    QVERIFY(QTest::qWaitForWindowExposed(OwnedWindow(name)));
    hides.append(new THideCount(OwnedWindow(name)));
  }
  for (int round = 1; round <= 5; ++round) {
    const QByteArray where = QByteArray::number(round);
    window_->showMinimized();
    for (const QString& name : owned) {
      QWidget* window = OwnedWindow(name);
      if (minimisedToo) window->setWindowState(window->windowState() | Qt::WindowMinimized);
    }
    QTRY_VERIFY2(window_->isMinimized(), where);
    window_->showNormal();
    for (const QString& name : owned) {
      QWidget* window = OwnedWindow(name);
      if (minimisedToo) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    }
    QCoreApplication::processEvents();
    QVERIFY2(!window_->isMinimized(), where);
    for (int i = 0; i < owned.size(); ++i) {
      QVERIFY2(OwnedWindow(owned[i])->isVisible(), where + ' ' + owned[i].toLatin1());
      QCOMPARE(hides[i]->Count, 0);
    }
  }
}

void TWindowsTest::EnterPressesAButtonAddedToAnyWindow_data() {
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
void TWindowsTest::EnterPressesAButtonAddedToAnyWindow() {
  QFETCH(QString, window);
  QFETCH(int, key);
  QWidget* owner = window == "Hlavni" ? static_cast<QWidget*>(window_.get()) : OwnedWindow(window);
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

void TWindowsTest::InfoWindowSizeHasNoLimits() {
  frmInfo->show();
  QVERIFY(QTest::qWaitForWindowExposed(frmInfo));
  for (const QSize size : {QSize(40, 20), QSize(100, 60), QSize(1600, 1000)}) {
    frmInfo->resize(size);
    QCOMPARE(frmInfo->size(), size);
  }
}

void TWindowsTest::Button2TogglesTheTexts() {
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

void TWindowsTest::HidingKeepsTheState() {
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

void TWindowsTest::CloseBoxHidesInfoWindowOnly() {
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
void TWindowsTest::EscapeLeavesTheInfoWindowOnView() {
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
void TWindowsTest::CloseButtonHidesItsOwnWindow() {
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

void TWindowsTest::ClosingMainWindowEndsProgramWhateverInfoShows() {
  // The program's message loop, as start-up runs it: it must return when the main window is
  // closed, with the Info window still on screen.
  bool timedOut = false;
  QTimer::singleShot(0, [&] {
    frmInfo->show();
    window_->close();
  });
  QTimer::singleShot(60000, [&] {  // a safeguard against a loop that never returns
    timedOut = true;
    QCoreApplication::exit(1);
  });
  QCOMPARE(QApplication::exec(), 0);
  QVERIFY(!timedOut);
}

void TWindowsTest::InfoTextsLineByLine() {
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
}

void TWindowsTest::MemosFollowResizing() {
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

void TWindowsTest::MemosAreReadOnly() {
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
void TWindowsTest::EveryLineOfTheTextsIsWithinReach() {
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

QTEST_MAIN(TWindowsTest)
#include "WindowsTest.moc"
