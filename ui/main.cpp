// Start-up: the application object, the main window, the hidden Info and Chart windows, the
// message loop.
// The program ends when the main window is closed.
#include <QApplication>

#include "ui/Startup.h"
#include "ui/WindowFont.h"

int main(int argc, char* argv[]) {
  quorsel::ui::StartReadingFontConfiguration();
  QApplication application(argc, argv);
  const std::unique_ptr<THlavni> windows = quorsel::ui::ShowWindows();
  return QApplication::exec();
}
