// The program's message boxes: the standard error box, the warning box, the
// box of an address to copy and the plain box of the run reports. Texts are
// Windows-1251 bytes, but the address box's: its address is Qt's, a QUrl's.
#pragma once

#include <QString>
#include <memory>
#include <string>
#include <string_view>

#include "drill/textparts.h"

class QMessageBox;
class QWidget;

namespace brisklet {

// The application title: the caption of the main window, the error box and
// the plain box. Set once at start-up.
void setApplicationTitle(const QString& title);
QString applicationTitle();

// Widens `box`, once its texts and buttons are set, so that the desktop's
// title bar has room for its whole title beside the bar's own icon and
// buttons; a narrow box's title is cut short there.
void fitTitle(QMessageBox& box);

// The standard error box: the message with the error-box full stop rule, a
// critical icon, one OK button, under the application title; modal.
void showErrorBox(QWidget* parent, std::string_view message);
// The same box for a text Windows-1251 may not hold, such as one naming a
// file the user chose; shown as it is.
void showUnicodeErrorBox(QWidget* parent, const QString& message);

// A warning box owned by `owner`: text, caption, warning icon, one OK button.
void showWarningBox(QWidget* owner, std::string_view text, std::string_view caption);

// The box for an address that nothing on this computer opens, owned by
// `owner`: `text`, and under it the address in a read-only box that Tab
// reaches and selects, for Ctrl+C or its context menu to copy; an
// information icon, one OK button, the application title; modal.
void showAddressBox(QWidget* owner, const QString& text, const QString& address);

// The plain box: the text (a lone CR or CR LF starts a new line; the text
// ends at its first NUL), one OK button, no icon, the application title,
// centred on the screen, modal. A long text is shown in a box of the same
// look whose text scrolls, since a message box takes seconds to lay out a
// megabyte of text; that box lays out only the rows it shows.
void showPlainBox(std::string_view text);
// The same, taking the text over rather than copying it.
void showPlainBox(std::string&& text);
inline void showPlainBox(const char* text) { showPlainBox(std::string_view(text)); }
// The same for a text written a part at a time: a long one shows its first
// rows at once, its other parts written while the box is open.
void showPlainBox(std::unique_ptr<drill::TextParts> text);

}  // namespace brisklet
