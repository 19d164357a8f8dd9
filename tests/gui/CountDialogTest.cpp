// Drives the Count dialog and the ways files reach it on the offscreen platform: files dropped
// anywhere on the main window, the dialog's list (its order, its buttons and keys, its memory
// from one opening to the next), its file dialog and its size, and the strip of a count whose
// input has no size known in advance. Messages go to a recording sink instead of modal boxes.
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include <functional>
#include <memory>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "WindowFixture.h"
#include "ui/COUNT/TfrmCount.h"
#include "ui/Startup.h"
#include "ui/THlavni.h"

class TCountDialogTest : public TWindowFixture {
  Q_OBJECT

 private slots:
  void DroppedFilesOpenTheDialogWhereverTheyFall_data();
  void DroppedFilesOpenTheDialogWhereverTheyFall();
  void DroppedFolderGivesItsFilesByName_data();
  void DroppedFolderGivesItsFilesByName();
  void DialogOpensAsItWasLeft_data();
  void DialogOpensAsItWasLeft();
  void UpDownAndDeleteChangeTheList_data();
  void UpDownAndDeleteChangeTheList();
  void FileDialogShowsFilesWithoutAnEnding();
  void EnterCountsOnceFilesAreListed_data();
  void EnterCountsOnceFilesAreListed();
  void LongPathsKeepTheirEndsInView();
  void DialogGivesItsTextsRoomInAnyFont_data();
  void DialogGivesItsTextsRoomInAnyFont();
  void InputOfUnknownSizeShowsTheMegabytesRead();
  void FifoWithoutAWriterSaysWhatItWaitsFor();

 private:
  // Runs `open`, which opens the Count dialog, and `inDialog` on the dialog once it is on view;
  // the dialog is then cancelled unless it has closed. Returns whether the dialog opened.
  bool InDialog(const std::function<void()>& open, const std::function<void(TfrmCount&)>& inDialog);
  // Drops `paths` at `at` in the main window, and `inDialog` as with InDialog.
  bool Drop(const QPoint& at, const QStringList& paths,
            const std::function<void(TfrmCount&)>& inDialog);
  // The files "0.txt", "1.txt" and on, listed in a dialog of their own on view.
  std::unique_ptr<TfrmCount> DialogWithFiles(int files);
};

bool TCountDialogTest::InDialog(const std::function<void()>& open,
                                const std::function<void(TfrmCount&)>& inDialog) {
  bool opened = false;
  QTimer poll;
  poll.setInterval(20);
  connect(&poll, &QTimer::timeout, this, [&] {
    auto* dialog = qobject_cast<TfrmCount*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) return;
    poll.stop();
    opened = true;
    QApplication::setActiveWindow(dialog);
    inDialog(*dialog);
    if (dialog->isVisible()) dialog->reject();
  });
  poll.start();
  open();
  return opened;
}

namespace {

// As the window system delivers a drop: to the widget under the point that takes drops, from
// where Qt hands it on to its parents.
void SendDrop(QWidget& window, const QPoint& at, const QStringList& paths) {
  QMimeData data;
  QList<QUrl> urls;
  for (const QString& path : paths) urls.append(QUrl::fromLocalFile(path));
  data.setUrls(urls);
  // File managers offer the files' URLs as plain text as well.
  QStringList lines;
  for (const QUrl& url : urls) lines.append(url.toString());
  data.setText(lines.join(QLatin1Char('\n')));
  QWidget* target = window.childAt(at);
  while (target && target != &window && !target->acceptDrops()) target = target->parentWidget();
  if (!target) target = &window;
  const QPoint local = target->mapFrom(&window, at);
  QDragEnterEvent enter(local, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  QDropEvent drop(local, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
}

// Runs `act` on the next modal file dialog once it is on view.
void OnFileDialog(QObject* context, std::function<void(QFileDialog&)> act) {
  auto* poll = new QTimer(context);
  poll->setInterval(20);
  QObject::connect(poll, &QTimer::timeout, context, [poll, act = std::move(act)] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) return;
    poll->stop();
    poll->deleteLater();
    act(*dialog);
  });
  poll->start();
}

// Types `path` as the file's name and accepts, as a user does: the dialog takes a name typed
// in full wherever its listing is.
void Choose(QFileDialog& dialog, const QString& path) {
  auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  if (name) name->setText(path);
  static_cast<QDialog&>(dialog).accept();  // QFileDialog makes its accept() protected
}

}  // namespace

