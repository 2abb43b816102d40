// What the settings dialog and the About box share: a dialog border around a
// fixed client area, and their place on the screen across showings.
#pragma once

#include <QDialog>
#include <QPoint>
#include <QSize>

class QHideEvent;

namespace brisklet {

// A dialog's place across showings: over its owner the first time, then
// wherever it was when it last closed, even if the owner has moved since.
class DialogPlace {
 public:
  // Before the dialog is shown.
  void place(QWidget& dialog, const QWidget* owner) const;
  // When it is hidden by the program (not by minimising its owner).
  void remember(const QWidget& dialog);

 private:
  bool shownBefore_ = false;
  QPoint lastPos_;
};

class DialogBase : public QDialog {
  Q_OBJECT

 public:
  void setVisible(bool visible) override;

 protected:
  // The dialog goes over `mainWindow` the first time it is shown.
  explicit DialogBase(QWidget* mainWindow);
  // After the layout is set up: no minimise or maximise, `client` fixed.
  void setDialogBorder(QSize client);
  // Called just before each showing, once the dialog is in its place.
  virtual void beforeShowing() {}
  void hideEvent(QHideEvent* event) override;

 private:
  void frameGroupBoxes();

  QWidget* mainWindow_;
  DialogPlace place_;
  bool framed_ = false;
};

}  // namespace brisklet
