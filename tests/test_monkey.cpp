// 10,000 random user events on the main window: keys, clicks on every
// control, clock ticks (some while a box is open), Start and Stop. After
// each the window must be coherent, agree with a small model of the run's
// rules, and no error may have come up.
#include <QAction>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <memory>
#include <random>

#include "app/startup.h"
#include "forms/desktop/desktop.h"
#include "forms/windows/frmMain.h"
#include "settings/settingsfile.h"
#include "support/qstrings.h"
#include "support/windowtest.h"

using windowtest::typeText;

namespace {
// The run's rules, kept apart from the program's code: what each operation
// does to the counters and what the window must then show.
struct Model {
  QStringList file;  // the lines file's entries, in file order
  int limit = 0;

  bool active = false;
  bool emptied = false;  // the event's operations emptied the input box
  bool started = false;  // a Start has completed
  QStringList order;     // the list the last Start loaded, in its order
  int answered = 0, errors = 0, typed = 0, elapsed = 0;
  int shownTime = 0;  // lblTime: the last tick's count (the statistics raise 0 to 1 unseen)
  QString banner = utf8("<< нажмите Пуск >>");
  QString grade;  // empty while hidden

  // 5P / N rounded to nearest, ties to even, 0 raised to 1.
  static int gradeOf(int p, int n) {
    int g = 5 * p / n;
    const int twice = 2 * (5 * p % n);
    if (twice > n || (twice == n && g % 2 == 1)) ++g;
    return g == 0 ? 1 : g;
  }
  static QString clock(int t) { return QString::asprintf("%02d:%02d", t / 60, t % 60); }

  void start(const QStringList& loaded) {
    QStringList a = loaded, b = file;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    QVERIFY2(a == b, "the loaded list is not the file's lines in another order");
    order = loaded;
    active = started = emptied = true;
    answered = errors = typed = elapsed = shownTime = 0;
    grade.clear();
  }
  QMap<QString, int> ends;  // by banner

  void end(const char* text, int right) {
    active = false;
    emptied = true;
    ++ends[utf8(text)];
    banner = utf8(text);
    grade = utf8("Оценка: ") + QString::number(gradeOf(right, int(order.size())));
  }
  void next(const QString& input) {
    if (input.isEmpty()) return;  // warns, counts nothing
    emptied = true;
    typed += int(input.size());
    if (input != order[answered]) ++errors;
    if (++answered == order.size()) end(" << ввод закончен >> ", answered - errors);
  }
  void stop() { end(" << ввод прерван >> ", answered - errors); }
  void tick() {
    QVERIFY2(active, "a tick while no run is active");
    shownTime = ++elapsed;
    if (elapsed >= limit) end(" << время истекло >> ", answered - errors);
  }
  void statistics() {
    if (elapsed == 0) elapsed = 1;
  }
  QString lineList() const { return utf8("Строки из Бд: ") + order.join(", ") + "."; }
  QString statisticsStart() const {
    int chars = 0;
    for (const QString& line : order) chars += int(line.size());
    return utf8("Статистика: \nКолич. символов в Бд: ") + QString::number(chars) +
           utf8("\nКолич. введенных символов: ") + QString::number(typed) +
           utf8("\nСр. скорость: ");
  }

  // What the window shows against what the rules say; empty when they agree.
  QString differences(const TfMain& w) const {
    QStringList out;
    auto want = [&out](const char* what, const QString& got, const QString& expected) {
      if (got != expected) out << QString("%1 \"%2\", not \"%3\"").arg(what, got, expected);
    };
    const int n = int(order.size());
    want("bbStart", w.bbStart->text(), active ? utf8("Стоп") : utf8("Пуск"));
    want("eWord", w.eWord->text(), active ? order[answered] : banner);
    want("lblErrors", w.lblErrors->text(), utf8("Ошибок: ") + QString::number(errors));
    want("lblCorrect", w.lblCorrect->text(),
         utf8("Правильно: ") + QString::number(answered - errors));
    want("lblElapsed", w.lblElapsed->text(), utf8("Осталось: ") + QString::number(n - answered));
    want("lblCount", w.lblCount->text(),
         started ? utf8("Всего строк в базе: ") + QString::number(n)
                 : utf8("Всего строк в файле: 0"));
    want("lblTime", w.lblTime->text(), clock(shownTime));
    want("lblLimit", w.lblLimit->text(), started ? clock(limit) : utf8("00:00"));
    want("grade", w.lblOcenka->isVisible() ? w.lblOcenka->text() : QString(), grade);
    want("sbStats", w.sbStats->isVisible() ? "shown" : "hidden",
         grade.isEmpty() ? "hidden" : "shown");
    const drill::RunCounters& k = w.run().counters();
    want("Attempts", QString::number(k.Attempts), QString::number(answered));
    want("ErrorCount", QString::number(k.ErrorCount), QString::number(errors));
    want("TypedChars", QString::number(k.TypedChars), QString::number(typed));
    want("Elapsed", QString::number(k.Elapsed), QString::number(elapsed));
    if (!out.isEmpty())
      out << QString("model: %1 of %2 answered, %3 wrong, %4 s, %5")
                 .arg(answered)
                 .arg(n)
                 .arg(errors)
                 .arg(elapsed)
                 .arg(active ? "active" : "idle");
    return out.join("; ");
  }
};

QStringList loadedLines(const TfMain& w) {
  QStringList lines;
  for (size_t i = 0; i < w.run().lines().Count(); ++i) {
    const std::string_view line = w.run().lines()[i];
    lines << QString::fromStdString(cp1251::toUtf8(line));
  }
  return lines;
}
}  // namespace

