// Help from the main window: the desktop's viewer, else the program's own
// help window.
#include "forms/windows/help.h"

#include <QString>

#include "forms/desktop/desktop.h"
#include "forms/windows/helpwindow.h"

namespace desktop {

void openHelp(const QString& helpFile, QWidget* owner) {
  openHelpFile(helpFile, owner, [](QWidget* parent) { brisklet::HelpWindow::showFor(parent); });
}

}  // namespace desktop
