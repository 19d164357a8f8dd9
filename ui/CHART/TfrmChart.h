// The Chart window: the growth of the types, the hapax legomena and the selected count of the
// last calculation that gave a result and the spectrum of its planned corpus, and the observed
// growth and the backtest of a counted corpus, on three tabs defined in TfrmChart.ui, each drawn
// by its own builder (GrowthTab.h, SpectrumTab.h, CheckTab.h); saved as PNG or SVG images of the
// view on screen or as the command line's CSV tables (ChartSave.h). Created hidden at start-up,
// owned by the main window, and only ever hidden again. Qt Widgets, Qt Charts and the core's
// tables.
#pragma once

#include <QWidget>

#include <memory>

#include "ui/CHART/ChartSave.h"
#include "ui/CHART/GrowthTab.h"
#include "ui/TCountRun.h"
#include "ui/TPlanRecord.h"
#include "ui_TfrmChart.h"

class TfrmChart : public QWidget, public Ui::TfrmChart {
  Q_OBJECT

 public:
  using TExport = quorsel::chart::TExport;

  explicit TfrmChart(QWidget* parent = nullptr);

  // Replaces the window's contents with those of a new result.
  void ShowPlan(std::shared_ptr<const TPlanRecord> plan);
  const TPlanRecord* Plan() const { return plan_.get(); }
  // The counted corpus: its observed growth joins the model's on the Growth tab while the
  // result's current corpus is that corpus (or alone before a result), and its backtest fills
  // the Check tab. Null forgets it.
  void ShowObserved(std::shared_ptr<const TObservedCorpus> observed);
  const TObservedCorpus* Observed() const { return observed_.get(); }

  // Writes the view of the current tab to `path`: its image, or its numbers as the CSV table of
  // the command line. A failure is reported in a message box and leaves nothing under `path`
  // (an existing file stays as it was).
  bool Save(const QString& path, TExport format);
  // The format of a file name's extension; PNG when it has none of the three.
  static TExport ExportOf(const QString& path) { return quorsel::chart::ExportOf(path); }

 public slots:
  void LogAxesClick();
  void BtnSaveClick();
  void BtnCloseClick();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildGrowth();
  void BuildCheck();
  // What the Growth tab shows: the plan, and the observed corpus when its growth belongs there.
  quorsel::chart::TGrowthContents GrowthContents() const;

  std::shared_ptr<const TPlanRecord> plan_;
  std::shared_ptr<const TObservedCorpus> observed_;
};

extern TfrmChart* frmChart;
