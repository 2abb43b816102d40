// The desktop's question to xdg-mime before an address or the help file
// goes to xdg-open, which starts whether or not the desktop has a program
// for it: only what has a program is handed on, else the address box or
// the program's own help window; a window that closes while the question
// is out drops it. Linux only: Windows' shell answers for itself.
#include <signal.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <memory>

#include "app/startup.h"
#include "forms/desktop/desktop.h"
#include "forms/windows/frmAbout.h"
#include "forms/windows/frmMain.h"
#include "forms/windows/help.h"
#include "forms/windows/helpwindow.h"
#include "support/fakequery.h"
#include "support/windowtest.h"

using brisklet::HelpWindow;
using windowtest::BoxCloser;

namespace {

// The desktop as the program finds it, while alive: `folder` first on the
// path (with the system's folders after it when asked for), its xdg-mime
// asked as the program asks it, and Qt's own "open" replaced by a record of
// what it was given, which takes it when `launches`.
struct RealDesktop {
  windowtest::ScopedPath path;
  QList<QUrl> launched;
  bool launches = true;
  RealDesktop(const QString& folder, bool systemToo)
      : path(QFile::encodeName(folder) + (systemToo ? ":/usr/bin:/bin" : "")) {
    desktop::setUrlOpener(
        [this](const QUrl& url) {
          launched << url;
          return launches;
        },
        desktop::XdgMime::Asked);
  }
  ~RealDesktop() { desktop::setUrlOpener({}); }
};

}  // namespace

class TestXdgMime : public QObject {
  Q_OBJECT

  std::unique_ptr<QWidget> main_;  // the help's owner, and the About box's
  std::unique_ptr<TfAbout> box_;
  QWidget* owner_ = nullptr;
  QList<QUrl> opened_;

  HelpWindow* helpWindow() const {
    return owner_->findChild<HelpWindow*>(QString(), Qt::FindDirectChildrenOnly);
  }

 private slots:
  void initTestCase() { brisklet::setUpApplication(*qApp); }

  void init() {
    windowtest::showStandInMainWindow(main_);
    owner_ = main_.get();
    box_ = std::make_unique<TfAbout>(main_.get());
    opened_.clear();
    windowtest::recordOpens(opened_);
  }

  void cleanup() {
    desktop::setUrlOpener({});
    desktop::setChmViewerFunction({});
    box_.reset();
    main_.reset();
  }

  // Without the seam the viewer is asked of xdg-mime, in the background.
  void viewerIsAskedOfXdgMime_data() {
    QTest::addColumn<QString>("answer");  // what xdg-mime prints; empty: it is not there
    QTest::addColumn<bool>("handedToViewer");
    QTest::newRow("viewer") << "xchm.desktop" << true;
    QTest::newRow("none") << "" << false;
    QTest::newRow("no xdg-mime") << "-" << false;
  }

  void viewerIsAskedOfXdgMime() {
    QFETCH(QString, answer);
    QFETCH(bool, handedToViewer);
    QTemporaryDir bin;
    QFile chm(bin.filePath("brisklet.chm"));
    QVERIFY(chm.open(QIODevice::WriteOnly));
    chm.close();
    if (answer != "-") {
      QVERIFY(windowtest::writeScript(
          bin.filePath("xdg-mime"),
          QString("[ \"$3\" = application/vnd.ms-htmlhelp ] && echo %1\nexit 0\n").arg(answer)));
    }
    // Only the fake xdg-mime on the path, until the test ends however it ends.
    const windowtest::ScopedPath path(QFile::encodeName(bin.path()));
    desktop::openHelp(chm.fileName(), owner_);
    // Nothing is decided before the answer comes.
    QVERIFY(opened_.isEmpty() && helpWindow() == nullptr);
    QTRY_VERIFY(!opened_.isEmpty() || helpWindow() != nullptr);
    QCOMPARE(opened_.size(), handedToViewer ? 1 : 0);
    QCOMPARE(helpWindow() != nullptr, !handedToViewer);
  }

