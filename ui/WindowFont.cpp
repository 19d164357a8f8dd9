/*
 * Reads the font configuration on a second thread during start-up, waits for it before the first
 * font query, then adds Tahoma from files if no family has that name.
 */
#include "ui/WindowFont.h"

#include <QFileInfo>
#include <QFontDatabase>

#include <future>

#ifdef QUORSEL_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace quorsel::ui {

namespace {

std::future<void>& FontConfiguration() {
  static std::future<void> reading;
  return reading;
}

}  // namespace

void StartReadingFontConfiguration() {
#ifdef QUORSEL_HAVE_FONTCONFIG
  // The configuration is shared and built once; Qt's own FcInit() later finds it ready.
  FontConfiguration() = std::async(std::launch::async, [] { FcInit(); });
#endif
}

void ProvideWindowFont() {
  // The future is empty when no reading was started, and wait() on an empty one is undefined,
  // hence valid() first.
  if (FontConfiguration().valid()) FontConfiguration().wait();
  if (QFontDatabase::families().contains(QStringLiteral("Tahoma"))) return;
  for (const char* file :
       {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"}) {
    if (QFileInfo::exists(QString::fromLatin1(file))) {
      QFontDatabase::addApplicationFont(QString::fromLatin1(file));
    }
  }
}

}  // namespace quorsel::ui
