// What the main-window tests share: the application set up as the program
// sets it up, a fresh program folder for each test, the main window opened
// on it as the program shows it, and after each test the window gone with no
// modal window left open. A test that needs more in init() or cleanup()
// declares its own and calls these.
#pragma once

#include <QApplication>
#include <QObject>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <string_view>

#include "app/startup.h"
#include "forms/windows/frmMain.h"
#include "qstrings.h"
#include "windowtest.h"

class MainWindowTest : public QObject {
  Q_OBJECT

 protected slots:
  void initTestCase() { brisklet::setUpApplication(*qApp); }
  // The program folder, new for every test.
  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
  }
  void cleanup() {
    w_.reset();
    QVERIFY2(!QApplication::activeModalWidget(), "a modal box was left open");
    dir_.reset();
  }

 protected:
  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<TfMain> w_;

  QString path(const QString& name) const { return dir_->filePath(name); }
  // The lines file words.txt, written in Windows-1251.
  void words(std::string_view utf8) { QVERIFY(windowtest::writeCp1251(path("words.txt"), utf8)); }
  // The window as the program shows it. The clock's own period is stretched
  // so that only the test's explicit ticks count, except where a test wants
  // the real clock.
  void open(bool realClock = false) {
    w_ = std::make_unique<TfMain>((dir_->path() + '/').toStdString());
    if (!realClock) w_->Timer->setInterval(3600 * 1000);
    w_->show();
    // Without a window manager (Xvfb) the window is active only when asked.
    QVERIFY(QTest::qWaitForWindowExposed(w_.get()));
    w_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w_.get()));
  }
  void start() {
    QTest::mouseClick(w_->bbStart, Qt::LeftButton);
    QCOMPARE(w_->bbStart->text(), utf8("Стоп"));
  }
};
