// Start's load in the window: a small file loads within the click, a big
// one on its own thread with a progress box; «Отмена» leaves the window as
// a Start whose file fails to read; input meant for the window waits out
// the load, and closing the window stops the load and saves the settings.
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <atomic>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>
#include <thread>

#include "app/startup.h"
#include "drill/cp1251.h"
#include "drill/drillsettings.h"
#include "forms/windows/frmMain.h"
#include "forms/windows/frmSettings.h"
#include "forms/windows/loadprogress.h"
#include "settings/settingsfile.h"
#include "support/loadgate.h"
#include "support/mainwindowtest.h"
#include "support/qstrings.h"
#include "support/windowtest.h"

using windowtest::BoxCloser;
using windowtest::Gate;
using windowtest::WhenBoxShows;

namespace {

// Counts the showings of progress boxes.
class ShowCounter : public QObject {
 public:
  int shown = 0;
  ShowCounter() { qApp->installEventFilter(this); }
  ~ShowCounter() override { qApp->removeEventFilter(this); }
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Show && qobject_cast<brisklet::LoadProgress*>(o)) ++shown;
    return false;
  }
};

}  // namespace

class TestLoad : public MainWindowTest {
  Q_OBJECT

 private:
  std::unique_ptr<Gate> gate_;

  // A lines file of three lines whose load waits at `gate_` until the
  // test opens it, with the box told to show without delay.
  void heldFile() {
    QVERIFY(windowtest::writeCp1251(path("held"), "a\nb\nc\n"));
    w_->WordsFile = "held";
    gate_ = std::make_unique<Gate>();
    gate_->hold(w_->loads());
    w_->loads()->setShowAfter(0);
  }
  // An earlier run leaves its banner, counts and statistics button.
  void earlierRun() {
    QVERIFY(windowtest::writeCp1251(path("words.txt"), "a\n"));
    w_->bbStart->click();
    w_->eInput->setText("b");
    w_->bbNext->click();
    QVERIFY(w_->sbStats->isVisible());
  }
  bool idle() const {
    return w_->bbStart->text() == utf8("Пуск") && !w_->bbNext->isEnabled() &&
           !w_->Timer->isActive();
  }

 private slots:
  // The window, and with it a load held at the gate, goes before the gate.
  void cleanup() {
    w_.reset();
    gate_.reset();
    dir_.reset();
  }

  // An ordinary file loads within the click: no box, and no other event
  // handled meanwhile.
  void smallFileShowsNoProgress() {
    open();
    QVERIFY(windowtest::writeCp1251(path("words.txt"), "a\nb\nc\n"));
    bool otherEvent = false;
    QTimer::singleShot(0, this, [&] { otherEvent = true; });
    ShowCounter boxes;
    w_->bbStart->click();
    QCOMPARE(w_->bbStart->text(), utf8("Стоп"));
    QCOMPARE(w_->run().lines().Count(), size_t{3});
    QVERIFY(!otherEvent);
    QCOMPARE(boxes.shown, 0);
    QVERIFY(!w_->loads()->running());
  }

