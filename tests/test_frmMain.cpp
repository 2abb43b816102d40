// The main window, driven with real key and mouse events.
#include <QAccessible>
#include <QClipboard>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStyleOptionGroupBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

#include "app/startup.h"
#include "drill/drillsettings.h"
#include "forms/desktop/desktop.h"
#include "forms/qttext.h"
#include "forms/windows/frmMain.h"
#include "forms/windows/frmMistakes.h"
#include "forms/windows/msgbox.h"
#include "settings/settingsfile.h"
#include "support/mainwindowtest.h"
#include "support/qstrings.h"
#include "support/windowtest.h"

using windowtest::BoxCloser;
using windowtest::typeText;

namespace {

// Counts the context-menu events a widget receives.
class ContextMenuCounter : public QObject {
 public:
  int count = 0;
  // Returning false lets the event go on to the widget, so the count changes nothing in how the
  // widget answers a context-menu event.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::ContextMenu) ++count;
    return false;
  }
};

// Columns of `img` that hold ink (pixels darker than the background).
int inkWidth(const QImage& img) {
  // The alpha test is needed because a fully transparent pixel (value 0) also has grey 0 and would
  // pass as black ink. A pixel counts only when its alpha is above 128 and its grey below 128.
  return windowtest::inkWidth(img, img.rect(),
                              [](QRgb p) { return qAlpha(p) > 128 && qGray(p) < 128; });
}

}  // namespace

class TestMainWindow : public MainWindowTest {
  Q_OBJECT

 private:
  QString caption() const { return w_->eWord->text(); }
  // No shown control overlaps another or leaves its parent, and the
  // statistics box's keep inside its frame, clear of its title.
  void nothingOverlaps() {
    for (QWidget* parent : {static_cast<QWidget*>(w_.get()), static_cast<QWidget*>(w_->grpInfo)}) {
      QList<QWidget*> kids;
      for (QWidget* k : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!k->isWindow() && !k->isHidden()) kids << k;
      for (int i = 0; i < kids.size(); ++i) {
        QVERIFY2(parent->rect().contains(kids[i]->geometry()), qPrintable(kids[i]->objectName()));
        for (int j = i + 1; j < kids.size(); ++j)
          QVERIFY2(!kids[i]->geometry().intersects(kids[j]->geometry()),
                   qPrintable(kids[i]->objectName() + " / " + kids[j]->objectName()));
      }
    }
    QStyleOptionGroupBox opt;
    opt.initFrom(w_->grpInfo);
    opt.text = w_->grpInfo->title();
    opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QRect contents = w_->style()->subControlRect(QStyle::CC_GroupBox, &opt,
                                                       QStyle::SC_GroupBoxContents, w_->grpInfo);
    const QRect title = w_->style()->subControlRect(QStyle::CC_GroupBox, &opt,
                                                    QStyle::SC_GroupBoxLabel, w_->grpInfo);
    for (QWidget* k : w_->grpInfo->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      QVERIFY2(contents.contains(k->geometry()), qPrintable(k->objectName()));
      QVERIFY2(!title.intersects(k->geometry()), qPrintable(k->objectName()));
    }
  }
  void enter() { QTest::keyClick(w_->eInput, Qt::Key_Return); }
  void answer(const QString& text) {
    typeText(w_->eInput, text);
    enter();
  }
  // «Пуск» pressed through its press action, as a screen reader presses it
  // while a box is open: it clicks a moment later, from the box's wait for
  // events. True once it has.
  bool pressStartByAction() {
    QSignalSpy pressed(w_->bbStart, &QPushButton::clicked);
    QAccessible::queryAccessibleInterface(w_->bbStart)
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    return QTest::qWaitFor([&] { return pressed.count() == 1; });
  }
  bool idleCoherent() const {
    const bool idle = w_->bbStart->text() == utf8("Пуск");
    return idle == !w_->bbNext->isEnabled() && idle == !w_->Timer->isActive();
  }

 private slots:
  void init() {
    MainWindowTest::init();
    QLocale::setDefault(QLocale::c());
  }

