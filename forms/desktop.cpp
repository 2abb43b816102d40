#include "forms/desktop.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QStringList>
#include <QTimer>
#include <QTranslator>
#include <QUrl>
#include <QWidget>
#include <memory>
#include <utility>

#include "forms/helpwindow.h"
#include "forms/msgbox.h"

namespace desktop {

namespace {

std::function<bool(const QUrl&)>& openFunction() {
  static std::function<bool(const QUrl&)> f;
  return f;
}

std::function<bool()>& chmViewerFunction() {
  static std::function<bool()> f;
  return f;
}

// True when something took the address.
bool tryOpen(const QUrl& url) {
  return openFunction() ? openFunction()(url) : QDesktopServices::openUrl(url);
}

QWidget* boxOwner(QWidget* owner) {
  if (owner) return owner;
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  return QApplication::activeWindow();
}

// The address as a user would type it: a mail link without its scheme and
// subject.
QString shownAddress(const QUrl& url) {
  if (url.scheme() == QLatin1String("mailto")) return url.path();
  return url.toString();
}

void showAddressBox(const QUrl& url) {
  QMessageBox box(QMessageBox::Information, brisklet::applicationTitle(),
                  QString::fromUtf8("Не удалось открыть адрес: на этом компьютере нет программы "
                                    "для него. Адрес можно выделить и скопировать:\n\n") +
                      shownAddress(url),
                  QMessageBox::Ok, boxOwner(nullptr));
  box.setObjectName("AddressBox");
  box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  box.exec();
}

// Asks xdg-mime, one type after another, for the desktop's default
// application; `answer` gets whether there is one. The process runs beside
// the event loop, so the window goes on answering meanwhile.
void askDefaultApplication(QObject* context, QStringList types, std::function<void(bool)> answer) {
  if (types.isEmpty()) {
    answer(false);
    return;
  }
  auto* process = new QProcess(context);
  auto done = std::make_shared<bool>(false);
  const auto finish = [process, done, types, context, answer](bool found) {
    if (*done) return;
    *done = true;
    process->deleteLater();
    if (found)
      answer(true);
    else
      askDefaultApplication(context, types.mid(1), answer);
  };
  QObject::connect(process, &QProcess::finished, context, [process, finish](int code) {
    finish(code == 0 && !process->readAllStandardOutput().trimmed().isEmpty());
  });
  QObject::connect(process, &QProcess::errorOccurred, context,
                   [finish](QProcess::ProcessError error) {
                     // Only a failed start has no finished() after it.
                     if (error == QProcess::FailedToStart) finish(false);
                   });
  // xdg-mime answers at once; one that hangs is given up on.
  QTimer::singleShot(5000, process, [process] { process->kill(); });
  process->start(QStringLiteral("xdg-mime"),
                 {QStringLiteral("query"), QStringLiteral("default"), types.first()});
}

std::function<void()>& beepFunction() {
  static std::function<void()> f;
  return f;
}

}  // namespace

bool openUrl(const QUrl& url) {
  if (tryOpen(url)) return true;
  showAddressBox(url);
  return false;
}

void openHelp(const QString& helpFile, QWidget* owner) {
  const QPointer<QWidget> guard(owner);
  const auto withViewer = [guard, helpFile](bool hasViewer) {
    QWidget* parent = guard.data();
    if (hasViewer) {
      if (QFileInfo(helpFile).isFile()) {
        if (tryOpen(QUrl::fromLocalFile(helpFile))) return;
      } else {
        QMessageBox box(QMessageBox::Warning, brisklet::applicationTitle(),
                        QString::fromUtf8("Не найден файл справки:\n%1\n\n"
                                          "Справка будет показана в окне программы.")
                            .arg(helpFile),
                        QMessageBox::Ok, boxOwner(parent));
        box.setObjectName("MissingHelpBox");
        box.exec();
      }
    }
    brisklet::HelpWindow::showFor(parent);
  };
  if (chmViewerFunction()) {
    withViewer(chmViewerFunction()());
    return;
  }
  // Debian's shared-mime-info names the type of .chm files
  // application/vnd.ms-htmlhelp; older viewers declare its alias only.
  askDefaultApplication(
      owner ? static_cast<QObject*>(owner) : qApp,
      {QStringLiteral("application/vnd.ms-htmlhelp"), QStringLiteral("application/x-chm")},
      withViewer);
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

void setOpenUrlFunction(std::function<void(const QUrl&)> open) {
  if (!open) {
    openFunction() = nullptr;
    return;
  }
  openFunction() = [open = std::move(open)](const QUrl& url) {
    open(url);
    return true;
  };
}

void setUrlOpener(std::function<bool(const QUrl&)> open) { openFunction() = std::move(open); }

void setChmViewerFunction(std::function<bool()> hasViewer) {
  chmViewerFunction() = std::move(hasViewer);
}

void setBeepFunction(std::function<void()> beep) { beepFunction() = std::move(beep); }

}  // namespace desktop
