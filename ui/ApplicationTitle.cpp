/*
 * Builds a title from the running executable's file name.
 */
#include "ui/ApplicationTitle.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace quorsel::ui {

QString ApplicationTitle() {
  const QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
  // Cuts at the first dot: "ABC.x.exe" gives "ABC", returned as "Abc".
  const QString stem = name.section(QLatin1Char('.'), 0, 0);
  return stem.left(1) + stem.mid(1).toLower();
}

}  // namespace quorsel::ui
