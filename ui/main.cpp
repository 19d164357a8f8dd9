// Start-up: the application object, the main window, the hidden Info and Chart windows, the
// message loop.
// The program ends when the main window is closed.
#include <QApplication>
#include <QIcon>

#include "ui/Platform.h"
#include "ui/Startup.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  quorsel::ui::ProvideWindowFont();
  QIcon icon;
  for (int size : {16, 24, 32, 48, 256}) {
    icon.addFile(QStringLiteral(":/quorsel/icons/quorsel-%1.png").arg(size));
  }
  QApplication::setWindowIcon(icon);

  const std::unique_ptr<THlavni> windows = quorsel::ui::CreateWindows();
  Hlavni->show();
  return QApplication::exec();
}
