// The guard around the windows' event handlers. The standard library and the error report.
#pragma once

#include <QString>

#include <exception>

#include "ui/ErrorReport.h"

namespace quorsel::ui {

// Runs an event handler; an exception that escapes it abandons the rest of the handler and goes
// to the default error report, after which the program goes on.
template <class THandler>
void Guarded(THandler&& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    ShowErrorReport(QString::fromStdString(error.what()));
  }
}

}  // namespace quorsel::ui
