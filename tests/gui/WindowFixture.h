// What every window test sets up: the window font, a sink that records the messages the windows
// show instead of opening modal boxes, a fresh set of windows on view for each test, a folder for
// the files a test writes, and the main window's boxes filled and calculated, or a corpus counted,
// as a user does.
// A test class derives from TWindowFixture; Qt Test runs the fixture's initTestCase, init and
// cleanup for it. Qt Widgets, Qt Test and the windows.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include "ui/THlavni.h"

// About half a minute of growth: far longer than any window test waits.
extern const QStringList kLongCalculation;

class TWindowFixture : public QObject {
  Q_OBJECT

  // Protected, so that Qt Test runs them as the set-up of the derived class's tests and not as
  // tests of their own; a derived class that needs more declares its own and calls these.
 protected slots:
  void initTestCase();
  // Also fails the test on Qt's "QObject::connect" warning: a binding of a .ui file that names a
  // signal or slot that does not exist is found only at run time.
  void init();
  void cleanup();

 protected:
  // Records the messages in shown_ and errorReport_ again, after a test used the real box.
  void RecordMessages();
  // The six boxes, in the order of the form: the current corpus's tokens, types and hapax
  // legomena, the planned corpus's tokens and types, and the frequency.
  QList<TLabeledEdit*> Boxes() const;
  // The main window ("Hlavni") or one of the windows it owns ("frmInfo", "frmChart"), by name.
  QWidget* Window(const QString& name) const;
  // Gives each box its text, missing ones the empty text.
  void Fill(const QStringList& texts);
  void ClickCalculateAndWait(int timeoutMs = 20000);
  void Calculate(const QStringList& boxes, int mode);
  // The current corpus's three boxes: tokens, types and hapax legomena.
  QStringList CurrentCorpus() const;
  // Counts the files at `paths` as the Count dialog starts a count, and waits for its end.
  void CountAndWait(const QStringList& paths, quorsel::TInputFormat format);
  // Counts `text`, written to a file of the test's folder, in `format`.
  void Count(const QByteArray& text, quorsel::TInputFormat format = quorsel::TInputFormat::Text);
  // Runs the program's message loop as start-up does, with `first` as its first event. The test
  // fails unless the loop ends, with status 0, within a minute.
  void RunMessageLoop(const std::function<void()>& first);
  // Writes `bytes` to `name` (which may name folders too) in the test's folder; empty on failure.
  QString Write(const QString& name, const QByteArray& bytes);
  // The result area under the panel shows `text` whole: wrapped within its height, clear of the
  // buttons, its lines apart and each figure bound to its unit.
  void ExpectResultArea(const QString& text);

  std::unique_ptr<THlavni> window_;
  QStringList shown_;        // the messages shown, in order
  QList<bool> errorReport_;  // whether each of them came as an error report
  QTemporaryDir folder_;
};
