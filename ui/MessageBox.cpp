#include "ui/MessageBox.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTextBoundaryFinder>

#include "ui/ApplicationTitle.h"
#include "ui/MessageSink.h"

namespace quorsel::ui {

namespace {

// A word joiner: no line breaks next to it, and it shows nothing.
constexpr char16_t kWordJoiner = 0x2060;
// A zero-width space: a line may break at it, and it shows nothing.
constexpr char16_t kBreakHere = 0x200B;

// `text` with a word joiner at every place where a line may break but no space is: the text
// breaks at its spaces alone, so that a file's path, which may break after every "/", "\\" and
// "-", stays whole on its line.
QString BreakingAtSpacesOnly(const QString& text) {
  QString kept;
  QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
  qsizetype from = 0;
  for (qsizetype at = breaks.toNextBoundary(); at > 0 && at < text.size();
       at = breaks.toNextBoundary()) {
    if (text[at - 1].isSpace()) continue;
    kept += QStringView(text).mid(from, at - from);
    kept += QChar(kWordJoiner);
    from = at;
  }
  kept += QStringView(text).mid(from);
  return kept;
}

// `text` (as BreakingAtSpacesOnly gives it) where each word wider than `width` in `metrics`, a
// path that no box is wide enough for, may break after any of its characters: the box wraps it
// at its edge rather than cutting it off there.
QString BreakingWideWords(const QString& text, const QFontMetrics& metrics, int width) {
  QString broken;
  qsizetype from = 0;
  while (from < text.size()) {
    qsizetype to = from;
    while (to < text.size() && !text[to].isSpace()) ++to;
    QString word = text.mid(from, to - from);
    if (metrics.horizontalAdvance(word) > width) {
      word.remove(QChar(kWordJoiner));
      QString anywhere;
      QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, word);
      qsizetype start = 0;
      for (qsizetype at = characters.toNextBoundary(); at > 0; at = characters.toNextBoundary()) {
        anywhere += QStringView(word).mid(start, at - start);
        if (at < word.size()) anywhere += QChar(kBreakHere);
        start = at;
      }
      word = anywhere;
    }
    broken += word;
    while (to < text.size() && text[to].isSpace()) broken += text[to++];
    from = to;
  }
  return broken;
}

// A message box that centres itself on the work area of the screen of the active window. Its
// final size is known only in its show event, where it lays out its text (a long text wraps onto
// several lines); the box is placed there, before it reaches the screen.
class TCentredBox : public QMessageBox {
 public:
  TCentredBox(Icon icon, const QString& text, QWidget* active)
      : QMessageBox(icon, ApplicationTitle(), QString(), QMessageBox::Ok, active), active_(active) {
    setTextFormat(Qt::PlainText);  // a file's name is no markup
    setText(BreakingAtSpacesOnly(text));
  }

 protected:
  // What is copied is the text as written, without the joiners.
  void keyPressEvent(QKeyEvent* event) override {
    QMessageBox::keyPressEvent(event);
    if (event != QKeySequence::Copy) return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    QString copied = clipboard->text();
    if (copied.contains(QChar(kWordJoiner)) || copied.contains(QChar(kBreakHere))) {
      clipboard->setText(copied.remove(QChar(kWordJoiner)).remove(QChar(kBreakHere)));
    }
  }

  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);
    // The box has taken the width it may have; a word wider still would be cut at its edge.
    if (const auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
      const QString broken =
          BreakingWideWords(text(), label->fontMetrics(), label->contentsRect().width());
      if (broken != text()) setText(broken);
    }
    QScreen* screen = active_ ? active_->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    // The box's frame is not known before the window manager has framed it; the active window's
    // frame is the best estimate of it.
    QMargins frame;
    if (active_) {
      const QRect outer = active_->frameGeometry();
      const QRect inner = active_->geometry();
      frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                       outer.right() - inner.right(), outer.bottom() - inner.bottom());
    }
    QRect outer = QRect(QPoint(0, 0), size()).marginsAdded(frame);
    outer.moveCenter(screen->availableGeometry().center());
    setGeometry(outer.marginsRemoved(frame));
  }

 private:
  QPointer<QWidget> active_;
};

}  // namespace

void ShowBox(QMessageBox::Icon icon, const QString& text) {
  QWidget* active = QApplication::activeWindow();
  TCentredBox box(icon, text, active);
  box.setWindowModality(Qt::ApplicationModal);
  box.setDefaultButton(QMessageBox::Ok);
  box.setEscapeButton(QMessageBox::Ok);
  box.exec();
}

void ShowMessage(const QString& text) {
  if (SentToSink(text, false)) return;
  ShowBox(QMessageBox::NoIcon, text);
}

}  // namespace quorsel::ui
