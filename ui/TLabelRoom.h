// Room for the labels of a form whose controls sit at fixed positions: each label is as wide as
// its text in the font it has (but for one that wraps its text, which is placed like any other
// control), and where a text needs more room than the form gives it before the next control in
// its row, the controls to its right move along; a push button or a drop-down list whose text is
// cut grows likewise. A container grows when its rows no longer fit in it. Where every text fits,
// the form stays exactly as designed.
// Qt Widgets and TLabeledEdit, whose labels follow their boxes.
#pragma once

#include <QRect>
#include <QSize>

#include <vector>

class QWidget;

class TLabelRoom {
 public:
  // The room the forms keep between their controls and the right edge of a window or frame.
  static constexpr int kEdgeMargin = 8;

  // Remembers the form as designed. Call once setupUi has placed the controls, before anything
  // has moved them.
  explicit TLabelRoom(QWidget& form);

  // Puts the controls and the size limits back as designed, then makes room for the labels'
  // texts in the fonts they have now. A form of fixed size keeps a fixed size, at its new width.
  // Call again whenever the form's font changes.
  void Fit();

 private:
  // A control that grows with its container's right edge, and the room it leaves before that
  // edge as designed, which it keeps.
  struct TGrowing {
    QWidget* Widget;
    int Gap;
  };
  // The form or a frame in it, and how its controls answer to its growing wider: in a row that
  // reaches its right margin, the controls in its right half move with the edge and the others
  // grow with it (a label only moves: it is as wide as its text).
  struct TContainer {
    QWidget* Widget;
    QSize Minimum;
    QSize Maximum;
    std::vector<TGrowing> Growing;
    std::vector<QWidget*> Following;
  };
  struct TPlace {
    QWidget* Widget;
    QRect Geometry;
  };

  void Restore();
  void MakeRoom(const TContainer& container);
  // Widens `widget` by `by`; when it is a container, the controls that grow with its edge grow
  // until they are as far from it as designed (one that a frame's own room has widened already
  // grows no further), and those that follow the edge move by `by`.
  void Widen(QWidget& widget, int by);
  static bool Grows(const TContainer& container, const QWidget* control);
  const TContainer* ContainerOf(const QWidget* widget) const;

  std::vector<TContainer> containers_;  // the innermost first: a frame grows before the form
  std::vector<TPlace> designed_;
};
