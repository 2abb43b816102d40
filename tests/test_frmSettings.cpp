// The settings dialog, driven with real key and mouse events.
#include <QtGlobal>
#ifndef Q_OS_WIN
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#endif

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>
#include <utility>

#include "app/startup.h"
#include "drill/cp1251.h"
#include "drill/drillsettings.h"
#include "forms/desktop/desktop.h"
#include "forms/widgets/etchededit.h"
#include "forms/windows/frmSettings.h"
#include "settings/folders.h"
#include "support/qstrings.h"
#include "support/windowtest.h"

using windowtest::contents;
using windowtest::typeText;
using windowtest::WhenModal;
using windowtest::writeFile;

namespace {

// Replaces a box's text as a user would paste it: select it with the keys,
// then Shift+Insert (which the digits filter lets through).
void paste(QLineEdit* box, const QString& text) {
  QApplication::clipboard()->setText(text);
  box->setFocus();
  QTest::keyClick(box, Qt::Key_End);
  QTest::keyClick(box, Qt::Key_Home, Qt::ShiftModifier);
  if (text.isEmpty())
    QTest::keyClick(box, Qt::Key_Delete);
  else
    QTest::keyClick(box, Qt::Key_Insert, Qt::ShiftModifier);
}

// A path as the program's core takes it: UTF-8, '/' between folders.
std::string coreName(const QString& path) { return path.toUtf8().toStdString(); }

std::string folderName(const QTemporaryDir& dir) { return coreName(dir.path() + '/'); }

// A system install for a user whose home is `home`, with $XDG_DATA_HOME at
// `dataHome` when it is given.
settings::Folders systemInstall(const QTemporaryDir& home, const QString& dataHome = QString()) {
  return settings::systemInstall("/nonexistent/share/brisklet/",
                                 {coreName(home.path()), "", coreName(dataHome)});
}

// Chooses `path` in the dialog's open dialog, as a user types it into the
// name box; the name the dialog shows afterwards.
QString choose(TfSettings& dlg, const QString& path) {
  WhenModal<QFileDialog> pick([&](QFileDialog* fd) {
    auto* name = fd->findChild<QLineEdit*>("fileNameEdit");
    name->setText(path);
    QTest::keyClick(name, Qt::Key_Return);
  });
  dlg.sbSettingsClick();
  if (!pick.ran() || pick.leftOpen()) return "the open dialog was not answered";
  return dlg.lblWords->text();
}

}  // namespace

