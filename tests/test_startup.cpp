// Start-up as the program does it: the three windows in their order, Qt's
// Russian texts, the window icon and the pictures start-up draws, and the
// main window's buttons reaching the dialogs and help.
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <memory>

#include "app/startup.h"
#include "forms/desktop/desktop.h"
#include "forms/desktop/svgicon.h"
#include "forms/windows/frmAbout.h"
#include "forms/windows/frmMain.h"
#include "forms/windows/frmSettings.h"
#include "resources/plainpicture.h"
#include "settings/folders.h"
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

  // The window manager is offered the drawings up to 64 px, each whole; a
  // larger icon is still drawn from the larger drawings.
  void windowIconOffersTheSmallDrawings() {
    const QIcon icon = QApplication::windowIcon();
    QCOMPARE(icon.availableSizes(),
             (QList<QSize>{{16, 16}, {22, 22}, {24, 24}, {32, 32}, {48, 48}, {64, 64}}));
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
      const QImage drawn = icon.pixmap(size, size).toImage();
      QCOMPARE(drawn.size(), QSize(size, size));
      // The blue disc fills the middle, the corners are clear.
      QCOMPARE(qAlpha(drawn.pixel(size / 2, size / 2)), 255);
      QCOMPARE(qAlpha(drawn.pixel(0, 0)), 0);
    }
  }

  // The statistics box's frame is Fusion's, picture and place, though no
  // PNG is decoded to draw it.
  void groupBoxFrameIsFusions() {
    const QImage copied = brisklet::plainPixmap(":/styles/fusion-groupbox.rgba").toImage();
    const QImage fusions(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png");
    QVERIFY(!copied.isNull());
    QCOMPARE(copied.convertToFormat(QImage::Format_ARGB32_Premultiplied),
             fusions.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    QGroupBox* box = fMain->grpInfo;
    const QImage ours = box->grab().toImage();
    std::unique_ptr<QStyle> fusion(QStyleFactory::create("Fusion"));
    box->setStyle(fusion.get());
    const QImage plain = box->grab().toImage();
    box->setStyle(nullptr);
    QCOMPARE(ours, plain);
  }

  // A plain picture is read only when it is whole.
  void plainPictureReadOnlyWhole() {
    QImage two(2, 1, QImage::Format_RGBA8888_Premultiplied);
    two.setPixelColor(0, 0, QColor(255, 0, 0));
    two.setPixelColor(1, 0, QColor(0, 0, 255, 0));
    const QByteArray bytes = brisklet::plainPictureBytes(two);
    QCOMPARE(bytes.size(), 8 + 2 * 4);
    QCOMPARE(brisklet::plainPicture(bytes), two);
    QVERIFY(brisklet::plainPicture(bytes.chopped(1)).isNull());
    QVERIFY(brisklet::plainPicture(bytes + 'x').isNull());
    QVERIFY(brisklet::plainPicture(bytes.left(7)).isNull());
    QByteArray zeroWide = bytes;
    zeroWide[0] = 0;
    QVERIFY(brisklet::plainPicture(zeroWide).isNull());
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
    windowtest::recordOpens(opened);
    desktop::setChmViewerFunction([] { return true; });
    QTest::mouseClick(fMain->sbHelp, Qt::LeftButton);
    desktop::setUrlOpener({});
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
    TfSettings dialog(settings, fMain,
                      settings::folderInstall(QFile::encodeName(lines + '/').toStdString()));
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