  // The main window closed or destroyed while xdg-mime is still asked, or
  // has answered but the answer is not yet read: the question is dropped at
  // once, its process ended, and no box or help window follows.
  void closingWhileTheViewerIsAskedForDropsTheQuestion_data() {
    QTest::addColumn<bool>("destroy");
    QTest::addColumn<bool>("answered");
    QTest::newRow("closed while asking") << false << false;
    QTest::newRow("destroyed while asking") << true << false;
    QTest::newRow("closed with the answer unread") << false << true;
    QTest::newRow("destroyed with the answer unread") << true << true;
  }

  void closingWhileTheViewerIsAskedForDropsTheQuestion() {
    QFETCH(bool, destroy);
    QFETCH(bool, answered);
    QTemporaryDir dir;  // no help file in it: an answer would bring a box
    const QString pidFile = dir.filePath("xdg-mime.pid");
    // Names a viewer, at once or only after a long while.
    QVERIFY(windowtest::writeScript(
        dir.filePath("xdg-mime"),
        QString("echo $$ > '%1.new'\nmv '%1.new' '%1'\n%2echo xchm.desktop\n")
            .arg(pidFile, answered ? "" : "sleep 30\n")));
    const windowtest::ScopedPath path(QFile::encodeName(dir.path()) + ":/usr/bin:/bin");

    windowtest::BoxCloser closer;
    auto w = std::make_unique<TfMain>((dir.path() + '/').toStdString());
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QTest::mouseClick(w->sbHelp, Qt::LeftButton);
    // The answer, if given, stays unread until the window goes.
    const pid_t pid = windowtest::waitForFakeQuery(pidFile, answered);
    QVERIFY2(pid > 0, "xdg-mime was not asked");
    if (destroy)
      w.reset();
    else
      w->close();
    // The process was killed or reaped, not waited for: it is gone the
    // moment the window is.
    QVERIFY(::kill(pid, 0) != 0);
    // Whatever was queued is delivered now, and must do nothing.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QVERIFY(closer.seen.isEmpty());
    for (QWidget* top : QApplication::topLevelWidgets())
      QVERIFY2(!qobject_cast<HelpWindow*>(top) || !top->isVisible(), "a help window opened");
    if (w) QVERIFY(w->findChild<HelpWindow*>() == nullptr);
  }

  // Without a test opener the desktop is asked first: xdg-mime (a fake one)
  // names the program for the link's scheme, or nothing, and only a link
  // with a program is handed on. Without xdg-open Qt's own answer decides.
  void linkOpensOnlyWhereTheDesktopHasAProgram_data() {
    QTest::addColumn<bool>("site");  // else the mail link
    QTest::addColumn<bool>("xdgOpen");
    QTest::addColumn<QString>("handled");  // the types the desktop has a program for
    QTest::addColumn<bool>("launches");    // whether Qt's "open" takes the address
    QTest::addColumn<bool>("handedOn");
    QTest::addColumn<bool>("addressBox");
    const QString web = "x-scheme-handler/https x-scheme-handler/http";
    const QString mail = "x-scheme-handler/mailto";
    QTest::newRow("site, a browser") << true << true << web << true << true << false;
    QTest::newRow("site, a browser for http only")
        << true << true << "x-scheme-handler/http" << true << true << false;
    QTest::newRow("site, only a mail program") << true << true << mail << true << false << true;
    QTest::newRow("site, nothing") << true << true << "" << true << false << true;
    QTest::newRow("site, a browser Qt fails to start")
        << true << true << web << false << true << true;
    QTest::newRow("mail, a mail program") << false << true << mail << true << true << false;
    QTest::newRow("mail, only a browser") << false << true << web << true << false << true;
    QTest::newRow("no xdg-open, Qt opens it") << true << false << "" << true << true << false;
    QTest::newRow("no xdg-open, Qt cannot") << false << false << mail << false << true << true;
  }