class TestSettingsDialog : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<QWidget> main_;  // stands in for the main window
  drill::DrillSettings settings_;
  std::unique_ptr<TfSettings> dlg_;
  int beeps_ = 0;

  // Shows the dialog without a modal loop, for the tests of single controls.
  void showModeless() {
    dlg_->show();
    // A dialog counts as active for QTest while its owner still is.
    QTRY_COMPARE(QApplication::activeWindow(), dlg_.get());
  }

 private slots:
  void initTestCase() {
    brisklet::setUpApplication(*qApp);
    desktop::installTranslations(*qApp);
    desktop::setBeepFunction([this] { ++beeps_; });
  }

  void init() {
    windowtest::showStandInMainWindow(main_);
    settings_ = drill::DrillSettings{};
    dlg_ = std::make_unique<TfSettings>(settings_, main_.get(),
                                        settings::folderInstall(windowtest::programFolder()));
    beeps_ = 0;
  }

  void cleanup() {
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    dlg_.reset();
    main_.reset();
  }

  void windowAndControls() {
    showModeless();
    QCOMPARE(dlg_->windowTitle(), utf8("Настройки"));
    QCOMPARE(dlg_->size(), QSize(273, 137));
    QCOMPARE(dlg_->minimumSize(), dlg_->maximumSize());
    QVERIFY(!(dlg_->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    // The Windows font comes out as Liberation Sans, at 11 and 13 pixels.
    QCOMPARE(QFontInfo(dlg_->font()).family(), utf8("Liberation Sans"));
    QCOMPARE(QFontInfo(dlg_->font()).pixelSize(), 11);
    for (QLineEdit* box :
         {static_cast<QLineEdit*>(dlg_->eMin), static_cast<QLineEdit*>(dlg_->eSec)}) {
      QVERIFY(qobject_cast<brisklet::EtchedEdit*>(box));  // the input box's etched frame
      QVERIFY(!box->hasFrame());
      QCOMPARE(QFontInfo(box->font()).pixelSize(), 13);
    }
    QVERIFY(dlg_->bbOK->isDefault());
    QCOMPARE(dlg_->sbSettings->focusPolicy(), Qt::TabFocus);
    QVERIFY(!dlg_->sbSettings->icon().isNull());
    QCOMPARE(dlg_->sbSettings->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    QVERIFY(dlg_->sbSettings->toolTip().isEmpty());

    // Tab order: minutes, seconds, the load button in the file's group box,
    // OK, Cancel, and round again.
    QCOMPARE(QApplication::focusWidget(), dlg_->eMin);
    const QList<QWidget*> order{dlg_->eSec, dlg_->sbSettings, dlg_->bbOK, dlg_->bbCancel,
                                dlg_->eMin};
    for (QWidget* next : order) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), next);
    }
    QCOMPARE(beeps_, 0);
  }

  // FormShow fills the boxes from the main window at every showing, so an
  // edit that was not confirmed is gone the next time.
  void showingFillsFromTheMainWindow() {
    settings_.LimitMin = 4294967295u;  // a -1 from the settings file
    settings_.LimitSec = 7;
    settings_.WordsFile = cp1251::fromUtf8("слова.txt");
    QStringList seen;
    auto look = [&](TfSettings* d) {
      seen << d->eMin->text() << d->eSec->text() << d->lblWords->text();
      d->eSec->setFocus();
      typeText(d->eSec, "5");
      QTest::keyClick(d, Qt::Key_Escape);
    };
    {
      WhenModal<TfSettings> helper(look);
      dlg_->exec();
      QVERIFY(helper.ran() && !helper.leftOpen());
    }
    settings_.LimitSec = 9;
    {
      WhenModal<TfSettings> helper(look);
      dlg_->exec();
      QVERIFY(helper.ran() && !helper.leftOpen());
    }
    QCOMPARE(seen, (QStringList{"4294967295", "7", utf8("слова.txt"), "4294967295", "9",
                                utf8("слова.txt")}));
    QCOMPARE(settings_.LimitSec, 9u);
  }

  void digitsFilter_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<std::function<void(QLineEdit*)>>("keys");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("beeps");
    using Keys = std::function<void(QLineEdit*)>;
    auto type = [](const char* text) {
      return Keys([=](QLineEdit* b) { typeText(b, utf8(text)); });
    };
    auto click = [](Qt::Key key, Qt::KeyboardModifiers mods) {
      return Keys([=](QLineEdit* b) { QTest::keyClick(b, key, mods); });
    };
    QTest::newRow("digits") << "" << type("1234567890") << "1234567890" << 0;
    QTest::newRow("latin letter") << "1" << type("a") << "1" << 1;
    QTest::newRow("cyrillic letter") << "1" << type("б") << "1" << 1;
    QTest::newRow("space, sign, point") << "1" << type(" -+.") << "1" << 4;
    QTest::newRow("backspace") << "12" << click(Qt::Key_Backspace, Qt::NoModifier) << "1" << 0;
    QTest::newRow("ctrl+v") << "1" << click(Qt::Key_V, Qt::ControlModifier) << "1" << 1;
    QTest::newRow("ctrl+x") << "12" << Keys([](QLineEdit* b) {
      QTest::keyClick(b, Qt::Key_Home,
                      Qt::ShiftModifier);  // select everything, as far as the caret
      QTest::keyClick(b, Qt::Key_X, Qt::ControlModifier);
    }) << "12" << 1;
    QTest::newRow("ctrl+z") << "12" << click(Qt::Key_Z, Qt::ControlModifier) << "12" << 1;
    QTest::newRow("alt+digit") << "1" << click(Qt::Key_2, Qt::AltModifier) << "1" << 1;
    QTest::newRow("delete and arrows") << "123" << Keys([](QLineEdit* b) {
      QTest::keyClick(b, Qt::Key_Home);
      QTest::keyClick(b, Qt::Key_Right);
      QTest::keyClick(b, Qt::Key_Delete);
    }) << "13" << 0;
    QTest::newRow("shift+insert pastes") << "" << Keys([](QLineEdit* b) {
      QApplication::clipboard()->setText("$3B");
      QTest::keyClick(b, Qt::Key_Insert, Qt::ShiftModifier);
    }) << "$3B" << 0;
  }

  // Only digits and Backspace are typed into the minutes and seconds boxes;
  // any other character beeps and changes nothing. Keys that type nothing
  // keep their effect.
  void digitsFilter() {
    QFETCH(QString, before);
    QFETCH(std::function<void(QLineEdit*)>, keys);
    QFETCH(QString, after);
    QFETCH(int, beeps);
    showModeless();
    for (QLineEdit* box :
         {static_cast<QLineEdit*>(dlg_->eMin), static_cast<QLineEdit*>(dlg_->eSec)}) {
      box->setFocus();
      box->setText(before);
      beeps_ = 0;
      keys(box);
      QCOMPARE(box->text(), after);
      QCOMPARE(beeps_, beeps);
    }
  }

  void okButton_data() {
    QTest::addColumn<QString>("min");
    QTest::addColumn<QString>("sec");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<uint>("limitMin");
    QTest::addColumn<uint>("limitSec");
    QTest::addColumn<QString>("minShown");  // the minutes box as OK leaves it
    QTest::addColumn<QString>("selected");  // the box left selected, when OK refuses
    QTest::newRow("75 and 5 clamps") << "75"
                                     << "5" << true << 59u << 5u << "59"
                                     << "";
    QTest::newRow("59 stays") << "59"
                              << "59" << true << 59u << 59u << "59"
                              << "";
    QTest::newRow("60 seconds clamp") << "0"
                                      << "60" << true << 0u << 59u << "0"
                                      << "";
    QTest::newRow("007") << "007"
                         << "0" << true << 7u << 0u << "007"
                         << "";
    QTest::newRow("$3B") << "$3B"
                         << "x1F" << true << 59u << 31u << "$3B"
                         << "";
    QTest::newRow("0x3C clamps") << "0x3C"
                                 << "0" << true << 59u << 0u << "59"
                                 << "";
    QTest::newRow("+7") << "+7"
                        << "+0" << true << 7u << 0u << "+7"
                        << "";
    QTest::newRow("leading space") << " 7"
                                   << "1" << true << 7u << 1u << " 7"
                                   << "";
    QTest::newRow("-0") << "-0"
                        << "0" << true << 0u << 0u << "-0"
                        << "";
    QTest::newRow("empty minutes") << ""
                                   << "5" << false << 0u << 0u << ""
                                   << "eMin";
    QTest::newRow("empty seconds") << "5"
                                   << "" << false << 0u << 0u << "5"
                                   << "eSec";
    QTest::newRow("pasted text") << utf8("пять") << "5" << false << 0u << 0u << utf8("пять")
                                 << "eMin";
    QTest::newRow("text after digits") << "5"
                                       << "7s" << false << 0u << 0u << "5"
                                       << "eSec";
    QTest::newRow("-5") << "-5"
                        << "0" << false << 0u << 0u << "-5"
                        << "eMin";
    QTest::newRow("$FFFFFFFF is -1") << "1"
                                     << "$FFFFFFFF" << false << 0u << 0u << "1"
                                     << "eSec";
    QTest::newRow("4294967295") << "4294967295"
                                << "0" << false << 0u << 0u << "4294967295"
                                << "eMin";
    QTest::newRow("2147483648") << "2147483648"
                                << "0" << false << 0u << 0u << "2147483648"
                                << "eMin";
    QTest::newRow("2147483647 clamps") << "2147483647"
                                       << "0" << true << 59u << 0u << "59"
                                       << "";
    QTest::newRow("minutes clamp, seconds refused") << "75"
                                                    << "-1" << false << 0u << 0u << "59"
                                                    << "eSec";
  }

  // OK converts both boxes by the integer rule and clamps them to 59. A box
  // that does not hold a number of 0 or more keeps the dialog open: a beep,
  // the box selected so that typing replaces it, and nothing stored.
  void okButton() {
    QFETCH(QString, min);
    QFETCH(QString, sec);
    QFETCH(bool, stored);
    QFETCH(uint, limitMin);
    QFETCH(uint, limitSec);
    QFETCH(QString, minShown);
    QFETCH(QString, selected);
    settings_ = {3, 4, "old.txt"};
    showModeless();
    paste(dlg_->eMin, min);
    paste(dlg_->eSec, sec);
    dlg_->lblWords->setText("new.txt");  // as a choice in the open dialog leaves it
    QTest::mouseClick(dlg_->bbOK, Qt::LeftButton);
    QCOMPARE(dlg_->eMin->text(), minShown);
    if (stored) {
      QVERIFY(!dlg_->isVisible());
      QCOMPARE(dlg_->result(), int(QDialog::Accepted));
      QCOMPARE(settings_.LimitMin, limitMin);
      QCOMPARE(settings_.LimitSec, limitSec);
      QCOMPARE(settings_.WordsFile, std::string("new.txt"));
      QCOMPARE(beeps_, 0);
      return;
    }
    QVERIFY(dlg_->isVisible());
    QCOMPARE(beeps_, 1);
    QCOMPARE(settings_.LimitMin, 3u);
    QCOMPARE(settings_.LimitSec, 4u);
    QCOMPARE(settings_.WordsFile, std::string("old.txt"));
    auto* box = dlg_->findChild<QLineEdit*>(selected);
    QCOMPARE(QApplication::focusWidget(), box);
    QCOMPARE(box->selectedText(), box->text());
    // The user types over the selection and confirms with Enter.
    typeText(box, "8");
    QTest::keyClick(box, Qt::Key_Return);
    QVERIFY(!dlg_->isVisible());
    QCOMPARE(selected == "eMin" ? settings_.LimitMin : settings_.LimitSec, 8u);
    QCOMPARE(settings_.WordsFile, std::string("new.txt"));
  }

  void closingStoresNothing_data() {
    QTest::addColumn<std::function<void(TfSettings*)>>("close");
    using Close = std::function<void(TfSettings*)>;
    QTest::newRow("Отмена") << Close(
        [](TfSettings* d) { QTest::mouseClick(d->bbCancel, Qt::LeftButton); });
    QTest::newRow("Esc") << Close([](TfSettings* d) { QTest::keyClick(d->eSec, Qt::Key_Escape); });
    QTest::newRow("title-bar button") << Close([](TfSettings* d) { d->close(); });
  }

  // Cancel, Esc and the title-bar button leave all three settings as they
  // were, whatever was changed in the dialog.
  void closingStoresNothing() {
    QFETCH(std::function<void(TfSettings*)>, close);
    settings_ = {3, 4, "old.txt"};
    WhenModal<TfSettings> helper([&](TfSettings* d) {
      typeText(d->eMin, "9");
      d->eSec->setFocus();
      typeText(d->eSec, "9");
      d->lblWords->setText("new.txt");  // as a choice in the open dialog leaves it
      close(d);
    });
    QCOMPARE(dlg_->exec(), int(QDialog::Rejected));
    QVERIFY(helper.ran() && !helper.leftOpen());
    QCOMPARE(settings_.LimitMin, 3u);
    QCOMPARE(settings_.LimitSec, 4u);
    QCOMPARE(settings_.WordsFile, std::string("old.txt"));
  }

  // First showing: centred on the main window, the minutes box focused.
  // Later showings: where the user left the dialog, even after the main
  // window has moved, and the focus where it was when the dialog closed.
  void placementAndFocusAcrossShowings() {
    QPoint firstPos;
    QWidget* firstFocus = nullptr;
    {
      WhenModal<TfSettings> helper([&](TfSettings* d) {
        firstPos = d->pos();
        firstFocus = d->focusWidget();
        d->move(30, 40);  // the user moves it
        QTest::keyClick(d->eMin, Qt::Key_Tab);
        QTest::keyClick(d->eSec, Qt::Key_Escape);
      });
      dlg_->exec();
      QVERIFY(helper.ran() && !helper.leftOpen());
    }
    const QRect m = main_->frameGeometry();
    QCOMPARE(firstPos, QPoint(m.x() + (m.width() - dlg_->frameGeometry().width()) / 2,
                              m.y() + (m.height() - dlg_->frameGeometry().height()) / 2));
    QCOMPARE(firstFocus, dlg_->eMin);

    main_->move(700, 500);
    QPoint secondPos;
    QWidget* secondFocus = nullptr;
    {
      WhenModal<TfSettings> helper([&](TfSettings* d) {
        secondPos = d->pos();
        secondFocus = d->focusWidget();
        QTest::mouseClick(d->bbCancel, Qt::LeftButton);
      });
      dlg_->exec();
      QVERIFY(helper.ran() && !helper.leftOpen());
    }
    QCOMPARE(secondPos, QPoint(30, 40));
    QCOMPARE(secondFocus, dlg_->eSec);

    // Closed by a click on Отмена: that button has the focus, and Enter presses it.
    settings_ = {3, 4, "old.txt"};
    QWidget* thirdFocus = nullptr;
    {
      WhenModal<TfSettings> helper([&](TfSettings* d) {
        thirdFocus = d->focusWidget();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
      });
      QCOMPARE(dlg_->exec(), int(QDialog::Rejected));
      QVERIFY(helper.ran() && !helper.leftOpen());
    }
    QCOMPARE(thirdFocus, dlg_->bbCancel);
    QCOMPARE(settings_.LimitMin, 3u);
  }

  // The open dialog starts in the program's folder with an empty name box;
  // a confirmed choice in another folder puts only its name in the dialog
  // and, with OK, in the settings. The next time the name box holds the
  // path chosen before.
  void fileChoiceKeepsOnlyTheName() {
    QTemporaryDir other;
    QVERIFY(other.isValid());
    const QString chosen = other.filePath(utf8("мои строки.txt"));  // need not exist
    struct Seen {
      QString folder, nameBox;
      QStringList buttons;
    };
    QList<Seen> seen;
    QString shown;
    auto chooseIn = [&](std::function<void(QFileDialog*)> act) {
      return [&seen, act](QFileDialog* fd) {
        auto* name = fd->findChild<QLineEdit*>("fileNameEdit");
        QVERIFY(name);
        QCOMPARE(fd->objectName(), utf8("OpenDialog"));
        QCOMPARE(fd->nameFilters(), QStringList{utf8("Текстовые файлы (*.txt)")});
        QCOMPARE(fd->defaultSuffix(), utf8("txt"));
        QCOMPARE(fd->fileMode(), QFileDialog::AnyFile);
        QCOMPARE(fd->acceptMode(), QFileDialog::AcceptOpen);
        QVERIFY(fd->testOption(QFileDialog::DontUseNativeDialog));
        QStringList buttons;
        for (QPushButton* b : fd->findChildren<QPushButton*>()) buttons << b->text();
        seen << Seen{fd->directory().absolutePath(), name->text(), buttons};
        act(fd);
      };
    };
    {
      WhenModal<TfSettings> helper([&](TfSettings* d) {
        WhenModal<QFileDialog> pick(chooseIn([&](QFileDialog* fd) {
          auto* name = fd->findChild<QLineEdit*>("fileNameEdit");
          typeText(name, chosen);
          QTest::keyClick(name, Qt::Key_Return);
        }));
        QTest::mouseClick(d->sbSettings, Qt::LeftButton);
        QVERIFY(pick.ran() && !pick.leftOpen());
        shown = d->lblWords->text();
        QTest::mouseClick(d->bbOK, Qt::LeftButton);
      });
      QCOMPARE(dlg_->exec(), int(QDialog::Accepted));
      QVERIFY(helper.ran() && !helper.leftOpen());
    }
    QCOMPARE(shown, utf8("мои строки.txt"));
    QCOMPARE(settings_.WordsFile, cp1251::fromUtf8("мои строки.txt"));

    // Again: the name box holds the last choice; a cancelled choice changes nothing.
    {
      WhenModal<TfSettings> helper([&](TfSettings* d) {
        WhenModal<QFileDialog> pick(
            chooseIn([](QFileDialog* fd) { QTest::keyClick(fd, Qt::Key_Escape); }));
        QTest::mouseClick(d->sbSettings, Qt::LeftButton);
        QVERIFY(pick.ran() && !pick.leftOpen());
        shown = d->lblWords->text();
        QTest::keyClick(d, Qt::Key_Escape);
      });
      dlg_->exec();
      QVERIFY(helper.ran() && !helper.leftOpen());
    }
    QCOMPARE(shown, utf8("мои строки.txt"));
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen[0].folder, QCoreApplication::applicationDirPath());
    QCOMPARE(seen[0].nameBox, QString());
    QVERIFY(seen[0].buttons.contains(utf8("Отмена")));  // Qt's own texts speak Russian
    QCOMPARE(seen[1].folder, other.path());
    QCOMPARE(seen[1].nameBox, utf8("мои строки.txt"));
  }

  // A name typed without an extension gets ".txt".
  void fileChoiceAddsTheExtension() {
    QTemporaryDir other;
    QVERIFY(other.isValid());
    WhenModal<TfSettings> helper([&](TfSettings* d) {
      WhenModal<QFileDialog> pick([&](QFileDialog* fd) {
        auto* name = fd->findChild<QLineEdit*>("fileNameEdit");
        typeText(name, other.filePath("drill"));
        QTest::keyClick(name, Qt::Key_Return);
      });
      QTest::mouseClick(d->sbSettings, Qt::LeftButton);
      QVERIFY(pick.ran() && !pick.leftOpen());
      QTest::keyClick(d, Qt::Key_Return);
    });
    dlg_->exec();
    QVERIFY(helper.ran() && !helper.leftOpen());
    QCOMPARE(settings_.WordsFile, std::string("drill.txt"));
  }

  // --- a file chosen outside the lines folder -----------------------------

  void choiceOutsideTheLinesFolder_data() {
    QTest::addColumn<QString>("there");  // what the lines folder holds by that name
    QTest::addColumn<bool>("chosenThere");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<int>("questions");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("after");  // what the lines folder holds by that name then
    const QString none;                  // no file
    const QString mine = utf8("кот\r\nпёс\r\n");
    const QString other = utf8("старый файл\r\n");
    const QStringList yes{utf8("Да")}, no{utf8("Нет")};
    QTest::newRow("copied") << none << false << yes << 1 << true << mine;
    QTest::newRow("declined") << none << false << no << 1 << false << none;
    QTest::newRow("chosen in the lines folder")
        << mine << true << QStringList() << 0 << true << mine;
    QTest::newRow("same bytes there") << mine << false << QStringList() << 0 << true << mine;
    QTest::newRow("another file there, replaced")
        << other << false << QStringList{utf8("Да"), utf8("Да")} << 2 << true << mine;
    QTest::newRow("another file there, kept")
        << other << false << QStringList{utf8("Да"), utf8("Нет")} << 2 << false << other;
  }

  // A file chosen elsewhere is what Start will not find: the dialog asks to
  // copy it into the lines folder, naming the folder, and «Да» takes its
  // name. A different file of that name there is replaced only after a
  // second question; «Нет» keeps the old choice. Only OK copies (or
  // replaces): Отмена, Esc and the title-bar button leave the folder and
  // the old choice as they were.
  void choiceOutsideTheLinesFolder() {
    QFETCH(QString, there);
    QFETCH(bool, chosenThere);
    QFETCH(QStringList, answers);
    QFETCH(int, questions);
    QFETCH(bool, taken);
    QFETCH(QString, after);
    QTemporaryDir lines, elsewhere;
    QVERIFY(lines.isValid() && elsewhere.isValid());
    const QString name = utf8("урок.txt");
    const QByteArray mine = utf8("кот\r\nпёс\r\n").toUtf8();
    if (!there.isEmpty()) QVERIFY(writeFile(lines.filePath(name), there.toUtf8()));
    const QString chosen = (chosenThere ? lines : elsewhere).filePath(name);
    if (!chosenThere) QVERIFY(writeFile(chosen, mine));
    TfSettings dlg(settings_, main_.get(), settings::folderInstall(folderName(lines)));
    // The lines folder holds `text` by that name and nothing else, no
    // temporary file either; no file at all for an empty text.
    const auto holds = [&](const QString& text) {
      return contents(lines.filePath(name)) == text.toUtf8() &&
             QDir(lines.path()).entryList(QDir::Files | QDir::Hidden) ==
                 (text.isEmpty() ? QStringList() : QStringList{name});
    };

    using Close = std::function<void(TfSettings*)>;
    const QList<std::pair<QString, Close>> closings{
        {utf8("Отмена"), [](TfSettings* d) { QTest::mouseClick(d->bbCancel, Qt::LeftButton); }},
        {"Esc", [](TfSettings* d) { QTest::keyClick(d, Qt::Key_Escape); }},
        {"title-bar button", [](TfSettings* d) { d->close(); }},
        {"OK", [](TfSettings* d) { QTest::mouseClick(d->bbOK, Qt::LeftButton); }}};
    for (const auto& closing : closings) {
      const QString& how = closing.first;
      const Close& close = closing.second;
      const bool ok = how == "OK";
      windowtest::Answers answered(answers);
      QString shown;
      bool untouchedWhileOpen = false;
      WhenModal<TfSettings> helper([&](TfSettings* d) {
        shown = choose(*d, chosen);
        untouchedWhileOpen = holds(there);
        close(d);
      });
      QCOMPARE(dlg.exec(), int(ok ? QDialog::Accepted : QDialog::Rejected));
      QVERIFY(helper.ran() && !helper.leftOpen());
      QVERIFY2(untouchedWhileOpen, qPrintable(how));
      QCOMPARE(shown, taken ? name : utf8("words.txt"));
      QCOMPARE(answered.seen.size(), questions);
      for (const windowtest::Answers::Box& box : answered.seen) {
        QCOMPARE(box.buttons, (QStringList{utf8("Да"), utf8("Нет")}));
        // The folder as the desktop writes one: on Windows with '\'.
        QVERIFY2(box.text.contains(QDir::toNativeSeparators(lines.path())) &&
                     box.text.contains(utf8("«урок.txt»")),
                 qPrintable(box.text));
      }
      if (questions > 0) QCOMPARE(answered.seen[0].defaultButton, utf8("Да"));
      // Replacing is not what Enter does.
      if (questions > 1) QCOMPARE(answered.seen[1].defaultButton, utf8("Нет"));
      QVERIFY2(holds(ok ? after : there), qPrintable(how));
      QVERIFY2(settings_.WordsFile == (ok && taken ? cp1251::fromUtf8("урок.txt") : "words.txt"),
               qPrintable(how));
      if (!chosenThere) QCOMPARE(contents(chosen), mine);  // the chosen file as it was
    }
  }

  // A file of the chosen name that comes into the lines folder between the
  // choice and OK is not replaced unasked: OK asks first, and «Нет» keeps
  // that file and the old choice, with the dialog still open.
  void fileComingInBeforeOk_data() {
    QTest::addColumn<QString>("answer");
    QTest::newRow("replaced") << utf8("Да");
    QTest::newRow("kept") << utf8("Нет");
  }
  void fileComingInBeforeOk() {
    QFETCH(QString, answer);
    const bool replaced = answer == utf8("Да");
    QTemporaryDir lines, elsewhere;
    QVERIFY(lines.isValid() && elsewhere.isValid());
    const QString name = utf8("урок.txt");
    const QString chosen = elsewhere.filePath(name);
    QVERIFY(writeFile(chosen, "mine\r\n"));
    TfSettings dlg(settings_, main_.get(), settings::folderInstall(folderName(lines)));

    windowtest::Answers answered({utf8("Да"), answer});
    bool openAfterOk = false;
    QString shownAfterOk;
    WhenModal<TfSettings> helper([&](TfSettings* d) {
      QCOMPARE(choose(*d, chosen), name);
      QVERIFY(writeFile(lines.filePath(name), "theirs\r\n"));
      QTest::mouseClick(d->bbOK, Qt::LeftButton);
      openAfterOk = d->isVisible();
      shownAfterOk = d->lblWords->text();
      if (openAfterOk) QTest::mouseClick(d->bbOK, Qt::LeftButton);
    });
    QCOMPARE(dlg.exec(), int(QDialog::Accepted));
    QVERIFY(helper.ran() && !helper.leftOpen());
    QCOMPARE(answered.seen.size(), 2);
    QVERIFY2(answered.seen[1].text.contains(utf8("уже есть другой файл «урок.txt»")),
             qPrintable(answered.seen[1].text));
    QCOMPARE(answered.seen[1].defaultButton, utf8("Нет"));
    QCOMPARE(openAfterOk, !replaced);
    if (!replaced) QCOMPARE(shownAfterOk, utf8("words.txt"));
    QCOMPARE(contents(lines.filePath(name)), QByteArray(replaced ? "mine\r\n" : "theirs\r\n"));
    QCOMPARE(settings_.WordsFile, replaced ? cp1251::fromUtf8("урок.txt") : "words.txt");
  }

  // A copy that fails at OK says which file and why, and leaves the dialog
  // open with the old choice and whatever the lines folder held; the next
  // OK stores that choice and copies nothing. No half-written file is left:
  // writing that stops part-way (here at a file-size limit) does not touch
  // the file it was to replace.
  void failedCopyKeepsEverything_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("why");
    QTest::newRow("lines folder is a file") << "file" << utf8("на пути к папке стоит файл");
