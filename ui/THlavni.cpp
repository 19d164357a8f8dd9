#include "ui/THlavni.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QScreen>
#include <QShortcut>
#include <QTextDocument>

#include <algorithm>
#include <array>
#include <cmath>
#include <variant>

#include "command/BoxText.h"
#include "command/ClockText.h"
#include "command/CountText.h"
#include "command/Messages.h"
#include "ui/CHART/TfrmChart.h"
#include "ui/COUNT/TfrmCount.h"
#include "ui/ErrorReport.h"
#include "ui/FigureText.h"
#include "ui/Guarded.h"
#include "ui/INFO/TfrmInfo.h"
#include "ui/MessageBox.h"
#include "ui/ResultAreaText.h"
#include "ui/WindowPlacement.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

THlavni* Hlavni = nullptr;

namespace {

// The name of the first of `files` that is a FIFO, which a count that has read nothing yet waits
// on; empty when there is none (Windows has no FIFOs among files).
QString WaitingFifo(const std::vector<std::string>& files) {
#ifndef _WIN32
  for (const std::string& file : files) {
    struct stat status {};
    if (::stat(file.c_str(), &status) == 0 && S_ISFIFO(status.st_mode)) {
      return QFileInfo(QString::fromStdString(file)).fileName();
    }
  }
#else
  (void)files;
#endif
  return {};
}

// The main window as the Calculate command sees it.
class TBoxes : public quorsel::TCalculatorWindow {
 public:
  // `format` reads the boxes' figures for the messages' added sentences.
  explicit TBoxes(THlavni& window, quorsel::TNumberFormat format = {})
      : window_(window), format_(std::move(format)), boxes_{window.LabelStaryTokenu,
                                                            window.LabelStaryTypu,
                                                            window.LabelStaryHapaxu,
                                                            window.LabelNovyTokenu,
                                                            window.LabelNovyTypu,
                                                            window.LabeKolikrat} {}

  std::string Text(quorsel::TBox box) const override { return Box(box)->text().toStdString(); }
  int ItemIndex() const override { return window_.ComboVicMinPresne->currentIndex(); }
  // A text the program writes shows from its start, however wide it is.
  void SetText(quorsel::TBox box, const std::string& text) override {
    Box(box)->setText(QString::fromStdString(text));
    Box(box)->setCursorPosition(0);
  }
  // A figure written with group separators, as the result area writes figures, is no number to
  // a box: the message it causes names the box and says so.
  void ShowMessage(const std::string& text) override {
    std::string shown = text;
    for (const quorsel::TCommandMessage message :
         {quorsel::TCommandMessage::NotPositive, quorsel::TCommandMessage::NotTwoPlanned}) {
      if (text != quorsel::MessageText(message)) continue;
      if (const std::optional<quorsel::TBox> box =
              quorsel::GroupedFigureBox(*this, message, format_)) {
        shown += '\n';
        shown += quorsel::GroupedFigureText(*box, Text(*box));
      }
    }
    quorsel::ui::ShowMessage(QString::fromStdString(shown));
  }

 private:
  TLabeledEdit* Box(quorsel::TBox box) const { return boxes_[static_cast<std::size_t>(box)]; }

  THlavni& window_;
  quorsel::TNumberFormat format_;
  std::array<TLabeledEdit*, 6> boxes_;
};

}  // namespace

