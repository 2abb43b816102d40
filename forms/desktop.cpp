#include "forms/desktop.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QLibraryInfo>
#include <QTranslator>
#include <QUrl>
#include <utility>

#include "drill/linesfile.h"

namespace desktop {

namespace {

std::function<void(const QUrl&)>& openFunction() {
  static std::function<void(const QUrl&)> f;
  return f;
}

std::function<void()>& beepFunction() {
  static std::function<void()> f;
  return f;
}

}  // namespace

void openUrl(const QUrl& url) {
  if (openFunction())
    openFunction()(url);
  else
    QDesktopServices::openUrl(url);
}

void openHelp() {
  // The folder is a file-system name, not program text.
  openUrl(QUrl::fromLocalFile(QFile::decodeName(drill::ProgramFolder().c_str()) +
                              QStringLiteral("brisklet.chm")));
}

void beep() {
  if (beepFunction())
    beepFunction()();
  else
    QApplication::beep();
}

bool installTranslations(QApplication& app) {
  // The interface is Russian whatever the user's locale, so the Russian
  // catalogue is asked for by name.
  auto* translator = new QTranslator(&app);
  if (!translator->load(QStringLiteral("qtbase_ru"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  QApplication::installTranslator(translator);
  return true;
}

void setOpenUrlFunction(std::function<void(const QUrl&)> open) { openFunction() = std::move(open); }

void setBeepFunction(std::function<void()> beep) { beepFunction() = std::move(beep); }

}  // namespace desktop
