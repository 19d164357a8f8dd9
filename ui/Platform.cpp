#include "ui/Platform.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include "model/FloatArithmetic.h"

namespace quorsel::ui {

namespace {

TMessageSink& Sink() {
  static TMessageSink sink;
  return sink;
}

void ShowBox(QMessageBox::Icon icon, const QString& text) {
  QWidget* active = QApplication::activeWindow();
  QMessageBox box(icon, ApplicationTitle(), text, QMessageBox::Ok, active);
  box.setWindowModality(Qt::ApplicationModal);
  box.setDefaultButton(QMessageBox::Ok);
  box.setEscapeButton(QMessageBox::Ok);
  // Centred on the work area of the screen that shows the active window; an explicit position
  // keeps the dialog from centring itself over its parent.
  QScreen* screen = active ? active->screen() : QGuiApplication::primaryScreen();
  if (screen) {
    box.adjustSize();
    QRect frame = box.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    box.move(frame.topLeft());
  }
  box.exec();
}

}  // namespace

QString ApplicationTitle() {
  const QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
  const QString stem = name.section(QLatin1Char('.'), 0, 0);
  return stem.left(1) + stem.mid(1).toLower();
}

void ProvideWindowFont() {
  if (QFontDatabase::families().contains(QStringLiteral("Tahoma"))) return;
  for (const char* file :
       {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"}) {
    if (QFileInfo::exists(QString::fromLatin1(file))) {
      QFontDatabase::addApplicationFont(QString::fromLatin1(file));
    }
  }
}

void ShowMessage(const QString& text) {
  if (Sink()) {
    Sink()(text, false);
    return;
  }
  ShowBox(QMessageBox::NoIcon, text);
}

void ShowErrorReport(const QString& message) {
  const QString text = QString::fromStdString(ErrorReportText(message.toStdString()));
  if (Sink()) {
    Sink()(text, true);
    return;
  }
  ShowBox(QMessageBox::Critical, text);
}

void SetMessageSink(TMessageSink sink) { Sink() = std::move(sink); }

TRegionalSettings::TRegionalSettings(std::function<QString()> decimalPoint, QObject* parent)
    : QObject(parent), decimalPoint_(std::move(decimalPoint)) {
  Read();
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
