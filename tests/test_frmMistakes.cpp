// The mistakes review, opened by Ctrl+Alt+X in the input box, and the hint
// under the input box when the keyboard layout is the wrong one.
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/startup.h"
#include "drill/cp1251.h"
#include "forms/desktop/announcements.h"
#include "forms/qttext.h"
#include "forms/windows/frmMain.h"
#include "forms/windows/frmMistakes.h"
#include "support/mainwindowtest.h"
#include "support/plaindisplay.h"
#include "support/qstrings.h"
#include "support/windowtest.h"

using windowtest::typeText;

namespace {

// The characters of `text` that `marks` mark, joined.
QString marked(const QString& text, const std::vector<std::pair<int, int>>& marks) {
  QString out;
  for (auto [from, to] : marks) out += text.mid(from, to - from);
  return out;
}

// Stops the screen reader's news going to a test's list when the test
// ends, however it ends.
struct ObserverReset {
  ObserverReset() = default;
  ObserverReset(const ObserverReset&) = delete;
  ObserverReset& operator=(const ObserverReset&) = delete;
  ~ObserverReset() { a11y::setAnnouncementObserver({}); }
};

}  // namespace

class TestMistakesWindow : public MainWindowTest {
  Q_OBJECT

 private:
  // A lines file of `line` alone, `copies` times over, so that whatever
  // the shuffle every line shown is `line`.
  void words(const QString& line, int copies = 1) {
    QFile f(path("words.txt"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    const std::string bytes = brisklet::fromQt(line) + "\r\n";
    for (int i = 0; i < copies; ++i) f.write(bytes.data(), qint64(bytes.size()));
  }
  // The answer pasted (a tab or any character goes in whole), then Enter.
  void answer(const QString& text) {
    QApplication::clipboard()->setText(text);
    QTest::keyClick(w_->eInput, Qt::Key_Insert, Qt::ShiftModifier);
    QCOMPARE(w_->eInput->text(), text);
    QTest::keyClick(w_->eInput, Qt::Key_Return);
  }
  // Ctrl+Alt+X in the input box, with `check` run while the window is open.
  void review(const std::function<void(TfMistakes*)>& check) {
    windowtest::WhenModal<TfMistakes> when(check);
    QTest::keyClick(w_->eInput, Qt::Key_X, Qt::ControlModifier | Qt::AltModifier);
    QVERIFY(when.ran());
    QVERIFY2(!when.leftOpen(), "the window stayed open");
  }

 private slots:
  // One wrong answer of each kind: the row marks the differing characters
  // of each line and says in words what differs; the tally counts the
  // characters missed; nothing typed or counted changes.
  void rowsAndTally_data() {
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("words");
    QTest::addColumn<QString>("markedShown");
    QTest::addColumn<QString>("markedTyped");
    QTest::addColumn<QString>("tally");
    QTest::addColumn<QString>("confused");
    const auto row = [](const char* name, const char* s, const char* t, const char* w,
                        const char* ms, const char* mt, const char* tally, const char* confused) {
      QTest::newRow(name) << utf8(s) << utf8(t) << utf8(w) << utf8(ms) << utf8(mt) << utf8(tally)
                          << utf8(confused);
    };
    row("missed", "кот", "кт", "пропущена буква «о»", "о", "", "о — 1", "");
    row("added", "кот", "коот", "лишняя буква «о»", "", "о", "", "");
    row("replaced", "лес", "лис", "вместо «е» набрано «и»", "е", "и", "е — 1",
        "«и» вместо «е» — 1");
    row("case", "Москва", "москва", "строчная «м» вместо заглавной «М»", "М", "м", "М — 1",
        "«м» вместо «М» — 1");
    row("ё for е", "всё", "все", "вместо «ё» набрано «е»", "ё", "е", "ё — 1", "«е» вместо «ё» — 1");
    row("Latin look-alike", "сон", "cон", "латинская «c» вместо русской «с»", "с", "c", "с — 1",
        "латинская «c» вместо «с» — 1");
    row("missed space", "мама мыла", "мамамыла", "пропущен пробел", " ", "", "пробел — 1", "");
    row("space for tab", "a\tb", "a b", "вместо табуляции набран пробел", "→", " ", "табуляция — 1",
        "пробел вместо табуляции — 1");
  }

  void rowsAndTally() {
    QFETCH(QString, shown);
    QFETCH(QString, typed);
    QFETCH(QString, words);
    QFETCH(QString, markedShown);
    QFETCH(QString, markedTyped);
    QFETCH(QString, tally);
    QFETCH(QString, confused);
    this->words(shown, 2);
    open();
    start();
    answer(typed);
    const auto check = [&](bool during) {
      review([&](TfMistakes* box) {
        QCOMPARE(box->windowTitle(), utf8("Разбор ошибок"));
        QVERIFY(box->rows());
        QCOMPARE(box->model()->rowCount(), 1);
        const brisklet::ReviewRow& r = box->model()->row(0);
        QCOMPARE(r.words, words);
        QCOMPARE(marked(r.shown, r.shownMarks), markedShown);
        QCOMPARE(marked(r.typed, r.typedMarks), markedTyped);
        // What a screen reader reads of the row: the words and both lines.
        const QString told = box->model()->index(0).data(Qt::AccessibleTextRole).toString();
        QVERIFY2(told.startsWith(words) && told.contains(r.shown) && told.contains(r.typed),
                 qPrintable(told));
        const QStringList summary = box->summary();
        const int figures = (tally.isEmpty() ? 0 : 1) + (confused.isEmpty() ? 0 : 1);
        QCOMPARE(summary.size(), figures + 2);
        if (!tally.isEmpty()) QCOMPARE(summary[0], utf8("Чаще всего ошибки в символах: ") + tally);
        if (!confused.isEmpty())
          QCOMPARE(summary[figures - 1], utf8("Чаще всего путали: ") + confused);
        QCOMPARE(summary[figures + 1], during ? utf8("Верно набрано строк: 0 из 1 (0 %)")
                                              : utf8("Верно набрано строк: 1 из 2 (50 %)"));
        QVERIFY(summary[figures].startsWith(utf8("Скорость: ")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!box->isVisible());
      });
    };
    check(true);
    QCOMPARE(w_->bbStart->text(), utf8("Стоп"));
    QCOMPARE(w_->run().counters().ErrorCount, 1u);
    answer(shown);  // the last line ends the run
    QCOMPARE(w_->bbStart->text(), utf8("Пуск"));
    check(false);
    QCOMPARE(w_->run().counters().Attempts, 2);
    QCOMPARE(w_->run().counters().TypedChars, typed.size() + shown.size());
  }

  // No wrong answer: before any answer one line; after right ones that none
  // was wrong so far, the speed and the share of right lines; Tab leads to
  // «Закрыть», which closes the window.
  void noMistakesSaysSoWithTheFigures() {
    words(utf8("кот"), 2);
    open();
    review([](TfMistakes* box) {
      QVERIFY(!box->rows());
      QCOMPARE(box->summary(), QStringList{utf8("Ошибок нет: ещё ни одной строки не набрано.")});
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    start();
    answer(utf8("кот"));
    review([](TfMistakes* box) {
      const QStringList summary = box->summary();
      QCOMPARE(summary.size(), 3);
      QCOMPARE(summary[0], utf8("Ошибок пока нет: все набранные строки верны."));
      QVERIFY(summary[1].startsWith(utf8("Скорость: ")));
      QCOMPARE(summary[2], utf8("Верно набрано строк: 1 из 1 (100 %)"));
      auto* close = box->findChild<QPushButton*>("btnClose");
      QVERIFY(close);
      QCOMPARE(close->text(), utf8("Закрыть"));
      for (int i = 0; i < 6 && QApplication::focusWidget() != close; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), close);
      QTest::keyClick(close, Qt::Key_Space);
      QVERIFY(!box->isVisible());
    });
    QCOMPARE(w_->run().counters().Attempts, 1);
    QVERIFY(w_->Timer->isActive());           // the run went on meanwhile
    QCOMPARE(w_->focusWidget(), w_->eInput);  // where the focus goes back to
  }

  // Two lines of 10 MB with a difference deep inside: the row shows a
  // bounded stretch around it, the words name it, the view draws.
  void hugeLines() {
    std::string shown;
    while (shown.size() < 10'000'000) shown += cp1251::fromUtf8("съешь же ещё этих мягких булок ");
    std::string typed = shown;
    const size_t at = shown.find(cp1251::fromUtf8("ж"), 5'000'000);
    typed[at] = '#';
    {
      QFile f(dir_->filePath("words.txt"));
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(shown.data(), qint64(shown.size()));
    }
    open();
    start();
    w_->eInput->setText(brisklet::toQt(typed));
    QTest::keyClick(w_->eInput, Qt::Key_Return);
    QCOMPARE(w_->run().counters().ErrorCount, 1u);
    review([&](TfMistakes* box) {
      const brisklet::ReviewRow& r = box->model()->row(0);
      QCOMPARE(r.words, utf8("вместо «ж» набрано «#»"));
      QVERIFY(r.shown.size() <= qsizetype(brisklet::kRowChars + 2));
      QVERIFY(r.shown.startsWith(QChar(0x2026)) && r.shown.endsWith(QChar(0x2026)));
      QCOMPARE(marked(r.shown, r.shownMarks), utf8("ж"));
      QCOMPARE(marked(r.typed, r.typedMarks), QString("#"));
      QVERIFY(!box->rows()->grab().isNull());
      QTest::keyClick(box->rows(), Qt::Key_Escape);
    });
  }

  // 10^5 wrong answers: the window opens with every row listed, but works
  // out only the rows it draws (and the first screens').
  void manyWrongAnswers() {
    constexpr int kAnswers = 100'000;
    std::string lines;
    for (int i = 0; i < kAnswers; ++i) lines += "line " + std::to_string(i) + "\n";
    QFile f(dir_->filePath("words.txt"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(lines.data(), qint64(lines.size()));
    f.close();
    testing_support::PlainDisplay display;
    drill::DrillSettings settings;
    drill::DrillRun run(display, settings, (dir_->path() + '/').toStdString());
    run.start();
    for (int i = 0; i < kAnswers; ++i) {
      display.setCaption(drill::Element::eInput, "wrong");
      run.next();
    }
    QCOMPARE(run.mistakes().Count(), size_t(kAnswers));
    TfMistakes box(run);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QVERIFY(!box.grab().isNull());
    QCOMPARE(box.model()->rowCount(), kAnswers);
    const size_t first = box.model()->rowsMade();
    QVERIFY2(first >= 64 && first <= 200, qPrintable(QString::number(first)));
    box.rows()->scrollToBottom();
    QVERIFY(!box.grab().isNull());
    QVERIFY2(box.model()->rowsMade() - first <= 100,
             qPrintable(QString::number(box.model()->rowsMade())));
    const QString last = box.model()->index(kAnswers - 1).data(Qt::DisplayRole).toString();
    QVERIFY2(last.contains(QStringLiteral("wrong")), qPrintable(last));
    QCOMPARE(box.summary().last(), utf8("Верно набрано строк: 0 из 100000 (0 %)"));
  }

  // A character of the other layout where a letter is expected: the hint
  // shows and is told, goes at the next right
  // character, shows once a line at most, and changes nothing typed or
  // counted.
  void layoutHint_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("slip");   // on the key of the line's first letter
    QTest::addColumn<QString>("right");  // the line's second character
    QTest::addColumn<QString>("hint");
    QTest::newRow("Latin for Russian")
        << utf8("вот") << "d" << utf8("о") << utf8("Похоже, включена латинская раскладка");
    QTest::newRow("Russian for Latin")
        << "dog" << utf8("в") << "o" << utf8("Похоже, включена русская раскладка");
  }

  void layoutHint() {
    QFETCH(QString, line);
    QFETCH(QString, slip);
    QFETCH(QString, right);
    QFETCH(QString, hint);
    words(line, 3);
    open();
    QStringList told;
    const ObserverReset reset;
    a11y::setAnnouncementObserver([&](QWidget*, const QString& text) { told << text; });
    typeText(w_->eInput, slip);  // before the run: no line to compare with
    QVERIFY(!w_->layoutHint());
    w_->eInput->clear();
    start();
    told.clear();

    typeText(w_->eInput, slip);
    QLabel* label = w_->layoutHint();
    QVERIFY(label && label->isVisible());
    // In two rows; a screen reader gets the sentence whole.
    QCOMPARE(label->text().replace(QLatin1Char('\n'), QLatin1Char(' ')), hint);
    QCOMPARE(label->accessibleName(), hint);
    QCOMPARE(told, QStringList{hint});
    typeText(w_->eInput, right);
    QVERIFY(!w_->layoutHint());
    // Once a line: a second slip on the same line shows nothing.
    QTest::keyClick(w_->eInput, Qt::Key_Backspace);
    QTest::keyClick(w_->eInput, Qt::Key_Backspace);
    typeText(w_->eInput, slip);
    QVERIFY(!w_->layoutHint());
    QCOMPARE(w_->eInput->text(), slip);  // typed as it was
    QTest::keyClick(w_->eInput, Qt::Key_Return);
    QCOMPARE(w_->run().counters().ErrorCount, 1u);
    QCOMPARE(w_->run().counters().TypedChars, int64_t(slip.size()));
    // The next line may show it again; the end of the run takes it away.
    typeText(w_->eInput, slip);
    QVERIFY(w_->layoutHint() && w_->layoutHint()->isVisible());
    QCOMPARE(told.count(hint), 2);  // beside the news of the answer
    QCOMPARE(told.last(), hint);
    QTest::mouseClick(w_->bbStart, Qt::LeftButton);  // Stop
    QVERIFY(!w_->layoutHint());
  }

  // Typed with real keys: the hint follows the letters before the caret,
  // stays over what both layouts type, and is told once while it stays.
  void layoutHintFollowsTheLetters_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("hints");  // after each key: '-' none, 'L' Latin, 'R' Russian
    QTest::newRow("the Latin layout")
        << utf8("Привет, как у тебя дела?") << "Ghbdtn, rfr e nt,z ltkf&" << QString(24, 'L');
    QTest::newRow("the Russian layout")
        << "See you at 5, ok?" << utf8("Ыуу нщг фе 5б щл,") << QString(17, 'R');
    QTest::newRow("punctuation slips")
        << utf8("Привет, мир.") << utf8("Приветб мирю") << QString(12, '-');
  }

  void layoutHintFollowsTheLetters() {
    QFETCH(QString, line);
    QFETCH(QString, typed);
    QFETCH(QString, hints);
    words(line);
    open();
    start();
    QStringList told;
    const ObserverReset reset;
    a11y::setAnnouncementObserver([&](QWidget*, const QString& text) { told << text; });
    QString got;
    for (QChar c : typed) {
      typeText(w_->eInput, QString(c));
      const QLabel* label = w_->layoutHint();
      got += !label                                                ? QLatin1Char('-')
             : label->accessibleName().contains(utf8("латинская")) ? QLatin1Char('L')
                                                                   : QLatin1Char('R');
      QVERIFY(!label || label->isVisible());
    }
    QCOMPARE(got, hints);
    if (hints.contains('-'))
      QCOMPARE(told, QStringList{});
    else
      QCOMPARE(told, QStringList{w_->layoutHint()->accessibleName()});
  }

  // An edit in the middle of the line is read where the caret is: a Latin
  // letter there shows the hint, a right one takes it away, whatever the
  // end of the line holds.
  void layoutHintReadsAtTheCaret() {
    words(utf8("Привет"));
    open();
    start();
    typeText(w_->eInput, utf8("Пвет"));
    QVERIFY(!w_->layoutHint());
    QTest::keyClick(w_->eInput, Qt::Key_Home);
    QTest::keyClick(w_->eInput, Qt::Key_Right);
    typeText(w_->eInput, "h");
    QVERIFY(w_->layoutHint() && w_->layoutHint()->isVisible());
    QTest::keyClick(w_->eInput, Qt::Key_Backspace);  // removing says nothing new
    QVERIFY(w_->layoutHint());
    typeText(w_->eInput, utf8("р"));
    QVERIFY(!w_->layoutHint());
    QCOMPARE(w_->eInput->text(), utf8("Првет"));
  }
};

QTEST_MAIN(TestMistakesWindow)
#include "test_frmMistakes.moc"
