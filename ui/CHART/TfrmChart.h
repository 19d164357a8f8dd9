// The Chart window: the growth of the types, the hapax legomena and the selected count of the
// last calculation that gave a result, and the spectrum of its planned corpus, on two tabs
// defined in TfrmChart.ui; saved as PNG or SVG images of the view on screen or as the command
// line's CSV tables. Created hidden at start-up, owned by the main window, and only ever hidden
// again. Qt Widgets, Qt Charts, Qt SVG and the core's tables.
#pragma once

#include <QCategoryAxis>
#include <QWidget>

#include <memory>

#include "ui/TPlanRecord.h"
#include "ui_TfrmChart.h"

class TfrmChart : public QWidget, public Ui::TfrmChart {
  Q_OBJECT

 public:
  enum class TExport { Png, Svg, Csv };

  explicit TfrmChart(QWidget* parent = nullptr);

  // Replaces the window's contents with those of a new result.
  void ShowPlan(std::shared_ptr<const TPlanRecord> plan);
  const TPlanRecord* Plan() const { return plan_.get(); }

  // Writes the view of the current tab to `path`: its image, or its numbers as the CSV table of
  // the command line. A failure is reported in a message box and leaves nothing under `path`
  // (an existing file stays as it was).
  bool Save(const QString& path, TExport format);
  // The format of a file name's extension; PNG when it has none of the three.
  static TExport ExportOf(const QString& path);

 public slots:
  void LogAxesClick();
  void BtnSaveClick();
  void BtnCloseClick();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildGrowth();
  void BuildSpectrum();
  // The axes' labels are as many as fit the view: chosen again when its size changes.
  void SetGrowthAxes();
  QCategoryAxis* SpectrumCountAxis() const;
  void FitSpectrumAxis();
  void ShowGrowthPosition(QPointF value);
  void ShowSpectrumPosition(QPointF value);

  std::shared_ptr<const TPlanRecord> plan_;
};

extern TfrmChart* frmChart;