#ifndef Q_OS_WIN  // a limit on the size of the files a process writes
    QTest::newRow("write stops part-way") << "limit" << utf8("файл слишком велик");
#endif
  }
  void failedCopyKeepsEverything() {
    QFETCH(QString, how);
    QFETCH(QString, why);
    QTemporaryDir home, elsewhere;
    QVERIFY(home.isValid() && elsewhere.isValid());
    const QString name = utf8("урок.txt");
    const QString chosen = elsewhere.filePath(name);
    QVERIFY(writeFile(chosen, QByteArray(256 * 1024, 'a') + "\r\n"));
    const QString linesFolder = home.filePath(".local/share/brisklet");
    const QByteArray old = "old\r\n";
    if (how == "file") {
      QVERIFY(QDir().mkpath(home.filePath(".local/share")));
      QVERIFY(writeFile(linesFolder, old));
    } else {
      QVERIFY(QDir().mkpath(linesFolder));
      QVERIFY(writeFile(linesFolder + '/' + name, old));
    }
    TfSettings dlg(settings_, main_.get(), systemInstall(home));

    windowtest::Answers answered({utf8("Да"), utf8("Да"), utf8("OK")});
    QString shown, shownAfterOk;
    qsizetype asked = 0;  // the questions at the choice
    bool openAfterOk = false;
    WhenModal<TfSettings> helper([&](TfSettings* d) {
      shown = choose(*d, chosen);
      asked = answered.seen.size();
#ifndef Q_OS_WIN
      rlimit saved{};
      QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
      const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
      if (how == "limit") {
        rlimit low = saved;
        low.rlim_cur = 64 * 1024;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &low), 0);
      }
#endif
      QTest::mouseClick(d->bbOK, Qt::LeftButton);
#ifndef Q_OS_WIN
      ::setrlimit(RLIMIT_FSIZE, &saved);
      std::signal(SIGXFSZ, oldSignal);
#endif
      openAfterOk = d->isVisible();
      shownAfterOk = d->lblWords->text();
      QTest::mouseClick(d->bbOK, Qt::LeftButton);
    });
    QCOMPARE(dlg.exec(), int(QDialog::Accepted));
    QVERIFY(helper.ran() && !helper.leftOpen());

    QCOMPARE(shown, name);
    QVERIFY(asked > 0);
    QCOMPARE(answered.seen.size(), asked + 1);  // the failure told once, at the first OK
    const windowtest::Answers::Box& told = answered.seen.last();
    QCOMPARE(told.icon, QMessageBox::Warning);
    QVERIFY2(told.text.contains(utf8("«урок.txt»")) && told.text.contains(why),
             qPrintable(told.text));
    QVERIFY(openAfterOk);
    QCOMPARE(shownAfterOk, utf8("words.txt"));
    QCOMPARE(settings_.WordsFile, std::string("words.txt"));
    if (how == "file") {
      QCOMPARE(contents(linesFolder), old);
    } else {
      QCOMPARE(contents(linesFolder + '/' + name), old);
      QCOMPARE(QDir(linesFolder).entryList(QDir::Files | QDir::Hidden), QStringList{name});
    }
  }

  // A system install's lines folder is the user's own, made for the copy
  // (readable by the user only), and the hint names it as the desktop names
  // folders (on Linux home as "~"); a long folder name wraps and the dialog
  // grows to show the hint whole.
  void systemInstallNamesTheUsersFolder_data() {
    QTest::addColumn<QString>("dataHome");  // under the home; empty for the default
    QTest::newRow("default") << QString();
    QTest::newRow("long") << utf8(
        "очень/длинная/папка/с/данными/пользователя/которую/выбрал/он/сам");
    QTest::newRow("long without a break") << QString(120, QChar(u'д'));
  }
  void systemInstallNamesTheUsersFolder() {
    QFETCH(QString, dataHome);
    QTemporaryDir home, elsewhere;
    QVERIFY(home.isValid() && elsewhere.isValid());
#ifdef Q_OS_WIN
    // The installed program's: Brisklet in the roaming application data.
    const QString data = home.filePath(dataHome.isEmpty() ? "AppData/Roaming" : dataHome);
    const QString linesFolder = data + "/Brisklet";
    const QString shownFolder = QDir::toNativeSeparators(linesFolder);
    TfSettings dlg(settings_, main_.get(),
                   settings::appDataInstall("C:/nonexistent/", coreName(data + '/')));
#else
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    const QString under = dataHome.isEmpty() ? ".local/share" : dataHome;
    const QString linesFolder = home.filePath(under + "/brisklet");
    const QString shownFolder = "~/" + under + "/brisklet";
    TfSettings dlg(settings_, main_.get(),
                   systemInstall(home, dataHome.isEmpty() ? QString() : home.filePath(dataHome)));
#endif
    const QString hint = utf8("* Файл должен находиться в папке ") + shownFolder;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    const QString drawn = dlg.Label3->text();
    const QString named =
        QAccessible::queryAccessibleInterface(dlg.Label3)->text(QAccessible::Name);
    // Whole: every row within the label, the label within the dialog and
    // clear of the buttons, which stay within it too.
    const QSize needed = QFontMetrics(dlg.Label3->font()).size(0, drawn);
    QVERIFY2(needed.width() <= dlg.Label3->width() && needed.height() <= dlg.Label3->height(),
             qPrintable(drawn));
    QVERIFY(dlg.rect().contains(dlg.Label3->geometry()));
    for (QWidget* b : {static_cast<QWidget*>(dlg.bbOK), static_cast<QWidget*>(dlg.bbCancel)}) {
      QVERIFY(dlg.rect().contains(b->geometry()));
      QVERIFY(!b->geometry().intersects(dlg.Label3->geometry()));
    }
    // A row ends at a space or after a '/'; only a run with neither, too
    // wide for a row, is cut where the row is full.
    qsizetype at = 0;
    for (const QString& row : drawn.split('\n')) {
      QCOMPARE(hint.mid(at, row.size()), row);
      at += row.size();
      const bool atSpace = at < hint.size() && hint[at] == ' ';
      while (at < hint.size() && hint[at] == ' ') ++at;
      const bool oneRun = !row.contains(' ') && !row.contains('/');
      QVERIFY2(at == hint.size() || atSpace || row.endsWith('/') || oneRun, qPrintable(drawn));
    }
    dlg.hide();

    const QString chosen = elsewhere.filePath(utf8("урок.txt"));
    QVERIFY(writeFile(chosen, "кот\r\n"));
    windowtest::Answers answered({utf8("Да")});
    QCOMPARE(choose(dlg, chosen), utf8("урок.txt"));
    dlg.bbOKClick();  // the copy
#ifndef Q_OS_WIN
    qputenv("HOME", savedHome);
#endif

    // Nothing lost at the breaks, and a screen reader hears it in one piece.
    QCOMPARE(QString(drawn).remove('\n').remove(' '), QString(hint).remove(' '));
    QCOMPARE(named, hint);
    QCOMPARE(answered.seen.size(), 1);
    QVERIFY2(answered.seen[0].text.contains(shownFolder), qPrintable(answered.seen[0].text));
    QCOMPARE(contents(linesFolder + utf8("/урок.txt")), QByteArray("кот\r\n"));
#ifndef Q_OS_WIN
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(linesFolder).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, 0700u);
#endif
  }
};

QTEST_MAIN(TestSettingsDialog)
#include "test_frmSettings.moc"
