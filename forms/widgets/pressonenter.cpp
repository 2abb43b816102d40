// The filter that has Enter press the focused button.
#include "forms/widgets/pressonenter.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>

namespace a11y {

namespace {

class EnterPresses : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    static_cast<QAbstractButton*>(watched)->click();
    return true;
  }
};

}  // namespace

void pressOnEnter(QAbstractButton* button) {
  // The filter lives as long as the application, which owns it.
  static EnterPresses* presses = new EnterPresses(QCoreApplication::instance());
  button->installEventFilter(presses);
}

}  // namespace a11y
