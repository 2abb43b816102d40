// What the program asks of the desktop around it: opening an address (a web
// page, a mail link, the help file), the system beep, and Qt's own Russian
// texts. Opening, beeping and the question for a help viewer go through
// replaceable functions, so tests see what would have been opened, count the
// beeps and choose the desktop they run on.
#pragma once

#include <functional>

class QApplication;
class QString;
class QStyle;
class QWidget;
class QUrl;

namespace desktop {

// Hands the address to the desktop's "open" (QDesktopServices by default,
// the shell's "open" on Windows). When nothing can open it, a box owned by
// `owner` shows the address in a field that the keyboard reaches, for the
// user to copy.
// Where the desktop's "open" is xdg-open, whether the desktop has a program
// for the address's scheme is asked of xdg-mime first, in the background:
// this returns at once, and the question is dropped, with no box after it,
// when `owner`'s window closes. False when it is known at once that nothing
// opens the address (the box has been shown then).
bool openUrl(const QUrl& url, QWidget* owner = nullptr);

// The help file `helpFile` (brisklet.chm) in the desktop's viewer for CHM
// files when it has one (on Windows, HTML Help). Where it has none, where
// the viewer does not take the file, or where the file is missing (told in
// a message first),
// `otherwise` runs with the owner (null once that is gone); it does not run
// when the owner's window closed while the message was up. The viewer is
// asked for in the background: this returns at once.
void openHelpFile(const QString& helpFile, QWidget* owner, std::function<void(QWidget*)> otherwise);

// The system's default beep.
void beep();

// Installs Qt's Russian texts (standard buttons, the file dialog) from the
// translations Qt was built with. False when they are not there; the program
// then runs with Qt's English texts.
bool installTranslations(QApplication& app);

// The style the windows are drawn in, under the program's focus frames
// (FocusStyle): Fusion on Linux, one look on every desktop, which the group
// box and the icon buttons are placed for; on Windows the system's own,
// which Qt chooses there. Null when there is none.
QStyle* createStyle();

// The font families the layouts name, where the system calls them
// otherwise: Liberation Sans stands in on Linux for the "MS Sans Serif" the
// windows were drawn in, which Windows has (and draws as Microsoft Sans
// Serif). Called before the first window is made.
void substituteFonts();

// The folder `folder` (with '/' between folders, as Qt writes it) as the
// desktop's users read one: on Linux with ~ for the home folder, on
// Windows with '\' between folders; without a slash at its end.
QString shownFolder(QString folder);

// False, with the reason in `why`, when there is no display to show the
// window on and Qt would abort.
bool displayAvailable(QString* why);

// Whether xdg-mime is asked for the desktop's program before an address
// goes to a test's opener.
enum class XdgMime { NotAsked, Asked };

// Tests only: `open` stands in for the desktop's "open" (QDesktopServices),
// for the addresses and the help file alike, and says whether it took the
// address; an empty function restores the desktop's. Unless `xdgMime` is
// Asked, nothing is asked of xdg-mime before it.
void setUrlOpener(std::function<bool(const QUrl&)> open, XdgMime xdgMime = XdgMime::NotAsked);

// Tests only: replace what beep does, and the answer to whether the desktop
// has a CHM viewer; an empty function restores the default.
void setBeepFunction(std::function<void()> beep);
void setChmViewerFunction(std::function<bool()> hasViewer);

}  // namespace desktop