  void cancel_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("«Отмена»") << "button";
    QTest::newRow("Esc") << "esc";
    QTest::newRow("the box's close button") << "close";
  }

  // The box shows the file and its progress; cancelling leaves the window
  // as a Start whose file fails to read: steps 1 to 5 done, the run idle,
  // the rest as the last run left it, and no error box. The lines' memory
  // is given back and the main window has the keyboard again.
  void cancel() {
    QFETCH(QString, how);
    open();
    earlierRun();
    const QString banner = w_->eWord->text(), errors = w_->lblErrors->text();
    heldFile();
    w_->LimitMin = 3;
    QString title, file, button;
    WhenBoxShows act(w_->loads(), [&](brisklet::LoadProgress* box) {
      QVERIFY(QTest::qWaitForWindowActive(box));
      title = box->windowTitle();
      file = box->lblFile->text();
      button = box->bbCancel->text();
      if (how == "button")
        QTest::mouseClick(box->bbCancel, Qt::LeftButton);
      else if (how == "esc")
        QTest::keyClick(box, Qt::Key_Escape);
      else
        box->close();
    });
    BoxCloser boxes;
    w_->bbStart->click();
    QVERIFY(act.ran);
    QCOMPARE(title, utf8("Загрузка строк"));
    QCOMPARE(file, utf8("Файл строк: held"));
    QCOMPARE(button, utf8("Отмена"));
    QVERIFY(boxes.seen.isEmpty());
    QVERIFY(idle());
    QVERIFY(w_->lblOcenka->isHidden());
    QCOMPARE(w_->lblLimit->text(), utf8("03:00"));
    QCOMPARE(w_->lblBdWords->text(), utf8("Бд строк: held"));
    QCOMPARE(w_->eWord->text(), banner);
    QCOMPARE(w_->lblErrors->text(), errors);
    QVERIFY(w_->sbStats->isVisible());
    QCOMPARE(w_->run().lines().Count(), size_t{0});
    QCOMPARE(w_->run().counters().Attempts, 0);
    QVERIFY(w_->run().lines().memoryUsed() < (size_t{1} << 20));
    QVERIFY(!w_->loads()->running());
    QVERIFY(!w_->loads()->box());
    QTRY_VERIFY(QApplication::activeWindow() == w_.get());
    // The window starts again at once.
    QVERIFY(windowtest::writeCp1251(path("words.txt"), "x\n"));
    w_->WordsFile = "words.txt";
    gate_->open();
    w_->bbStart->click();
    QCOMPARE(w_->bbStart->text(), utf8("Стоп"));
  }

  // While the box shows, clicks and keys meant for the main window do
  // nothing: no second Start, no line list, no Stop after the load; the
  // box's progress only grows, and the load goes on to its end.
  void inputWaitsOutTheLoad() {
    open();
    heldFile();
    QList<int> progress;
    QTimer sample;
    connect(&sample, &QTimer::timeout, this, [&] {
      if (brisklet::LoadProgress* box = w_->loads()->box()) progress << box->pbLoad->value();
    });
    sample.start(20);
    WhenBoxShows act(w_->loads(), [&](brisklet::LoadProgress* box) {
      progress << box->pbLoad->value();
      QTest::mouseClick(w_->bbStart, Qt::LeftButton);
      QTest::keyClick(w_->eInput, Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier);
      gate_->open();
    });
    BoxCloser boxes;
    ShowCounter shown;
    w_->bbStart->click();
    QVERIFY(act.ran);
    QCOMPARE(shown.shown, 1);
    QVERIFY(boxes.seen.isEmpty());
    QCOMPARE(w_->bbStart->text(), utf8("Стоп"));
    QCOMPARE(w_->run().lines().Count(), size_t{3});
    QCOMPARE(w_->lblCount->text(), utf8("Всего строк в базе: 3"));
    QVERIFY(!progress.isEmpty());
    QVERIFY(std::is_sorted(progress.begin(), progress.end()));
    QTRY_VERIFY(QApplication::activeWindow() == w_.get());
    QCOMPARE(QApplication::focusWidget(), w_->eInput);
  }

  // Pressed by other means than input (a screen reader's press action,
  // which clicks on a timer), «Пуск», the statistics button, the settings
  // button and the review do nothing while the load runs: the load ends as the
  // one Start it is, and no box or dialog opens.
  void pressesDuringTheLoad() {
    open();
    earlierRun();
    TfSettings settingsDialog(*w_, w_.get(), w_->folders());
    fSettings = &settingsDialog;
    heldFile();
    QSignalSpy started(w_->bbStart, &QPushButton::clicked);
    QSignalSpy stats(w_->sbStats, &QToolButton::clicked);
    QSignalSpy settingsPressed(w_->sbSettings, &QToolButton::clicked);
    bool pressed = false;
    WhenBoxShows act(w_->loads(), [&](brisklet::LoadProgress*) {
      for (QWidget* b : std::initializer_list<QWidget*>{w_->bbStart, w_->sbStats, w_->sbSettings})
        QAccessible::queryAccessibleInterface(b)->actionInterface()->doAction(
            QAccessibleActionInterface::pressAction());
      // Each press clicks a moment later, from the load's wait for events.
      pressed = QTest::qWaitFor([&] {
        return started.count() == 1 && stats.count() == 1 && settingsPressed.count() == 1;
      });
      // Nor does the review, whose key is the window's wherever the focus is.
      w_->showMistakes();
      gate_->open();
    });
    BoxCloser boxes;
    ShowCounter shown;
    w_->bbStart->click();
    fSettings = nullptr;
    QVERIFY(act.ran);
    QVERIFY(pressed);
    QCOMPARE(shown.shown, 1);
    QVERIFY(boxes.seen.isEmpty());
    QVERIFY(!w_->loads()->running());
    QCOMPARE(w_->bbStart->text(), utf8("Стоп"));
    QCOMPARE(w_->run().lines().Count(), size_t{3});
    QCOMPARE(w_->lblCount->text(), utf8("Всего строк в базе: 3"));
    QVERIFY(w_->bbNext->isEnabled());
  }

  void closing_data() {
    QTest::addColumn<bool>("boxShown");
    QTest::newRow("with the box shown") << true;
    QTest::newRow("before the box shows") << false;
  }

  // Closing the window during a load stops the load, saves the settings
  // and shows nothing.
  void closing() {
    QFETCH(bool, boxShown);
    open();
    heldFile();
    w_->LimitMin = 7;
    std::unique_ptr<WhenBoxShows> act;
    QTimer early;
    if (boxShown) {
      act = std::make_unique<WhenBoxShows>(w_->loads(),
                                           [&](brisklet::LoadProgress*) { w_->close(); });
    } else {
      w_->loads()->setShowAfter(60 * 1000);
      // Once the load waits at the gate; the box would show a minute later.
      connect(&early, &QTimer::timeout, this, [&] {
        if (gate_->reached() && w_->isVisible()) w_->close();
      });
      early.start(5);
    }
    BoxCloser boxes;
    w_->bbStart->click();
    QVERIFY(!act || act->ran);
    QVERIFY(!w_->isVisible());
    QVERIFY(boxes.seen.isEmpty());
    QVERIFY(!w_->loads()->running());
    QVERIFY(!w_->Timer->isActive());
    QCOMPARE(w_->run().lines().Count(), size_t{0});
    drill::DrillSettings saved{1, 1, "x"};
    settings::load(saved, path("brisklet.ini").toStdString());
    QCOMPARE(saved.LimitMin, 7u);
    QCOMPARE(saved.WordsFile, std::string("held"));
  }
};

QTEST_MAIN(TestLoad)
#include "test_load.moc"
