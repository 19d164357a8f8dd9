#include "ui/Startup.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QTimer>

#include <future>
#include <vector>

#include "ui/CHART/TfrmChart.h"
#include "ui/EnterFilter.h"
#include "ui/INFO/TfrmInfo.h"
#include "ui/WindowFont.h"

namespace quorsel::ui {

namespace {

// Makes the Chart window once the main window has painted: the first look at the program does
// not wait for a window that has nothing to show before the first calculation. It takes a few
// milliseconds, so it exists long before a calculation can end.
class TAfterFirstPaint : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      watched->removeEventFilter(this);
      QTimer::singleShot(0, Hlavni, [] {
        if (!frmChart) frmChart = new TfrmChart(Hlavni);
      });
      deleteLater();
    }
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

std::unique_ptr<THlavni> CreateWindows() {
  PressFocusedButtonsOnEnter();
  auto main = std::make_unique<THlavni>();
  Hlavni = main.get();
  frmInfo = new TfrmInfo(Hlavni);
  frmChart = new TfrmChart(Hlavni);
  return main;
}

std::unique_ptr<THlavni> ShowWindows() {
  // Decoding the icon's images takes about as long as creating the window: it runs meanwhile, on
  // a thread of its own (images, unlike pixmaps, may be made off the window thread).
  // On Windows Qt watches a thread it did not start, once an image is made on it, and under
  // Wine that watch kept the ended program from exiting: the images are decoded on the window's
  // thread there, when they are asked for.
#ifdef _WIN32
  constexpr std::launch kIconLaunch = std::launch::deferred;
#else
  constexpr std::launch kIconLaunch = std::launch::async;
#endif
  std::future<std::vector<QImage>> iconImages = std::async(kIconLaunch, [] {
    std::vector<QImage> images;
    for (int size : {16, 24, 32, 48, 256}) {
      images.emplace_back(QStringLiteral(":/quorsel/icons/quorsel-%1.png").arg(size));
    }
    return images;
  });
  ProvideWindowFont();
  PressFocusedButtonsOnEnter();
  auto main = std::make_unique<THlavni>();
  Hlavni = main.get();
  frmInfo = new TfrmInfo(Hlavni);
  Hlavni->installEventFilter(new TAfterFirstPaint(Hlavni));
  QIcon icon;
  for (const QImage& image : iconImages.get()) {
    if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
  }
  QApplication::setWindowIcon(icon);
  Hlavni->show();
  return main;
}

}  // namespace quorsel::ui
