// 10,000 random user events on the main window: keys, clicks on every
// control, clock ticks (some while a box is open), Start and Stop. After
// each the window must be coherent, and no error may have come up.
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <random>

#include "app/startup.h"
#include "forms/frmMain.h"
#include "settings/settingsfile.h"
#include "support/windowtest.h"

using windowtest::typeText;

namespace {
QString u(const char* utf8) { return QString::fromUtf8(utf8); }
}  // namespace

class TestMonkey : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { brisklet::setUpApplication(*qApp); }

  void randomEvents() {
    QTemporaryDir dir;
    QVERIFY(windowtest::writeCp1251(dir.filePath("words.txt"),
                                    "кот\nпёс\na&b\n\nдлинная строка из слов\n"));
    QVERIFY(windowtest::writeCp1251(dir.filePath("brisklet.ini"),
                                    "[Dravik]\nTimeLimit_Min=0\nTimeLimit_Sec=25\n"));
    auto w = std::make_unique<TfMain>((dir.path() + '/').toStdString());
    // Ticks come only from the test, so that a seed replays the same run.
    w->Timer->setInterval(3600 * 1000);
    w->show();
    // Without a window manager (Xvfb) the window is active only when asked.
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));

    // BRISKLET_MONKEY_SEED replays a failed run with the seed it printed.
    bool fixed = false;
    const unsigned seed = qEnvironmentVariable("BRISKLET_MONKEY_SEED").toUInt(&fixed);
    const unsigned used = fixed ? seed : std::random_device{}();
    qInfo("seed %u", used);
    std::mt19937 rng(used);
    auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };

    windowtest::BoxCloser boxes;
    boxes.onOpen = [&](QWidget*) {
      // The clock goes on while a box is open, and may end the run there.
      if (w->Timer->isActive() && pick(3) == 0) w->TimerTimer();
    };

    const QString chars = u("абвгдеёжзийклмнопрстуфхцчшщъыьэюяABCxyz &,.-«»");
    const QList<QWidget*> clickable = w->findChildren<QWidget*>();
    int runs = 0, ends = 0;
    QString last;
    for (int i = 0; i < 10000; ++i) {
      QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : w->eInput;
      if (focus == w->bbClose) focus = w->eInput;  // closing ends the test's window
      const bool active = w->bbStart->text() == u("Стоп");
      switch (pick(14)) {
        case 0:
          typeText(w->eInput, QString(chars[pick(int(chars.size()))]));
          last = "type";
          break;
        case 1:  // the shown line, typed right or nearly
          typeText(w->eInput, pick(4) ? w->eWord->text() : w->eWord->text() + "x");
          QTest::keyClick(w->eInput, Qt::Key_Return);
          last = "answer";
          break;
        case 2:
          QTest::keyClick(focus, Qt::Key_Return);
          last = "Enter";
          break;
        case 3:
          QTest::keyClick(w->eInput, Qt::Key_Backspace);
          last = "Backspace";
          break;
        case 4:
          QTest::keyClick(w->eInput, Qt::Key(Qt::Key_A + pick(26)),
                          Qt::ControlModifier | (pick(2) ? Qt::ShiftModifier : Qt::NoModifier));
          last = "Ctrl+key";
          break;
        case 5:
          QTest::keyClick(focus, Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier);
          last = "Ctrl+Alt+Z";
          break;
        case 6:
          runs += active ? 0 : 1;
          QTest::mouseClick(w->bbStart, Qt::LeftButton);
          last = "Start/Stop";
          break;
        case 7:
          QTest::mouseClick(w->bbNext, Qt::LeftButton);
          last = "click Next";
          break;
        case 8:
          if (w->sbStats->isVisible()) QTest::mouseClick(w->sbStats, Qt::LeftButton);
          last = "statistics";
          break;
        case 9: {  // any other control, left or right button
          QWidget* c = clickable[pick(int(clickable.size()))];
          if (c == w->bbClose || c == w->bbStart || c == w->sbStats || c->isWindow() ||
              !c->isVisible())
            break;
          QTest::mouseClick(c, pick(2) ? Qt::LeftButton : Qt::RightButton);
          last = "click " + c->objectName();
          break;
        }
        case 10:
          QTest::keyClick(focus, Qt::Key_Tab, pick(2) ? Qt::ShiftModifier : Qt::NoModifier);
          last = "Tab";
          break;
        case 11:
          QTest::keyClick(focus, Qt::Key_Space);
          last = "Space";
          break;
        default:  // the clock, only while it runs
          if (w->Timer->isActive()) w->TimerTimer();
          last = "tick";
          break;
      }
      const bool idle = w->bbStart->text() == u("Пуск");
      if (active && idle) ++ends;
      const QString where = QString("event %1 (%2), seed %3").arg(i).arg(last).arg(used);
      QVERIFY2(idle == !w->bbNext->isEnabled(), qPrintable(where));
      QVERIFY2(idle == !w->Timer->isActive(), qPrintable(where));
      QVERIFY2(idle == !w->Run().Active(), qPrintable(where));
      QVERIFY2(w->eInput->isEnabled(), qPrintable(where));
      QVERIFY2(w->lblOcenka->isVisible() == w->sbStats->isVisible(), qPrintable(where));
      QVERIFY2(!QApplication::activeModalWidget(), qPrintable(where));
      for (const windowtest::SeenBox& b : boxes.seen)
        QVERIFY2(b.icon != QMessageBox::Critical, qPrintable(where + ": " + b.text));
    }
    qInfo("%d runs started, %d ended, %lld boxes", runs, ends,
          static_cast<long long>(boxes.seen.size()));
    QVERIFY(runs > 10);
    QVERIFY(ends > 10);

    QVERIFY(w->close());
    drill::DrillSettings saved{1, 1, "x"};
    settings::Load(saved, dir.filePath("brisklet.ini").toStdString());
    QCOMPARE(saved.LimitSec, 25u);
  }
};

// The program's own application object, so that an exception escaping a
// handler would meet its error box too (and fail the test through it).
int main(int argc, char** argv) {
  brisklet::Application app(argc, argv);
  TestMonkey test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_monkey.moc"
