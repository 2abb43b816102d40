// What the program asks of the desktop around it: opening an address (a web
// page, a mail link, the help file), the system beep, and Qt's own Russian
// texts. Opening and beeping go through replaceable functions, so tests see
// what would have been opened and count the beeps.
#pragma once

#include <functional>

class QApplication;
class QUrl;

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

// Tests only: replace what openUrl and beep do; an empty function restores
// the default.
void setOpenUrlFunction(std::function<void(const QUrl&)> open);
void setBeepFunction(std::function<void()> beep);

}  // namespace desktop
