// The desktop's services as every system has them: the tests' stand-ins, the
// box with an address nothing opens, the box for a missing help file, and
// Qt's Russian catalogue read only when first needed. The system's own part
// is in desktop_<platform>.cpp.
#include "forms/desktop/desktop.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QTranslator>
#include <QUrl>
#include <QWidget>
#include <cstring>
#include <mutex>
#include <utility>

#include "forms/desktop/desktopparts.h"
#include "forms/windows/msgbox.h"

namespace desktop {

namespace {

XdgMime& openerAsksSetting() {
  static XdgMime asks = XdgMime::NotAsked;
  return asks;
}

// The address as a user would type it: a mail link without its scheme and
// subject.
QString shownAddress(const QUrl& url) {
  if (url.scheme() == QLatin1String("mailto")) return url.path();
  return url.toString();
}

}  // namespace

std::function<bool(const QUrl&)>& opener() {
  static std::function<bool(const QUrl&)> f;
  return f;
}

XdgMime openerAsks() { return openerAsksSetting(); }

std::function<bool()>& chmViewerFunction() {
  static std::function<bool()> f;
  return f;
}

std::function<void()>& beepFunction() {
  static std::function<void()> f;
  return f;
}

QWidget* boxOwner(QWidget* owner) {
  if (owner) return owner;
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  return QApplication::activeWindow();
}

void tellNothingOpens(const QUrl& url, QWidget* owner) {
  brisklet::showAddressBox(boxOwner(owner),
                           QString::fromUtf8("Не удалось открыть адрес: на этом компьютере нет "
                                             "программы для него.\nАдрес можно скопировать:"),
                           shownAddress(url));
}

std::function<void(bool)> helpOnceViewerKnown(const QString& helpFile, QWidget* owner,
                                              std::function<void(QWidget*)> otherwise,
                                              std::function<bool(const QString&, QWidget*)> show) {
  const QPointer<QWidget> guard(owner);
  // A window that closes while the missing-file box is up gets no help
  // window after it.
  const bool shown = owner && owner->window()->isVisible();
  return [guard, shown, helpFile, otherwise = std::move(otherwise),
          show = std::move(show)](bool hasViewer) {
    const auto gone = [&] { return shown && (!guard || !guard->window()->isVisible()); };
    QWidget* parent = guard.data();
    if (hasViewer) {
      if (QFileInfo(helpFile).isFile()) {
        if (show(helpFile, parent)) return;
      } else {
        QMessageBox box(QMessageBox::Warning, brisklet::applicationTitle(),
                        QString::fromUtf8("Не найден файл справки:\n%1\n\n"
                                          "Справка будет показана в окне программы.")
                            .arg(helpFile),
                        QMessageBox::Ok, boxOwner(parent));
        box.setObjectName("MissingHelpBox");
        brisklet::fitTitle(box);
        box.exec();
        if (gone()) return;
        parent = guard.data();
      }
    }
    otherwise(parent);
  };
}

void beep() {
  if (beepFunction())
    beepFunction()();
  else
    systemBeep();
}

namespace {

// Qt's Russian catalogue, read the first time Qt asks for one of its own
// texts. The windows' layouts pass their texts through the translators too
// (in the contexts named after the windows, "TfMain" and the like), which
// the catalogue never holds, and Qt asks at once for the direction of the
// writing, which for Russian is left to right, as without a catalogue;
// start-up shows none of Qt's texts, so the catalogue of 200 kB stays
// unread until a standard button or the file dialog needs it.
class QtCatalogue : public QTranslator {
 public:
  QtCatalogue(QString name, QString folder, QObject* parent)
      : QTranslator(parent), name_(std::move(name)), folder_(std::move(folder)) {}

  QString translate(const char* context, const char* sourceText, const char* disambiguation,
                    int n) const override {
    if (context == nullptr || std::strncmp(context, "Tf", 2) == 0) return {};
    if (std::strcmp(context, "QGuiApplication") == 0 && sourceText != nullptr &&
        std::strcmp(sourceText, "QT_LAYOUT_DIRECTION") == 0)
      return {};
    std::call_once(read_, [this] { (void)catalogue_.load(name_, folder_); });
    return catalogue_.translate(context, sourceText, disambiguation, n);
  }
  bool isEmpty() const override { return false; }

 private:
  QString name_, folder_;
  mutable std::once_flag read_;
  mutable QTranslator catalogue_;
};

}  // namespace

bool installTranslations(QApplication& app) {
  // The interface is Russian whatever the user's locale, so the Russian
  // catalogue is asked for by name.
  const QString folder = qtCatalogueFolder();
  if (!QFileInfo::exists(folder + QStringLiteral("/qtbase_ru.qm"))) return false;
  QApplication::installTranslator(new QtCatalogue(QStringLiteral("qtbase_ru"), folder, &app));
  return true;
}

void setUrlOpener(std::function<bool(const QUrl&)> open, XdgMime xdgMime) {
  opener() = std::move(open);
  openerAsksSetting() = xdgMime;
}

void setChmViewerFunction(std::function<bool()> hasViewer) {
  chmViewerFunction() = std::move(hasViewer);
}

void setBeepFunction(std::function<void()> beep) { beepFunction() = std::move(beep); }

}  // namespace desktop
