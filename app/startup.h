// Start-up: the application object, its title, translations, style and icon,
// and the windows in their order.
#pragma once

#include <QApplication>

#include "settings/folders.h"

namespace brisklet {

// The application object. An error that escapes an event handler is shown
// in the standard error box with the text the main window's own handlers
// give it, and the program goes on; nothing crosses Qt's event loop.
class Application : public QApplication {
 public:
  Application(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

// Title, version, Russian translations, style and icon. The tests call it
// too, so that they see what users see.
void setUpApplication(QApplication& app);

// Creates fMain (which loads the settings), then the two dialogs, with the
// files where `folders` says.
void createWindows(const settings::Folders& folders);
// The same with the running program's own folders.
void createWindows();

// False, with the reason in `why`, when there is no display to show the
// window on and Qt would abort.
bool displayAvailable(QString* why);

}  // namespace brisklet
