// Start-up: the application object, the main window, the hidden Info window, the message loop.
// The program ends when the main window is closed.
#include <QApplication>
#include <QIcon>

#include "ui/INFO/TfrmInfo.h"
#include "ui/Platform.h"
#include "ui/THlavni.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  quorsel::ui::ProvideWindowFont();
  QIcon icon;
  for (int size : {16, 24, 32, 48, 256}) {
    icon.addFile(QStringLiteral(":/quorsel/icons/quorsel-%1.png").arg(size));
  }
  QApplication::setWindowIcon(icon);

  THlavni main;
  Hlavni = &main;
  // Owned by the main window: kept in front of it, without a taskbar button of its own, and
  // destroyed with it.
  frmInfo = new TfrmInfo(Hlavni);

  Hlavni->show();
  const int status = QApplication::exec();
  frmInfo = nullptr;
  Hlavni = nullptr;
  return status;
}