bool TCountDialogTest::Drop(const QPoint& at, const QStringList& paths,
                            const std::function<void(TfrmCount&)>& inDialog) {
  return InDialog(
      [&] {
        SendDrop(*window_, at, paths);
        // The dialog opens once the drop is over.
        QTest::qWait(300);
      },
      inDialog);
}

std::unique_ptr<TfrmCount> TCountDialogTest::DialogWithFiles(int files) {
  auto dialog = std::make_unique<TfrmCount>(window_.get());
  QStringList paths;
  for (int i = 0; i < files; ++i) paths.append(Write(QStringLiteral("%1.txt").arg(i), "a\n"));
  dialog->AddFiles(paths);
  dialog->show();
  if (!QTest::qWaitForWindowExposed(dialog.get())) return nullptr;
  QApplication::setActiveWindow(dialog.get());
  return dialog;
}

void TCountDialogTest::DroppedFilesOpenTheDialogWhereverTheyFall_data() {
  QTest::addColumn<QString>("over");  // the control under the drop
  for (const char* name : {"LabelStaryTokenu", "LabelStaryTypu", "LabelStaryHapaxu",
                           "LabelNovyTokenu", "LabelNovyTypu", "LabeKolikrat", "Label1", "Panel2",
                           "Pocitej", "ComboVicMinPresne", "BtnInfo"}) {
    QTest::newRow(name) << QString::fromLatin1(name);
  }
}

// A box takes typed and dropped text, but dropped files are no text: they open the dialog, as
// over any other part of the window, and every box keeps what it held.
void TCountDialogTest::DroppedFilesOpenTheDialogWhereverTheyFall() {
  QFETCH(QString, over);
  const QString path = Write(QStringLiteral("corpus.txt"), "one two three\n");
  window_->LabelStaryTokenu->setText(QStringLiteral("12"));
  QWidget* control = window_->findChild<QWidget*>(over);
  QVERIFY(control);
  // Inside the control, clear of its frame, and not on the label of a box.
  const QPoint at = control->mapTo(window_.get(), QPoint(control->width() / 2, 4));
  QCOMPARE(window_->childAt(at), control);
  QStringList listed;
  QVERIFY(Drop(at, {path}, [&](TfrmCount& dialog) { listed = dialog.Paths(); }));
  QCOMPARE(listed, QStringList{QDir::toNativeSeparators(path)});
  QCOMPARE(window_->LabelStaryTokenu->text(), QStringLiteral("12"));
  for (const QLineEdit* box : window_->findChildren<QLineEdit*>()) {
    if (box != window_->LabelStaryTokenu) QVERIFY2(box->text().isEmpty(), qPrintable(box->text()));
  }
}

void TCountDialogTest::DroppedFolderGivesItsFilesByName_data() {
  QTest::addColumn<QStringList>("inside");  // the files written into the dropped folder
  QTest::addColumn<QStringList>("listed");  // the names the dialog lists, in order
  QTest::addColumn<bool>("onDialog");       // dropped on the open dialog, else on the main window
  const QStringList chapters{"chapter10.txt", "Chapter2.txt", "chapter1.txt", "sub/chapter0.txt"};
  const QStringList byName{"chapter1.txt", "Chapter2.txt", "chapter10.txt"};
  QTest::newRow("on the main window") << chapters << byName << false;
  QTest::newRow("on the dialog") << chapters << byName << true;
  QTest::newRow("only a subfolder's files") << QStringList{"sub/a.txt"} << QStringList{} << true;
}