THlavni::THlavni(QWidget* parent) : QWidget(parent) {
  setupUi(this);
  // The fonts of a style sheet (-stylesheet) are the controls' own only once they are polished,
  // which showing the window would do after the labels have been fitted to the fonts before.
  ensurePolished();
  // The .ui places the controls for Tahoma as Linux draws it; where the font in use is wider
  // (Windows draws it wider), the labels get the room their texts take.
  labelRoom_.emplace(*this);
  labelRoom_->Fit();
  designedArea_ = LabelFitted->geometry();
  designedHeight_ = height();
  progressTimer_.setInterval(100);
  connect(&progressTimer_, &QTimer::timeout, this, &THlavni::ShowProgress);
  connect(BtnCount, &QPushButton::clicked, this, &THlavni::BtnCountClick);
  // The fitted forecast belongs to the figures it was made from: an edited box drops it, and
  // what the count says of its fit stays while the boxes hold the counted corpus.
  for (TLabeledEdit* box : {LabelStaryTokenu, LabelStaryTypu, LabelStaryHapaxu, LabelNovyTokenu,
                            LabelNovyTypu, LabeKolikrat}) {
    connect(box, &QLineEdit::textEdited, this, [this] { ShowCountSummary(); });
  }
  // The chart draws the counted corpus's observed growth while the boxes hold its figures.
  for (TLabeledEdit* box : {LabelStaryTokenu, LabelStaryTypu, LabelStaryHapaxu}) {
    connect(box, &QLineEdit::textEdited, this, [this] {
      if (frmChart) frmChart->ShowCountInBoxes(BoxesHoldTheCount());
    });
  }
  // Esc cancels a running calculation wherever the focus is in the window, and only there: a
  // window-wide shortcut would take Esc from the tool windows it owns as well.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  escape->setContext(Qt::WidgetWithChildrenShortcut);
  connect(escape, &QShortcut::activated, this, &THlavni::BtnCancelClick);
}

// A running solver is cancelled and joined with run_. The Info and Chart windows go with this
// window, so the variables that hold the windows never point at a destroyed one.
THlavni::~THlavni() {
  if (Hlavni != this) return;
  Hlavni = nullptr;
  frmInfo = nullptr;
  frmChart = nullptr;
}

void THlavni::PocitejClick() {
  if (Calculating()) return;
  quorsel::ui::Guarded([this] {
    const quorsel::TNumberFormat format = regionalSettings_.Format();
    TBoxes boxes(*this, format);
    const std::optional<quorsel::TSolveOrder> order = quorsel::PrepareCalculation(boxes, format);
    if (!order) return;
    // The run reports back through queued events, so nothing comes before this handler ends.
    run_ = std::make_unique<TSolverRun>(
        *order, format, [](const QString& text) { quorsel::ui::ShowMessage(text); },
        [this, order = *order, format](const TSolveOutcome& outcome) {
          SolverFinished(order, format, outcome);
        },
        FitFor(*order), counted_ ? counted_->Spectrum : std::vector<quorsel::TSpectrumCount>{});
    SetCalculating(true);
  });
  if (!run_) emit CalculationFinished();
}

void THlavni::SolverFinished(const quorsel::TSolveOrder& order,
                             const quorsel::TNumberFormat& format, const TSolveOutcome& outcome) {
  // The run has called its last callback; it goes once this event is over, or with the window.
  TSolverRun* finished = run_.release();
  finished->setParent(this);
  finished->deleteLater();
  SetCalculating(false);
  quorsel::ui::Guarded([&] {
    ShowFitted({});
    if (outcome.Kind == TSolveOutcome::TKind::Result) {
      TBoxes boxes(*this);
      quorsel::WriteResult(boxes, order.Target, outcome.Value, format);
      written_ = TWrittenAnswer{order.Target, QString::fromStdString(boxes.Text(order.Target)),
                                order.Call};
      // What the answer cannot be comes first, then any forecast and, where the corpus grew
      // unevenly, the warning that goes with a forecast that has an answer; the sentences run
      // on.
      QStringList sentences;
      if (outcome.Plan) {
        for (const std::string& remark : outcome.Plan->Remarks) {
          sentences.append(QString::fromStdString(remark));
        }
      }
      if (outcome.Plan && outcome.Plan->Fitted) {
        sentences.append(QString::fromStdString(quorsel::FittedForecastText(
            *outcome.Plan->Fitted, order.Call, format,
            [](double figure) { return quorsel::ui::FigureText(figure).toStdString(); })));
        const std::optional<quorsel::TGrowthFit> fit = FitFor(order);
        if (outcome.Plan->Fitted->Value && fit && fit->Uneven()) {
          sentences.append(QString::fromStdString(quorsel::UnevenGrowthText(format)));
        }
      } else if (counted_ && IsCountedCorpus(order.Call, counted_->Whole)) {
        // No fit: the count's reason stays.
        sentences.append(QString::fromStdString(quorsel::FitSummaryText(counted_->Fit, format)));
      } else if (!counted_ && countedFigures_ && IsCountedCorpus(order.Call, *countedFigures_)) {
        sentences.append(QString::fromStdString(quorsel::UnorderedCountText()));
      }
      ShowFitted(sentences.join(QLatin1Char(' ')));
      if (frmChart && outcome.Plan) frmChart->ShowPlan(outcome.Plan);
      BtnChart->setEnabled(outcome.Plan != nullptr || (frmChart && frmChart->HasContents()));
    } else if (outcome.Kind == TSolveOutcome::TKind::Error) {
      quorsel::ui::ShowErrorReport(outcome.Error);
    }
  });
  emit CalculationFinished();
}

