#include "ui/Startup.h"

#include "ui/CHART/TfrmChart.h"
#include "ui/INFO/TfrmInfo.h"

namespace quorsel::ui {

std::unique_ptr<THlavni> CreateWindows() {
  auto main = std::make_unique<THlavni>();
  Hlavni = main.get();
  frmInfo = new TfrmInfo(Hlavni);
  frmChart = new TfrmChart(Hlavni);
  return main;
}

}  // namespace quorsel::ui