// A dropped folder adds the files directly in it, numbers in names read by their value and case
// ignored; a folder with none says so and names itself.
void TCountDialogTest::DroppedFolderGivesItsFilesByName() {
  QFETCH(QStringList, inside);
  QFETCH(QStringList, listed);
  QFETCH(bool, onDialog);
  // A folder of its own for each row: the test's folder stays from one to the next.
  const QString corpus = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-');
  for (const QString& name : inside) QVERIFY(!Write(corpus + "/" + name, "a b\n").isEmpty());
  const QString folder = folder_.filePath(corpus);
  QStringList names;
  const auto readList = [&](TfrmCount& dialog) {
    for (const QString& path : dialog.Paths()) {
      QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(folder).absoluteFilePath());
      names.append(QFileInfo(path).fileName());
    }
  };
  if (onDialog) {
    QVERIFY(InDialog([&] { window_->BtnCountClick(); },
                     [&](TfrmCount& dialog) {
                       SendDrop(dialog, dialog.Files->geometry().center(), {folder});
                       readList(dialog);
                     }));
  } else if (listed.isEmpty()) {
    SendDrop(*window_, window_->Label1->geometry().center(), {folder});
    QTest::qWait(100);
  } else {
    QVERIFY(Drop(window_->Label1->geometry().center(), {folder}, readList));
  }
  QCOMPARE(names, listed);
  if (listed.isEmpty()) {
    QCOMPARE(shown_.size(), 1);
    QVERIFY2(shown_.constFirst().contains(QDir::toNativeSeparators(folder)) &&
                 shown_.constFirst().contains(QStringLiteral("holds no files to count")),
             qPrintable(shown_.constFirst()));
  } else {
    QVERIFY2(shown_.isEmpty(), qPrintable(shown_.join('|')));
  }
}

void TCountDialogTest::DialogOpensAsItWasLeft_data() {
  QTest::addColumn<QString>("end");  // how its first opening ends
  QTest::newRow("Cancel") << "BtnClose";
  QTest::newRow("Esc") << "Escape";
  QTest::newRow("Count") << "BtnCount";
}

// Counting again with one option changed takes that change alone; files dropped on the main
// window are the files of the next count, with the format and options as they were.
void TCountDialogTest::DialogOpensAsItWasLeft() {
  QFETCH(QString, end);
  const QStringList paths = {Write(QStringLiteral("first.vert"), "a\nb\n"),
                             Write(QStringLiteral("second.vert"), "b\nc\n")};
  QSignalSpy finished(window_.get(), &THlavni::CalculationFinished);
  const auto clickCount = [&] { QTest::mouseClick(window_->BtnCount, Qt::LeftButton); };
  QVERIFY(InDialog(clickCount, [&](TfrmCount& dialog) {
    dialog.AddFiles(paths);
    dialog.Format->setCurrentIndex(1);
    dialog.FoldCase->setChecked(true);
    dialog.Normalize->setChecked(true);
    dialog.Files->item(1)->setSelected(true);
    QTest::mouseClick(dialog.BtnUp, Qt::LeftButton);
    dialog.resize(dialog.width() + 50, dialog.height() + 40);
    if (end == "Escape") {
      QTest::keyClick(&dialog, Qt::Key_Escape);
    } else {
      QTest::mouseClick(dialog.findChild<QPushButton*>(end), Qt::LeftButton);
    }
    QVERIFY(!dialog.isVisible());
  }));
  if (end == "BtnCount") {
    if (finished.isEmpty()) QVERIFY(finished.wait(20000));
    QCOMPARE(window_->LabelStaryTokenu->text(), QStringLiteral("4"));
  }
  const QStringList reordered = {QDir::toNativeSeparators(paths[1]),
                                 QDir::toNativeSeparators(paths[0])};
  const auto asLeft = [&](TfrmCount& dialog, const QStringList& files) {
    QCOMPARE(dialog.Paths(), files);
    QCOMPARE(dialog.Format->currentIndex(), 1);
    QVERIFY(dialog.FoldCase->isChecked());
    QVERIFY(dialog.Normalize->isChecked());
  };
  QSize size;
  QVERIFY(InDialog(clickCount, [&](TfrmCount& dialog) {
    asLeft(dialog, reordered);
    size = dialog.size();
  }));
  const QString dropped = Write(QStringLiteral("third.vert"), "d\n");
  QVERIFY(Drop(window_->Label1->geometry().center(), {dropped}, [&](TfrmCount& dialog) {
    asLeft(dialog, {QDir::toNativeSeparators(dropped)});
    QCOMPARE(dialog.size(), size);
  }));
}

