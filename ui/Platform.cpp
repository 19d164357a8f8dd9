#include "ui/Platform.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <future>

#ifdef QUORSEL_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

#include "command/Messages.h"

namespace quorsel::ui {

namespace {

std::future<void>& FontConfiguration() {
  static std::future<void> reading;
  return reading;
}

TMessageSink& Sink() {
  static TMessageSink sink;
  return sink;
}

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

void ShowBox(QMessageBox::Icon icon, const QString& text) {
  QWidget* active = QApplication::activeWindow();
  TCentredBox box(icon, text, active);
  box.setWindowModality(Qt::ApplicationModal);
  box.setDefaultButton(QMessageBox::Ok);
  box.setEscapeButton(QMessageBox::Ok);
  box.exec();
}

// Clicks the push button that receives Enter or Return.
class TEnterPresses : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      auto* button = qobject_cast<QPushButton*>(watched);
      const auto* key = static_cast<QKeyEvent*>(event);
      const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
      const Qt::KeyboardModifiers others = key->modifiers() & ~Qt::KeypadModifier;
      if (button && button->isEnabled() && enter && others == Qt::NoModifier) {
        if (!key->isAutoRepeat()) button->click();
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

QString ApplicationTitle() {
  const QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
  const QString stem = name.section(QLatin1Char('.'), 0, 0);
  return stem.left(1) + stem.mid(1).toLower();
}

void StartReadingFontConfiguration() {
#ifdef QUORSEL_HAVE_FONTCONFIG
  // The configuration is shared and built once; Qt's own FcInit() later finds it ready.
  FontConfiguration() = std::async(std::launch::async, [] { FcInit(); });
#endif
}

void ProvideWindowFont() {
  if (FontConfiguration().valid()) FontConfiguration().wait();
  if (QFontDatabase::families().contains(QStringLiteral("Tahoma"))) return;
  for (const char* file :
       {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"}) {
    if (QFileInfo::exists(QString::fromLatin1(file))) {
      QFontDatabase::addApplicationFont(QString::fromLatin1(file));
    }
  }
}

void ShowMessage(const QString& text) {
  if (Sink()) {
    Sink()(text, false);
    return;
  }
  ShowBox(QMessageBox::NoIcon, text);
}

void FitOnScreen(QWidget* window, const QWidget* owner) {
  QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  QSize frame;
  if (owner) frame = owner->frameGeometry().size() - owner->geometry().size();
  const QSize room = screen->availableGeometry().size() - frame;
  if (window->width() > room.width() || window->height() > room.height()) {
    window->resize(window->size().boundedTo(room));
  }
}

QRect PlaceBeside(const QRect& owner, const QSize& size, const QSize& minimum,
                  const QRect& workArea, int step) {
  const int top = std::clamp(owner.top(), workArea.top(),
                             std::max(workArea.top(), workArea.bottom() + 1 - size.height()));
  if (size.height() <= workArea.height()) {
    if (owner.right() + 1 + size.width() <= workArea.right() + 1) {
      return {QPoint(owner.right() + 1, top), size};
    }
    if (owner.left() - size.width() >= workArea.left()) {
      return {QPoint(owner.left() - size.width(), top), size};
    }
  }
  QPoint at = owner.topLeft() + QPoint(step, step);
  at.setX(std::max(at.x(), workArea.left()));
  at.setY(std::max(at.y(), workArea.top()));
  QSize fitted =
      size.boundedTo(QSize(workArea.right() + 1 - at.x(), workArea.bottom() + 1 - at.y()))
          .expandedTo(minimum)
          .boundedTo(workArea.size());
  at.setX(std::min(at.x(), workArea.right() + 1 - fitted.width()));
  at.setY(std::min(at.y(), workArea.bottom() + 1 - fitted.height()));
  // Moved back over the owner, it leaves the owner's right edge in view instead, else its bottom.
  if (QRect(at, fitted).contains(owner)) {
    at.setX(std::max(workArea.left(), owner.right() + 1 - step - fitted.width()));
  }
  if (QRect(at, fitted).contains(owner)) {
    at.setY(std::max(workArea.top(), owner.bottom() + 1 - step - fitted.height()));
  }
  return {at, fitted};
}

void ShowBeside(QWidget* window, const QWidget* owner) {
  FitOnScreen(window, owner);
  const QScreen* screen = owner->screen();
  if (!screen) {
    window->show();
    return;
  }
  const QSize frame = owner->frameGeometry().size() - owner->geometry().size();
  // The owner's title bar, or a line of text without a window manager's frame.
  const int step = std::max(owner->geometry().top() - owner->frameGeometry().top(),
                            owner->fontMetrics().height() * 2);
  const QRect placed =
      PlaceBeside(owner->frameGeometry(), window->size() + frame, window->minimumSize() + frame,
                  screen->availableGeometry(), step);
  window->resize(placed.size() - frame);
  window->move(placed.topLeft());
  window->show();
}

void ShowErrorReport(const QString& message) {
  const QString text = QString::fromStdString(ErrorReportText(message.toStdString()));
  if (Sink()) {
    Sink()(text, true);
    return;
  }
  ShowBox(QMessageBox::Critical, text);
}

void PressFocusedButtonsOnEnter() {
  // The filter goes with the application object; a new one gets a new filter.
  static QPointer<TEnterPresses> installed;
  QCoreApplication* application = QCoreApplication::instance();
  if (!application || installed) return;
  installed = new TEnterPresses(application);
  application->installEventFilter(installed);
}

void SetMessageSink(TMessageSink sink) { Sink() = std::move(sink); }

TRegionalSettings::TRegionalSettings(std::function<QString()> decimalPoint, QObject* parent)
    : QObject(parent), decimalPoint_(std::move(decimalPoint)) {
  Read();
  if (QCoreApplication* application = QCoreApplication::instance()) {
    application->installEventFilter(this);
  }
}

bool TRegionalSettings::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::LocaleChange && watched == QCoreApplication::instance()) Read();
  return QObject::eventFilter(watched, event);
}

QString FigureText(double value) {
  const QLocale locale;
  // Whole numbers up to 2^53 are exact as a qlonglong.
  if (value == std::floor(value) && std::fabs(value) <= 9007199254740992.0) {
    return locale.toString(static_cast<qlonglong>(value));
  }
  return locale.toString(value, 'f', 2);
}

QString ResultAreaText(const QString& text, const QFont& font) {
  static const QRegularExpression unit(
      QStringLiteral("(\\d) (tokens|types|times|hapax legomena|%)"));
  QString bound = text.toHtmlEscaped();
  bound.replace(unit, QStringLiteral("\\1&nbsp;\\2"));
  // A fixed height: a proportional one is a share of the font's line spacing, which is no more
  // than its height.
  const int spacing = static_cast<int>(std::ceil(QFontMetricsF(font).height() * 1.2));
  return QStringLiteral("<p style=\"line-height:%1px\">").arg(spacing) + bound +
         QStringLiteral("</p>");
}

QString TRegionalSettings::SystemDecimalPoint() { return QLocale::system().decimalPoint(); }

void TRegionalSettings::Read() {
  format_ = NumberFormatFromDecimalPoint(decimalPoint_().toStdString());
}

}  // namespace quorsel::ui
