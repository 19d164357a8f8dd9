#include "ui/CHART/TfrmChart.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "command/Backtest.h"
#include "command/Tables.h"
#include "ui/CHART/ChartAxes.h"
#include "ui/CHART/CheckTab.h"
#include "ui/CHART/FrequenciesTab.h"
#include "ui/MessageBox.h"
#include "ui/WindowPlacement.h"

// Null at first; the constructor does not set it, so whoever creates the window has to.
TfrmChart* frmChart = nullptr;

namespace {

// Half the width of the growth chart's largest marker (10 pixels) and one pixel more.
constexpr double kMarkerReach = 6.0;

}  // namespace

// A tool window of its owner, as the Info window is: kept in front of it, minimised and restored
// with it by the window manager, without a taskbar entry of its own.
TfrmChart::TfrmChart(QWidget* parent) : QWidget(parent, Qt::Tool) {
  setupUi(this);
  designMinimum_ = minimumSize();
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
    EnableSave();
  });
  BuildGrowth();
  BuildCheck();
  quorsel::chart::BuildSpectrum(SpectrumView, nullptr);
}

// Leaves the count alone: if it belongs to another corpus, GrowthContents keeps it off the Growth
// tab while the Check tab still shows it.
void TfrmChart::ShowPlan(std::shared_ptr<const TPlanRecord> plan) {
  plan_ = std::move(plan);
  Position->clear();
  BuildGrowth();
  quorsel::chart::BuildSpectrum(SpectrumView, plan_.get());
  EnableSave();
}

// The members are set before anything is drawn, because BuildGrowth reads them through
// GrowthContents. `counted_` is filled even when `observed` is null; that is how EmptyTabReason
// tells a frequency list from no count at all.
void TfrmChart::ShowCount(const quorsel::TCorpusFigures& whole,
                          std::shared_ptr<const TObservedCorpus> observed) {
  observed_ = std::move(observed);
  counted_ = whole;
  countInBoxes_ = true;
  Position->clear();
  // Compared with `whole`, since `observed` may be null. The spectrum shows the plan alone, so it
  // is redrawn only when the plan goes.
  if (plan_ && !IsCountedCorpus(plan_->Call, whole)) {
    plan_.reset();
    quorsel::chart::BuildSpectrum(SpectrumView, nullptr);
  }
  BuildGrowth();
  BuildCheck();
}

// The Check tab does not depend on this flag and is not rebuilt; an unchanged flag returns early
// and spares the chart a rebuild.
void TfrmChart::ShowCountInBoxes(bool held) {
  if (held == countInBoxes_) return;
  countInBoxes_ = held;
  Position->clear();
  BuildGrowth();
}

quorsel::chart::TGrowthContents TfrmChart::GrowthContents() const {
  const TObservedCorpus* observed = countInBoxes_ ? observed_.get() : nullptr;
  if (observed && plan_ && !IsCountedCorpus(plan_->Call, observed->Whole)) observed = nullptr;
  return {plan_.get(), observed, LogAxes->isChecked(), GrowthEmptyReason()};
}

QString TfrmChart::GrowthEmptyReason() const {
  if (plan_ || (observed_ && countInBoxes_)) return {};
  if (observed_) {
    return QStringLiteral(
        "The boxes no longer hold the counted corpus:\nits growth shows again when they do,\nthe "
        "model's once Calculate gives a result.");
  }
  if (counted_) {
    return QStringLiteral(
        "A frequency list has no order: its growth\ncannot be drawn. Calculate from its figures\n"
        "for the model's growth.");
  }
  return QStringLiteral(
      "No calculation yet: the growth shows here\nonce Calculate gives a result\nor Count… counts "
      "a corpus.");
}

void TfrmChart::BuildGrowth() {
  quorsel::chart::BuildGrowth(GrowthView, GrowthContents());
  EnableSave();
}

void TfrmChart::BuildCheck() {
  quorsel::chart::BuildCheck(CheckView, CheckTable, observed_.get(), counted_.has_value());
  EnableSave();
}

