// Where the windows that the main window owns go: fitted onto the work area of the screen, and
// beside their owner. Qt Widgets.
#pragma once

#include <QRect>
#include <QSize>

class QWidget;

namespace quorsel::ui {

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

}  // namespace quorsel::ui
