/*
 * Fits a window into a screen's work area and finds its place beside an owner. ShowBeside shrinks
 * the window first, then passes PlaceBeside sizes that include the owner's frame. It takes the
 * frame off the result for resize(), which counts the contents alone, while move() sets the
 * frame's corner.
 */
#include "ui/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace quorsel::ui {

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
  // QRect's right() and bottom() lie inside the rectangle, hence the + 1 here and below. The inner
  // max keeps clamp's bounds in order when the window is taller than the work area.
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
  // The later bound wins: minimum over remaining room, work area over minimum. In a work area 1000
  // wide from 0, with x at 700 and a minimum of 400, a width of 640 becomes 300, then 400, and x
  // moves back to 600.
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
  // With a positive step, this still holds only where the work area's left edge stopped the move
  // above.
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

}  // namespace quorsel::ui
