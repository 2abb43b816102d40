// Inside the desktop's room: what desktop.cpp, the part that is the same on
// every system, shares with the system's own part, desktop_<platform>.cpp
// (xdg-open and xdg-mime on Linux, the shell and HTML Help on Windows).
#pragma once

#include <functional>

#include "forms/desktop/desktop.h"

class QString;
class QUrl;
class QWidget;

namespace desktop {

// The tests' stand-ins, empty unless a test set them: for the desktop's
// "open", with whether xdg-mime is asked before it; for the question whether
// there is a CHM viewer; and for the beep.
std::function<bool(const QUrl&)>& opener();
XdgMime openerAsks();
std::function<bool()>& chmViewerFunction();
std::function<void()>& beepFunction();

// The window a box of ours belongs to: `owner`, else the modal window or
// the active one.
QWidget* boxOwner(QWidget* owner);

// The box that shows an address nothing could open, in a field that the
// keyboard reaches, for the user to copy.
void tellNothingOpens(const QUrl& url, QWidget* owner);

// The help once it is known whether there is a viewer: `show` hands it the
// file and says whether it took it; a missing file is told in a box first.
// Where there is no viewer, or it did not take the file, `otherwise` runs
// (see openHelpFile). Takes `hasViewer`.
std::function<void(bool hasViewer)> helpOnceViewerKnown(
    const QString& helpFile, QWidget* owner, std::function<void(QWidget*)> otherwise,
    std::function<bool(const QString& helpFile, QWidget* owner)> show);

// The system's side: its beep, and the folder with Qt's own catalogue
// qtbase_ru.qm.
void systemBeep();
QString qtCatalogueFolder();

}  // namespace desktop
