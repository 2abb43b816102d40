// Start-up: the application object and its error box; Qt's Russian texts,
// the style, the icon and the windows' role for a screen reader; the windows
// created in their order; and the check for a display.
#include "app/startup.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QIcon>
#include <exception>
#include <new>

#include "drill/cp1251.h"
#include "forms/desktop/desktop.h"
#include "forms/desktop/focusstyle.h"
#include "forms/desktop/svgicon.h"
#include "forms/windows/frmAbout.h"
#include "forms/windows/frmMain.h"
#include "forms/windows/frmSettings.h"
#include "forms/windows/msgbox.h"

namespace brisklet {

namespace {

// Qt takes a window of plain widgets, as the main window and the help window
// are, for a client area, which its AT-SPI bridge tells a screen reader is a
// filler. They are the program's frames: Qt's Window role, which the bridge
// passes on as a frame. Dialogs and message boxes keep their own roles.
QAccessibleInterface* windowAccessible(const QString& className, QObject* object) {
  if (className != QLatin1String("QWidget") || !object || !object->isWidgetType()) return nullptr;
  auto* w = static_cast<QWidget*>(object);
  if (w->windowType() != Qt::Window) return nullptr;
  return new QAccessibleWidget(w, QAccessible::Window);
}

}  // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::bad_alloc&) {
    showErrorBox(activeWindow(), "Out of memory");
  } catch (const std::exception& e) {
    showErrorBox(activeWindow(), e.what());
  } catch (...) {
    static const std::string unknown = cp1251::fromUtf8("Неизвестная ошибка");
    showErrorBox(activeWindow(), unknown);
  }
  return false;
}

void setUpApplication(QApplication& app) {
  QApplication::setApplicationName("brisklet");
  QApplication::setApplicationVersion("1.0.0");
  setApplicationTitle("Brisklet 1.0.0");
  // The desktop entry, for the icon a Wayland desktop shows for the window.
  QGuiApplication::setDesktopFileName("brisklet");
  desktop::substituteFonts();
  // The standard buttons and the file dialog speak Russian like the rest.
  desktop::installTranslations(app);
  // The focus is drawn apart from the default button, over the system's
  // style for the program.
  if (QStyle* base = desktop::createStyle()) QApplication::setStyle(new FocusStyle(base));
  app.setWindowIcon(windowIcon(":/icons/brisklet.svg"));
  static const bool framesInstalled = [] {
    QAccessible::installFactory(windowAccessible);
    return true;
  }();
  (void)framesInstalled;
}

void createWindows(const settings::Folders& folders) {
  fMain = new TfMain(folders);
  // The dialogs live as long as the main window, which owns them.
  fSettings = new TfSettings(*fMain, fMain, folders);
  fAbout = new TfAbout(fMain);
}

void createWindows() { createWindows(settings::thisProgramsFolders()); }

bool displayAvailable(QString* why) { return desktop::displayAvailable(why); }

}  // namespace brisklet
