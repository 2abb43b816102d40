// Help from the main window: the help file in the desktop's viewer for CHM
// files when it has one, else the same pages in the program's own help
// window. Apart from both, so that the desktop knows no window of ours and
// the help window only asks the desktop to open its outside links.
#pragma once

class QString;
class QWidget;

namespace desktop {

// The help file `helpFile` (brisklet.chm) in the desktop's viewer, else the
// program's own help window. A missing file is told in a message, and the
// own window follows. The viewer is asked for in the background: this
// returns at once.
void openHelp(const QString& helpFile, QWidget* owner);

}  // namespace desktop