void THlavni::LabeKolikratChange() {
  quorsel::ui::Guarded([this] {
    auto* box = qobject_cast<QLineEdit*>(sender());
    if (!box) return;
    // Writing the text is itself a change, so the normaliser runs again, nested, on what it
    // wrote.
    if (const std::optional<std::string> text =
            quorsel::NormaliserRewrite(box->text().toStdString())) {
      box->setText(QString::fromStdString(*text));
    }
  });
}

void THlavni::BtnInfoClick() {
  if (!frmInfo) return;
  quorsel::ui::FitOnScreen(frmInfo, this);
  frmInfo->show();
  frmInfo->raise();
  frmInfo->activateWindow();
}

void THlavni::BtnChartClick() {
  if (!frmChart || !frmChart->HasContents()) return;
  // Placed anew each time it opens, as the owner may have moved while it was hidden.
  if (!frmChart->isVisible()) quorsel::ui::ShowBeside(frmChart, this);
  frmChart->raise();
  frmChart->activateWindow();
}

void THlavni::BtnCancelClick() {
  if (run_) run_->Cancel();
  if (count_) count_->Cancel();
}

void THlavni::BtnCountClick() { OpenCount({}); }

void THlavni::OpenCount(const QStringList& files) {
  if (Calculating()) return;
  if (!countDialog_) countDialog_ = new TfrmCount(this);
  if (!files.isEmpty()) countDialog_->SetFiles(files);
  quorsel::ui::FitOnScreen(countDialog_, this);
  if (countDialog_->exec() != QDialog::Accepted || countDialog_->Files->count() == 0) return;
  StartCount(countDialog_->FileNames(), countDialog_->Settings());
}

void THlavni::StartCount(std::vector<std::string> files, const quorsel::TCountSettings& settings) {
  if (Calculating() || files.empty()) return;
  countFiles_ = files;
  count_ = std::make_unique<TCountRun>(
      files, settings, regionalSettings_.Format(),
      [this, files](const TCountOutcome& outcome) { CountFinished(files, outcome); });
  SetCalculating(true);
}

void THlavni::CountFinished(const std::vector<std::string>& files, const TCountOutcome& outcome) {
  // As with a solver run: the run goes once this event is over.
  TCountRun* finished = count_.release();
  finished->setParent(this);
  finished->deleteLater();
  SetCalculating(false);
  quorsel::ui::Guarded([&] {
    if (!outcome.Error.isEmpty()) {
      quorsel::ui::ShowErrorReport(outcome.Error);
      return;
    }
    const quorsel::TCountResult& result = outcome.Result;
    if (result.Status == quorsel::TCountStatus::Cancelled) return;
    if (result.Status != quorsel::TCountStatus::Counted) {
      quorsel::ui::ShowMessage(QString::fromStdString(quorsel::CountProblemText(result, files)));
      return;
    }
    counted_ = outcome.Observed;
    // A frequency list has no order to fit a growth to.
    ShowFitted(QString::fromStdString(
        counted_ ? quorsel::FitSummaryText(counted_->Fit, regionalSettings_.Format())
                 : quorsel::UnorderedCountText()));
    countedFigures_ = quorsel::TCorpusFigures{result.Tokens, result.Types, result.Hapax};
    if (frmChart) frmChart->ShowCount(*countedFigures_, outcome.Observed);
    BtnChart->setEnabled(frmChart && frmChart->HasContents());
    TBoxes boxes(*this);
    // The last answer was about the corpus the boxes held: with another one there, its box is
    // empty again, so that the next Calculate asks the same question of the counted corpus. An
    // answer the user has typed over is theirs and stays.
    if (written_ && !IsCountedCorpus(written_->Call, *countedFigures_)) {
      if (QString::fromStdString(boxes.Text(written_->Box)) == written_->Text) {
        boxes.SetText(written_->Box, {});
      }
      written_.reset();
    }
    boxes.SetText(quorsel::TBox::LabelStaryTokenu, std::to_string(result.Tokens));
    boxes.SetText(quorsel::TBox::LabelStaryTypu, std::to_string(result.Types));
    boxes.SetText(quorsel::TBox::LabelStaryHapaxu, std::to_string(result.Hapax));
    const std::string warning = quorsel::CountWarningText(result, files);
    if (!warning.empty()) quorsel::ui::ShowMessage(QString::fromStdString(warning));
  });
  emit CalculationFinished();
}

