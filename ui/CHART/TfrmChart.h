// The Chart window: the growth of the types, the hapax legomena and the selected count of the
// last calculation that gave a result and the spectrum of its planned corpus, and the observed
// growth and the backtest of a counted corpus, on three tabs defined in TfrmChart.ui, each
// drawn by its own builder (GrowthTab.h, FrequenciesTab.h for the Spectrum tab, CheckTab.h);
// saved as PNG or SVG images of the view on screen or as the command line's CSV tables
// (ChartSave.h). Created hidden at start-up, owned by the main window, and only ever hidden
// again. Qt Widgets, Qt Charts and the core's tables.
#pragma once

#include <QWidget>

#include <memory>
#include <optional>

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
  // A new count, whose figures the current corpus's boxes now hold: its observed growth joins
  // the model's on the Growth tab (or stands alone), and its backtest fills the Check tab;
  // `observed` is null for a frequency list, which has no order to grow or check along. A result
  // of another current corpus goes: every tab shows the counted one.
  void ShowCount(const quorsel::TCorpusFigures& whole,
                 std::shared_ptr<const TObservedCorpus> observed);
  // Whether the current corpus's boxes hold the counted figures: the observed growth is drawn
  // only while they do.
  void ShowCountInBoxes(bool held);
  const TObservedCorpus* Observed() const { return observed_.get(); }
  // A calculation or a count has given the window something to show, or to say why a tab is
  // empty: Chart opens it.
  bool HasContents() const { return plan_ || counted_; }

  // Writes the view of the current tab to `path`: its image, or its numbers as the CSV table of
  // the command line. A failure, or a tab with nothing to save, is reported in a message box and
  // leaves nothing under `path` (an existing file stays as it was).
  bool Save(const QString& path, TExport format);
  // Saves under the name chosen in Save… in the chosen filter's format. When the name gains the
  // filter's ending and a file of that name exists, which the file dialog did not ask about, the
  // user is asked first; false when the answer is no or the saving failed.
  bool SaveChosen(const QString& chosen, const QString& filter);
  // Why the tab has nothing to save; empty when it has something.
  QString EmptyTabReason(int tab) const;
  // The format of a file name's extension; PNG when it has none of the three.
  static TExport ExportOf(const QString& path) { return quorsel::chart::ExportOf(path); }

 public slots:
  void LogAxesClick();
  void BtnSaveClick();
  void BtnCloseClick();

 protected:
  // A new font gives the window the minimum size its texts take in it.
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The folder the last Save… wrote to; empty before the first.
  QString saveFolder_;
  // The .ui's minimum size, grown by as much as the views' font is wider and taller than the
  // .ui's own.
  void FitMinimumSize();
  void BuildGrowth();
  void BuildCheck();
  // Save… is there for a tab with something to save.
  void EnableSave();
  // What the Growth tab shows: the plan, and the observed corpus when its growth belongs there.
  quorsel::chart::TGrowthContents GrowthContents() const;
  // Why the Growth tab draws nothing, in lines; empty when it draws something.
  QString GrowthEmptyReason() const;

  std::shared_ptr<const TPlanRecord> plan_;
  std::shared_ptr<const TObservedCorpus> observed_;
  // The figures of the last count, with or without an observed growth.
  std::optional<quorsel::TCorpusFigures> counted_;
  bool countInBoxes_ = false;
  // The minimum size of the .ui, for its font.
  QSize designMinimum_;
};

extern TfrmChart* frmChart;
