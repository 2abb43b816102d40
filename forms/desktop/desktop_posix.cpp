// The desktop's services on Linux: opening an address or the help file
// through Qt's QDesktopServices, which hands them to xdg-open, with the
// question to xdg-mime beforehand; Qt's beep; Fusion; and the check for a
// display.
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QLibraryInfo>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QStyleFactory>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <cstdlib>
#include <memory>
#include <utility>

#include "forms/desktop/desktop.h"
#include "forms/desktop/desktopparts.h"

namespace desktop {

namespace {

// Hands the address to Qt, which hands it to xdg-open when that is on the
// path, or to a test's stand-in. True when it was handed on.
bool launch(const QUrl& url) { return opener() ? opener()(url) : QDesktopServices::openUrl(url); }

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
  auto withViewer = helpOnceViewerKnown(
      helpFile, owner, std::move(otherwise),
      [](const QString& file, QWidget*) { return launch(QUrl::fromLocalFile(file)); });
  if (chmViewerFunction()) {
    withViewer(chmViewerFunction()());
    return;
  }
  // Debian's shared-mime-info names the type of .chm files
  // application/vnd.ms-htmlhelp; older viewers declare its alias only.
  DefaultApplicationQuery::ask(
      owner, {QStringLiteral("application/vnd.ms-htmlhelp"), QStringLiteral("application/x-chm")},
      std::move(withViewer));
}

void systemBeep() { QApplication::beep(); }

QString qtCatalogueFolder() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath); }

QStyle* createStyle() { return QStyleFactory::create("Fusion"); }

void substituteFonts() {}  // the layouts' own families are installed

QString shownFolder(QString folder) {
  if (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) folder.chop(1);
  const QString home = QDir::homePath();
  if (home != QLatin1String("/") && (folder == home || folder.startsWith(home + QLatin1Char('/'))))
    folder = QLatin1Char('~') + folder.mid(home.size());
  return folder;
}

bool displayAvailable(QString* why) {
  const auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0';
  };
  if (set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY")) return true;
  if (why)
    *why = QStringLiteral(
        "brisklet: there is no display to show the window on (DISPLAY and WAYLAND_DISPLAY are not "
        "set).\n"
        "Start it from a desktop session, or with xvfb-run for a virtual one.");
  return false;
}

}  // namespace desktop
