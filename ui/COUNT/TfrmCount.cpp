#include "ui/COUNT/TfrmCount.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include <algorithm>

#include "ui/Platform.h"

TfrmCount::TfrmCount(QWidget* parent) : QDialog(parent) {
  setupUi(this);
  connect(BtnAdd, &QPushButton::clicked, this, &TfrmCount::BtnAddClick);
  connect(BtnRemove, &QPushButton::clicked, this, &TfrmCount::BtnRemoveClick);
  connect(BtnCount, &QPushButton::clicked, this, &QDialog::accept);
  connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
  connect(Files, &QListWidget::itemSelectionChanged, this, &TfrmCount::UpdateButtons);
  UpdateButtons();
}

void TfrmCount::AddFiles(const QStringList& paths) {
  const QStringList present = Paths();
  for (const QString& path : paths) {
    const QString shown = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    if (!present.contains(shown) && Files->findItems(shown, Qt::MatchExactly).isEmpty()) {
      Files->addItem(shown);
    }
  }
  UpdateButtons();
}

QStringList TfrmCount::Paths() const {
  QStringList paths;
  for (int row = 0; row < Files->count(); ++row) paths.append(Files->item(row)->text());
  return paths;
}

std::vector<std::string> TfrmCount::FileNames() const {
  std::vector<std::string> names;
  for (const QString& path : Paths()) {
    names.push_back(QDir::fromNativeSeparators(path).toStdString());
  }
  return names;
}

quorsel::TCountSettings TfrmCount::Settings() const {
  quorsel::TCountSettings settings;
  constexpr quorsel::TInputFormat kFormats[] = {quorsel::TInputFormat::Text,
                                                quorsel::TInputFormat::Vertical,
                                                quorsel::TInputFormat::FrequencyList};
  settings.Format = kFormats[std::clamp(Format->currentIndex(), 0, 2)];
  settings.FoldCase = FoldCase->isChecked();
  settings.Normalize = Normalize->isChecked();
  return settings;
}

QStringList TfrmCount::LocalFiles(const QMimeData* data) {
  QStringList files;
  if (!data || !data->hasUrls()) return files;
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile()) {
      files.append(url.toLocalFile());
    }
  }
  return files;
}

void TfrmCount::BtnAddClick() {
  QFileDialog dialog(this, QStringLiteral("Add files"));
  dialog.setFileMode(QFileDialog::ExistingFiles);
  dialog.setNameFilters({QStringLiteral("Text files (*.txt *.vert *.vrt *.tsv *.csv)"),
                         QStringLiteral("All files (*)")});
  quorsel::ui::FitOnScreen(&dialog, this);
  if (dialog.exec() == QDialog::Accepted) AddFiles(dialog.selectedFiles());
}

void TfrmCount::BtnRemoveClick() {
  qDeleteAll(Files->selectedItems());
  UpdateButtons();
}

void TfrmCount::dragEnterEvent(QDragEnterEvent* event) {
  if (!LocalFiles(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TfrmCount::dropEvent(QDropEvent* event) {
  AddFiles(LocalFiles(event->mimeData()));
  event->acceptProposedAction();
}

void TfrmCount::UpdateButtons() {
  BtnRemove->setEnabled(!Files->selectedItems().isEmpty());
  BtnCount->setEnabled(Files->count() > 0);
}