  void windowProperties() {
    open();
    QCOMPARE(w_->windowTitle(), utf8("Brisklet 1.0.0"));
    QCOMPARE(w_->size(), QSize(345, 178));
    // Equal minimum and maximum sizes are what keeps the user from resizing the window.
    QCOMPARE(w_->minimumSize(), w_->maximumSize());
    const Qt::WindowFlags f = w_->windowFlags();
    QVERIFY(!(f & Qt::WindowMaximizeButtonHint));
    QVERIFY(f & Qt::WindowMinimizeButtonHint);
    QVERIFY(!QApplication::windowIcon().pixmap(32, 32).isNull());
    const QRect screen = w_->screen()->availableGeometry();
    // One pixel of slack is allowed because QRect::center() rounds to whole pixels: a width of 800
    // from 0 has its centre at 399, not 399.5. The frame geometry is used so that the title bar
    // and borders count too.
    QVERIFY(qAbs(w_->frameGeometry().center().x() - screen.center().x()) <= 1);
    QVERIFY(qAbs(w_->frameGeometry().center().y() - screen.center().y()) <= 1);
    // The Windows fonts come out as Liberation Sans, at 11, 13 and 16 pixels.
    QCOMPARE(QFontInfo(w_->font()).family(), utf8("Liberation Sans"));
    // QFontInfo describes the font the system really matched, while QFont would only repeat what
    // was asked for, so a missing font shows up here.
    QCOMPARE(QFontInfo(w_->font()).pixelSize(), 11);
    QCOMPARE(QFontInfo(w_->eInput->font()).pixelSize(), 13);
    QCOMPARE(QFontInfo(w_->lblOcenka->font()).family(), utf8("Liberation Sans"));
    QCOMPARE(QFontInfo(w_->lblOcenka->font()).pixelSize(), 16);
    QVERIFY(w_->lblOcenka->font().bold());
    // Red: pure red reads on no light grey, so the grade takes the red next to
    // it that does.
    const QColor grade = w_->lblOcenka->palette().color(QPalette::WindowText);
    // Hue 0 with saturation 255 accepts a pure red of any brightness, for example (200, 0, 0), but
    // no pink and no orange, so the exact shade can change without breaking the test.
    QCOMPARE(grade.hue(), 0);
    QCOMPARE(grade.saturation(), 255);
    QVERIFY(w_->eWord->font().bold());
    QCOMPARE(w_->eWord->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    QVERIFY(w_->eWord->wordWrap());
    QCOMPARE(w_->eWord->alignment(), Qt::AlignHCenter | Qt::AlignTop);
    QVERIFY(w_->bbNext->isDefault());
    QCOMPARE(w_->Timer->interval(), 3600 * 1000);  // stretched by open(); 1000 in realClock
    // Tab order: bbNext (disabled at first), eInput, bbStart, bbClose.
    w_->bbNext->setEnabled(true);
    QList<QWidget*> chain;
    QWidget* f0 = w_->bbNext;
    // Labels and other widgets without a Tab policy are also in the chain and are passed over. The
    // chain is a ring, so with fewer than four tab stops it would come round to bbNext again and
    // the comparison would fail.
    for (QWidget* x = f0; chain.size() < 4; x = x->nextInFocusChain())
      if (x->focusPolicy() & Qt::TabFocus) chain << x;
    QCOMPARE(chain, (QList<QWidget*>{w_->bbNext, w_->eInput, w_->bbStart, w_->bbClose}));
  }

  // Every text fits its box, with the longest texts a run writes, and no
  // control overlaps another or the group box's title and frame: after a
  // run, with the grade and the statistics button, and during one, with the
  // layout hint in their corner instead.
  void textsFitAndNothingOverlaps() {
    open();
    w_->lblErrors->setText(utf8("Ошибок: 65535"));
    w_->lblCorrect->setText(utf8("Правильно: 65535"));
    w_->lblElapsed->setText(utf8("Осталось: 65535"));
    for (QLabel* l : w_->findChildren<QLabel*>())
      if (l != w_->eWord) l->adjustSize();
    // As a run writes them: the most lines a file within the 4 GiB bound
    // holds, and the grade shown beside them.
    w_->setVisible(drill::Element::lblOcenka, true);
    w_->setCaption(drill::Element::lblCount, cp1251::fromUtf8("Всего строк в базе: 4294967295"));
    w_->setCaption(drill::Element::lblOcenka, cp1251::fromUtf8("Оценка: 10"));
    w_->sbStats->show();
    for (const char* banner : {"<< нажмите Пуск >>", " << ввод закончен >> ",
                               " << ввод прерван >> ", " << время истекло >> "})
      QVERIFY2(w_->eWord->fontMetrics().horizontalAdvance(utf8(banner)) <= w_->eWord->width(),
               banner);
    for (QPushButton* b : w_->findChildren<QPushButton*>())
      QVERIFY(b->fontMetrics().horizontalAdvance(b->text()) + 12 <= b->width());
    nothingOverlaps();
    if (QTest::currentTestFailed()) return;

    // During a run, with either hint, each on a line of its own.
    words("привет hello\nпривет hello\n");
    start();
    QVERIFY(w_->lblOcenka->isHidden() && w_->sbStats->isHidden());
    for (const char* slip : {"g", "привет р"}) {
      for (auto [element, text] :
           {std::pair{drill::Element::lblErrors, "Ошибок: 65535"},
            std::pair{drill::Element::lblCorrect, "Правильно: 65535"},
            std::pair{drill::Element::lblElapsed, "Осталось: 65535"},
            std::pair{drill::Element::lblCount, "Всего строк в базе: 4294967295"}})
        w_->setCaption(element, cp1251::fromUtf8(text));
      typeText(w_->eInput, utf8(slip));
      QLabel* hint = w_->layoutHint();
      QVERIFY2(hint && hint->isVisible(), slip);
      nothingOverlaps();
      // Its text whole, and nothing of the window under it: not the line
      // under the input box, nor the group box's title.
      const QRect needed = hint->fontMetrics().boundingRect(QRect(0, 0, 1000, 1000),
                                                            int(hint->alignment()), hint->text());
      QVERIFY2(hint->contentsRect().width() >= needed.width() &&
                   hint->contentsRect().height() >= needed.height(),
               qPrintable(QString("%1x%2 in %3x%4")
                              .arg(needed.width())
                              .arg(needed.height())
                              .arg(hint->width())
                              .arg(hint->height())));
      const QRect inWindow(hint->mapTo(w_.get(), QPoint(0, 0)), hint->size());
      QVERIFY(w_->rect().contains(inWindow));
      for (QWidget* k : w_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (k != w_->grpInfo && !k->isWindow() && !k->isHidden())
          QVERIFY2(!k->geometry().intersects(inWindow), qPrintable(k->objectName()));
      enter();  // a wrong answer: the next line
    }
  }

  void accessibleNames() {
    open();
    w_->sbStats->show();
    w_->bbNext->setEnabled(true);
    for (QWidget* c : w_->findChildren<QWidget*>()) {
      // Left out are child windows, the Bevel controls and widgets whose names start with "qt_",
      // the prefix Qt gives to its own inner widgets.
      if (c->isWindow() || c->objectName().startsWith("Bevel") || c->objectName().startsWith("qt_"))
        continue;
      QAccessibleInterface* a = QAccessible::queryAccessibleInterface(c);
      QVERIFY(a);
      QVERIFY2(!a->text(QAccessible::Name).isEmpty(), qPrintable(c->objectName()));
      // A tool button has to be announced with its tooltip, so a change to one of the two texts
      // must be made to the other as well.
      if (auto* tb = qobject_cast<QToolButton*>(c))
        QCOMPARE(a->text(QAccessible::Name), tb->toolTip());
      // Assistive tools press a button through this action, not through mouse events, so it has to
      // be offered by name.
      if (qobject_cast<QAbstractButton*>(c))
        QVERIFY(a->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::pressAction()));
    }
    // A label's name follows its text.
    w_->eWord->setText("abc");
    QCOMPARE(QAccessible::queryAccessibleInterface(w_->eWord)->text(QAccessible::Name),
             QString("abc"));
  }

  // --- start-up and a run ---------------------------------------------------

  void firstShow() {
    // The settings file is written in cp1251 and WordsFile keeps those bytes, which is why it is
    // compared with a converted string, while the label shows Unicode text. TimeLimit_Sec is left
    // out on purpose of the 0 expected below.
    QVERIFY(windowtest::writeCp1251(path("brisklet.ini"),
                                    "[Dravik]\nTimeLimit_Min=5\nWords_File=мои.txt\n"));
    open();
    QCOMPARE(w_->LimitMin, 5u);
    QCOMPARE(w_->LimitSec, 0u);
    QCOMPARE(w_->WordsFile, cp1251::fromUtf8("мои.txt"));
    QCOMPARE(w_->lblBdWords->text(), utf8("Бд слов: мои.txt"));
    QVERIFY(w_->eInput->hasFocus());
    QCOMPARE(caption(), utf8("<< нажмите Пуск >>"));
    // The limit loaded is 5 minutes, yet the label still reads 00:00: it is filled in when Start
    // is pressed, not when the window opens.
    QCOMPARE(w_->lblLimit->text(), utf8("00:00"));
    // The wording before the first Start differs from that of a run: here "в файле" and "Бд слов",
    // later "в базе" and "Бд строк". Both forms are checked, so neither can be changed alone.
    QCOMPARE(w_->lblCount->text(), utf8("Всего строк в файле: 0"));
    QVERIFY(w_->lblOcenka->isHidden());
    QVERIFY(w_->sbStats->isHidden());
    QVERIFY(!w_->bbNext->isEnabled());
    QVERIFY(!w_->Timer->isActive());
    QVERIFY(w_->eInput->isEnabled() && !w_->eInput->isReadOnly());
  }

  // Three lines, default settings: right, one wrong letter, right; grade 3.
  void typicalRoad() {
    // The lines end in CR LF, and the ends must count neither as part of a line nor as characters:
    // the file holds 3 + 3 + 2 = 8.
    words("кот\r\nпёс\r\nёж\r\n");
    open();
    start();
    // Without a settings file the limit is 2 minutes and 0 seconds, so 2 * 60 + 0 = 120.
    QCOMPARE(w_->run().counters().TimeLimit, 120u);
    QCOMPARE(w_->lblLimit->text(), utf8("02:00"));
    QCOMPARE(w_->lblBdWords->text(), utf8("Бд строк: words.txt"));
    QCOMPARE(w_->lblCount->text(), utf8("Всего строк в базе: 3"));
    QCOMPARE(w_->lblElapsed->text(), utf8("Осталось: 3"));
    QCOMPARE(w_->lblTime->text(), utf8("00:00"));
    // The order of the lines is not taken for granted; the test accepts any of the three and then
    // types whatever is on display.
    QVERIFY(QStringList({utf8("кот"), utf8("пёс"), utf8("ёж")}).contains(caption()));
    QVERIFY(w_->eInput->hasFocus());
    QVERIFY(w_->bbNext->isEnabled());
    QVERIFY(w_->Timer->isActive());

    answer(caption());
    QCOMPARE(w_->run().counters().Attempts, 1);
    QCOMPARE(w_->lblElapsed->text(), utf8("Осталось: 2"));
    QCOMPARE(w_->lblCorrect->text(), utf8("Правильно: 1"));
    QCOMPARE(w_->lblErrors->text(), utf8("Ошибок: 0"));
    QVERIFY(w_->eInput->text().isEmpty());

    QString wrong = caption();
    // Only the first letter changes, so the answer is wrong but keeps its length and the count of
    // typed characters still comes to 8. "кот" becomes "жот"; a line that began with "ж" would get
    // "ш", since the same letter would make the answer right.
    wrong[0] = wrong[0] == utf8("ж")[0] ? utf8("ш")[0] : utf8("ж")[0];
    answer(wrong);
    QCOMPARE(w_->lblErrors->text(), utf8("Ошибок: 1"));
    QCOMPARE(w_->lblElapsed->text(), utf8("Осталось: 1"));
    QCOMPARE(w_->lblCorrect->text(), utf8("Правильно: 1"));

    // open() has stretched the timer, so this call is the only second that passes. It has to come
    // before the last answer, which ends the run and stops the clock.
    w_->TimerTimer();
    answer(caption());
    QCOMPARE(w_->lblElapsed->text(), utf8("Осталось: 0"));
    QCOMPARE(w_->lblCorrect->text(), utf8("Правильно: 2"));
    QCOMPARE(caption(), utf8(" << ввод закончен >> "));
    QCOMPARE(w_->lblErrors->text(), utf8("Ошибок: 1"));
    QCOMPARE(w_->lblOcenka->text(), utf8("Оценка: 3"));
    QVERIFY(w_->lblOcenka->isVisible());
    QVERIFY(w_->sbStats->isVisible());
    QCOMPARE(w_->bbStart->text(), utf8("Пуск"));
    QVERIFY(!w_->bbNext->isEnabled());
    QVERIFY(!w_->Timer->isActive());
    QCOMPARE(w_->lblTime->text(), utf8("00:01"));

    // The closer must exist before the click, because the box is modal and mouseClick() returns
    // only after it has been closed.
    BoxCloser boxes;
    QTest::mouseClick(w_->sbStats, Qt::LeftButton);
    QCOMPARE(boxes.seen.size(), 1);
    const windowtest::SeenBox& b = boxes.seen[0];
    QCOMPARE(b.title, utf8("Brisklet 1.0.0"));
    QCOMPARE(b.icon, QMessageBox::NoIcon);
    QCOMPARE(b.buttons, QStringList{"OK"});
    QVERIFY(b.closedByEnter);
    // 8 characters in the file, 3 + 3 + 2 typed, in 1 second.
    QCOMPARE(b.text, utf8("Статистика: \nКолич. символов в Бд: 8\nКолич. введенных символов: 8\n"
                          "Ср. скорость: 8 симв./сек"));

    w_->close();
    // The starting values differ from the ones expected, so a load that finds nothing in the file
    // cannot pass unnoticed.
    drill::DrillSettings saved{99, 99, "x"};
    settings::load(saved, path("brisklet.ini").toStdString());
    QCOMPARE(saved.LimitMin, 2u);
    QCOMPARE(saved.LimitSec, 0u);
    QCOMPARE(saved.WordsFile, std::string("words.txt"));
  }

  // A run ends by the clock: ticks come from the real timer, one a second.
  void clockTicksAndTimesOut() {
    words("a\nb\n");
    QVERIFY(windowtest::writeCp1251(path("brisklet.ini"),
                                    "[Dravik]\nTimeLimit_Min=0\nTimeLimit_Sec=2\n"));
    open(/*realClock=*/true);
    QCOMPARE(w_->Timer->interval(), 1000);
    start();
    QCOMPARE(w_->lblLimit->text(), utf8("00:02"));
    QTRY_COMPARE_WITH_TIMEOUT(w_->lblTime->text(), utf8("00:01"), 60000);
    QCOMPARE(w_->bbStart->text(), utf8("Стоп"));
    QTRY_COMPARE_WITH_TIMEOUT(caption(), utf8(" << время истекло >> "), 60000);
    QCOMPARE(w_->lblTime->text(), utf8("00:02"));
    QVERIFY(idleCoherent());
    QVERIFY(!w_->Timer->isActive());
    QVERIFY(w_->sbStats->isVisible());
  }

  // The clock goes on while a box is open, and a tick may end the run there;
  // when the box closes, Next only gives the input box the focus.
  void tickEndsRunWhileWarningIsOpen() {
    words("a\nb\n");
    QVERIFY(windowtest::writeCp1251(path("brisklet.ini"),
                                    "[Dravik]\nTimeLimit_Min=0\nTimeLimit_Sec=1\n"));
    open();
    start();
    BoxCloser boxes;
    // The tick is made from inside the open box, while enter() has not yet returned. The limit is
    // 1 second, so this single tick is enough to end the run under the feet of the Next handler.
    boxes.onOpen = [this](QWidget*) { w_->TimerTimer(); };
    // Nothing has been typed, and Enter on an empty box during a run is what brings up the
    // warning.
    enter();
    QCOMPARE(boxes.seen.size(), 1);
    QCOMPARE(boxes.seen[0].title, utf8("Внимание!"));
    QCOMPARE(boxes.seen[0].text, utf8("Чтобы продолжить, нужно ввести текст!"));
    QCOMPARE(boxes.seen[0].icon, QMessageBox::Warning);
    QCOMPARE(boxes.seen[0].buttons, QStringList{"OK"});
    QCOMPARE(caption(), utf8(" << время истекло >> "));
    QVERIFY(idleCoherent());
    // The window's own focus; offscreen does not activate it again when the box closes.
    QCOMPARE(w_->focusWidget(), w_->eInput);
  }

  void startFails_data() {
    QTest::addColumn<bool>("earlierRun");
    QTest::addColumn<QByteArray>("file");  // empty: no lines file at all
    QTest::addColumn<QString>("message");
    QTest::newRow("missing file") << false << QByteArray() << utf8("File not found.");
    // An empty QByteArray already means that there is no file, so the row for a file without lines
    // needs some content. The single byte 0x1A gives no lines, and the message names index 0, the
    // first line that is not there.
    QTest::newRow("empty file") << false << QByteArray("\x1a")
                                << utf8("List index out of bounds (0)");
    QTest::newRow("missing after a run") << true << QByteArray() << utf8("File not found.");
  }

  // The error box shows the error; the run does not start, and what an
  // earlier run left on display stays.
  void startFails() {
    QFETCH(bool, earlierRun);
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    open();
    if (earlierRun) {
      // With a single line in the file one answer ends the run, right or wrong, and the statistics
      // button appears.
      words("a\n");
      start();
      answer("b");
      QVERIFY(w_->sbStats->isVisible());
    }
    // Start reads the lines file anew, so taking it away after a good run makes the next Start
    // fail. In the rows without an earlier run there is nothing to remove, and the false that
    // remove() returns is ignored.
    QFile::remove(path("words.txt"));
    if (!file.isEmpty()) {
      // The file object lives only in this block, so its contents are flushed and closed before
      // Start reads them.
      QFile f(path("words.txt"));
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(file);
    }
    // Depending on the row this is the opening banner or the one the earlier run left, so it is
    // remembered instead of spelled out.
    const QString before = caption();
    BoxCloser boxes;
    QTest::mouseClick(w_->bbStart, Qt::LeftButton);
    QCOMPARE(boxes.seen.size(), 1);
    QCOMPARE(boxes.seen[0].text, message);
    QCOMPARE(boxes.seen[0].title, utf8("Brisklet 1.0.0"));
    QCOMPARE(boxes.seen[0].icon, QMessageBox::Critical);
    QCOMPARE(boxes.seen[0].buttons, QStringList{"OK"});
    QCOMPARE(w_->bbStart->text(), utf8("Пуск"));
    QVERIFY(idleCoherent());
    QCOMPARE(caption(), before);
    QCOMPARE(w_->sbStats->isVisible(), earlierRun);
    QVERIFY(w_->lblOcenka->isHidden());
    // The limit and the file name are put on display before the lines are loaded: in the rows
    // without an earlier run the label goes from 00:00 to 02:00 although Start fails.
    QCOMPARE(w_->lblLimit->text(), utf8("02:00"));
    QCOMPARE(w_->lblBdWords->text(), utf8("Бд строк: words.txt"));
  }

  // Whatever a handler throws reaches the error box, under the title, with
  // the full stop the box adds; the window goes on. Help's question for a
  // viewer stands in for any handler's work.
  void handlerErrorsShowTheirBox_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("an error with a text") << 0 << "Boom.";
    QTest::newRow("out of memory") << 1 << "Out of memory.";
    QTest::newRow("not an error of the library") << 2 << utf8("Неизвестная ошибка.");
  }

