// A single-line edit box with its own caption label to its right: the label sits 3 pixels right
// of the box, centred vertically on it, in the box's parent, and sizes itself to its text. The box
// takes text of any length, up to its first line break. Dropped files are not text to it: their
// drop goes on to the window it is in.
// Qt Widgets only.
#pragma once

#include <QLabel>
#include <QLineEdit>

class TLabeledEdit : public QLineEdit {
  Q_OBJECT
  Q_PROPERTY(QString labelText READ LabelText WRITE SetLabelText)

 public:
  static constexpr int kLabelSpacing = 3;

  explicit TLabeledEdit(QWidget* parent = nullptr);

  QLabel* EditLabel() const { return label_; }
  QString LabelText() const { return label_->text(); }
  void SetLabelText(const QString& text);
  // Sizes the label to its text and places it beside the box as the box stands now. The box does
  // this itself whenever it moves, resizes or changes its font on screen; a form that moves the
  // box while it is hidden, when Qt holds those events back, calls it too.
  void PlaceLabel();

 protected:
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;

 private:
  QLabel* label_;
};
