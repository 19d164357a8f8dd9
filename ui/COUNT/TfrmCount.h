// The Count dialog: the files of a corpus in reading order, their format and case folding,
// defined in TfrmCount.ui. Files come from a file dialog or are dropped on it (or on the main
// window, which opens it with them). Qt Widgets and the corpus count's settings.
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

  // Appends local files to the list, each once.
  void AddFiles(const QStringList& paths);
  QStringList Paths() const;
  // The file names as the count takes them: UTF-8, in every script on every system (the 8-bit
  // names of QFile::encodeName are the ANSI code page's on Windows, which lacks most scripts).
  std::vector<std::string> FileNames() const;
  quorsel::TCountSettings Settings() const;

  // The local files among dropped URLs.
  static QStringList LocalFiles(const QMimeData* data);

 public slots:
  void BtnAddClick();
  void BtnRemoveClick();

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void UpdateButtons();
};