  void handlerErrorsShowTheirBox() {
    QFETCH(int, kind);
    QFETCH(QString, message);
    open();
    // A failed QCOMPARE returns from the function at once, so the reset sits in a destructor;
    // otherwise the throwing function would stay in place for later tests.
    struct Restore {
      ~Restore() { desktop::setChmViewerFunction({}); }
    } restore;
    desktop::setChmViewerFunction([kind]() -> bool {
      // The three kinds are a standard exception with a text, bad_alloc, which gets wording of its
      // own, and an int, which is no std::exception and so has no text to show.
      if (kind == 0) throw std::runtime_error("Boom");
      if (kind == 1) throw std::bad_alloc();
      throw 42;
    });
    BoxCloser boxes;
    QTest::mouseClick(w_->sbHelp, Qt::LeftButton);
    QCOMPARE(boxes.seen.size(), 1);
    QCOMPARE(boxes.seen[0].text, message);
    QCOMPARE(boxes.seen[0].title, utf8("Brisklet 1.0.0"));
    QCOMPARE(boxes.seen[0].icon, QMessageBox::Critical);
    QVERIFY(w_->isVisible());
  }

  // --- the input box's rules -------------------------------------------------

  void enterKeys_data() {
    QTest::addColumn<bool>("running");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("next");
    QTest::newRow("Enter") << true << int(Qt::Key_Return) << int(Qt::NoModifier) << true;
    QTest::newRow("keypad Enter") << true << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true;
    QTest::newRow("Ctrl+Enter") << true << int(Qt::Key_Return) << int(Qt::ControlModifier) << false;
    QTest::newRow("Shift+Enter") << true << int(Qt::Key_Return) << int(Qt::ShiftModifier) << false;
    QTest::newRow("Alt+Enter") << true << int(Qt::Key_Return) << int(Qt::AltModifier) << false;
    QTest::newRow("Enter while idle")
        << false << int(Qt::Key_Return) << int(Qt::NoModifier) << false;
  }

