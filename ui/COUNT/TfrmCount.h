// The Count dialog: the files of a corpus in reading order, their format and case folding,
// defined in TfrmCount.ui. Files come from a file dialog or are dropped on it (or on the main
// window, which opens it with them); Up, Down and a drag within the list change their order.
// The main window keeps one dialog for the whole run, so that it opens again as it was left.
// Qt Widgets and the corpus count's settings.
#pragma once

#include <QDialog>
#include <QStringList>

#include <string>
#include <vector>

#include "corpus/CorpusCount.h"
#include "ui_TfrmCount.h"

class TfrmCount : public QDialog, public Ui::TfrmCount {
  Q_OBJECT

 public:
  explicit TfrmCount(QWidget* parent = nullptr);

  // Appends local files to the list, each once; Count then takes the focus, so that Enter
  // counts.
  void AddFiles(const QStringList& paths);
  // The list holds `paths` alone; the format and the options stay as they are.
  void SetFiles(const QStringList& paths);
  QStringList Paths() const;
  // The file names as the count takes them: UTF-8, in every script on every system (the 8-bit
  // names of QFile::encodeName are the ANSI code page's on Windows, which lacks most scripts).
  std::vector<std::string> FileNames() const;
  quorsel::TCountSettings Settings() const;

  // The local files among dropped URLs; a dropped folder stands for the files directly in it,
  // in name order (numbers in names by their value, "2" before "10"; case ignored). A folder
  // without such files is named in `emptyFolders`, when given, to say why nothing came of it.
  static QStringList LocalFiles(const QMimeData* data, QStringList* emptyFolders = nullptr);
  // Says why the folders of a drop added nothing; nothing when there are none.
  static void SayWhyEmpty(const QStringList& emptyFolders);

 public slots:
  void BtnAddClick();
  void BtnRemoveClick();
  void BtnUpClick();
  void BtnDownClick();

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  // Count has the focus when there are files to count, Add files… when there are none.
  void showEvent(QShowEvent* event) override;

 private:
  // Moves each selected file one place towards the start (-1) or the end (+1) of the list,
  // past the unselected file next to it; a selected file with none there stays.
  void MoveSelected(int by);
  void UpdateButtons();
};
