#include "ui/TLabeledEdit.h"

#include <QEvent>

TLabeledEdit::TLabeledEdit(QWidget* parent) : QLineEdit(parent), label_(new QLabel(parent)) {
  label_->setBuddy(this);
}

void TLabeledEdit::SetLabelText(const QString& text) {
  label_->setText(text);
  PlaceLabel();
}

void TLabeledEdit::moveEvent(QMoveEvent* event) {
  QLineEdit::moveEvent(event);
  PlaceLabel();
}

void TLabeledEdit::resizeEvent(QResizeEvent* event) {
  QLineEdit::resizeEvent(event);
  PlaceLabel();
}

void TLabeledEdit::changeEvent(QEvent* event) {
  QLineEdit::changeEvent(event);
  switch (event->type()) {
    case QEvent::ParentChange:
      label_->setParent(parentWidget());
      label_->setVisible(!isHidden());
      PlaceLabel();
      break;
    case QEvent::EnabledChange:
      label_->setEnabled(isEnabled());
      break;
    case QEvent::FontChange:
      label_->setFont(font());
      PlaceLabel();
      break;
    default:
      break;
  }
}

void TLabeledEdit::PlaceLabel() {
  label_->adjustSize();
  const QRect box = geometry();
  label_->move(box.right() + 1 + kLabelSpacing, box.top() + (box.height() - label_->height()) / 2);
}
