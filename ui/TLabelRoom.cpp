#include "ui/TLabelRoom.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>

#include <algorithm>
#include <utility>

#include "ui/TLabeledEdit.h"

namespace {

// A widget that holds controls placed by the form: the frames and plain widgets of a .ui file,
// not a control that happens to have children of its own.
bool IsContainer(const QWidget& widget) {
  const QMetaObject* type = widget.metaObject();
  return type == &QWidget::staticMetaObject || type == &QFrame::staticMetaObject ||
         type == &QGroupBox::staticMetaObject;
}

// The controls placed in `container`; the windows it owns are not among them.
std::vector<QWidget*> Controls(const QWidget& container) {
  std::vector<QWidget*> controls;
  for (QWidget* child : container.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!child->isWindow()) controls.push_back(child);
  }
  return controls;
}

// A label as wide as its text: every label but one that wraps its text, which keeps the room the
// form gives it like any other control.
QLabel* TextWideLabel(QWidget* widget) {
  auto* label = qobject_cast<QLabel*>(widget);
  return label && !label->wordWrap() ? label : nullptr;
}

// The label of a TLabeledEdit: its box places it, beside itself.
bool PlacedByItsBox(const QWidget& widget) {
  const auto* label = qobject_cast<const QLabel*>(&widget);
  return label && qobject_cast<const TLabeledEdit*>(label->buddy());
}

// Two controls share a row when the middle of one lies within the height of the other: a label
// is shorter than the box beside it and centred on it.
bool SameRow(const QRect& a, const QRect& b) {
  const auto within = [](int y, const QRect& r) { return y >= r.top() && y <= r.bottom(); };
  return within(a.center().y(), b) || within(b.center().y(), a);
}

// A moved or resized box places its label itself only once it is on screen: Qt holds the move
// and resize events of a hidden widget back until it is shown.
void FollowBox(QWidget& widget) {
  if (auto* box = qobject_cast<TLabeledEdit*>(&widget)) box->PlaceLabel();
}

void Shift(QWidget& widget, int by) {
  widget.move(widget.x() + by, widget.y());
  FollowBox(widget);
}

QString WithoutTrailingSpaces(QString text) {
  while (!text.isEmpty() && text.back().isSpace()) text.chop(1);
  return text;
}

// The width a push button or a drop-down list takes to show its whole text, and a space after
// it: the style draws the text in a part of the control, the rest being frame and arrow. 0 for
// other controls.
int TextRoom(const QWidget& control) {
  if (const auto* button = qobject_cast<const QPushButton*>(&control)) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    if (button->autoDefault()) option.features |= QStyleOptionButton::AutoDefaultButton;
    if (button->isDefault()) option.features |= QStyleOptionButton::DefaultButton;
    const QRect contents =
        button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    const QString text = WithoutTrailingSpaces(button->text());
    return button->width() - contents.width() +
           button->fontMetrics().horizontalAdvance(text + QLatin1Char(' '));
  }
  if (const auto* list = qobject_cast<const QComboBox*>(&control)) {
    QStyleOptionComboBox option;
    option.initFrom(list);
    option.editable = list->isEditable();
    option.frame = list->hasFrame();
    const QRect field = list->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                      QStyle::SC_ComboBoxEditField, list);
    int widest = 0;
    for (int item = 0; item < list->count(); ++item) {
      widest = std::max(
          widest, list->fontMetrics().horizontalAdvance(list->itemText(item) + QLatin1Char(' ')));
    }
    return list->width() - field.width() + widest;
  }
  return 0;
}

// The room a label takes before the next control in its row: its whole text, and at least a
// space's width after its last letter, so that no letter touches the control.
int RoomTaken(const QLabel& label) {
  const QString text = WithoutTrailingSpaces(label.text());
  if (text.isEmpty()) return label.width();
  return std::max(label.width(), label.fontMetrics().horizontalAdvance(text + QLatin1Char(' ')));
}

void AddContainers(QWidget& widget, std::vector<QWidget*>& found) {
  for (QWidget* control : Controls(widget)) {
    if (IsContainer(*control)) AddContainers(*control, found);
  }
  found.push_back(&widget);
}

}  // namespace

TLabelRoom::TLabelRoom(QWidget& form) {
  std::vector<QWidget*> containers;
  AddContainers(form, containers);
  for (QWidget* widget : containers) {
    TContainer container{widget, widget->minimumSize(), widget->maximumSize(), {}, {}};
    const int width = widget->width();
    const std::vector<QWidget*> controls = Controls(*widget);
    for (QWidget* control : controls) {
      designed_.push_back({control, control->geometry()});
      // Where a label ends depends on its text, not on the design.
      if (TextWideLabel(control)) continue;
      const QRect place = control->geometry();
      if (place.right() + 1 + kEdgeMargin < width) continue;
      for (QWidget* other : controls) {
        if (!SameRow(place, other->geometry()) || PlacedByItsBox(*other)) continue;
        if (other->x() >= width / 2) {
          if (std::find(container.Following.begin(), container.Following.end(), other) ==
              container.Following.end()) {
            container.Following.push_back(other);
          }
          continue;
        }
        if (TextWideLabel(other)) continue;  // as wide as its text, no wider
        if (!Grows(container, other)) {
          container.Growing.push_back({other, width - (other->geometry().right() + 1)});
        }
      }
    }
    containers_.push_back(std::move(container));
  }
}