  void linkOpensOnlyWhereTheDesktopHasAProgram() {
    QFETCH(bool, site);
    QFETCH(bool, xdgOpen);
    QFETCH(QString, handled);
    QFETCH(bool, launches);
    QFETCH(bool, handedOn);
    QFETCH(bool, addressBox);
    QTemporaryDir bin;
    QVERIFY(windowtest::writeScript(
        bin.filePath("xdg-mime"),
        QString("for t in %1; do [ \"$t\" = \"$3\" ] && echo app.desktop; done\n"
                "exit 0\n")
            .arg(handled)));
    // Never started here: Qt's "open" is replaced.
    if (xdgOpen) QVERIFY(windowtest::writeScript(bin.filePath("xdg-open"), "exit 3\n"));
    RealDesktop desktop(bin.path(), false);
    desktop.launches = launches;
    const QUrl url = site ? TfAbout::webSiteUrl() : TfAbout::supportMailUrl();

    BoxCloser closer;
    QStringList shown;  // the address each box holds
    closer.onOpen = [&](QWidget* w) {
      if (auto* field = w->findChild<QLineEdit*>("address")) shown << field->text();
    };
    box_->show();
    QTest::mouseClick(site ? box_->lblUrlGo : box_->lblTechSuppGo, Qt::LeftButton);
    // With xdg-open nothing is decided before xdg-mime answers.
    if (xdgOpen) QVERIFY(desktop.launched.isEmpty() && closer.seen.isEmpty());
    QTRY_VERIFY(!desktop.launched.isEmpty() || !closer.seen.isEmpty());
    QTRY_COMPARE(closer.seen.size(), addressBox ? 1 : 0);
    QCOMPARE(desktop.launched, handedOn ? QList<QUrl>{url} : QList<QUrl>{});
    if (addressBox)
      QCOMPARE(shown,
               QStringList{site ? "https://www.example.org/brisklet/" : "support@example.org"});
    QVERIFY(opened_.isEmpty());
    box_->close();
  }

  // The box closed while xdg-mime is still asked, or has answered but the
  // answer is not yet read: the question is dropped at once, its process
  // ended without waiting for it, and no address box follows.
  void closingWhileTheDesktopIsAskedDropsTheQuestion_data() {
    QTest::addColumn<bool>("answered");
    QTest::newRow("closed while asking") << false;
    QTest::newRow("closed with the answer unread") << true;
  }

  void closingWhileTheDesktopIsAskedDropsTheQuestion() {
    QFETCH(bool, answered);
    QTemporaryDir dir;
    const QString pidFile = dir.filePath("xdg-mime.pid");
    // Knows no program, at once or only after a long while: an answer read
    // would bring the address box.
    QVERIFY(windowtest::writeScript(dir.filePath("xdg-mime"),
                                    QString("echo $$ > '%1.new'\nmv '%1.new' '%1'\n%2exit 0\n")
                                        .arg(pidFile, answered ? "" : "sleep 30\n")));
    QVERIFY(windowtest::writeScript(dir.filePath("xdg-open"), "exit 3\n"));
    RealDesktop desktop(dir.path(), true);

    BoxCloser closer;
    box_->show();
    QVERIFY(QTest::qWaitForWindowExposed(box_.get()));
    QTest::mouseClick(box_->lblUrlGo, Qt::LeftButton);
    // The answer, if given, stays unread until the box closes.
    const pid_t pid = windowtest::waitForFakeQuery(pidFile, answered);
    QVERIFY2(pid > 0, "xdg-mime was not asked");
    QTest::mouseClick(box_->btnOk, Qt::LeftButton);
    QVERIFY(!box_->isVisible());
    // Killed or reaped, not waited for: gone the moment the box is.
    QVERIFY(::kill(pid, 0) != 0);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QVERIFY(closer.seen.isEmpty());
    QVERIFY(desktop.launched.isEmpty());
  }
};

QTEST_MAIN(TestXdgMime)
#include "test_xdgmime.moc"