bool THlavni::BoxesHoldTheCount() const {
  if (!countedFigures_) return false;
  // The count writes its figures as whole numbers; the same figures typed back hold it again.
  const auto holds = [](const TLabeledEdit* box, std::uint64_t figure) {
    return box->text().trimmed() == QString::number(figure);
  };
  return holds(LabelStaryTokenu, countedFigures_->Tokens) &&
         holds(LabelStaryTypu, countedFigures_->Types) &&
         holds(LabelStaryHapaxu, countedFigures_->Hapax);
}

std::optional<quorsel::TGrowthFit> THlavni::FitFor(const quorsel::TSolveOrder& order) const {
  if (!counted_ || !IsCountedCorpus(order.Call, counted_->Whole)) return std::nullopt;
  if (const auto* fit = std::get_if<quorsel::TGrowthFit>(&counted_->Fit)) return *fit;
  return std::nullopt;
}

void THlavni::ShowCountSummary() {
  if (!BoxesHoldTheCount()) {
    ShowFitted({});
  } else if (counted_) {
    ShowFitted(
        QString::fromStdString(quorsel::FitSummaryText(counted_->Fit, regionalSettings_.Format())));
  } else {
    ShowFitted(QString::fromStdString(quorsel::UnorderedCountText()));
  }
}

void THlavni::ShowFitted(const QString& text) {
  LabelFitted->setText(text.isEmpty() ? QString()
                                      : quorsel::ui::ResultAreaText(text, LabelFitted->font()));
  // The text as written, from which a new font lays the area out again.
  LabelFitted->setToolTip(text);
  LabelFitted->setVisible(!text.isEmpty() && !Calculating());
  FitResultArea();
}

void THlavni::FitResultArea() {
  int needed = 0;
  if (!LabelFitted->text().isEmpty()) {
    QTextDocument shown;
    shown.setDefaultFont(LabelFitted->font());
    // As the label lays out its rich text.
    shown.setDocumentMargin(0);
    shown.setHtml(LabelFitted->text());
    shown.setTextWidth(LabelFitted->contentsRect().width());
    const int frame = LabelFitted->height() - LabelFitted->contentsRect().height();
    needed = static_cast<int>(std::ceil(shown.size().height())) + frame;
  }
  const int extra = std::max(0, needed - designedArea_.height());
  LabelFitted->resize(LabelFitted->width(), designedArea_.height() + extra);
  const int height = designedHeight_ + extra;
  const bool grew = height > this->height();
  setMinimumHeight(height);
  setMaximumHeight(height);
  resize(width(), height);
  // A window grown past the bottom of its screen's work area moves up, as far as its top.
  if (!grew || !isVisible() || !screen()) return;
  const QRect room = screen()->availableGeometry();
  const QRect frame = frameGeometry();
  if (frame.bottom() > room.bottom()) {
    move(x(), std::max(room.top(), y() - (frame.bottom() - room.bottom())));
  }
}

void THlavni::FitToFont() {
  labelRoom_->Fit();
  // The result area's line spacing follows the font: its text is laid out anew.
  ShowFitted(LabelFitted->toolTip());
}

void THlavni::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The children have their new font by now; the form's own font change from setupUi comes
  // before there is anything to fit.
  if (event->type() == QEvent::FontChange && labelRoom_) FitToFont();
  // A new style sheet gives every control its font in turn, in no set order, this window's
  // among them: the labels are fitted again once all have theirs.
  if (event->type() == QEvent::StyleChange) {
    QTimer::singleShot(0, this, [this] {
      if (labelRoom_) FitToFont();
    });
  }
}