  void enterKeys() {
    QFETCH(bool, running);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, next);
    // Three lines are enough that one answer does not end the run.
    words("a\nb\nc\n");
    open();
    if (running) start();
    // With text in the box an accepted Enter counts an attempt and clears it, while a refused one
    // leaves "x" standing. It also keeps the empty-input warning from appearing, which is why no
    // box is expected at the end.
    typeText(w_->eInput, "x");
    BoxCloser boxes;
    QTest::keyClick(w_->eInput, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(w_->run().counters().Attempts, next ? 1 : 0);
    QCOMPARE(w_->eInput->text(), next ? QString() : QString("x"));
    QVERIFY(boxes.seen.isEmpty());
  }

  // Enter on a focused push button presses that button, not bbNext.
  void enterPressesFocusedButton() {
    words("a\nb\n");
    open();
    start();
    w_->bbStart->setFocus();
    QTest::keyClick(w_->bbStart, Qt::Key_Return);
    QCOMPARE(caption(), utf8(" << ввод прерван >> "));
    // bbNext is the default button, so an Enter that went to it would have shown as an attempt or
    // a warning.
    QCOMPARE(w_->run().counters().Attempts, 0);
    // After a Stop by clicking, bbStart keeps the focus and Enter starts again.
    QVERIFY(w_->bbStart->hasFocus());
    QTest::keyClick(w_->bbStart, Qt::Key_Return);
    QCOMPARE(w_->bbStart->text(), utf8("Стоп"));
    w_->bbClose->setFocus();
    QTest::keyClick(w_->bbClose, Qt::Key_Return);
    QVERIFY(!w_->isVisible());
  }

