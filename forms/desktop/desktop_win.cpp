// The desktop's services on Windows: the shell's "open" for the addresses,
// the HTML Help viewer for the help file, the system's beep, the style Qt
// chooses there, and Qt's Russian catalogue from inside the program.
#include <windows.h>
// After windows.h, which they build on.
#include <htmlhelp.h>
#include <shellapi.h>

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QStyle>
#include <QStyleFactory>
#include <QUrl>
#include <QWidget>
#include <string>
#include <utility>

#include "forms/desktop/desktop.h"
#include "forms/desktop/desktopparts.h"

namespace desktop {

namespace {

HWND windowOf(QWidget* owner) {
  return owner ? reinterpret_cast<HWND>(owner->window()->winId()) : nullptr;
}

// The shell's "open" with the window as owner, no parameters, no working
// folder, a normal window. Above 32 is success.
bool shellOpen(const QUrl& url, QWidget* owner) {
  const std::wstring address = url.toString(QUrl::FullyEncoded).toStdWString();
  const auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(
      windowOf(boxOwner(owner)), L"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  return result > 32;
}

using HtmlHelpCall = HWND(WINAPI*)(HWND caller, LPCWSTR file, UINT command, DWORD_PTR data);

// HtmlHelpW of the system's hhctrl.ocx, loaded at the first help; null when
// the system has none. The viewer's windows are closed as the program
// quits: they run in its thread.
HtmlHelpCall htmlHelp() {
  static const HtmlHelpCall call = []() -> HtmlHelpCall {
    HMODULE viewer = LoadLibraryExW(L"hhctrl.ocx", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!viewer) return nullptr;
    // Through void(*)(), which any function pointer converts to and from.
    const auto found = reinterpret_cast<HtmlHelpCall>(
        reinterpret_cast<void (*)()>(GetProcAddress(viewer, "HtmlHelpW")));
    if (found)
      QObject::connect(qApp, &QCoreApplication::aboutToQuit,
                       [found] { found(nullptr, nullptr, HH_CLOSE_ALL, 0); });
    return found;
  }();
  return call;
}

// The file at its default topic in the viewer's own window, the main
// window its caller. The viewer tells a file it cannot read itself; null
// comes back only when it opened no window at all.
bool showInViewer(const QString& helpFile, QWidget* owner) {
  if (opener()) return opener()(QUrl::fromLocalFile(helpFile));
  const HtmlHelpCall call = htmlHelp();
  if (!call) return false;
  const std::wstring path = QDir::toNativeSeparators(helpFile).toStdWString();
  return call(windowOf(owner), path.c_str(), HH_DISPLAY_TOPIC, 0) != nullptr;
}

}  // namespace

bool openUrl(const QUrl& url, QWidget* owner) {
  if (opener() ? opener()(url) : shellOpen(url, owner)) return true;
  tellNothingOpens(url, owner);
  return false;
}

void openHelpFile(const QString& helpFile, QWidget* owner,
                  std::function<void(QWidget*)> otherwise) {
  auto withViewer = helpOnceViewerKnown(helpFile, owner, std::move(otherwise), showInViewer);
  withViewer(chmViewerFunction() ? chmViewerFunction()() : htmlHelp() != nullptr);
}

void systemBeep() { MessageBeep(MB_OK); }

QString qtCatalogueFolder() { return QStringLiteral(":/translations"); }

QStyle* createStyle() { return QStyleFactory::create(QApplication::style()->name()); }

// Only where the system has no Liberation Sans of its own.
void substituteFonts() {
  QFont::insertSubstitution(QStringLiteral("Liberation Sans"), QStringLiteral("MS Sans Serif"));
}

QString shownFolder(QString folder) {
  // A drive's root keeps its slash: "C:\".
  if (folder.size() > 3 && folder.endsWith(QLatin1Char('/'))) folder.chop(1);
  return QDir::toNativeSeparators(folder);
}

bool displayAvailable(QString*) { return true; }

}  // namespace desktop
