// The desktop's services: opening an address or the help file (with the
// question to xdg-mime beforehand), the address box when nothing opens it,
// the beep, and Qt's Russian catalogue read only when first needed.
#include "forms/desktop/desktop.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTimer>
#include <QTranslator>
#include <QUrl>
#include <QWidget>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>

#include "forms/windows/msgbox.h"

namespace desktop {

namespace {

// The tests' stand-ins: for QDesktopServices, with whether xdg-mime is
// asked before it; for the question whether there is a CHM viewer; and for
// the beep.
std::function<bool(const QUrl&)>& opener() {
  static std::function<bool(const QUrl&)> f;
  return f;
}

XdgMime& openerAsks() {
  static XdgMime asks = XdgMime::NotAsked;
  return asks;
}

std::function<bool()>& chmViewerFunction() {
  static std::function<bool()> f;
  return f;
}

std::function<void()>& beepFunction() {
  static std::function<void()> f;
  return f;
}

// Hands the address to Qt, which hands it to xdg-open when that is on the
// path, or to a test's stand-in. True when it was handed on.
bool launch(const QUrl& url) { return opener() ? opener()(url) : QDesktopServices::openUrl(url); }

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

void tellNothingOpens(const QUrl& url, QWidget* owner) {
  brisklet::showAddressBox(boxOwner(owner),
                           QString::fromUtf8("Не удалось открыть адрес: на этом компьютере нет "
                                             "программы для него.\nАдрес можно скопировать:"),
                           shownAddress(url));
}

// Asks xdg-mime, one type after another, for the desktop's default
// application; the answer gets whether there is one. The process runs beside
// the event loop, so the window goes on answering meanwhile.
//
// The question belongs to its owner's window. Once that window is closed or
// destroyed, or the program quits, it is dropped: the process is killed
// without waiting for its answer and the answer is never given, so that no
// box opens on a window that is going away.
class DefaultApplicationQuery : public QObject {
 public:
  static void ask(QWidget* owner, QStringList types, std::function<void(bool)> answer) {
    if (types.isEmpty()) {
      answer(false);
      return;
    }
    new DefaultApplicationQuery(owner, std::move(types), std::move(answer));
  }

  ~DefaultApplicationQuery() override { endProcess(); }

 private:
  DefaultApplicationQuery(QWidget* owner, QStringList types, std::function<void(bool)> answer)
      : QObject(owner ? static_cast<QObject*>(owner) : qApp),
        types_(std::move(types)),
        answer_(std::move(answer)) {
    if (owner) {
      window_ = owner->window();
      window_->installEventFilter(this);
    }
    connect(qApp, &QCoreApplication::aboutToQuit, this, &DefaultApplicationQuery::drop);
    askNext();
  }

  void askNext() {
    process_ = new QProcess(this);
    // Queued, so that the answer never runs inside QProcess's own signal or
    // inside the destructor of whatever owns the process. A call still
    // queued for an earlier process is told apart by its number.
    const int asked = ++asked_;
    connect(
        process_, &QProcess::finished, this,
        [this, asked](int code, QProcess::ExitStatus status) {
          if (asked != asked_ || !process_) return;
          heard(status == QProcess::NormalExit && code == 0 &&
                !process_->readAllStandardOutput().trimmed().isEmpty());
        },
        Qt::QueuedConnection);
    connect(
        process_, &QProcess::errorOccurred, this,
        [this, asked](QProcess::ProcessError error) {
          // Only a failed start has no finished() after it.
          if (asked == asked_ && process_ && error == QProcess::FailedToStart) heard(false);
        },
        Qt::QueuedConnection);
    // xdg-mime answers at once; one that hangs is given up on.
    QTimer::singleShot(5000, process_, [process = process_] { process->kill(); });
    process_->start(QStringLiteral("xdg-mime"),
                    {QStringLiteral("query"), QStringLiteral("default"), types_.first()});
  }

  void heard(bool found) {
    endProcess();
    if (QCoreApplication::closingDown()) return drop();
    types_.removeFirst();
    if (!found && !types_.isEmpty()) return askNext();
    // The owner may go away while the answer shows its boxes: the answer
    // keeps its own guard, and this object leaves the owner first.
    if (window_) window_->removeEventFilter(this);
    setParent(nullptr);
    deleteLater();
    const auto answer = std::move(answer_);
    answer_ = nullptr;
    answer(found);
  }