QString TfrmChart::EmptyTabReason(int tab) const {
  if (tab == 0) return GrowthEmptyReason().replace(QLatin1Char('\n'), QLatin1Char(' '));
  if (tab == 1) {
    if (!plan_)
      return QStringLiteral("The Spectrum tab shows the planned corpus of a calculation.");
    if (plan_->Spectrum.empty()) return QStringLiteral("This calculation has no spectrum.");
    return {};
  }
  if (!observed_) {
    return counted_ ? QStringLiteral("A frequency list has no order to check the model along.")
                    : QStringLiteral("The Check tab shows the backtest of a counted corpus.");
  }
  if (observed_->Check.empty()) return QStringLiteral("The corpus is too small to check.");
  return {};
}

// An empty reason both enables the button and clears its tooltip; otherwise the tooltip says why
// the button is off.
void TfrmChart::EnableSave() {
  const QString reason = EmptyTabReason(Tabs->currentIndex());
  BtnSave->setEnabled(reason.isEmpty());
  BtnSave->setToolTip(reason);
}

void TfrmChart::LogAxesClick() {
  BuildGrowth();
  Position->clear();
}

bool TfrmChart::Save(const QString& path, TExport format) {
  QChartView* view = Tabs->currentIndex() == 0   ? GrowthView
                     : Tabs->currentIndex() == 1 ? SpectrumView
                                                 : CheckView;
  if (const QString reason = EmptyTabReason(Tabs->currentIndex()); !reason.isEmpty()) {
    quorsel::ui::ShowMessage(QStringLiteral("There is nothing to save to %1.\n%2")
                                 .arg(QDir::toNativeSeparators(path), reason));
    return false;
  }
  std::string table;
  if (format == TExport::Csv) {
    if (view == CheckView) {
      table = observed_ ? quorsel::BacktestTable(observed_->Check) : std::string();
    } else if (view == GrowthView) {
      // What the tab draws, every series of it, on linear axes, whose points are the values.
      QChartView linear;
      quorsel::chart::TGrowthContents contents = GrowthContents();
      contents.Log = false;
      quorsel::chart::BuildGrowth(&linear, contents);
      table = quorsel::chart::SeriesTable(linear.chart());
    } else if (plan_) {
      table = quorsel::SpectrumTable(plan_->Spectrum);
    }
  }
  // The Check tab's image holds its table as well as its plot.
  QWidget* shown = view == CheckView ? static_cast<QWidget*>(CheckPage) : view;
  QString reason;
  const bool written = quorsel::chart::SaveView(shown, path, format, windowTitle(), table, reason);
  if (!written) {
    quorsel::ui::ShowMessage(QStringLiteral("The chart could not be saved to %1.\n%2")
                                 .arg(QDir::toNativeSeparators(path), reason));
  }
  return written;
}

void TfrmChart::BtnSaveClick() {
  const QStringList filters = quorsel::chart::SaveFilters();
  QFileDialog dialog(this, QStringLiteral("Save"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilters(filters);
  dialog.setDefaultSuffix(QStringLiteral("png"));
  // Where the last chart went; before the first, the user's documents, never the folder of the
  // corpus's files that Add files last showed (Qt's own memory of the last folder).
  QString folder = saveFolder_;
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
    folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::homePath();
  }
  dialog.setDirectory(folder);
  // The tab's name; the dialog gives it the ending of the type chosen in its list.
  dialog.selectFile(Tabs->tabText(Tabs->currentIndex()).remove(QLatin1Char('&')).toLower() +
                    QStringLiteral(".png"));
  connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& filter) {
    dialog.setDefaultSuffix(filter == filters.value(1)   ? QStringLiteral("svg")
                            : filter == filters.value(2) ? QStringLiteral("csv")
                                                         : QStringLiteral("png"));
  });
  quorsel::ui::FitOnScreen(&dialog, this);
  const bool accepted = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
  // The window manager gives the focus back to the owner's main window, not to this tool window
  // the dialog came from.
  raise();
  activateWindow();
  if (!accepted) return;
  const QString chosen = dialog.selectedFiles().constFirst();
  saveFolder_ = QFileInfo(chosen).absolutePath();
  SaveChosen(chosen, dialog.selectedNameFilter());
}