class TestMonkey : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    brisklet::setUpApplication(*qApp);
    // The help button opens nothing outside the test.
    desktop::setUrlOpener([](const QUrl&) { return true; });
    desktop::setBeepFunction([] {});
  }

  void randomEvents() {
    QTemporaryDir dir;
    Model model;
    model.file = QStringList{utf8("кот"), utf8("пёс"), "a&b", "", utf8("длинная строка из слов")};
    model.limit = 6;  // short enough for runs to time out too
    QVERIFY(windowtest::writeCp1251(dir.filePath("words.txt"),
                                    (model.file.join('\n') + '\n').toStdString()));
    QVERIFY(windowtest::writeCp1251(dir.filePath("brisklet.ini"),
                                    "[Dravik]\nTimeLimit_Min=0\nTimeLimit_Sec=6\n"));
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
    // Ticks made while a box is open follow the operation that opened it.
    int boxTicks = 0;
    boxes.onOpen = [&](QWidget*) {
      // The clock goes on while a box is open, and may end the run there.
      if (w->Timer->isActive() && pick(3) == 0) {
        ++boxTicks;
        w->TimerTimer();
      }
    };
    // The operations each event led to, in order, with the input box's text
    // as it was when the event's last key or click came.
    enum Op { StartStop, Next, Stats, LineList };
    QList<Op> ops;
    QString input;
    connect(w->bbStart, &QPushButton::clicked, [&] { ops << StartStop; });
    connect(w->bbNext, &QPushButton::clicked, [&] { ops << Next; });
    connect(w->sbStats, &QToolButton::clicked, [&] { ops << Stats; });
    connect(w->N1, &QAction::triggered, [&] { ops << LineList; });

    const QString chars = utf8("абвгдеёжзийклмнопрстуфхцчшщъыьэюяABCxyz &,.-«»");
    const QList<QWidget*> clickable = w->findChildren<QWidget*>();
    int runs = 0, ends = 0;
    QString last;
    for (int i = 0; i < 10000; ++i) {
      QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : w->eInput;
      if (focus == w->bbClose) focus = w->eInput;  // closing ends the test's window
      const bool active = w->bbStart->text() == utf8("Стоп");
      ops.clear();
      model.emptied = false;
      boxTicks = 0;
      input = w->eInput->text();
      bool ticked = false;
      switch (pick(14)) {
        case 0:
          typeText(w->eInput, QString(chars[pick(int(chars.size()))]));
          last = "type";
          break;
        case 1:  // the shown line, typed right or nearly
          typeText(w->eInput, pick(4) ? w->eWord->text() : w->eWord->text() + "x");
          input = w->eInput->text();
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
          if (w->Timer->isActive()) {
            ticked = true;
            w->TimerTimer();
          }
          last = "tick";
          break;
      }
      const bool idle = w->bbStart->text() == utf8("Пуск");
      if (active && idle) ++ends;
      const QString where = QString("event %1 (%2), seed %3").arg(i).arg(last).arg(used);

      // The same event through the model.
      const qsizetype boxesBefore =
          boxes.seen.size() - (ops.contains(Stats) || ops.contains(LineList) ? 1 : 0);
      for (Op op : ops) {
        switch (op) {
          case StartStop:
            if (model.active)
              model.stop();
            else
              model.start(loadedLines(*w));
            break;
          case Next:
            if (model.active) model.next(input);
            break;
          case Stats:
            model.statistics();
            QVERIFY2(boxes.seen.size() > boxesBefore, qPrintable(where));
            QVERIFY2(boxes.seen.last().text.startsWith(model.statisticsStart()),
                     qPrintable(where + ": " + boxes.seen.last().text));
            break;
          case LineList:
            QVERIFY2(boxes.seen.size() > boxesBefore, qPrintable(where));
            QCOMPARE(boxes.seen.last().text, model.lineList());
            break;
        }
      }
      for (int t = 0; t < boxTicks + (ticked ? 1 : 0); ++t) model.tick();
      // Typing after the operation is the only way text gets back in.
      if (model.emptied && last != "type")
        QVERIFY2(w->eInput->text().isEmpty(), qPrintable(where + ": input not emptied"));
      const QString wrong = model.differences(*w);
      QVERIFY2(wrong.isEmpty(), qPrintable(where + ": " + wrong));

      QVERIFY2(idle == !w->bbNext->isEnabled(), qPrintable(where));
      QVERIFY2(idle == !w->Timer->isActive(), qPrintable(where));
      QVERIFY2(idle == !w->run().active(), qPrintable(where));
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
    qInfo("ends: %d by the last line, %d by Stop, %d by the clock",
          model.ends.value(utf8(" << ввод закончен >> ")),
          model.ends.value(utf8(" << ввод прерван >> ")),
          model.ends.value(utf8(" << время истекло >> ")));
    // Every way a run ends was taken.
    QCOMPARE(model.ends.size(), 3);

    QVERIFY(w->close());
    drill::DrillSettings saved{1, 1, "x"};
    settings::load(saved, dir.filePath("brisklet.ini").toStdString());
    QCOMPARE(saved.LimitSec, 6u);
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