  // The window hides when it is closed; a window minimised by the user
  // hides too, but spontaneously, and its question still stands.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Hide && !event->spontaneous()) drop();
    return false;
  }

  void drop() {
    endProcess();
    answer_ = nullptr;
    if (window_) window_->removeEventFilter(this);
    deleteLater();
  }

  // Ends the process without a word from it: no signal of it reaches this
  // object any more, and a process still running is killed, so that its
  // destructor only reaps it.
  void endProcess() {
    QProcess* process = std::exchange(process_, nullptr);
    if (!process) return;
    process->disconnect(this);
    if (process->state() != QProcess::NotRunning) {
      process->kill();
      process->waitForFinished(1000);
    }
    delete process;
  }

  QStringList types_;
  std::function<void(bool)> answer_;
  QPointer<QWidget> window_;
  QProcess* process_ = nullptr;
  int asked_ = 0;
};

// The types xdg-mime names a default application for when the address can
// be opened: its scheme's handler. A secure web address opens in a program
// that declares plain http only, too. None for a file.
QStringList handlerTypes(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  if (scheme.isEmpty() || url.isLocalFile()) return {};
  QStringList types{QStringLiteral("x-scheme-handler/") + scheme};
  if (scheme == QLatin1String("https")) types << QStringLiteral("x-scheme-handler/http");
  return types;
}

}  // namespace

bool openUrl(const QUrl& url, QWidget* owner) {
  // xdg-open starts whenever it is there and tells only by its exit status
  // that nothing took the address, which Qt does not wait for. Where it is
  // what Qt hands the address to, its xdg-mime says beforehand whether the
  // desktop has a program for it; elsewhere Qt's own answer is all there is.
  const QStringList types = handlerTypes(url);
  if ((opener() && openerAsks() == XdgMime::NotAsked) || types.isEmpty() ||
      QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty() ||
      QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty()) {
    if (launch(url)) return true;
    tellNothingOpens(url, owner);
    return false;
  }
  const QPointer<QWidget> guard(owner);
  DefaultApplicationQuery::ask(owner, types, [url, guard](bool found) {
    if (found && launch(url)) return;
    tellNothingOpens(url, guard.data());
  });
  return true;
}

void openHelpFile(const QString& helpFile, QWidget* owner,
                  std::function<void(QWidget*)> otherwise) {
  const QPointer<QWidget> guard(owner);
  // A window that closes while the missing-file box is up gets no help
  // window after it.
  const bool shown = owner && owner->window()->isVisible();
  const auto withViewer = [guard, shown, helpFile,
                           otherwise = std::move(otherwise)](bool hasViewer) {
    const auto gone = [&] { return shown && (!guard || !guard->window()->isVisible()); };
    QWidget* parent = guard.data();
    if (hasViewer) {
      if (QFileInfo(helpFile).isFile()) {
        if (launch(QUrl::fromLocalFile(helpFile))) return;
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
  if (chmViewerFunction()) {
    withViewer(chmViewerFunction()());
    return;
  }
  // Debian's shared-mime-info names the type of .chm files
  // application/vnd.ms-htmlhelp; older viewers declare its alias only.
  DefaultApplicationQuery::ask(
      owner, {QStringLiteral("application/vnd.ms-htmlhelp"), QStringLiteral("application/x-chm")},
      withViewer);
}

void beep() {
  if (beepFunction())
    beepFunction()();
  else
    QApplication::beep();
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
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (!QFileInfo::exists(folder + QStringLiteral("/qtbase_ru.qm"))) return false;
  QApplication::installTranslator(new QtCatalogue(QStringLiteral("qtbase_ru"), folder, &app));
  return true;
}

void setUrlOpener(std::function<bool(const QUrl&)> open, XdgMime xdgMime) {
  opener() = std::move(open);
  openerAsks() = xdgMime;
}

void setChmViewerFunction(std::function<bool()> hasViewer) {
  chmViewerFunction() = std::move(hasViewer);
}

void setBeepFunction(std::function<void()> beep) { beepFunction() = std::move(beep); }

}  // namespace desktop
