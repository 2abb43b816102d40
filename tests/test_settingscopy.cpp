// The settings dialog's copy of a chosen lines file into the lines folder,
// at OK, off the dialog's thread: held at a gate, it shows the load's
// progress box past half a second; «Отмена», Esc and closing the dialog
// stop it, leaving the lines folder as it was; a copy that fails says so.
// The comparison that spares a copy of the same bytes runs the same way.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "app/startup.h"
#include "drill/cp1251.h"
#include "drill/drillsettings.h"
#include "drill/loadcontrol.h"
#include "forms/windows/frmSettings.h"
#include "forms/windows/loadprogress.h"
#include "settings/folders.h"
#include "support/loadgate.h"
#include "support/qstrings.h"
#include "support/windowtest.h"

using windowtest::contents;
using windowtest::Gate;
using windowtest::WhenBoxShows;
using windowtest::WhenModal;
using windowtest::writeFile;

namespace {

QStringList namesIn(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

}  // namespace

class TestSettingsCopy : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<QWidget> main_;
  drill::DrillSettings settings_;
  std::unique_ptr<QTemporaryDir> home_, elsewhere_;
  std::unique_ptr<TfSettings> dlg_;
  std::unique_ptr<Gate> gate_;
  QString linesFolder_, chosen_, target_;
  const QByteArray bytes_ = QByteArray(3 << 20, 'a') + "\r\n";

  // In a system install, whose lines folder holds `old` as «урок.txt»
  // unless it is empty, the dialog's copy of the chosen «урок.txt» waits
  // at the gate; OK is clicked after the choice, and `whileCopying` runs
  // on the box once it shows. True when the dialog closed by OK.
  bool copyThroughOk(const QByteArray& old,
                     const std::function<void(brisklet::LoadProgress*)>& whileCopying,
                     QStringList answers = {utf8("Да")}) {
    QDir().mkpath(linesFolder_);
    if (!old.isEmpty()) {
      answers << utf8("Да");  // to replace it
      writeFile(target_, old);
    }
    windowtest::Answers answered(answers);
    bool openAfterOk = false;
    WhenModal<TfSettings> helper([&](TfSettings* d) {
      WhenModal<QFileDialog> pick([&](QFileDialog* fd) {
        fd->findChild<QLineEdit*>("fileNameEdit")->setText(chosen_);
        QTest::keyClick(fd->findChild<QLineEdit*>("fileNameEdit"), Qt::Key_Return);
      });
      d->sbSettingsClick();
      WhenBoxShows watch(d->copies(), whileCopying);
      QTest::mouseClick(d->bbOK, Qt::LeftButton);
      QVERIFY(watch.ran);
      openAfterOk = d->isVisible();
      if (openAfterOk) {
        shownAfterOk_ = d->lblWords->text();
        d->bbCancelClick();
      }
    });
    const int result = dlg_->exec();
    seen_ = answered.seen;
    return result == QDialog::Accepted && !openAfterOk;
  }
  QString shownAfterOk_;
  QList<windowtest::Answers::Box> seen_;

 private slots:
  void initTestCase() { brisklet::setUpApplication(*qApp); }

  void init() {
    windowtest::showStandInMainWindow(main_);
    settings_ = drill::DrillSettings{};
    home_ = std::make_unique<QTemporaryDir>();
    elsewhere_ = std::make_unique<QTemporaryDir>();
    QVERIFY(home_->isValid() && elsewhere_->isValid());
    linesFolder_ = home_->filePath(".local/share/brisklet");
    target_ = linesFolder_ + utf8("/урок.txt");
    chosen_ = elsewhere_->filePath(utf8("урок.txt"));
    QVERIFY(writeFile(chosen_, bytes_));
    dlg_ = std::make_unique<TfSettings>(
        settings_, main_.get(),
        settings::systemInstall("/nonexistent/share/brisklet/",
                                {QFile::encodeName(home_->path()).toStdString(), "", ""}));
    gate_ = std::make_unique<Gate>();
    gate_->hold(dlg_->copies());
  }

  // The dialog, and with it a copy held at the gate, goes before the gate.
  void cleanup() {
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    dlg_.reset();
    gate_.reset();
    main_.reset();
  }

  // Past half a second the load's box shows, telling of the copy; when
  // the copy ends the box goes and OK closes the dialog with the file in
  // the lines folder, and nothing else there: a new file a killed copy
  // left is gone too.
  void longCopyShowsTheBox() {
    QVERIFY(QDir().mkpath(linesFolder_));
    const QString killed = linesFolder_ + "/.brisklet-copy-99999999999-0";
    QVERIFY(writeFile(killed, "part"));
    QString title, file, step, cancel;
    QVERIFY(copyThroughOk({}, [&](brisklet::LoadProgress* box) {
      title = box->windowTitle();
      file = box->lblFile->text();
      step = box->lblStep->text();
      cancel = box->bbCancel->text();
      gate_->open();
    }));
    QCOMPARE(title, utf8("Копирование файла строк"));
    QCOMPARE(file, utf8("Файл строк: урок.txt"));
    QCOMPARE(step, utf8("Копирование (0 из 3\u00A0МБ)"));
    QCOMPARE(cancel, utf8("Отмена"));
    QCOMPARE(dlg_->copies()->box(), nullptr);
    QCOMPARE(contents(target_), bytes_);
    QCOMPARE(namesIn(linesFolder_), QStringList{utf8("урок.txt")});
    QCOMPARE(settings_.WordsFile, cp1251::fromUtf8("урок.txt"));
  }

