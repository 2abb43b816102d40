#include "forms/dialogbase.h"

#include <QHideEvent>
#include <QRect>

namespace {

// Centred on the owner's outer bounds, a negative left or top becoming 0.
// The dialog's own frame is taken to be as wide as the owner's, since a
// window that was never shown has none yet.
QPoint centredOn(const QWidget& dialog, const QWidget& owner) {
  const QRect outer = owner.frameGeometry();
  const int width = dialog.width() + outer.width() - owner.width();
  const int height = dialog.height() + outer.height() - owner.height();
  const int left = outer.left() + (outer.width() - width) / 2;
  const int top = outer.top() + (outer.height() - height) / 2;
  return QPoint(left < 0 ? 0 : left, top < 0 ? 0 : top);
}

}  // namespace

void DialogPlace::place(QWidget& dialog, const QWidget* owner) const {
  if (shownBefore_)
    dialog.move(lastPos_);
  else if (owner != nullptr)
    dialog.move(centredOn(dialog, *owner));
}

void DialogPlace::remember(const QWidget& dialog) {
  shownBefore_ = true;
  lastPos_ = dialog.pos();
}

TDialogBase::TDialogBase(QWidget* mainWindow) : QDialog(mainWindow), mainWindow_(mainWindow) {}

void TDialogBase::setDialogBorder(QSize client) {
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(client);
}

void TDialogBase::setVisible(bool visible) {
  if (visible && !isVisible()) {
    // Placed before Qt would centre it.
    place_.place(*this, mainWindow_);
    beforeShowing();
  }
  QDialog::setVisible(visible);
}

void TDialogBase::hideEvent(QHideEvent* event) {
  if (!event->spontaneous()) place_.remember(*this);
  QDialog::hideEvent(event);
}
