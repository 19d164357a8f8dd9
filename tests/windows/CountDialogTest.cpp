// Drives the Count dialog and the ways files reach it on the offscreen platform: files dropped
// anywhere on the main window, the dialog's list (its order, its buttons and keys, its memory
// from one opening to the next), its file dialog and its size, and the strip of a count whose
// input has no size known in advance. Messages go to a recording sink instead of modal boxes.
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include <functional>
#include <memory>

#include "ui/COUNT/TfrmCount.h"
#include "ui/Platform.h"
#include "ui/Startup.h"
#include "ui/THlavni.h"

class TCountDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void DroppedFilesOpenTheDialogWhereverTheyFall_data();
  void DroppedFilesOpenTheDialogWhereverTheyFall();

 private:
  QString Write(const QString& name, const QByteArray& bytes);
  // Drops `paths` at `at` in the main window as the window system delivers a drop: to the
  // widget under the point that takes drops, from where Qt hands it on to its parents. `inDialog`
  // runs on the Count dialog if one opens; the dialog is then cancelled unless it has closed.
  // Returns whether a dialog opened.
  bool Drop(const QPoint& at, const QStringList& paths,
            const std::function<void(TfrmCount&)>& inDialog);

  std::unique_ptr<THlavni> window_;
  QStringList shown_;
  QTemporaryDir folder_;
};

void TCountDialogTest::initTestCase() {
  QVERIFY(folder_.isValid());
  quorsel::ui::ProvideWindowFont();
  quorsel::ui::SetMessageSink([this](const QString& text, bool) { shown_.append(text); });
}

void TCountDialogTest::init() {
  QTest::failOnWarning(QRegularExpression(QStringLiteral("QObject::connect")));
  shown_.clear();
  window_ = quorsel::ui::CreateWindows();
  window_->show();
  QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

void TCountDialogTest::cleanup() { window_.reset(); }

QString TCountDialogTest::Write(const QString& name, const QByteArray& bytes) {
  const QString path = folder_.filePath(name);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return {};
  return path;
}

bool TCountDialogTest::Drop(const QPoint& at, const QStringList& paths,
                            const std::function<void(TfrmCount&)>& inDialog) {
  bool opened = false;
  QTimer::singleShot(100, this, [&] {
    auto* dialog = qobject_cast<TfrmCount*>(QApplication::activeModalWidget());
    if (!dialog) return;
    opened = true;
    inDialog(*dialog);
    if (dialog->isVisible()) dialog->reject();
  });
  QMimeData data;
  QList<QUrl> urls;
  for (const QString& path : paths) urls.append(QUrl::fromLocalFile(path));
  data.setUrls(urls);
  // File managers offer the files' URLs as plain text as well.
  QStringList lines;
  for (const QUrl& url : urls) lines.append(url.toString());
  data.setText(lines.join(QLatin1Char('\n')));
  QWidget* target = window_->childAt(at);
  while (target && target != window_.get() && !target->acceptDrops()) {
    target = target->parentWidget();
  }
  if (!target) target = window_.get();
  const QPoint local = target->mapFrom(window_.get(), at);
  QDragEnterEvent enter(local, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  QDropEvent drop(local, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  QTest::qWait(300);
  return opened;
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

QTEST_MAIN(TCountDialogTest)
#include "CountDialogTest.moc"