void TCountDialogTest::UpDownAndDeleteChangeTheList_data() {
  QTest::addColumn<QList<int>>("selected");
  QTest::addColumn<QString>("action");    // a button's name, or a key
  QTest::addColumn<QList<int>>("order");  // of the files 0 to 4 afterwards
  QTest::addColumn<QList<int>>("selectedAfter");
  QTest::newRow("a file up") << QList<int>{2} << "BtnUp" << QList<int>{0, 2, 1, 3, 4}
                             << QList<int>{1};
  QTest::newRow("the first file stays")
      << QList<int>{0} << "BtnUp" << QList<int>{0, 1, 2, 3, 4} << QList<int>{0};
  QTest::newRow("a block up as one")
      << QList<int>{2, 3} << "BtnUp" << QList<int>{0, 2, 3, 1, 4} << QList<int>{1, 2};
  QTest::newRow("a block at the start stays, a file below it goes up")
      << QList<int>{0, 1, 3} << "BtnUp" << QList<int>{0, 1, 3, 2, 4} << QList<int>{0, 1, 2};
  QTest::newRow("files apart down")
      << QList<int>{0, 2} << "BtnDown" << QList<int>{1, 0, 3, 2, 4} << QList<int>{1, 3};
  QTest::newRow("a block at the end stays")
      << QList<int>{3, 4} << "BtnDown" << QList<int>{0, 1, 2, 3, 4} << QList<int>{3, 4};
  QTest::newRow("Remove") << QList<int>{1, 3} << "BtnRemove" << QList<int>{0, 2, 4} << QList<int>{};
  QTest::newRow("Delete") << QList<int>{1, 3} << "Delete" << QList<int>{0, 2, 4} << QList<int>{};
}

void TCountDialogTest::UpDownAndDeleteChangeTheList() {
  QFETCH(QList<int>, selected);
  QFETCH(QString, action);
  QFETCH(QList<int>, order);
  QFETCH(QList<int>, selectedAfter);
  const std::unique_ptr<TfrmCount> dialog = DialogWithFiles(5);
  QVERIFY(dialog);
  const QStringList before = dialog->Paths();
  for (int row : selected) dialog->Files->item(row)->setSelected(true);
  if (action == "Delete") {
    dialog->Files->setFocus();
    QTest::keyClick(dialog->Files, Qt::Key_Delete);
  } else {
    QTest::mouseClick(dialog->findChild<QPushButton*>(action), Qt::LeftButton);
  }
  QStringList expected;
  for (int file : order) expected.append(before[file]);
  QCOMPARE(dialog->Paths(), expected);
  QList<int> selectedNow;
  for (int row = 0; row < dialog->Files->count(); ++row) {
    if (dialog->Files->item(row)->isSelected()) selectedNow.append(row);
  }
  QCOMPARE(selectedNow, selectedAfter);
  // The buttons offer what can be done with the selection now.
  QCOMPARE(dialog->BtnUp->isEnabled(),
           !selectedAfter.isEmpty() && selectedAfter.back() >= selectedAfter.size());
  QCOMPARE(dialog->BtnDown->isEnabled(),
           !selectedAfter.isEmpty() &&
               selectedAfter.front() < dialog->Files->count() - selectedAfter.size());
  QCOMPARE(dialog->BtnRemove->isEnabled(), !selectedAfter.isEmpty());
}

// Text without an ending (the fortunes' files, for one) shows in the filter the file dialog opens
// with; what is chosen there is listed.
void TCountDialogTest::FileDialogShowsFilesWithoutAnEnding() {
  const std::unique_ptr<TfrmCount> dialog = DialogWithFiles(0);
  QVERIFY(dialog);
  const QString plain = Write(QStringLiteral("plain/fortunes"), "one two\n");
  QString filter;
  OnFileDialog(this, [&](QFileDialog& files) {
    filter = files.selectedNameFilter();
    Choose(files, plain);
  });
  QTest::mouseClick(dialog->BtnAdd, Qt::LeftButton);
  QVERIFY(!filter.isEmpty());
  const QString patterns = filter.section(QLatin1Char('('), 1).section(QLatin1Char(')'), 0, 0);
  bool shown = false;
  for (const QString& pattern : patterns.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    shown = shown || QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern))
                         .match(QStringLiteral("fortunes"))
                         .hasMatch();
  }
  QVERIFY2(shown, qPrintable(filter));
  QCOMPARE(dialog->Paths(), QStringList{QDir::toNativeSeparators(plain)});
}