  void ctrlTypesNothing_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");  // the character the key would bring
    const int ctrl = int(Qt::ControlModifier);
    // For Latin letters the text is the control character that Ctrl makes of the letter, its code
    // with only the low five bits kept: V is 0x56, which gives 0x16.
    QTest::newRow("Ctrl+V paste") << int(Qt::Key_V) << ctrl << QString("\x16");
    QTest::newRow("Ctrl+C copy") << int(Qt::Key_C) << ctrl << QString("\x03");
    QTest::newRow("Ctrl+X cut") << int(Qt::Key_X) << ctrl << QString("\x18");
    QTest::newRow("Ctrl+Z undo") << int(Qt::Key_Z) << ctrl << QString("\x1a");
    QTest::newRow("Ctrl+Y redo") << int(Qt::Key_Y) << ctrl << QString("\x19");
    QTest::newRow("Ctrl+Shift+Z redo")
        << int(Qt::Key_Z) << (ctrl | int(Qt::ShiftModifier)) << QString("\x1a");
    QTest::newRow("Ctrl+A select all") << int(Qt::Key_A) << ctrl << QString("\x01");
    QTest::newRow("Ctrl+D delete") << int(Qt::Key_D) << ctrl << QString("\x04");
    QTest::newRow("Ctrl+E end") << int(Qt::Key_E) << ctrl << QString("\x05");
    QTest::newRow("Ctrl+K kill") << int(Qt::Key_K) << ctrl << QString("\x0b");
    QTest::newRow("Ctrl+U kill line") << int(Qt::Key_U) << ctrl << QString("\x15");
    QTest::newRow("Ctrl+H backspace") << int(Qt::Key_H) << ctrl << QString("\x08");
    QTest::newRow("Ctrl+W") << int(Qt::Key_W) << ctrl << QString("\x17");
    QTest::newRow("Ctrl+Backspace") << int(Qt::Key_Backspace) << ctrl << QString("\x7f");
    // Delete brings no character, so only the key code can tell the box what was pressed.
    QTest::newRow("Ctrl+Delete") << int(Qt::Key_Delete) << ctrl << QString();
    // Qt uses the Unicode value of the capital letter as the key code, here 0x0416 for "Ж". The
    // text is an ordinary printable letter, so a check for control characters alone would let it
    // through.
    QTest::newRow("Ctrl+Cyrillic") << int(0x0416) << ctrl << utf8("ж");
    // Ctrl together with Alt brings a printable character here, and it must still not be typed.
    QTest::newRow("Ctrl+Alt+letter (Windows AltGr)")
        << int(Qt::Key_E) << (ctrl | int(Qt::AltModifier)) << utf8("€");
    QTest::newRow("Ctrl+Shift+letter")
        << int(Qt::Key_B) << (ctrl | int(Qt::ShiftModifier)) << QString("B");
  }

  // With Ctrl held the box types nothing and runs none of its Ctrl commands:
  // text, caret, selection and clipboard stay as they were.
  void ctrlTypesNothing() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    open();
    typeText(w_->eInput, "abc def");
    QTest::keyClick(w_->eInput, Qt::Key_Left, Qt::ShiftModifier);  // select "f"
    QTest::keyClick(w_->eInput, Qt::Key_Left, Qt::ShiftModifier);  // select "ef"
    // The clipboard text differs from the selection, so a copy or cut would show as "ef" in the
    // clipboard and a paste as "clip" in the box.
    QApplication::clipboard()->setText("clip");
    const int cursor = w_->eInput->cursorPosition();
    // sendKeyEvent() takes the text apart from the key, so each row decides exactly which
    // character arrives with the press.
    QTest::sendKeyEvent(QTest::Press, w_->eInput, Qt::Key(key), text,
                        Qt::KeyboardModifiers(modifiers));
    QTest::sendKeyEvent(QTest::Release, w_->eInput, Qt::Key(key), text,
                        Qt::KeyboardModifiers(modifiers));
    QCOMPARE(w_->eInput->text(), QString("abc def"));
    QCOMPARE(w_->eInput->cursorPosition(), cursor);
    QCOMPARE(w_->eInput->selectedText(), QString("ef"));
    QCOMPARE(QApplication::clipboard()->text(), QString("clip"));
  }

  // Keys the box acts on as keys keep their effect; AltGr, which X11 reports
  // without Ctrl, types its character.
  void keysThatStillWork() {
    open();
    QApplication::clipboard()->setText(utf8("вставка"));
    typeText(w_->eInput, "ab");
    // The caret is behind "ab" and nothing is selected, so the clipboard text is added at the end.
    QTest::keyClick(w_->eInput, Qt::Key_Insert, Qt::ShiftModifier);
    QCOMPARE(w_->eInput->text(), utf8("abвставка"));
    // "abвставка" has no space or other break in it, so one step by word goes from the end right
    // back to position 0.
    QTest::keyClick(w_->eInput, Qt::Key_Left, Qt::ControlModifier);
    QCOMPARE(w_->eInput->cursorPosition(), 0);
    QTest::keyClick(w_->eInput, Qt::Key_Right, Qt::ControlModifier);
    QCOMPARE(w_->eInput->cursorPosition(), w_->eInput->text().size());
    w_->eInput->clear();
    typeText(w_->eInput, utf8("«»—"), Qt::GroupSwitchModifier);
    QCOMPARE(w_->eInput->text(), utf8("«»—"));
    // Tab moves on to the next control and types nothing.
    QTest::keyClick(w_->eInput, Qt::Key_Tab);
    QCOMPARE(w_->eInput->text(), utf8("«»—"));
    QVERIFY(w_->bbStart->hasFocus());
  }

  // A right click or the menu key focuses the box and shows no menu. Under
  // xcb the click is a real X event, made with xdotool.
  void noContextMenu() {
    open();
    ContextMenuCounter menus;
    w_->eInput->installEventFilter(&menus);
    // The focus is moved away first; otherwise the check that the click focuses the box would pass
    // without any click having an effect.
    w_->bbStart->setFocus();
    QVERIFY(w_->bbStart->hasFocus());
    const QPoint at(30, 10);
    if (QGuiApplication::platformName() == "xcb") {
      const QString xdotool = QStandardPaths::findExecutable("xdotool");
      if (xdotool.isEmpty()) QSKIP("xdotool is not installed");
      // Qt gives positions in device-independent pixels, while xdotool moves the pointer in real
      // ones: at a ratio of 2, (100, 50) becomes (200, 100).
      const QPoint g = w_->eInput->mapToGlobal(at) * w_->devicePixelRatio();
      QCOMPARE(QProcess::execute(xdotool, {"mousemove", QString::number(g.x()),
                                           QString::number(g.y()), "click", "3"}),
               0);
      // xdotool may finish before its event has reached the application, so the results are waited
      // for instead of compared at once.
      QTRY_COMPARE(menus.count, 1);
      QTRY_VERIFY(w_->eInput->hasFocus());
      QCOMPARE(QProcess::execute(xdotool, {"key", "Menu"}), 0);
      QTRY_COMPARE(menus.count, 2);
    } else {
      QTest::mouseClick(w_->eInput, Qt::RightButton, {}, at);
      // The simulated click brings no context-menu event of its own, as the count of 1 shows, so
      // the event is built and sent by hand.
      QContextMenuEvent event(QContextMenuEvent::Mouse, at, w_->eInput->mapToGlobal(at));
      QApplication::sendEvent(w_->eInput, &event);
      QCOMPARE(menus.count, 1);
    }
    QVERIFY(w_->eInput->hasFocus());
    // Pending events are handled first, so a menu that was about to open would be visible to the
    // checks that follow.
    QApplication::processEvents();
    QVERIFY(!QApplication::activePopupWidget());
    for (QMenu* m : w_->findChildren<QMenu*>()) QVERIFY(!m->isVisible());
    QTest::keyClick(w_->eInput, Qt::Key_Menu);
    QApplication::processEvents();
    QVERIFY(!QApplication::activePopupWidget());
  }

  // --- reports ---------------------------------------------------------------

  // Ctrl+Alt+Z in the input box, and only there, shows the line list.
  void lineListShortcut() {
    // The empty line in the middle counts as a line, hence the 3 expected below; in the report it
    // leaves nothing between two commas.
    words("a\n\nb\n");
    open();
    BoxCloser boxes;
    // Before the first Start no lines have been loaded, so the report is only its heading and the
    // closing full stop.
    QTest::keyClick(w_->eInput, Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier);
    QCOMPARE(boxes.seen.size(), 1);
    QCOMPARE(boxes.seen[0].text, utf8("Строки из Бд: ."));
    QCOMPARE(boxes.seen[0].title, utf8("Brisklet 1.0.0"));
    QCOMPARE(boxes.seen[0].icon, QMessageBox::NoIcon);

    start();
    QTest::keyClick(w_->eInput, Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier);
    QCOMPARE(boxes.seen.size(), 2);
    // The expected text is built from the run's own list, because the order of the lines is not
    // fixed.
    const drill::LineList& lines = w_->run().lines();
    QCOMPARE(lines.Count(), size_t{3});
    QStringList order;
    for (size_t i = 0; i < lines.Count(); ++i)
      order << QString::fromStdString(std::string(lines[i]));
    QCOMPARE(boxes.seen[1].text, utf8("Строки из Бд: ") + order.join(", ") + ".");
    QVERIFY(w_->eInput->text().isEmpty());

    // The same keys on another control must open nothing, so the number of boxes stays at 2.
    w_->bbStart->setFocus();
    QTest::keyClick(w_->bbStart, Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier);
    QCOMPARE(boxes.seen.size(), 2);
  }

  // A line is shown byte for byte: "&" drawn, not taken as a mnemonic; a NUL
  // ends what is shown and listed; a long line shows its first row and is
  // whole in the tooltip.
  void linesShownAsTheyAre() {
    open();
    w_->setCaption(drill::Element::eWord, "ab");
    // The drawn width of "ab" is the measure for the next two captions: the "&" has to make the
    // text wider, and a tab has to take more room than a space would.
    const int plain = inkWidth(w_->eWord->grab().toImage());
    w_->setCaption(drill::Element::eWord, "a&b");
    QCOMPARE(w_->eWord->text(), QString("a&b"));
    QVERIFY(inkWidth(w_->eWord->grab().toImage()) > plain);
    w_->setCaption(drill::Element::eWord, "a\tb");
    QCOMPARE(w_->caption(drill::Element::eWord), std::string("a\tb"));
    QVERIFY(inkWidth(w_->eWord->grab().toImage()) >
            plain + w_->eWord->fontMetrics().horizontalAdvance(' '));

    const QString longLine =
        utf8("длинная строка из многих слов, которая не помещается в одну строку поля");
    w_->setCaption(drill::Element::eWord, cp1251::fromUtf8(longLine.toStdString()));
    // The box must not grow with its text: it stays 161 by 13 pixels, the height of one row.
    QCOMPARE(w_->eWord->size(), QSize(161, 13));
    QCOMPARE(w_->eWord->toolTip(), longLine);
    // This proves that the sample really needs more than one row at this width; with a shorter
    // text the checks on size and tooltip would say nothing.
    QVERIFY(w_->eWord->fontMetrics()
                .boundingRect(QRect(0, 0, 161, 1000), Qt::TextWordWrap, longLine)
                .height() > 13);

    BoxCloser boxes;
    // The length is given because the literal has a NUL inside. Without the 9 the string would end
    // after "x&y, z", and the cut would have been made here instead of by the box.
    brisklet::showPlainBox(std::string("x&y, z\0w.", 9));
    QCOMPARE(boxes.seen.size(), 1);
    QCOMPARE(boxes.seen[0].text, QString("x&y, z"));
  }

  void statistics_data() {
    QTest::addColumn<int>("typed");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("speed");
    // 10 / 3 = 3.33 is shown with two significant digits; this row and the next differ only in the
    // locale, which decides between comma and point.
    QTest::newRow("10 in 3 s, ru") << 10 << 3 << "ru_RU"
                                   << "3,3";
    QTest::newRow("10 in 3 s, C") << 10 << 3 << "C"
                                  << "3.3";
    // 5 / 4 = 1.25 lies exactly halfway and must go up to 1,3; rounding halves to the even digit
    // would give 1,2.
    QTest::newRow("5 in 4 s") << 5 << 4 << "ru_RU"
                              << "1,3";
    // 23 / 20 = 1.15, which a double holds as slightly less. Rounding the binary value would give
    // 1,1, so the expected 1,2 asks for rounding by the decimal digits.
    QTest::newRow("23 in 20 s") << 23 << 20 << "ru_RU"
                                << "1,2";
    // With no tick yet the time is zero, and the speed shown is the count itself, as if one second
    // had passed; there must be no division by zero.
    QTest::newRow("37 before a tick") << 37 << 0 << "ru_RU"
                                      << "37";
    // Two significant digits cannot write 123 in plain form, so it comes out as 1.2 times ten to
    // the second, with the comma of the locale.
    QTest::newRow("123 before a tick") << 123 << 0 << "ru_RU"
                                       << "1,2E2";
  }

  // The statistics box: its four lines, and the speed in the user's notation.
  void statistics() {
    QFETCH(int, typed);
    QFETCH(int, ticks);
    QFETCH(QString, locale);
    QFETCH(QString, speed);
    QLocale::setDefault(QLocale(locale));
    words("abcd\nef\n");
    // The limit of 300 seconds lies far above the 20 ticks of the longest row, so the clock cannot
    // end the run first.
    QVERIFY(windowtest::writeCp1251(path("brisklet.ini"), "[Dravik]\nTimeLimit_Min=5\n"));
    open();
    start();
    // The answer is wrong, but its characters still count as typed. The file has two lines, so the
    // run goes on after it and the ticks below are counted.
    typeText(w_->eInput, QString(typed, 'q'));
    enter();
    for (int i = 0; i < ticks; ++i) w_->TimerTimer();
    // This click is a Stop. The statistics button can be clicked only after a run has ended, and
    // stopping is enough for that.
    QTest::mouseClick(w_->bbStart, Qt::LeftButton);
    BoxCloser boxes;
    QTest::mouseClick(w_->sbStats, Qt::LeftButton);
    QCOMPARE(boxes.seen.size(), 1);
    // The file has 4 + 2 = 6 characters, line ends not counted; the typed count and the speed come
    // from the row.
    QCOMPARE(boxes.seen[0].text,
             utf8("Статистика: \nКолич. символов в Бд: 6\nКолич. введенных символов: ") +
                 QString::number(typed) + utf8("\nСр. скорость: ") + speed + utf8(" симв./сек"));
  }

  // The list of 100,000 lines opens in the scrolling box, text whole.
  void longLineListScrolls() {
    std::string file;
    for (int i = 0; i < 100000; ++i) file += "line" + std::to_string(i) + "\n";
    QVERIFY(windowtest::writeCp1251(path("words.txt"), file));
    open();
    start();
    BoxCloser boxes;
    QTest::keyClick(w_->eInput, Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier);
    QCOMPARE(boxes.seen.size(), 1);
    const windowtest::SeenBox& b = boxes.seen[0];
    QVERIFY(b.scrolls);
    QCOMPARE(b.title, utf8("Brisklet 1.0.0"));
    QCOMPARE(b.buttons, QStringList{"OK"});
    QVERIFY(b.closedByEnter);
    // The box breaks rows at spaces; the words are the report's.
    QCOMPARE(QString(b.text).replace('\n', ' '), brisklet::toQt(w_->run().lineListReport()));
    QVERIFY(b.text.startsWith(utf8("Строки из Бд: line")));
    QVERIFY(b.text.endsWith("."));
  }

  // While the line list's box writes its text from the lines, «Пуск»
  // pressed through its press action (which reaches the window past the
  // modal box) may stop the run but starts none, nor does the re-drill:
  // the lines stay as the box lists them, and the clock ticks on.
  void listBoxKeepsTheLines() {
    std::string file;
    for (int i = 0; i < 300000; ++i) file += "line" + std::to_string(i) + "\n";
    QVERIFY(windowtest::writeCp1251(path("words.txt"), file));
    open();
    uint64_t seed = 1;
    w_->setSeedSource([&seed] { return seed++; });
    start();
    answer("wrong");
    const std::string report = w_->run().lineListReport();
    QString listed;
    windowtest::WhenModal<QDialog> whenListed([&](QDialog* box) {
      auto* view = box->findChild<brisklet::LineListView*>();
      QVERIFY(view);
      w_->TimerTimer();
      QCOMPARE(w_->lblTime->text(), utf8("00:01"));
      QVERIFY(pressStartByAction());
      QCOMPARE(w_->bbStart->text(), utf8("Пуск"));
      QVERIFY(w_->lblOcenka->isVisible());
      QVERIFY(pressStartByAction());
      QCOMPARE(w_->bbStart->text(), utf8("Пуск"));
      windowtest::WhenModal<TfMistakes> whenReviewed(
          [](TfMistakes* review) { review->findChild<QPushButton*>("btnRedrill")->click(); });
      w_->showMistakes();
      QVERIFY(whenReviewed.ran());
      QCOMPARE(w_->bbStart->text(), utf8("Пуск"));
      listed = view->text();
    });
    QTest::keyClick(w_->eInput, Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier);
    QVERIFY(whenListed.ran());
    QCOMPARE(w_->run().lineListReport(), report);
    QCOMPARE(listed, brisklet::toQt(report));
    start();
    QVERIFY(w_->run().lineListReport() != report);
  }

  // The review makes its rows from the run's answers and lines as they
  // scroll into view: while it is open, «Пуск» pressed by other means may
  // stop the run but starts none, and its last rows still tell the answers.
  void reviewKeepsTheAnswers() {
    std::string file;
    for (int i = 0; i < 200; ++i) file += "line" + std::to_string(i) + "\n";
    QVERIFY(windowtest::writeCp1251(path("words.txt"), file));
    open();
    start();
    constexpr int kWrong = 150;  // more than the rows made at the opening
    for (int i = 0; i < kWrong; ++i) answer("wrong" + QString::number(i));
    QString last;
    windowtest::WhenModal<TfMistakes> whenReviewed([&](TfMistakes* review) {
      QVERIFY(pressStartByAction());  // stops the run
      QVERIFY(w_->lblOcenka->isVisible());
      QVERIFY(pressStartByAction());  // starts none
      QCOMPARE(w_->bbStart->text(), utf8("Пуск"));
      QCOMPARE(w_->run().mistakes().Count(), size_t{kWrong});
      auto* rows = review->findChild<QListView*>("rows");
      QVERIFY(rows);
      rows->scrollToBottom();
      const QModelIndex end = rows->model()->index(kWrong - 1, 0);
      last = end.data().toString();
      review->reject();
    });
    w_->showMistakes();
    QVERIFY(whenReviewed.ran());
    QVERIFY2(last.contains(QString("wrong%1").arg(kWrong - 1)), qPrintable(last));
    start();
    QCOMPARE(w_->run().mistakes().Count(), size_t{0});
  }

  // --- closing -----------------------------------------------------------------

  void closing_data() {
    QTest::addColumn<bool>("byButton");
    QTest::addColumn<bool>("running");
    QTest::newRow("Выход, idle") << true << false;
    QTest::newRow("title-bar close, during a run") << false << true;
  }

  // Closing stops the clock, releases the lines and writes the settings;
  // nothing is handled afterwards.
  void closing() {
    QFETCH(bool, byButton);
    QFETCH(bool, running);
    words("a\nb\n");
    open();
    // These values are set after the settings were loaded, so finding them in the file later shows
    // that closing writes the window's present state.
    w_->LimitMin = 7;
    w_->LimitSec = 30;
    w_->WordsFile = cp1251::fromUtf8("слова.txt");
    if (running) {
      // A run needs a file that exists, so this row goes back to words.txt. The idle row keeps the
      // Cyrillic name, which need not exist and also tests that cp1251 bytes survive being saved.
      w_->WordsFile = "words.txt";
      start();
    }
    BoxCloser boxes;
    if (byButton)
      QTest::mouseClick(w_->bbClose, Qt::LeftButton);
    else
      QVERIFY(w_->close());
    QVERIFY(!w_->isVisible());
    QVERIFY(!w_->Timer->isActive());
    QCOMPARE(w_->run().lines().Count(), size_t{0});
    const QString time = w_->lblTime->text();
    // The handlers are called directly because a hidden window gets no clicks. After closing they
    // must do nothing: no second added, no new run and no box.
    w_->TimerTimer();
    w_->bbStartClick();
    w_->N1Click();
    QCOMPARE(w_->lblTime->text(), time);
    QVERIFY(boxes.seen.isEmpty());
    drill::DrillSettings saved{1, 1, "x"};
    settings::load(saved, path("brisklet.ini").toStdString());
    QCOMPARE(saved.LimitMin, 7u);
    QCOMPARE(saved.LimitSec, 30u);
    // The name differs between the two rows, so it is compared with the window's own value.
    QCOMPARE(saved.WordsFile, w_->WordsFile);
  }

  // A settings file that cannot be written: the error box names the file
  // and the reason, and the window closes.
  void closingTellsASaveFailure() {
    QVERIFY(QDir(dir_->path()).mkdir("brisklet.ini"));
    open();
    BoxCloser boxes;
    QVERIFY(w_->close());
    QVERIFY(!w_->isVisible());
    QCOMPARE(boxes.seen.size(), 1);
    QCOMPARE(boxes.seen[0].icon, QMessageBox::Critical);
    QCOMPARE(boxes.seen[0].text, utf8("Настройки не сохранены в файл ") + path("brisklet.ini") +
                                     utf8(": на месте файла папка."));
  }
};

// The macro creates the application object itself and then runs the tests, so the program's own
// set-up can be applied only afterwards, in initTestCase().
QTEST_MAIN(TestMainWindow)
#include "test_frmMain.moc"
