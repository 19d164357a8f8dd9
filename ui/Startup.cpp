#include "ui/Startup.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <future>
#include <vector>

#include "ui/CHART/TfrmChart.h"
#include "ui/INFO/TfrmInfo.h"
#include "ui/Platform.h"

namespace quorsel::ui {

std::unique_ptr<THlavni> CreateWindows() {
  auto main = std::make_unique<THlavni>();
  Hlavni = main.get();
  frmInfo = new TfrmInfo(Hlavni);
  frmChart = new TfrmChart(Hlavni);
  return main;
}

std::unique_ptr<THlavni> ShowWindows() {
  // Decoding the icon's images takes about as long as creating the windows: it runs meanwhile, on
  // a thread of its own (images, unlike pixmaps, may be made off the window thread).
  std::future<std::vector<QImage>> iconImages = std::async(std::launch::async, [] {
    std::vector<QImage> images;
    for (int size : {16, 24, 32, 48, 256}) {
      images.emplace_back(QStringLiteral(":/quorsel/icons/quorsel-%1.png").arg(size));
    }
    return images;
  });
  ProvideWindowFont();
  std::unique_ptr<THlavni> windows = CreateWindows();
  QIcon icon;
  for (const QImage& image : iconImages.get()) {
    if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
  }
  QApplication::setWindowIcon(icon);
  Hlavni->show();
  return windows;
}

}  // namespace quorsel::ui
