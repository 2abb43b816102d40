// The run's steps where the window adds to them: the input box's text, the
// focus, the clock, and what a failed Start leaves on the real window.
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>

#include "app/startup.h"
#include "forms/widgets/inputedit.h"
#include "forms/windows/frmMain.h"
#include "support/mainwindowtest.h"
#include "support/qstrings.h"
#include "support/windowtest.h"

using windowtest::BoxCloser;
using windowtest::typeText;

namespace {

enum class End { LastLineByEnter, LastLineByClick, StopByClick, TimeOut };

// What a user sees of one control.
struct Look {
  QString text;
  bool visible;
  bool enabled;
  bool operator==(const Look&) const = default;
};

}  // namespace

Q_DECLARE_METATYPE(End)

class TestMainSteps : public MainWindowTest {
  Q_OBJECT

 private:
  void settings(std::string_view utf8) {
    QVERIFY(windowtest::writeCp1251(dir_->filePath("brisklet.ini"), utf8));
  }
  void clickStart() { QTest::mouseClick(w_->bbStart, Qt::LeftButton); }
  void answer(bool right) {
    typeText(w_->eInput, right ? w_->eWord->text() : QString("wrong!"));
    QTest::keyClick(w_->eInput, Qt::Key_Return);
  }
  QString order() const {
    QStringList lines;
    for (size_t i = 0; i < w_->run().lines().Count(); ++i) {
      const std::string_view line = w_->run().lines()[i];
      lines << QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size()));
    }
    return lines.join('\n');
  }
  // Every control's text, visibility and enabled state, by name.
  QMap<QString, Look> looks() const {
    QMap<QString, Look> all;
    for (QWidget* c : w_->findChildren<QWidget*>()) {
      if (c->objectName().isEmpty() || c->objectName().startsWith("qt_")) continue;
      QString text;
      if (auto* l = qobject_cast<QLabel*>(c))
        text = l->text();
      else if (auto* b = qobject_cast<QAbstractButton*>(c))
        text = b->text();
      else if (auto* e = qobject_cast<brisklet::InputEdit*>(c))
        text = e->text();
      all[c->objectName()] = {text, c->isVisible(), c->isEnabled()};
    }
    return all;
  }

 private slots:
  void runEnds_data() {
    QTest::addColumn<End>("end");
    QTest::addColumn<QString>("banner");
    QTest::addColumn<QString>("grade");
    QTest::addColumn<QString>("focus");  // the control that has the focus afterwards
    QTest::newRow("last line, Enter")
        << End::LastLineByEnter << utf8(" << ввод закончен >> ") << utf8("Оценка: 3") << "eInput";
    QTest::newRow("last line, click on Дальше")
        << End::LastLineByClick << utf8(" << ввод закончен >> ") << utf8("Оценка: 3") << "eInput";
    QTest::newRow("Stop, click on Стоп")
        << End::StopByClick << utf8(" << ввод прерван >> ") << utf8("Оценка: 2") << "bbStart";
    QTest::newRow("time-out") << End::TimeOut << utf8(" << время истекло >> ") << utf8("Оценка: 2")
                              << "bbClose";
  }

  // Five lines, three answered with one error (the last-line ends answer
  // all five, two wrong), then the end with text in the input box. Every
  // end empties the box, shows the grade and the statistics button, stops
  // the clock and leaves Start ready; the focus goes back to the input box
  // after Next, stays on Start after a Stop by click, and does not move at
  // a time-out.
  void runEnds() {
    QFETCH(End, end);
    QFETCH(QString, banner);
    QFETCH(QString, grade);
    QFETCH(QString, focus);
    words("one\ntwo\nthree\nfour\nfive\n");
    settings("[Dravik]\nTimeLimit_Min=0\nTimeLimit_Sec=10\n");
    open();
    clickStart();
    answer(true), answer(false), answer(true);
    for (int i = 0; i < 9; ++i) w_->TimerTimer();
    QVERIFY(w_->Timer->isActive());
    switch (end) {
      case End::LastLineByEnter:
        answer(true);
        typeText(w_->eInput, "wrong!");
        QTest::keyClick(w_->eInput, Qt::Key_Return);
        break;
      case End::LastLineByClick:
        answer(true);
        typeText(w_->eInput, "wrong!");
        QTest::mouseClick(w_->bbNext, Qt::LeftButton);
        break;
      case End::StopByClick:
        typeText(w_->eInput, "half");
        clickStart();
        break;
      case End::TimeOut:
        typeText(w_->eInput, "half");
        w_->bbClose->setFocus();
        w_->TimerTimer();
        break;
    }
    QCOMPARE(w_->eInput->text(), QString());
    QCOMPARE(w_->eWord->text(), banner);
    QVERIFY(w_->lblOcenka->isVisible());
    QCOMPARE(w_->lblOcenka->text(), grade);
    QVERIFY(w_->sbStats->isVisible());
    QVERIFY(!w_->bbNext->isEnabled());
    QCOMPARE(w_->bbStart->text(), utf8("Пуск"));
    QVERIFY(!w_->Timer->isActive());
    QVERIFY(w_->focusWidget());
    QCOMPARE(w_->focusWidget()->objectName(), focus);
  }

  // Next by a click on Дальше, mid-run: the box is emptied and has the
  // focus again, so that the next line is typed straight away.
  void nextByClickGivesTheFocusBack() {
    words("one\ntwo\nthree\n");
    open();
    clickStart();
    typeText(w_->eInput, w_->eWord->text());
    QTest::mouseClick(w_->bbNext, Qt::LeftButton);
    QCOMPARE(w_->run().counters().Attempts, 1);
    QCOMPARE(w_->eInput->text(), QString());
    QCOMPARE(w_->focusWidget(), w_->eInput);
    typeText(w_->focusWidget(), "x");
    QCOMPARE(w_->eInput->text(), QString("x"));
  }

  // Start by a click after a run: the text typed while idle is gone, the
  // box has the focus, the clock runs, and a new order is drawn from the
  // clock every time.
  void startEmptiesFocusesAndShufflesAnew() {
    QByteArray file;
    for (int i = 0; i < 20; ++i) file += "line" + QByteArray::number(i) + "\n";
    words(file.toStdString());
    open();
    QSet<QString> orders;
    for (int i = 0; i < 3; ++i) {
      typeText(w_->eInput, "typed while idle");
      clickStart();
      QCOMPARE(w_->bbStart->text(), utf8("Стоп"));
      QCOMPARE(w_->eInput->text(), QString());
      QCOMPARE(w_->focusWidget(), w_->eInput);
      QVERIFY(w_->Timer->isActive());
      orders.insert(order());
      clickStart();
    }
    QCOMPARE(orders.size(), 3);
  }

  void failedStart_data() {
    QTest::addColumn<bool>("earlierRun");
    QTest::addColumn<bool>("missing");  // else an empty file
    QTest::newRow("missing, first") << false << true;
    QTest::newRow("empty, first") << false << false;
    QTest::newRow("missing, after a run") << true << true;
    QTest::newRow("empty, after a run") << true << false;
  }

  // A failed Start changes on the window only the file name, the limit and
  // the grade's visibility; the text in the input box, the focus and the
  // clock stay as they were.
  void failedStart() {
    QFETCH(bool, earlierRun);
    QFETCH(bool, missing);
    words("a\nb\n");
    open();
    if (earlierRun) {
      clickStart();
      answer(true), answer(false);
      w_->TimerTimer();
    }
    QFile::remove(dir_->filePath("words.txt"));
    if (!missing) words("");
    w_->LimitMin = 3;
    typeText(w_->eInput, "typed while idle");
    w_->bbStart->setFocus();
    QMap<QString, Look> want = looks();
    want["lblOcenka"].visible = false;
    want["lblBdWords"].text = utf8("Бд строк: words.txt");
    want["lblLimit"].text = utf8("03:00");
    BoxCloser boxes;
    clickStart();
    QCOMPARE(boxes.seen.size(), 1);
    QCOMPARE(boxes.seen[0].icon, QMessageBox::Critical);
    const QMap<QString, Look> now = looks();
    for (auto it = want.cbegin(); it != want.cend(); ++it) {
      const Look& got = now.value(it.key());
      QVERIFY2(got == it.value(), qPrintable(it.key() + ": " + got.text));
    }
    QCOMPARE(w_->focusWidget(), w_->bbStart);
    QVERIFY(!w_->Timer->isActive());
  }
};

QTEST_MAIN(TestMainSteps)
#include "test_frmMainSteps.moc"
