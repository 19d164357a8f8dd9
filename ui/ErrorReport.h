// The default error report. Qt Core; the message box, the message sink and the command layer's
// text of the report.
#pragma once

#include <QString>

namespace quorsel::ui {

// The default error report: a modal error box with the message and the full-stop rule.
void ShowErrorReport(const QString& message);

}  // namespace quorsel::ui
