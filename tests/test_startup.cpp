// Start-up as the program does it: the three windows in their order, Qt's
// Russian texts, and the main window's buttons reaching the dialogs and help.
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include "app/startup.h"
#include "forms/desktop.h"
#include "forms/frmAbout.h"
#include "forms/frmMain.h"
#include "forms/frmSettings.h"
#include "support/windowtest.h"

class TestStartup : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    brisklet::setUpApplication(*qApp);
    brisklet::createWindows();
    QVERIFY(fMain);
    fMain->show();
    QVERIFY(QTest::qWaitForWindowExposed(fMain));
  }

  void cleanupTestCase() {
    // Deleted, not closed: closing would write the settings file into the
    // test program's folder.
    delete fMain;
    QVERIFY(!fMain && !fSettings && !fAbout);
  }

  void dialogsAreCreatedHiddenAfterTheMainWindow() {
    QVERIFY(fSettings && fAbout);
    QCOMPARE(fSettings->parentWidget(), fMain);
    QCOMPARE(fAbout->parentWidget(), fMain);
    QVERIFY(!fSettings->isVisible());
    QVERIFY(!fAbout->isVisible());
  }

  void qtSpeaksRussian() {
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString("Отмена"));
  }

  void settingsButtonShowsTheSettingsDialogModally() {
    windowtest::BoxCloser closer;
    QTest::mouseClick(fMain->sbSettings, Qt::LeftButton);
    QCOMPARE(closer.seen.size(), 1);
    QCOMPARE(closer.seen[0].title, QString("Настройки"));
    QVERIFY(!fSettings->isVisible());
  }

  void aboutButtonShowsTheAboutBoxModally() {
    windowtest::BoxCloser closer;
    QTest::mouseClick(fMain->sbAbout, Qt::LeftButton);
    QCOMPARE(closer.seen.size(), 1);
    QCOMPARE(closer.seen[0].title, QString("О программе Brisklet"));
    QVERIFY(!fAbout->isVisible());
  }

  // The program's folder is a folder install's: its brisklet.chm goes to
  // the desktop's viewer.
  void helpButtonOpensTheHelpFile() {
    const QString chm = QCoreApplication::applicationDirPath() + "/brisklet.chm";
    QFile file(chm);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QList<QUrl> opened;
    desktop::setOpenUrlFunction([&](const QUrl& url) { opened << url; });
    desktop::setChmViewerFunction([] { return true; });
    QTest::mouseClick(fMain->sbHelp, Qt::LeftButton);
    desktop::setOpenUrlFunction({});
    desktop::setChmViewerFunction({});
    QFile::remove(chm);
    QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(chm)});
  }

  // A system install's open dialog starts in the user's lines folder, made
  // for it when missing.
  void openDialogStartsInTheLinesFolder() {
    QTemporaryDir home;
    const QString lines = home.path() + "/.local/share/brisklet";
    drill::DrillSettings settings;
    TfSettings dialog(settings, fMain, QFile::encodeName(lines + '/').toStdString());
    QString seen;
    windowtest::WhenModal<QFileDialog> pick([&](QFileDialog* fd) {
      seen = fd->directory().absolutePath();
      fd->reject();
    });
    dialog.sbSettingsClick();
    QVERIFY(pick.ran());
    QCOMPARE(seen, lines);
  }
};

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