void TCountDialogTest::EnterCountsOnceFilesAreListed_data() {
  QTest::addColumn<QString>("how");
  QTest::newRow("added in the file dialog") << "file dialog";
  QTest::newRow("dropped on the dialog") << "dropped on the dialog";
  QTest::newRow("listed as it opens") << "dropped on the main window";
}

// Enter counts as soon as there are files to count, however they came: the focus is on Count,
// not on the button that brought them.
void TCountDialogTest::EnterCountsOnceFilesAreListed() {
  QFETCH(QString, how);
  // In a folder of its own, which the file dialog has not listed before.
  const QString path = Write(how + QStringLiteral("/corpus.txt"), "one two three\n");
  QSignalSpy finished(window_.get(), &THlavni::CalculationFinished);
  const auto enterCounts = [&](TfrmCount& dialog) {
    if (how == "file dialog") {
      QCOMPARE(QApplication::focusWidget(), dialog.BtnAdd);  // nothing to count yet
      OnFileDialog(this, [&](QFileDialog& files) { Choose(files, path); });
      QTest::keyClick(dialog.BtnAdd, Qt::Key_Return);
    } else if (how == "dropped on the dialog") {
      SendDrop(dialog, dialog.Files->geometry().center(), {path});
    }
    QCOMPARE(dialog.Paths(), QStringList{QDir::toNativeSeparators(path)});
    // The widget that takes the keys when the dialog is active again.
    QCOMPARE(dialog.focusWidget(), dialog.BtnCount);
    QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
    QVERIFY(!dialog.isVisible());
  };
  if (how == "dropped on the main window") {
    QVERIFY(Drop(window_->Label1->geometry().center(), {path}, enterCounts));
  } else {
    QVERIFY(InDialog([&] { QTest::mouseClick(window_->BtnCount, Qt::LeftButton); }, enterCounts));
  }
  if (finished.isEmpty()) QVERIFY(finished.wait(20000));
  QCOMPARE(window_->LabelStaryTokenu->text(), QStringLiteral("3"));
}

// Two files whose long paths differ only at their ends look different in the list: the rows
// end at the list's edge, and the middle of a path gives way. The tooltip has the whole path.
void TCountDialogTest::LongPathsKeepTheirEndsInView() {
  QDir deep(folder_.path());
  const QString folder = QStringLiteral("a-folder-with-a-long-name-of-the-corpus-").repeated(4);
  QVERIFY(deep.mkpath(folder));
  QVERIFY(deep.cd(folder));
  const QStringList paths = {deep.filePath(QStringLiteral("part-1.txt")),
                             deep.filePath(QStringLiteral("part-2.txt"))};
  for (const QString& path : paths) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
  }
  TfrmCount dialog(window_.get());
  dialog.AddFiles(paths);
  dialog.show();
  QVERIFY(QTest::qWaitForWindowExposed(&dialog));
  QListWidget* list = dialog.Files;
  QVERIFY(list->fontMetrics().horizontalAdvance(dialog.Paths()[0]) > list->viewport()->width());
  const QImage shown = list->viewport()->grab().toImage();
  QList<QImage> rows;
  for (int row = 0; row < 2; ++row) {
    const QRect place = list->visualItemRect(list->item(row));
    QVERIFY(list->viewport()->rect().contains(place));
    rows.append(shown.copy(QRect(place.topLeft() * shown.devicePixelRatio(),
                                 place.size() * shown.devicePixelRatio())));
    QCOMPARE(list->item(row)->toolTip(), QDir::toNativeSeparators(paths[row]));
  }
  QVERIFY(rows[0] != rows[1]);
}

void TCountDialogTest::DialogGivesItsTextsRoomInAnyFont_data() {
  QTest::addColumn<QString>("styleSheet");
  QTest::addColumn<QFont>("font");  // the dialog's own, when it has a family
  QTest::newRow("as designed") << QString() << QFont(QString());
  QTest::newRow("a larger font") << QString() << QFont(QStringLiteral("Tahoma"), 11);
  QTest::newRow("a wide bold font") << QString() << [] {
    QFont font(QStringLiteral("DejaVu Sans"), 12);
    font.setBold(true);
    return font;
  }();
  QTest::newRow("a style sheet of 11 pt")
      << QStringLiteral("* { font-size: 11pt; }") << QFont(QString());
}

