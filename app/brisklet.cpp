// Brisklet: the program's entry.
#include <cstdio>

#include "app/startup.h"
#include "forms/windows/frmMain.h"

int main(int argc, char** argv) {
  QString why;
  if (!brisklet::displayAvailable(&why)) {
    std::fprintf(stderr, "%s\n", why.toLocal8Bit().constData());
    return 1;
  }
  brisklet::Application app(argc, argv);
  brisklet::setUpApplication(app);
  // Where the settings, lines files and help are is decided here, once.
  const settings::Folders folders = settings::thisProgramsFolders();
  folders.copySampleOnFirstUse();
  brisklet::createWindows(folders);
  fMain->show();
  const int rc = app.exec();
  delete fMain;
  return rc;
}
