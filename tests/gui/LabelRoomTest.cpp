// TLabelRoom on small forms built for the test: a frame with a push button across it, to its
// right margin, whose text is cut, the frame itself at its window's margin or short of it. Each
// container must end up wide enough for what it holds, and no wider: every control that ends at its
// right margin as designed ends there still.
#include <QApplication>
#include <QFrame>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QtTest>

#include "ui/TLabelRoom.h"

class TLabelRoomTest : public QObject {
  Q_OBJECT

 private slots:
  void FrameAndButtonKeepTheirMargins_data();
  void FrameAndButtonKeepTheirMargins();
};

namespace {

constexpr int kMargin = TLabelRoom::kEdgeMargin;

// Whether the button's text fits in the part of it the style draws its text in.
bool ShowsItsWholeText(const QPushButton& button) {
  QStyleOptionButton option;
  option.initFrom(&button);
  const QRect contents =
      button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
  return contents.width() >= button.fontMetrics().horizontalAdvance(button.text());
}

}  // namespace

void TLabelRoomTest::FrameAndButtonKeepTheirMargins_data() {
  QTest::addColumn<int>("frameWidth");  // the frame starts at the form's margin, x = 8
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("frameAtMargin");
  const QString cut =
      QStringLiteral("A button whose text is far too long for the button it is on, in any font");
  QTest::newRow("frame short of the window's margin, text cut") << 200 << cut << false;
  QTest::newRow("frame at the window's margin, text cut") << 284 << cut << true;
  QTest::newRow("frame at the window's margin, text fits") << 284 << QStringLiteral("OK") << true;
}

void TLabelRoomTest::FrameAndButtonKeepTheirMargins() {
  QFETCH(int, frameWidth);
  QFETCH(QString, text);
  QFETCH(bool, frameAtMargin);
  const QSize designed(300, 100);
  QWidget form;
  form.setFixedSize(designed);
  auto* frame = new QFrame(&form);
  frame->setGeometry(kMargin, kMargin, frameWidth, 60);
  // From the frame's left half to its right margin: it grows with the frame's edge.
  auto* button = new QPushButton(text, frame);
  button->setGeometry(kMargin, 10, frameWidth - 2 * kMargin, 30);
  const bool fitsAsDesigned = ShowsItsWholeText(*button);

  TLabelRoom room(form);
  room.Fit();

  QVERIFY(ShowsItsWholeText(*button));
  QCOMPARE(button->geometry().right() + 1 + kMargin, frame->width());
  QCOMPARE(frame->width() > frameWidth, !fitsAsDesigned);
  if (frameAtMargin) {
    QCOMPARE(frame->geometry().right() + 1 + kMargin, form.width());
  } else {
    QCOMPARE(form.width(), std::max(designed.width(), frame->geometry().right() + 1 + kMargin));
  }
  // A fixed size stays fixed, at the new width.
  QCOMPARE(form.minimumSize(), form.size());
  QCOMPARE(form.maximumSize(), form.size());
  QCOMPARE(form.height(), designed.height());
  // Fitted again, as on a change of font, the form comes out the same.
  const QRect frameOnce = frame->geometry();
  const QSize formOnce = form.size();
  room.Fit();
  QCOMPARE(frame->geometry(), frameOnce);
  QCOMPARE(form.size(), formOnce);
}

QTEST_MAIN(TLabelRoomTest)
#include "LabelRoomTest.moc"
