/*
 * Builds the text of an error report and shows it in a critical box unless the message sink took
 * it.
 */
#include "ui/ErrorReport.h"

#include "command/Messages.h"
#include "ui/MessageBox.h"
#include "ui/MessageSink.h"

namespace quorsel::ui {

void ShowErrorReport(const QString& message) {
  const QString text = QString::fromStdString(ErrorReportText(message.toStdString()));
  if (SentToSink(text, true)) return;
  ShowBox(QMessageBox::Critical, text);
}

}  // namespace quorsel::ui