// If "growth" becomes "growth.png" and that file exists, the question comes up with No as its
// default; a name that stays as chosen goes straight to Save.
bool TfrmChart::SaveChosen(const QString& chosen, const QString& filter) {
  const quorsel::chart::TSaveTarget target = quorsel::chart::SaveTargetOf(chosen, filter);
  if (target.Path != chosen && QFileInfo::exists(target.Path)) {
    const QMessageBox::StandardButton answer =
        QMessageBox::question(this, windowTitle(),
                              QStringLiteral("%1 already exists.\nDo you want to replace it?")
                                  .arg(QDir::toNativeSeparators(target.Path)),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes) return false;
  }
  return Save(target.Path, target.Format);
}

// Hiding keeps the plan, the count and the chosen tab for the next time the window is shown.
void TfrmChart::BtnCloseClick() { hide(); }

void TfrmChart::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange) FitMinimumSize();
  // A new style sheet gives every control its font in turn: the size is fitted once all have it.
  if (event->type() == QEvent::StyleChange) {
    QTimer::singleShot(0, this, &TfrmChart::FitMinimumSize);
  }
}

void TfrmChart::FitMinimumSize() {
  if (designMinimum_.isEmpty()) return;  // before setupUi has ended
  // The texts of the charts (titles, labels, legends) are in the views' font and take the room
  // of the minimum size; the margins between them do not grow, so this leaves some to spare.
  const QFontMetricsF design(QFont(QStringLiteral("Tahoma"), 8));
  const QFontMetricsF now(GrowthView->font());
  const double wider = std::max(1.0, now.averageCharWidth() / design.averageCharWidth());
  const double taller = std::max(1.0, now.height() / design.height());
  QSize grown(static_cast<int>(std::ceil(designMinimum_.width() * wider)),
              static_cast<int>(std::ceil(designMinimum_.height() * taller)));
  // Never beyond the screen (a large font at a scale factor of 2): a window that fits, if some
  // texts are cut, rather than buttons off the screen. The owner's frame stands for this one's.
  if (const QScreen* where = screen()) {
    QSize frame;
    if (const QWidget* owner = parentWidget()) {
      frame = owner->frameGeometry().size() - owner->geometry().size();
    }
    grown = grown.boundedTo(where->availableGeometry().size() - frame);
  }
  setMinimumSize(grown);
}

// A plain QWidget, unlike a QDialog, does nothing of its own on Escape.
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
      if (watched != view->viewport() || view->chart()->series().isEmpty()) continue;
      QChart* chart = view->chart();
      const QPointF value =
          chart->mapToValue(view->mapToScene(at.toPoint()), chart->series().constLast());
      // The markers at the plot's ends reach past its edges by half their width: the mouse on
      // any of their pixels finds their point.
      const QRectF hoverArea = chart->plotArea().adjusted(-kMarkerReach, 0.0, kMarkerReach, 0.0);
      if (!hoverArea.contains(view->mapToScene(at.toPoint()))) {
        Position->clear();
      } else if (view == GrowthView) {
        // An observed point under the mouse tells its figures; elsewhere the model's curves do.
        const QString observed = quorsel::chart::ObservedPositionText(
            view, GrowthContents(), view->mapToScene(at.toPoint()), kMarkerReach);
        if (!observed.isEmpty() || !plan_) {
          Position->setText(observed);
        } else {
          // Anywhere on an end's marker, its own figures, not its neighbour's.
          const double tokens = quorsel::chart::MarkerSize(
              view, *plan_, LogAxes->isChecked(), view->mapToScene(at.toPoint()), kMarkerReach,
              quorsel::chart::ValueAt(value.x(), LogAxes->isChecked()));
          Position->setText(quorsel::chart::GrowthPositionText(*plan_, tokens));
        }
      } else if (plan_) {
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
