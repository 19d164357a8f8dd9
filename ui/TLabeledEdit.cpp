#include "ui/TLabeledEdit.h"

#include <QDragEnterEvent>
#include <QEvent>
#include <QMimeData>
#include <QValidator>

#include <algorithm>
#include <limits>

namespace {

// Keeps a text up to its first line break (CR or LF), wherever the text comes from: a pasted
// "2000000\r\n" holds no invisible carriage return afterwards.
class TFirstLine : public QValidator {
 public:
  using QValidator::QValidator;

  State validate(QString& input, int& position) const override {
    qsizetype lineBreak = 0;
    while (lineBreak < input.size() && input[lineBreak] != u'\r' && input[lineBreak] != u'\n') {
      ++lineBreak;
    }
    if (lineBreak < input.size()) {
      input.truncate(lineBreak);
      position = std::min(position, static_cast<int>(lineBreak));
    }
    return Acceptable;
  }
};

}  // namespace

TLabeledEdit::TLabeledEdit(QWidget* parent) : QLineEdit(parent), label_(new QLabel(parent)) {
  label_->setBuddy(this);
  setMaxLength(std::numeric_limits<int>::max());  // any text, without Qt's 32767 default
  setValidator(new TFirstLine(this));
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

// File managers offer dropped files as URLs and as their text too: left to the box, it would
// type the URLs. Ignored here, the drag goes to the parents, up to one that takes files.
void TLabeledEdit::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) {
    event->ignore();
    return;
  }
  QLineEdit::dragEnterEvent(event);
}

void TLabeledEdit::PlaceLabel() {
  label_->adjustSize();
  const QRect box = geometry();
  label_->move(box.right() + 1 + kLabelSpacing, box.top() + (box.height() - label_->height()) / 2);
}
