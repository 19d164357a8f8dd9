/*
 * Keeps a number format made from the system's decimal symbol and makes it anew when a
 * LocaleChange event reaches the application object, which this object watches as an event filter.
 */
#include "ui/TRegionalSettings.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLocale>

namespace quorsel::ui {

TRegionalSettings::TRegionalSettings(std::function<QString()> decimalPoint, QObject* parent)
    : QObject(parent), decimalPoint_(std::move(decimalPoint)) {
  Read();
  // Without an application object no filter is installed, and the format stays as first read.
  if (QCoreApplication* application = QCoreApplication::instance()) {
    application->installEventFilter(this);
  }
}

bool TRegionalSettings::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::LocaleChange && watched == QCoreApplication::instance()) Read();
  return QObject::eventFilter(watched, event);
}

QString TRegionalSettings::SystemDecimalPoint() { return QLocale::system().decimalPoint(); }

void TRegionalSettings::Read() {
  format_ = NumberFormatFromDecimalPoint(decimalPoint_().toStdString());
}

}  // namespace quorsel::ui
