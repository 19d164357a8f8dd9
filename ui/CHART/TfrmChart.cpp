#include "ui/CHART/TfrmChart.h"

#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include "command/Backtest.h"
#include "command/Tables.h"
#include "ui/CHART/ChartAxes.h"
#include "ui/CHART/CheckTab.h"
#include "ui/CHART/SpectrumTab.h"
#include "ui/Platform.h"

TfrmChart* frmChart = nullptr;

namespace {

// Half the width of the growth chart's largest marker (10 pixels) and one pixel more.
constexpr double kMarkerReach = 6.0;

}  // namespace

// A tool window of its owner, as the Info window is: kept in front of it, minimised and restored
// with it by the window manager, without a taskbar entry of its own.
TfrmChart::TfrmChart(QWidget* parent) : QWidget(parent, Qt::Tool) {
  setupUi(this);
  for (QChartView* view : {GrowthView, SpectrumView, CheckView}) {
    view->setRenderHint(QPainter::Antialiasing);
    view->viewport()->setMouseTracking(true);
    view->viewport()->installEventFilter(this);
  }
  connect(LogAxes, &QCheckBox::toggled, this, &TfrmChart::LogAxesClick);
  connect(BtnSave, &QPushButton::clicked, this, &TfrmChart::BtnSaveClick);
  connect(BtnClose, &QPushButton::clicked, this, &TfrmChart::BtnCloseClick);
  connect(Tabs, &QTabWidget::currentChanged, this, [this](int tab) {
    LogAxes->setEnabled(tab == 0);  // the spectrum's count axis is always logarithmic
    Position->clear();
  });
}

void TfrmChart::ShowPlan(std::shared_ptr<const TPlanRecord> plan) {
  plan_ = std::move(plan);
  Position->clear();
  BuildGrowth();
  quorsel::chart::BuildSpectrum(SpectrumView, plan_.get());
}

void TfrmChart::ShowObserved(std::shared_ptr<const TObservedCorpus> observed) {
  observed_ = std::move(observed);
  Position->clear();
  BuildGrowth();
  BuildCheck();
}

quorsel::chart::TGrowthContents TfrmChart::GrowthContents() const {
  const TObservedCorpus* observed = observed_.get();
  if (observed && plan_ && !IsCountedCorpus(plan_->Call, observed->Whole)) observed = nullptr;
  return {plan_.get(), observed, LogAxes->isChecked()};
}

void TfrmChart::BuildGrowth() { quorsel::chart::BuildGrowth(GrowthView, GrowthContents()); }

void TfrmChart::BuildCheck() { quorsel::chart::BuildCheck(CheckView, CheckTable, observed_.get()); }

void TfrmChart::LogAxesClick() {
  BuildGrowth();
  Position->clear();
}

bool TfrmChart::Save(const QString& path, TExport format) {
  QChartView* view = Tabs->currentIndex() == 0   ? GrowthView
                     : Tabs->currentIndex() == 1 ? SpectrumView
                                                 : CheckView;
  std::string table;
  if (format == TExport::Csv) {
    if (view == CheckView) {
      table = observed_ ? quorsel::BacktestTable(observed_->Check) : std::string();
    } else if (plan_) {
      table = view == GrowthView ? quorsel::PathTable(plan_->Path)
                                 : quorsel::SpectrumTable(plan_->Spectrum);
    } else if (view == GrowthView && observed_) {
      table = quorsel::CountCurveTable(observed_->Curve);
    }
  }
  QString reason;
  const bool written = quorsel::chart::SaveView(view, path, format, windowTitle(), table, reason);
  if (!written) {
    quorsel::ui::ShowMessage(QStringLiteral("The chart could not be saved to %1.\n%2")
                                 .arg(QDir::toNativeSeparators(path), reason));
  }
  return written;
}

void TfrmChart::BtnSaveClick() {
  const QString png = QStringLiteral("PNG image (*.png)"),
                svg = QStringLiteral("SVG image (*.svg)"),
                csv = QStringLiteral("CSV table (*.csv)");
  QFileDialog dialog(this, QStringLiteral("Save"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilters({png, svg, csv});
  dialog.setDefaultSuffix(QStringLiteral("png"));
  connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& filter) {
    dialog.setDefaultSuffix(filter == svg   ? QStringLiteral("svg")
                            : filter == csv ? QStringLiteral("csv")
                                            : QStringLiteral("png"));
  });
  quorsel::ui::FitOnScreen(&dialog, this);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const QString path = dialog.selectedFiles().constFirst();
  Save(path, quorsel::chart::ExportOf(path));
}

void TfrmChart::BtnCloseClick() { hide(); }

void TfrmChart::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    hide();
    return;
  }
  QWidget::keyPressEvent(event);
}

bool TfrmChart::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseMove) {
    const QPointF at = static_cast<QMouseEvent*>(event)->position();
    for (QChartView* view : {GrowthView, SpectrumView}) {
      if (watched != view->viewport() || view->chart()->series().isEmpty() || !plan_) continue;
      QChart* chart = view->chart();
      const QPointF value =
          chart->mapToValue(view->mapToScene(at.toPoint()), chart->series().constLast());
      // The markers at the plot's ends reach past its edges by half their width: the mouse on
      // any of their pixels finds their point.
      const QRectF hoverArea = chart->plotArea().adjusted(-kMarkerReach, 0.0, kMarkerReach, 0.0);
      if (!hoverArea.contains(view->mapToScene(at.toPoint()))) {
        Position->clear();
      } else if (view == GrowthView) {
        Position->setText(quorsel::chart::GrowthPositionText(
            *plan_, quorsel::chart::ValueAt(value.x(), LogAxes->isChecked())));
      } else {
        Position->setText(quorsel::chart::SpectrumPositionText(*plan_, value.x()));
      }
    }
  } else if (event->type() == QEvent::Leave) {
    Position->clear();
  } else if (event->type() == QEvent::Resize) {
    // The labels that fit depend on the view's size.
    if (watched == GrowthView->viewport()) {
      quorsel::chart::FitGrowthAxes(GrowthView, GrowthContents());
    } else if (watched == SpectrumView->viewport()) {
      quorsel::chart::FitSpectrumAxis(SpectrumView, plan_.get());
    } else if (watched == CheckView->viewport()) {
      QTimer::singleShot(0, this, &TfrmChart::BuildCheck);
    }
  }
  return QWidget::eventFilter(watched, event);
}
