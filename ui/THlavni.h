// The Czech names (StaryTokenu, ChcePocetTokenu, mód, …) are explained in docs/GLOSSARY.md.
// The main window: the six boxes, the mode list and the Calculate button, defined in
// THlavni.ui. The handlers read the widgets, call the core's Calculate command and write the
// widgets; the solver runs on a thread of its own (TSolverRun) while the window stays alive, and
// so does the count of a corpus (TCountRun) that fills the current corpus's boxes. While the
// boxes hold a corpus counted in reading order, the result area under the panel gives, beside
// each answer, the forecast with the growth exponent fitted to that corpus.
// Qt Widgets and the core.
#pragma once

#include <QTimer>
#include <QWidget>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "command/Calculate.h"
#include "ui/TCountRun.h"
#include "ui/TLabelRoom.h"
#include "ui/TRegionalSettings.h"
#include "ui/TSolverRun.h"
#include "ui_THlavni.h"

class TfrmCount;

class THlavni : public QWidget, public Ui::THlavni {
  Q_OBJECT

 public:
  explicit THlavni(QWidget* parent = nullptr);
  ~THlavni() override;

  // A calculation or a count runs.
  bool Calculating() const { return run_ != nullptr || count_ != nullptr; }
  // Counts the corpus of `files` with `settings` and writes its figures into the current
  // corpus's boxes; a problem is a message and leaves the boxes as they were.
  void StartCount(std::vector<std::string> files, const quorsel::TCountSettings& settings);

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
  // Opens the Count dialog as it was left, or, with `files`, listing those files alone; counts
  // when it is accepted.
  void BtnCountClick();
  void OpenCount(const QStringList& files);

 protected:
  // A new font gives the labels the room their texts take in it.
  void changeEvent(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void CountFinished(const std::vector<std::string>& files, const TCountOutcome& outcome);
  void SolverFinished(const quorsel::TSolveOrder& order, const quorsel::TNumberFormat& format,
                      const TSolveOutcome& outcome);
  void SetCalculating(bool calculating);
  void ShowProgress();
  // The growth exponent fitted to the counted corpus, when the calculation's current corpus is
  // that corpus and it has one.
  std::optional<quorsel::TGrowthFit> FitFor(const quorsel::TSolveOrder& order) const;
  // Whether the current corpus's boxes hold the figures of the last count.
  bool BoxesHoldTheCount() const;
  // The result area under the panel: the fitted forecast, or what the count says of its fit;
  // empty hides it.
  void ShowFitted(const QString& text);
  // Gives the result area the lines its text takes, at least those of the design, and the
  // window the height that adds, so that no sentence of it is cut.
  void FitResultArea();
  // Fits the labels and the result area to the font the controls have now.
  void FitToFont();
  // What the count says of its fit while the boxes hold the counted corpus; nothing otherwise.
  void ShowCountSummary();

  std::optional<TLabelRoom> labelRoom_;  // from the end of setupUi on
  // The result area and the window's height as designed, which FitResultArea grows.
  QRect designedArea_;
  int designedHeight_ = 0;
  quorsel::ui::TRegionalSettings regionalSettings_;
  std::unique_ptr<TSolverRun> run_;
  std::unique_ptr<TCountRun> count_;
  std::vector<std::string> countFiles_;  // those of count_
  // The last corpus counted in reading order, for its fitted exponent.
  std::shared_ptr<const TObservedCorpus> counted_;
  // The figures of the last count, of any format.
  std::optional<quorsel::TCorpusFigures> countedFigures_;
  // The box the last calculation wrote, its text and the current corpus it was calculated from:
  // a count of another corpus empties that box, whose answer was about the corpus before.
  struct TWrittenAnswer {
    quorsel::TBox Box;
    QString Text;
    quorsel::TSolverCall Call;
  };
  std::optional<TWrittenAnswer> written_;
  QTimer progressTimer_;
  std::chrono::steady_clock::time_point started_;
  QWidget* focusBefore_ = nullptr;
  // Made at its first opening and kept, with its files and options, until the window goes.
  TfrmCount* countDialog_ = nullptr;
};

// The main window of the program, filled at start-up (the Info window is frmInfo).
extern THlavni* Hlavni;
