#include "ui/EnterFilter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>

namespace quorsel::ui {

namespace {

// Clicks the push button that receives Enter or Return.
class TEnterPresses : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      auto* button = qobject_cast<QPushButton*>(watched);
      const auto* key = static_cast<QKeyEvent*>(event);
      const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
      const Qt::KeyboardModifiers others = key->modifiers() & ~Qt::KeypadModifier;
      if (button && button->isEnabled() && enter && others == Qt::NoModifier) {
        if (!key->isAutoRepeat()) button->click();
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

void PressFocusedButtonsOnEnter() {
  // The filter goes with the application object; a new one gets a new filter.
  static QPointer<TEnterPresses> installed;
  QCoreApplication* application = QCoreApplication::instance();
  if (!application || installed) return;
  installed = new TEnterPresses(application);
  application->installEventFilter(installed);
}

}  // namespace quorsel::ui
