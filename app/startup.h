// Start-up: the application object, its title, fonts and style, and the
// windows in their order.
#pragma once

#include <QApplication>

namespace brisklet {

// The application object. An error that a handler did not catch is shown in
// the standard error box and the program goes on; nothing crosses Qt's
// event loop.
class Application : public QApplication {
 public:
  Application(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

// Title, version, style, icon and the font substitutes for the window's
// Windows fonts. The tests call it too, so that they see what users see.
void setUpApplication(QApplication& app);

// Creates fMain (which loads the settings), then the two dialogs.
void createWindows();

// False, with the reason in `why`, when there is no display to show the
// window on and Qt would abort.
bool displayAvailable(QString* why);

}  // namespace brisklet