  // «Отмена», Esc in the box and closing the dialog stop the copy: the new
  // file goes at once, the lines folder holds what it held, and the dialog
  // stays, showing the old choice, without a word.
  void stoppedCopyLeavesTheFolder_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QByteArray>("old");
    QTest::newRow("Отмена, replacing") << "button" << QByteArray("old\r\n");
    QTest::newRow("Отмена, new") << "button" << QByteArray();
    QTest::newRow("Esc") << "esc" << QByteArray("old\r\n");
    QTest::newRow("closing the dialog") << "close" << QByteArray("old\r\n");
  }
  void stoppedCopyLeavesTheFolder() {
    QFETCH(QString, how);
    QFETCH(QByteArray, old);
    QStringList before, during;
    QVERIFY(!copyThroughOk(old, [&](brisklet::LoadProgress* box) {
      during = namesIn(linesFolder_);
      if (how == "button")
        QTest::mouseClick(box->bbCancel, Qt::LeftButton);
      else if (how == "esc")
        QTest::keyClick(box, Qt::Key_Escape);
      else
        dlg_->close();
    }));
    QCOMPARE(during.size(), old.isEmpty() ? 1 : 2);  // the new file
    QVERIFY2(during.first().startsWith(".brisklet-copy-"), qPrintable(during.join(' ')));
    QCOMPARE(namesIn(linesFolder_), old.isEmpty() ? QStringList() : QStringList{utf8("урок.txt")});
    if (!old.isEmpty()) QCOMPARE(contents(target_), old);
    QCOMPARE(shownAfterOk_, utf8("words.txt"));
    QCOMPARE(seen_.size(), old.isEmpty() ? 1 : 2);  // the questions only
    QCOMPARE(settings_.WordsFile, std::string("words.txt"));
  }

  // A file there of the chosen one's bytes is compared off the dialog's
  // thread too, in the same box: once the bytes prove the same, the choice
  // is taken without a question or a copy; «Отмена» drops the choice.
  void comparisonShowsTheBox_data() {
    QTest::addColumn<bool>("stop");
    QTest::newRow("compared") << false;
    QTest::newRow("stopped") << true;
  }
  void comparisonShowsTheBox() {
    QFETCH(bool, stop);
    QVERIFY(QDir().mkpath(linesFolder_));
    QVERIFY(writeFile(target_, bytes_));
    QString title, step, shown;
    windowtest::Answers answered({});
    WhenModal<TfSettings> helper([&](TfSettings* d) {
      WhenBoxShows watch(d->copies(), [&](brisklet::LoadProgress* box) {
        title = box->windowTitle();
        step = box->lblStep->text();
        if (stop)
          QTest::mouseClick(box->bbCancel, Qt::LeftButton);
        else
          gate_->open();
      });
      WhenModal<QFileDialog> pick([&](QFileDialog* fd) {
        fd->findChild<QLineEdit*>("fileNameEdit")->setText(chosen_);
        QTest::keyClick(fd->findChild<QLineEdit*>("fileNameEdit"), Qt::Key_Return);
      });
      d->sbSettingsClick();
      QVERIFY(watch.ran);
      shown = d->lblWords->text();
      QTest::mouseClick(d->bbOK, Qt::LeftButton);
    });
    QCOMPARE(dlg_->exec(), int(QDialog::Accepted));
    QCOMPARE(title, utf8("Сравнение файлов строк"));
    QCOMPARE(step, utf8("Сравнение (0 из 3\u00A0МБ)"));
    QCOMPARE(answered.seen.size(), 0);
    QCOMPARE(shown, stop ? utf8("words.txt") : utf8("урок.txt"));
    QCOMPARE(settings_.WordsFile, stop ? std::string("words.txt") : cp1251::fromUtf8("урок.txt"));
    QCOMPARE(namesIn(linesFolder_), QStringList{utf8("урок.txt")});
    QCOMPARE(contents(target_), bytes_);
  }

  // A copy that fails once the box shows (here a folder took the file's
  // name meanwhile) says which file, and leaves the dialog open with the
  // old choice and no new file in the lines folder.
  void failedCopyTellsWhy() {
    QVERIFY(!copyThroughOk({},
                           [&](brisklet::LoadProgress*) {
                             QVERIFY(QDir().mkpath(target_ + "/inside"));
                             gate_->open();
                           },
                           {utf8("Да"), utf8("OK")}));
    QCOMPARE(seen_.size(), 2);
    QCOMPARE(seen_[1].icon, QMessageBox::Warning);
    QVERIFY2(seen_[1].text.startsWith(utf8("Не удалось скопировать файл «урок.txt»")) &&
                 seen_[1].text.endsWith(utf8("Файл строк остался прежним.")),
             qPrintable(seen_[1].text));
    QCOMPARE(shownAfterOk_, utf8("words.txt"));
    QCOMPARE(namesIn(linesFolder_), QStringList{utf8("урок.txt")});
    QVERIFY(QFileInfo(target_).isDir());
  }
};

QTEST_MAIN(TestSettingsCopy)
#include "test_settingscopy.moc"
