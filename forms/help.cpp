/*
 * Hands the desktop layer a callback that opens the program's own help window when needed.
 */
#include "forms/help.h"

#include <QString>

#include "forms/desktop.h"
#include "forms/helpwindow.h"

namespace desktop {

void openHelp(const QString& helpFile, QWidget* owner) {
  openHelpFile(helpFile, owner, [](QWidget* parent) { brisklet::HelpWindow::showFor(parent); });
}

}  // namespace desktop
