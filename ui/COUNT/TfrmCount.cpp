/*
 * Keeps an ordered list of corpus files and hands it out, with the format and two options, as the
 * input of a count. Paths from the file dialog and from a drop meet in AddFiles, which alone
 * creates rows; a drop is first expanded by LocalFiles. The list widget's rows are the only store,
 * so Paths and FileNames read them afresh at each call. UpdateButtons has to follow every change
 * of rows or selection, since the buttons hold no state of their own.
 */
#include "ui/COUNT/TfrmCount.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QUrl>

#include <algorithm>

#include "ui/MessageBox.h"
#include "ui/WindowPlacement.h"

namespace {

// Rows as wide as the list and never wider, so that a long path is elided as the list's text
// elide mode says instead of running past the list's right edge.
class TListWideRows : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // With a width of 0 a long path never makes the list scroll sideways; only the row's height is
    // taken from the base class.
    return {0, QStyledItemDelegate::sizeHint(option, index).height()};
  }
};

// Whether `a` comes before `b` as a file manager lists them: runs of digits by their value
// (chapter2 before chapter10, whatever the system's collation offers), the rest ignoring case.
bool NameOrder(const QString& a, const QString& b) {
  // The two positions advance separately, because equal numbers may differ in length, as 007 and 7
  // do.
  qsizetype i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (a[i].isDigit() && b[j].isDigit()) {
      const qsizetype startA = i, startB = j;
      while (i < a.size() && a[i].isDigit()) ++i;
      while (j < b.size() && b[j].isDigit()) ++j;
      // Without leading zeros, a longer run is the larger number.
      QStringView runA = QStringView(a).sliced(startA, i - startA);
      QStringView runB = QStringView(b).sliced(startB, j - startB);
      while (runA.size() > 1 && runA.front() == u'0') runA = runA.sliced(1);
      while (runB.size() > 1 && runB.front() == u'0') runB = runB.sliced(1);
      // For chapter2 and chapter10 the runs are "2" and "10": 1 digit against 2, so chapter2 comes
      // first, and no run is converted to an integer that could overflow.
      if (runA.size() != runB.size()) return runA.size() < runB.size();
      if (const int order = runA.compare(runB); order != 0) return order < 0;
      continue;
    }
    const int order =
        QStringView(a).sliced(i, 1).compare(QStringView(b).sliced(j, 1), Qt::CaseInsensitive);
    if (order != 0) return order < 0;
    ++i;
    ++j;
  }
  // The name that ends first comes first: "note" before "notes", as 0 < 1. Names that tie, such as
  // file2 and file02, give false both ways, which the sort needs.
  return a.size() - i < b.size() - j;
}

}  // namespace

TfrmCount::TfrmCount(QWidget* parent) : QDialog(parent) {
  setupUi(this);
  Files->setItemDelegate(new TListWideRows(Files));
  connect(BtnAdd, &QPushButton::clicked, this, &TfrmCount::BtnAddClick);
  connect(BtnRemove, &QPushButton::clicked, this, &TfrmCount::BtnRemoveClick);
  connect(BtnUp, &QPushButton::clicked, this, &TfrmCount::BtnUpClick);
  connect(BtnDown, &QPushButton::clicked, this, &TfrmCount::BtnDownClick);
  connect(BtnCount, &QPushButton::clicked, this, &QDialog::accept);
  connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
  connect(Files, &QListWidget::itemSelectionChanged, this, &TfrmCount::UpdateButtons);
  // A drag within the list moves rows without changing the selection.
  connect(Files->model(), &QAbstractItemModel::rowsMoved, this, &TfrmCount::UpdateButtons);
  auto* remove = new QShortcut(QKeySequence::Delete, Files);
  // Delete removes files only while the list itself has the focus.
  remove->setContext(Qt::WidgetShortcut);
  connect(remove, &QShortcut::activated, this, &TfrmCount::BtnRemoveClick);
  UpdateButtons();
}

void TfrmCount::AddFiles(const QStringList& paths) {
  const QStringList present = Paths();
  for (const QString& path : paths) {
    // One absolute, native spelling lets the text alone tell duplicates. Links are not resolved,
    // so a link and its target are two entries.
    const QString shown = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    // `present` is the list before the call; findItems sees the rows added since, so a path that
    // occurs twice in `paths` is added once.
    if (!present.contains(shown) && Files->findItems(shown, Qt::MatchExactly).isEmpty()) {
      auto* item = new QListWidgetItem(shown, Files);
      item->setToolTip(shown);  // the whole path, where the list shows it elided
    }
  }
  UpdateButtons();
  // Comes after UpdateButtons, as a disabled button cannot take the focus.
  if (Files->count() > 0) BtnCount->setFocus();
}

void TfrmCount::SetFiles(const QStringList& paths) {
  Files->clear();
  AddFiles(paths);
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
  // The table must keep the order of the Format box's entries. With nothing chosen the index is
  // -1, which is clamped to 0, Text.
  settings.Format = kFormats[std::clamp(Format->currentIndex(), 0, 2)];
  settings.FoldCase = FoldCase->isChecked();
  settings.Normalize = Normalize->isChecked();
  return settings;
}

