// The services the windows take from the desktop: the application title, the message operation,
// the default error report, the keys of push buttons, the user's decimal separator and number
// format. Qt Widgets and the core's number format; nothing of the windows themselves.
#pragma once

#include <QFont>
#include <QObject>
#include <QRect>
#include <QString>

#include <exception>
#include <functional>

#include "numbers/NumberText.h"

namespace quorsel::ui {

// The executable's file name without its directory, cut at its first ".", with every character
// after the first in lower case.
QString ApplicationTitle();

// Starts reading the system's font configuration on a thread of its own. Reading it is the
// largest part of the start-up and needs no display, so it runs while the application object
// connects to one. Call before the application object exists; ProvideWindowFont waits for it.
void StartReadingFontConfiguration();

// Makes the windows' font, Tahoma, available where the system lacks it but has a free font of
// the same metrics installed (Debian's fonts-wine). Call once the application object exists.
void ProvideWindowFont();

// The message operation: a modal box with the text, the application title as caption, no icon
// and one default "OK" button, centred on the work area of the screen of the active window once
// its final size is known (a long text wraps and makes the box taller). Returns when the user has
// dismissed it.
void ShowMessage(const QString& text);

// Shrinks a window that is larger than the work area of its owner's screen (a scale factor of 2
// doubles the Chart window's 640 x 420) to fit inside it with a frame like its owner's, so that
// none of its controls lie off the screen. Call before showing it.
void FitOnScreen(QWidget* window, const QWidget* owner);

// Where a window of `size` (frame included) goes beside its owner, whose frame is `owner`, so
// that it never hides the whole owner: to the owner's right, else its left, where it fits in
// `workArea`; else cascaded, `step` pixels right of and below the owner's top left corner (which
// keeps the owner's title bar and left edge in view), shrunk to the work area, though never
// below `minimum`, and moved back inside the work area where that is too large, to leave the
// owner's right edge (else its bottom) in view. The frame rectangle the window takes.
QRect PlaceBeside(const QRect& owner, const QSize& size, const QSize& minimum,
                  const QRect& workArea, int step);

// Shows `window`, a tool window of `owner`, beside it by PlaceBeside within the work area of the
// owner's screen, with a frame like its owner's.
void ShowBeside(QWidget* window, const QWidget* owner);

// The default error report: a modal error box with the message and the full-stop rule.
void ShowErrorReport(const QString& message);

// A figure of a sentence in the user's number format: a whole number with the locale's grouping
// (63,487; in German 63.487), any other with two decimals.
QString FigureText(double value);

// `text` as the result area shows it in `font`: rich text whose lines stand apart by a fifth of
// a line more than the font's own spacing (Tahoma's digits touch the descenders of the line
// above), and with each figure
// bound to the unit after it, so that a line never breaks between them.
QString ResultAreaText(const QString& text, const QFont& font);

// Runs an event handler; an exception that escapes it abandons the rest of the handler and goes
// to the default error report, after which the program goes on.
template <class THandler>
void Guarded(THandler&& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    ShowErrorReport(QString::fromStdString(error.what()));
  }
}

// Enter and Return press the focused push button of any window, as Space does, without making it
// the window's default button: the desktop's convention for buttons outside dialogs. One filter
// on the application object sees every key press, so a button added later has the rule too.
// Call once the application object exists; calling it again changes nothing.
void PressFocusedButtonsOnEnter();

// Where messages and error reports go instead of boxes, for tests that drive the windows: the
// sink gets the text as shown and whether it is an error report. An empty sink restores the
// boxes.
using TMessageSink = std::function<void(const QString& text, bool errorReport)>;
void SetMessageSink(TMessageSink sink);

// The decimal separator of the user's regional settings: read at start-up and again whenever
// the system announces a change of them.
class TRegionalSettings : public QObject {
  Q_OBJECT

 public:
  // `decimalPoint` reads the decimal symbol of the user's settings; by default the system
  // locale's.
  explicit TRegionalSettings(std::function<QString()> decimalPoint = SystemDecimalPoint,
                             QObject* parent = nullptr);
  static QString SystemDecimalPoint();
  TNumberFormat Format() const { return format_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Read();
  std::function<QString()> decimalPoint_;
  TNumberFormat format_;
};

}  // namespace quorsel::ui