void THlavni::dragEnterEvent(QDragEnterEvent* event) {
  QStringList empty;
  if (!Calculating() &&
      (!TfrmCount::LocalFiles(event->mimeData(), &empty).isEmpty() || !empty.isEmpty())) {
    event->acceptProposedAction();
  }
}

void THlavni::dropEvent(QDropEvent* event) {
  QStringList empty;
  const QStringList files = TfrmCount::LocalFiles(event->mimeData(), &empty);
  event->acceptProposedAction();
  // The dialog is modal: it opens once the drop has ended, not inside the drag's own loop.
  QTimer::singleShot(0, this, [this, files, empty] {
    TfrmCount::SayWhyEmpty(empty);
    if (!files.isEmpty()) OpenCount(files);
  });
}

void THlavni::SetCalculating(bool calculating) {
  if (calculating) {
    focusBefore_ = focusWidget();
    started_ = std::chrono::steady_clock::now();
    ProgressCalculation->setRange(0, 0);
    ProgressCalculation->setFormat(QString());
    progressTimer_.start();
  } else {
    progressTimer_.stop();
  }
  const std::array<QWidget*, 9> inputs = {LabelStaryTokenu,  LabelStaryTypu, LabelStaryHapaxu,
                                          LabelNovyTokenu,   LabelNovyTypu,  LabeKolikrat,
                                          ComboVicMinPresne, Pocitej,        BtnCount};
  for (QWidget* input : inputs) input->setEnabled(!calculating);
  ProgressCalculation->setVisible(calculating);
  // The progress strip takes the result area's place.
  LabelFitted->setVisible(!calculating && !LabelFitted->text().isEmpty());
  BtnCancel->setVisible(calculating);
  // The progress bar and Cancel take the strip.
  BtnChart->setVisible(!calculating);
  BtnCount->setVisible(!calculating);
  if (calculating) {
    BtnCancel->setFocus();
  } else if (focusBefore_) {
    focusBefore_->setFocus();
  }
}

// The strip shows the share of the steps a calculation has taken, or of the bytes a count has
// read, and the time left at the pace so far.
void THlavni::ShowProgress() {
  std::uint64_t done = 0, expected = 0;
  if (count_) {
    done = count_->BytesRead();
    expected = count_->TotalBytes();
  } else if (run_) {
    done = run_->Done();
    expected = run_->Expected();
  } else {
    return;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
  if (done == 0) {
    // A FIFO blocks its reader until a program opens it for writing: the user may have to start
    // that program, so the strip names it, on an empty bar as a busy bar shows no text.
    if (const QString fifo = count_ ? WaitingFifo(countFiles_) : QString(); !fifo.isEmpty()) {
      ProgressCalculation->setRange(0, 1);
      ProgressCalculation->setValue(0);
      ProgressCalculation->setFormat(QStringLiteral("Waiting for a writer to %1…").arg(fifo));
      return;
    }
    ProgressCalculation->setRange(0, 0);  // busy: no estimate yet
    return;
  }
  // Input whose size is not known in advance (a device, a pipe), or a file that grew while it
  // was read, has no share to show: the megabytes read, on an empty bar, as a busy bar shows no
  // text.
  if (expected == 0 || done > expected) {
    ProgressCalculation->setRange(0, 1);
    ProgressCalculation->setValue(0);
    ProgressCalculation->setFormat(
        QStringLiteral("%1 MB read").arg(static_cast<double>(done) / 1e6, 0, 'f', 0));
    return;
  }
  const double share = static_cast<double>(done) / static_cast<double>(expected);
  const double left = seconds * (1.0 - share) / share;
  ProgressCalculation->setRange(0, 1000);
  ProgressCalculation->setValue(static_cast<int>(share * 1000.0));
  ProgressCalculation->setFormat(QStringLiteral("%1%  about %2 left")
                                     .arg(static_cast<int>(share * 100.0))
                                     .arg(QString::fromStdString(quorsel::ClockText(left))));
}
