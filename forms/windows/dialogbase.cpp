// The dialogs' shared base: the border around a fixed client area, the group
// boxes' titles on their frame lines, and the place kept across showings.
#include "forms/windows/dialogbase.h"

#include <QGroupBox>
#include <QHideEvent>
#include <QRect>

namespace brisklet {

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

DialogBase::DialogBase(QWidget* mainWindow) : QDialog(mainWindow), mainWindow_(mainWindow) {}

void DialogBase::setDialogBorder(QSize client) {
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(client);
}

void DialogBase::setVisible(bool visible) {
  if (visible && !isVisible()) {
    if (!framed_) frameGroupBoxes();
    // Placed before Qt would centre it.
    place_.place(*this, mainWindow_);
    beforeShowing();
  }
  QDialog::setVisible(visible);
}

// The group boxes' titles sit on their frame lines, as on Windows. The style
// sheet that draws them so waits for the first showing: a style sheet costs
// its parse and a style of its own, which start-up need not pay for a dialog
// nobody sees yet.
void DialogBase::frameGroupBoxes() {
  framed_ = true;
  static const QString sheet = QStringLiteral(
      "QGroupBox { border: 2px groove palette(mid); margin-top: 6px; }\n"
      "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 6px; "
      "padding: 0px 2px; }");
  for (QGroupBox* box : findChildren<QGroupBox*>()) box->setStyleSheet(sheet);
}

void DialogBase::hideEvent(QHideEvent* event) {
  if (!event->spontaneous()) place_.remember(*this);
  QDialog::hideEvent(event);
}

}  // namespace brisklet
