// The main window: the six boxes, the mode list and the Calculate button, defined in
// THlavni.ui. The handlers read the widgets, call the core's Calculate command and write the
// widgets; the solver runs on a thread of its own (TSolverRun) while the window stays alive.
// Qt Widgets and the core.
#pragma once

#include <QTimer>
#include <QWidget>

#include <chrono>
#include <memory>

#include "command/Calculate.h"
#include "ui/Platform.h"
#include "ui/TSolverRun.h"
#include "ui_THlavni.h"

class THlavni : public QWidget, public Ui::THlavni {
  Q_OBJECT

 public:
  explicit THlavni(QWidget* parent = nullptr);
  ~THlavni() override;

  bool Calculating() const { return run_ != nullptr; }

 signals:
  // A Calculate command has ended: stopped, written, cancelled or failed.
  void CalculationFinished();

 public slots:
  void PocitejClick();
  // The box normaliser of all six boxes.
  void LabeKolikratChange();
  void BtnInfoClick();
  void BtnChartClick();
  void BtnCancelClick();

 private:
  void SolverFinished(const quorsel::TSolveOrder& order, const quorsel::TNumberFormat& format,
                      const TSolveOutcome& outcome);
  void SetCalculating(bool calculating);
  void ShowProgress();

  quorsel::ui::TRegionalSettings regionalSettings_;
  std::unique_ptr<TSolverRun> run_;
  QTimer progressTimer_;
  std::chrono::steady_clock::time_point started_;
  QWidget* focusBefore_ = nullptr;
};

// The main window of the program, filled at start-up (the Info window is frmInfo).
extern THlavni* Hlavni;