// Every text is whole, and what the dialog grows by goes to the list.
void TCountDialogTest::DialogGivesItsTextsRoomInAnyFont() {
  QFETCH(QString, styleSheet);
  QFETCH(QFont, font);
  qApp->setStyleSheet(styleSheet);
  const auto plainStyle = qScopeGuard([] { qApp->setStyleSheet(QString()); });
  TfrmCount dialog(window_.get());
  if (!font.family().isEmpty()) dialog.setFont(font);
  dialog.AddFiles({Write(QStringLiteral("corpus.txt"), "a\n")});
  dialog.show();
  QVERIFY(QTest::qWaitForWindowExposed(&dialog));
  for (QWidget* control : dialog.findChildren<QWidget*>()) {
    if (!qobject_cast<QAbstractButton*>(control) && !qobject_cast<QLabel*>(control) &&
        !qobject_cast<QComboBox*>(control)) {
      continue;
    }
    QVERIFY2(control->width() >= control->sizeHint().width(),
             qPrintable(QStringLiteral("%1 is %2 wide of %3")
                            .arg(control->objectName())
                            .arg(control->width())
                            .arg(control->sizeHint().width())));
    QVERIFY2(dialog.rect().contains(control->geometry().translated(
                 control->parentWidget()->mapTo(&dialog, QPoint(0, 0)))),
             qPrintable(control->objectName()));
  }
  const QSize list = dialog.Files->size();
  dialog.resize(dialog.size() + QSize(120, 80));
  QTRY_COMPARE(dialog.Files->size(), list + QSize(120, 80));
}

// Input of unknown size (a device, a pipe) has no share to show: the strip gives the megabytes
// read instead.
void TCountDialogTest::InputOfUnknownSizeShowsTheMegabytesRead() {
  if (!QFile::exists(QStringLiteral("/dev/zero"))) QSKIP("no /dev/zero here");
  QSignalSpy finished(window_.get(), &THlavni::CalculationFinished);
  window_->StartCount({"/dev/zero"}, quorsel::TCountSettings());
  QVERIFY(window_->Calculating());
  // A figure of a megabyte or more: the strip has followed the count, not only begun.
  const QRegularExpression read(QStringLiteral("^([1-9][0-9]*) MB read$"));
  QTRY_VERIFY2_WITH_TIMEOUT(read.match(window_->ProgressCalculation->text()).hasMatch(),
                            qPrintable(window_->ProgressCalculation->text()), 20000);
  const int first = read.match(window_->ProgressCalculation->text()).captured(1).toInt();
  QTRY_VERIFY_WITH_TIMEOUT(
      read.match(window_->ProgressCalculation->text()).captured(1).toInt() > first, 20000);
  QTest::mouseClick(window_->BtnCancel, Qt::LeftButton);
  if (finished.isEmpty()) QVERIFY(finished.wait(20000));
  QVERIFY(shown_.isEmpty());
}

// A count of a FIFO that no program writes to yet names it on the strip, and Cancel ends it.
void TCountDialogTest::FifoWithoutAWriterSaysWhatItWaitsFor() {
#ifdef _WIN32
  QSKIP("no FIFOs among files on Windows");
#else
  const QString fifo = folder_.filePath(QStringLiteral("corpus-feed"));
  QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
  QSignalSpy finished(window_.get(), &THlavni::CalculationFinished);
  window_->StartCount({fifo.toStdString()}, quorsel::TCountSettings());
  QVERIFY(window_->Calculating());
  QTRY_COMPARE_WITH_TIMEOUT(window_->ProgressCalculation->text(),
                            QStringLiteral("Waiting for a writer to corpus-feed…"), 5000);
  QTest::mouseClick(window_->BtnCancel, Qt::LeftButton);
  if (finished.isEmpty()) QVERIFY(finished.wait(20000));
  QVERIFY2(shown_.isEmpty(), qPrintable(shown_.join('|')));
#endif
}

QTEST_MAIN(TCountDialogTest)
#include "CountDialogTest.moc"
