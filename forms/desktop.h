// What the program asks of the desktop around it: opening an address (a web
// page, a mail link, the help file), the system beep, and Qt's own Russian
// texts. Opening and beeping go through replaceable functions, so tests see
// what would have been opened and count the beeps.
#pragma once

#include <QPoint>
#include <functional>

class QApplication;
class QPoint;
class QUrl;
class QWidget;

namespace desktop {

// Hands the address to the desktop's "open" (QDesktopServices by default).
// The result is not examined: whatever the desktop does, it reports itself.
void openUrl(const QUrl& url);

// Opens the program's help file, brisklet.chm in the program's folder, in
// whatever viewer the desktop has for it. The file is not looked for first:
// a missing file is the viewer's to report.
void openHelp();

// The system's default beep (QApplication::beep by default).
void beep();

// Installs Qt's Russian texts (standard buttons, the file dialog) from the
// translations Qt was built with. False when they are not there; the program
// then runs with Qt's English texts.
bool installTranslations(QApplication& app);

// Where a dialog goes the first time it is shown: centred on its owner's
// outer bounds, a negative left or top becoming 0. The dialog's own frame is
// taken to be as wide as the owner's, since a window that was never shown
// has none yet.
QPoint centredOn(const QWidget& dialog, const QWidget& owner);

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

// Tests only: replace what openUrl and beep do; an empty function restores
// the default.
void setOpenUrlFunction(std::function<void(const QUrl&)> open);
void setBeepFunction(std::function<void()> beep);

}  // namespace desktop