void TLabelRoom::Fit() {
  Restore();
  for (const TContainer& container : containers_) MakeRoom(container);
}

void TLabelRoom::Restore() {
  for (const TContainer& container : containers_) {
    container.Widget->setMinimumSize(container.Minimum);
    container.Widget->setMaximumSize(container.Maximum);
  }
  for (const TPlace& place : designed_) {
    if (!PlacedByItsBox(*place.Widget)) place.Widget->setGeometry(place.Geometry);
  }
  for (const TPlace& place : designed_) {
    if (QLabel* label = TextWideLabel(place.Widget); label && !PlacedByItsBox(*label)) {
      label->adjustSize();
    }
    FollowBox(*place.Widget);
  }
}

void TLabelRoom::MakeRoom(const TContainer& container) {
  const std::vector<QWidget*> controls = Controls(*container.Widget);
  std::vector<QLabel*> labels;
  for (QWidget* control : controls) {
    if (QLabel* label = TextWideLabel(control)) labels.push_back(label);
  }
  // From left to right, so that a label's room is measured once the labels before it in its row
  // have moved it.
  std::stable_sort(labels.begin(), labels.end(),
                   [](const QLabel* a, const QLabel* b) { return a->x() < b->x(); });
  for (QLabel* label : labels) {
    const QRect text = label->geometry();
    const QWidget* next = nullptr;
    for (const QWidget* control : controls) {
      if (control != label && control->x() > text.x() && SameRow(text, control->geometry()) &&
          (!next || control->x() < next->x())) {
        next = control;
      }
    }
    if (!next) continue;
    const int start = next->x();
    const int excess = text.x() + RoomTaken(*label) - start;
    if (excess <= 0) continue;
    for (QWidget* control : controls) {
      if (control->x() >= start && SameRow(text, control->geometry()) &&
          !PlacedByItsBox(*control)) {
        Shift(*control, excess);
      }
    }
  }
  // Then a button or a list whose text needs more room than it has: one that grows with the edge
  // widens the container, any other grows and the controls after it in its row move along. One
  // that moves with the edge (a button of the strip at the bottom) keeps its size.
  std::vector<QWidget*> texts;
  for (QWidget* control : controls) {
    if (TextRoom(*control) > 0) texts.push_back(control);
  }
  std::stable_sort(texts.begin(), texts.end(),
                   [](const QWidget* a, const QWidget* b) { return a->x() < b->x(); });
  for (QWidget* control : texts) {
    const int excess = TextRoom(*control) - control->width();
    const auto& following = container.Following;
    if (excess <= 0 || std::find(following.begin(), following.end(), control) != following.end()) {
      continue;
    }
    if (Grows(container, control)) {
      Widen(*container.Widget, excess);
      continue;
    }
    const QRect place = control->geometry();
    for (QWidget* other : controls) {
      if (other != control && other->x() > place.x() && SameRow(place, other->geometry()) &&
          !PlacedByItsBox(*other)) {
        Shift(*other, excess);
      }
    }
    control->resize(control->width() + excess, control->height());
  }
  int width = 0;
  for (const QWidget* control : controls) {
    width = std::max(width, control->geometry().right() + 1 + kEdgeMargin);
  }
  if (width > container.Widget->width())
    Widen(*container.Widget, width - container.Widget->width());
}

void TLabelRoom::Widen(QWidget& widget, int by) {
  const int width = widget.width() + by;
  // A fixed width stays fixed.
  if (widget.minimumWidth() == widget.width()) widget.setMinimumWidth(width);
  if (widget.maximumWidth() < width) widget.setMaximumWidth(width);
  widget.resize(width, widget.height());
  FollowBox(widget);
  const TContainer* container = ContainerOf(&widget);
  if (!container) return;
  for (const TGrowing& growing : container->Growing) {
    const int missing = width - growing.Gap - (growing.Widget->geometry().right() + 1);
    if (missing > 0) Widen(*growing.Widget, missing);
  }
  for (QWidget* control : container->Following) Shift(*control, by);
}

bool TLabelRoom::Grows(const TContainer& container, const QWidget* control) {
  return std::any_of(container.Growing.begin(), container.Growing.end(),
                     [control](const TGrowing& growing) { return growing.Widget == control; });
}

const TLabelRoom::TContainer* TLabelRoom::ContainerOf(const QWidget* widget) const {
  for (const TContainer& container : containers_) {
    if (container.Widget == widget) return &container;
  }
  return nullptr;
}
