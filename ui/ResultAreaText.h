// The result area's text as rich text, its lines apart and its figures bound to their units. Qt
// GUI.
#pragma once

#include <QFont>
#include <QString>

namespace quorsel::ui {

// `text` as the result area shows it in `font`: rich text whose lines stand apart by a fifth of
// a line more than the font's own spacing (Tahoma's digits touch the descenders of the line
// above), and with each figure
// bound to the unit after it, so that a line never breaks between them.
QString ResultAreaText(const QString& text, const QFont& font);

}  // namespace quorsel::ui
