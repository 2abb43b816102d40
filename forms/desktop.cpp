#include "forms/desktop.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QLibraryInfo>
#include <QPoint>
#include <QRect>
#include <QTranslator>
#include <QUrl>
#include <QWidget>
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

QPoint centredOn(const QWidget& dialog, const QWidget& owner) {
  const QRect outer = owner.frameGeometry();
  const int width = dialog.width() + outer.width() - owner.width();
  const int height = dialog.height() + outer.height() - owner.height();
  const int left = outer.left() + (outer.width() - width) / 2;
  const int top = outer.top() + (outer.height() - height) / 2;
  return QPoint(left < 0 ? 0 : left, top < 0 ? 0 : top);
}

void DialogPlace::place(QWidget& dialog, const QWidget* owner) const {
  if (shownBefore_)
    dialog.move(lastPos_);
  else if (owner != nullptr)
    dialog.move(centredOn(dialog, *owner));
}

void DialogPlace::remember(const QWidget& dialog) {
  shownBefore_ = true;
  lastPos_ = dialog.pos();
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
