// The message operation, and the modal box it and the error report show: centred on the work
// area, its text broken at spaces only (and inside a word too wide for it), copied without the
// marks that do so. Qt Widgets; the message sink.
#pragma once

#include <QMessageBox>
#include <QString>

namespace quorsel::ui {

// The message operation: a modal box with the text, the application title as caption, no icon
// and one default "OK" button, centred on the work area of the screen of the active window once
// its final size is known (a long text wraps and makes the box taller). Returns when the user has
// dismissed it.
void ShowMessage(const QString& text);

// A modal box with `icon`, the text and one default "OK" button, as ShowMessage describes.
void ShowBox(QMessageBox::Icon icon, const QString& text);

}  // namespace quorsel::ui
