// Times the program's start-up against a minimal Qt Widgets window of the same size: from the
// start of a fresh process to the first paint of its window. Rounds alternate between the two,
// each in a process of its own; the medians and the median of the per-round ratios are printed.
// Needs a display (bench/startup.sh provides a virtual one).
// Usage: quorsel-startup-bench [rounds]
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "ui/Startup.h"
#include "ui/WindowFont.h"

namespace {

using quorsel::bench::Median;

// Writes a line to standard output at the first paint of `window`, then ends the program.
class TFirstPaint : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !seen_) {
      seen_ = true;
      std::puts("painted");
      std::fflush(stdout);
      QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  bool seen_ = false;
};

int RunWindow(int argc, char* argv[], bool quorsel) {
  if (quorsel) quorsel::ui::StartReadingFontConfiguration();  // as the program's main() does
  QApplication application(argc, argv);
  TFirstPaint firstPaint;
  std::unique_ptr<QWidget> window;
  if (quorsel) {
    window = quorsel::ui::ShowWindows();
  } else {
    window = std::make_unique<QWidget>();
    window->resize(484, 347);  // the main window's size
    window->show();
  }
  window->installEventFilter(&firstPaint);
  return QApplication::exec();
}

// Milliseconds from starting `mode` in a new process to its first paint.
double TimeOne(const QString& program, const QString& mode) {
  QProcess child;
  QElapsedTimer clock;
  clock.start();
  child.start(program, {mode});
  while (!child.canReadLine()) {
    if (!child.waitForReadyRead(30000)) {
      std::fprintf(stderr, "%s gave no window\n", qPrintable(mode));
      std::exit(1);
    }
  }
  const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
  child.waitForFinished(30000);
  return ms;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc > 1 && argv[1] == QStringLiteral("--window=minimal"))
    return RunWindow(argc, argv, false);
  if (argc > 1 && argv[1] == QStringLiteral("--window=quorsel")) return RunWindow(argc, argv, true);

  const int rounds = argc > 1 ? std::atoi(argv[1]) : 15;
  QCoreApplication application(argc, argv);
  const QString program = QCoreApplication::applicationFilePath();
  TimeOne(program, QStringLiteral("--window=minimal"));  // warms the file cache for both
  TimeOne(program, QStringLiteral("--window=quorsel"));
  std::vector<double> minimal, quorsel, ratios;
  for (int round = 0; round < rounds; ++round) {
    minimal.push_back(TimeOne(program, QStringLiteral("--window=minimal")));
    quorsel.push_back(TimeOne(program, QStringLiteral("--window=quorsel")));
    ratios.push_back(quorsel.back() / minimal.back());
  }
  std::printf("start-up to first paint, median of %d rounds\n", rounds);
  std::printf("  minimal Qt Widgets window %8.1f ms\n", Median(minimal));
  std::printf("  Quorsel main window       %8.1f ms\n", Median(quorsel));
  std::printf("  ratio (median per round)  %8.3f\n", Median(ratios));
  return 0;
}