QStringList TfrmCount::LocalFiles(const QMimeData* data, QStringList* emptyFolders) {
  QStringList files;
  if (!data || !data->hasUrls()) return files;
  for (const QUrl& url : data->urls()) {
    if (!url.isLocalFile()) continue;
    const QFileInfo dropped(url.toLocalFile());
    if (dropped.isFile()) {
      files.append(dropped.filePath());
    } else if (dropped.isDir()) {
      // As a file manager lists them: chapter2 before chapter10, Notes among notes.
      QStringList inside =
          QDir(dropped.filePath()).entryList(QDir::Files | QDir::Readable | QDir::NoDotAndDotDot);
      // Sorted folder by folder: the dropped items themselves keep the order of the drop.
      std::stable_sort(inside.begin(), inside.end(), NameOrder);
      for (const QString& name : inside) files.append(QDir(dropped.filePath()).filePath(name));
      if (inside.isEmpty() && emptyFolders) emptyFolders->append(dropped.filePath());
    }
  }
  return files;
}

void TfrmCount::SayWhyEmpty(const QStringList& emptyFolders) {
  for (const QString& folder : emptyFolders) {
    quorsel::ui::ShowMessage(
        QStringLiteral("The folder %1 holds no files to count.\nThe files directly in a dropped "
                       "folder are counted, in name order; those of its subfolders are not.")
            .arg(QDir::toNativeSeparators(folder)));
  }
}

void TfrmCount::BtnAddClick() {
  QFileDialog dialog(this, QStringLiteral("Add files"));
  dialog.setFileMode(QFileDialog::ExistingFiles);
  // A corpus's files often have no ending at all: the first filter shows every file.
  dialog.setNameFilters({QStringLiteral("All files (*)"),
                         QStringLiteral("Text files (*.txt *.vert *.vrt *.tsv *.csv)")});
  // The dialog opens in the folder of the list's last file.
  if (Files->count() > 0) {
    dialog.setDirectory(QFileInfo(QDir::fromNativeSeparators(Paths().back())).absolutePath());
  }
  quorsel::ui::FitOnScreen(&dialog, this);
  if (dialog.exec() == QDialog::Accepted) AddFiles(dialog.selectedFiles());
}

void TfrmCount::BtnRemoveClick() {
  // Deleting an item also takes its row out of the list.
  qDeleteAll(Files->selectedItems());
  UpdateButtons();
}

void TfrmCount::BtnUpClick() { MoveSelected(-1); }

void TfrmCount::BtnDownClick() { MoveSelected(1); }

void TfrmCount::MoveSelected(int by) {
  QListWidgetItem* current = Files->currentItem();
  const int count = Files->count();
  // Starting from the end the files move towards, a block of selected files moves as one.
  for (int i = 0; i < count; ++i) {
    // With B and C selected in A B C, moving up takes row 1 first, giving B A C, then row 2,
    // giving B C A. From the other end, C would find B selected above it and stay.
    const int row = by < 0 ? i : count - 1 - i;
    const int to = row + by;
    if (to < 0 || to >= count || !Files->item(row)->isSelected() || Files->item(to)->isSelected()) {
      continue;
    }
    // Taking an item out loses its selection, so it is set again after the insertion.
    QListWidgetItem* item = Files->takeItem(row);
    Files->insertItem(to, item);
    item->setSelected(true);
  }
  // The removals may have shifted the current item; NoUpdate restores it and leaves the selection
  // alone.
  if (current) Files->setCurrentItem(current, QItemSelectionModel::NoUpdate);
  UpdateButtons();
}

void TfrmCount::dragEnterEvent(QDragEnterEvent* event) {
  QStringList empty;
  // A folder without files is accepted too, so that the drop can say why it adds nothing.
  if (!LocalFiles(event->mimeData(), &empty).isEmpty() || !empty.isEmpty()) {
    event->acceptProposedAction();
  }
}

void TfrmCount::dropEvent(QDropEvent* event) {
  QStringList empty;
  AddFiles(LocalFiles(event->mimeData(), &empty));
  event->acceptProposedAction();
  // The messages come last, when the files are listed and the drop is accepted.
  SayWhyEmpty(empty);
}

void TfrmCount::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  (Files->count() > 0 ? BtnCount : BtnAdd)->setFocus();
}

// Up and Down are enabled exactly when MoveSelected would move something: with the first two of
// three files selected, only Down is.
void TfrmCount::UpdateButtons() {
  bool up = false, down = false;
  const int count = Files->count();
  for (int row = 0; row < count; ++row) {
    if (!Files->item(row)->isSelected()) continue;
    up = up || (row > 0 && !Files->item(row - 1)->isSelected());
    down = down || (row + 1 < count && !Files->item(row + 1)->isSelected());
  }
  BtnRemove->setEnabled(!Files->selectedItems().isEmpty());
  BtnUp->setEnabled(up);
  BtnDown->setEnabled(down);
  BtnCount->setEnabled(count > 0);
}
