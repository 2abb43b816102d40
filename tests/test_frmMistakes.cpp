// The mistakes review, opened by Ctrl+Alt+X anywhere in the main window:
// its rows, summary and keys, the re-drill and the saved review; and the
// hint under the input box when the keyboard layout is the wrong one.
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/startup.h"
#include "drill/cp1251.h"
#include "drill/excerpt.h"
#include "drill/reviewtext.h"
#include "forms/desktop/announcements.h"
#include "forms/desktop/contrast.h"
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

// The palettes the labels' frame is tried in: the style's own, a dark grey
// one with light text, and black high contrast.
QPalette testPalette(const QString& name) {
  if (name == "light") return QApplication::style()->standardPalette();
  const bool dark = name == "dark";
  const QColor window = dark ? QColor(53, 53, 53) : QColor(Qt::black);
  const QColor text = dark ? QColor(238, 238, 236) : QColor(Qt::white);
  QPalette p(window, window);  // button, window
  p.setColor(QPalette::WindowText, text);
  p.setColor(QPalette::ButtonText, text);
  p.setColor(QPalette::Base, dark ? QColor(42, 42, 42) : window);
  p.setColor(QPalette::Text, text);
  p.setColor(QPalette::Highlight, dark ? QColor(42, 130, 218) : QColor(Qt::yellow));
  p.setColor(QPalette::HighlightedText, dark ? QColor(Qt::white) : QColor(Qt::black));
  return p;
}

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
  // Ctrl+Alt+X on `at` (the input box unless told), with `check` run while
  // the window is open. The main window is made active first, as a window
  // manager makes it again once a dialog closes: the key is the window's.
  void review(const std::function<void(TfMistakes*)>& check, QWidget* at = nullptr) {
    if (QApplication::activeWindow() != w_.get()) {
      w_->activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(w_.get()));
    }
    windowtest::WhenModal<TfMistakes> when(check);
    QTest::keyClick(at ? at : w_->eInput, Qt::Key_X, Qt::ControlModifier | Qt::AltModifier);
    QVERIFY(when.ran());
    QVERIFY2(!when.leftOpen(), "the window stayed open");
  }
  // Tab, from the control that has the focus, until `to` has it.
  static void tabTo(QWidget* to) {
    for (int i = 0; i < 10 && QApplication::focusWidget() != to; ++i)
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), to);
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
      // Nothing to re-drill.
      QVERIFY(!box->findChild<QPushButton*>("btnRedrill")->isEnabled());
      for (int i = 0; i < 8 && QApplication::focusWidget() != close; ++i)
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
      QCOMPARE(r.shown.size(), qsizetype(2 * drill::kContextChars + 3));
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

  // Ctrl+Alt+X opens the review wherever the focus is in the window: in
  // the input box, where it types nothing, on «Пуск» after a click on
  // «Стоп», on «Выход», on an icon button.
  void opensFromAnywhereInTheWindow_data() {
    QTest::addColumn<QString>("focus");
    for (const char* f : {"eInput", "bbStart", "bbClose", "sbHelp"}) QTest::newRow(f) << QString(f);
  }

  void opensFromAnywhereInTheWindow() {
    QFETCH(QString, focus);
    words(utf8("кот"), 2);
    open();
    start();
    answer(utf8("кит"));
    typeText(w_->eInput, "ab");
    QTest::mouseClick(w_->bbStart, Qt::LeftButton);  // Stop
    auto* at = w_->findChild<QWidget*>(focus);
    if (at != w_->bbStart) at->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), at);
    if (at == w_->eInput) typeText(w_->eInput, "ab");
    int rows = -1;
    review(
        [&](TfMistakes* box) {
          rows = box->model()->rowCount();
          QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        },
        at);
    QCOMPARE(rows, 1);
    QCOMPARE(w_->eInput->text(), at == w_->eInput ? QString("ab") : QString());
  }

  // At the end of a run, however it ends, the banner's tooltip tells where
  // the review is; during a run the tooltip is the line.
  void bannerTellsOfTheReview_data() {
    QTest::addColumn<QString>("end");
    for (const char* e : {"last line", "Stop", "time"}) QTest::newRow(e) << QString(e);
  }

  void bannerTellsOfTheReview() {
    QFETCH(QString, end);
    words(utf8("кот"), 2);
    open();
    w_->LimitMin = 0;
    w_->LimitSec = 1;
    start();
    QCOMPARE(w_->eWord->toolTip(), utf8("кот"));
    if (end == "last line") {
      answer(utf8("кот"));
      QCOMPARE(w_->eWord->toolTip(), utf8("кот"));
      answer(utf8("кот"));
    } else if (end == "Stop") {
      QTest::mouseClick(w_->bbStart, Qt::LeftButton);
    } else {
      w_->TimerTimer();
    }
    QCOMPARE(w_->bbStart->text(), utf8("Пуск"));
    QCOMPARE(w_->eWord->toolTip(), w_->eWord->text() + utf8("\nCtrl+Alt+X — разбор ошибок"));
    start();
    QCOMPARE(w_->eWord->toolTip(), utf8("кот"));
  }

  // A short line shows whole, however late its slip; in a long one each
  // difference shows in its own stretch, with «…» between.
  void rowsShowEachDifference() {
    const QString shortLine = utf8("съешь же ещё этих мягких французских булок");
    QString shortTyped = shortLine;
    shortTyped[38] = QLatin1Char('x');
    std::string longLine;
    for (int i = 0; longLine.size() < 2000; ++i) longLine += "word" + std::to_string(i) + ' ';
    longLine.resize(2000);
    std::string longTyped = longLine;
    longTyped[1000] = '#';
    longTyped[1900] = '#';
    for (const auto& answered : {std::pair{shortLine, shortTyped},
                                 std::pair{brisklet::toQt(longLine), brisklet::toQt(longTyped)}}) {
      const QString& shown = answered.first;
      const QString& typed = answered.second;
      words(shown, 2);
      open();
      start();
      w_->eInput->setText(typed);
      QTest::keyClick(w_->eInput, Qt::Key_Return);
      review([&](TfMistakes* box) {
        const brisklet::ReviewRow& r = box->model()->row(0);
        if (shown.size() < 100) {
          QCOMPARE(r.shown, shown);
          QCOMPARE(r.typed, typed);
          QCOMPARE(marked(r.typed, r.typedMarks), QString("x"));
        } else {
          const QString ellipsis(QChar(0x2026));
          const auto around = [&](const QString& line, int at) {
            return ellipsis + line.mid(at - 20, 41);
          };
          QCOMPARE(r.shown, around(shown, 1000) + around(shown, 1900) + ellipsis);
          QCOMPARE(r.typed, around(typed, 1000) + around(typed, 1900) + ellipsis);
          QCOMPARE(marked(r.typed, r.typedMarks), QString("##"));
          QCOMPARE(marked(r.shown, r.shownMarks), shown.mid(1000, 1) + shown.mid(1900, 1));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
      });
    }
  }

  // The rows are as wide as their widest text: a short review needs no
  // horizontal scroll bar, and one whose words run long scrolls just as
  // far as they reach, the last of them drawn.
  void rowsAsWideAsTheirText() {
    words(utf8("кот"), 2);
    open();
    start();
    answer(utf8("кт"));
    answer(utf8("кот"));
    review([&](TfMistakes* box) {
      QVERIFY(box->rowWidth() < box->rows()->viewport()->width());
      QCOMPARE(box->rows()->horizontalScrollBar()->maximum(), 0);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    // A line as long as shows whole: the window opens wide enough for it,
    // as far as the screen allows.
    const QString whole =
        utf8("съешь же ещё этих мягких французских булок, да выпей чаю. ").repeated(2).left(100);
    words(whole, 2);
    start();
    answer(whole.left(99));
    review([&](TfMistakes* box) {
      QCOMPARE(box->model()->row(0).shown, whole);
      const int room = box->screen()->availableGeometry().width() * 9 / 10;
      QVERIFY2(box->rows()->horizontalScrollBar()->maximum() == 0 || box->width() >= room,
               qPrintable(QString("%1 px of %2").arg(box->width()).arg(room)));
      QVERIFY(box->width() >= 640);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    QTest::mouseClick(w_->bbStart, Qt::LeftButton);  // Stop
    // Twenty slips in a line of 60: the words name each of them.
    const QString line = QString("abcdefghij").repeated(6);
    QString typed = line;
    for (int i = 0; i < 60; i += 3) typed[i] = QLatin1Char('#');
    words(line, 2);
    start();
    answer(typed);
    review([&](TfMistakes* box) {
      QListView* rows = box->rows();
      const brisklet::ReviewRow& r = box->model()->row(0);
      const int wordsWidth = rows->fontMetrics().horizontalAdvance(r.words);
      QVERIFY2(box->rowWidth() > wordsWidth && box->rowWidth() < wordsWidth + 100,
               qPrintable(QString("%1 for words of %2").arg(box->rowWidth()).arg(wordsWidth)));
      QScrollBar* bar = rows->horizontalScrollBar();
      QTRY_COMPARE(bar->maximum(), box->rowWidth() - rows->viewport()->width());
      // Scrolled to the end, the words' last character shows, and no empty
      // column beyond it.
      bar->setValue(bar->maximum());
      const QImage picture = rows->viewport()->grab().toImage();
      const QColor base = rows->palette().color(QPalette::Base);
      const int rowHeight = rows->visualRect(box->model()->index(0)).height();
      const int ink = windowtest::inkWidth(
          picture, QRect(0, rowHeight * 2 / 3, picture.width(), rowHeight / 3 - 2),
          [&](QRgb p) { return QColor(p) != base; });
      QVERIFY2(ink > picture.width() / 2, qPrintable(QString::number(ink)));
      const int lastInk = [&] {
        for (int x = picture.width() - 1; x >= 0; --x)
          for (int y = rowHeight * 2 / 3; y < rowHeight - 2; ++y)
            if (QColor(picture.pixel(x, y)) != base) return x;
        return -1;
      }();
      QVERIFY2(lastInk >= picture.width() - 12, qPrintable(QString::number(lastInk)));
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
  }

  void labelsShowTheFocus_data() {
    QTest::addColumn<QString>("palette");
    for (const char* p : {"light", "dark", "black high contrast"}) QTest::newRow(p) << QString(p);
  }

  // Tab goes from the rows to each line of the summary and on to the
  // buttons. A line with the focus is framed all round, 3:1 at least from
  // the window's colour, which shows where the focus is as a button's
  // frame does; without it there is no frame.
  void labelsShowTheFocus() {
    QFETCH(QString, palette);
    const QPalette original = QApplication::palette();
    QApplication::setPalette(testPalette(palette));
    words(utf8("кот"), 2);
    open();
    start();
    answer(utf8("кт"));
    review([&](TfMistakes* box) {
      QCOMPARE(QApplication::focusWidget(), box->rows());
      const QList<QLabel*> labels = box->summaryLabels();
      QCOMPARE(labels.size(), 3);
      const QColor window = box->palette().color(QPalette::Window);
      const auto sides = [&](const QImage& picture, QLabel* l) {
        const QRect r(l->mapTo(box, QPoint(0, 0)), l->size());
        return QList<QColor>{QColor(picture.pixel(r.center().x(), r.top())),
                             QColor(picture.pixel(r.center().x(), r.bottom())),
                             QColor(picture.pixel(r.left(), r.center().y())),
                             QColor(picture.pixel(r.right(), r.center().y()))};
      };
      for (QLabel* l : labels) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), l);
        const QImage picture = box->grab().toImage();
        for (const QColor& c : sides(picture, l))
          QVERIFY2(a11y::contrast(c, window) >= 3,
                   qPrintable(QString("%1 on %2").arg(c.name(), window.name())));
        for (QLabel* other : labels)
          if (other != l)
            for (const QColor& c : sides(picture, other)) QCOMPARE(c, window);
      }
      for (const char* button : {"btnRedrill", "btnSave", "btnClose"}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QString(button));
      }
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // «Закрыть»
      QVERIFY(!box->isVisible());
    });
    QApplication::setPalette(original);
  }

  // «Повторить строки с ошибками», pressed from the keyboard, during a run
  // or after it: the review closes and the main window runs over the lines
  // typed wrong, each once, without reading the lines file: counted,
  // timed, told and graded as any run. The next «Пуск» reads the file.
  void redrillRunsTheLinesTypedWrong_data() {
    QTest::addColumn<bool>("runEnded");
    QTest::newRow("after the run") << true;
    QTest::newRow("during the run") << false;
  }

  void redrillRunsTheLinesTypedWrong() {
    QFETCH(bool, runEnded);
    MainWindowTest::words("кот\nпёс\nдом\nлес\n");
    open();
    start();
    QStringList wrong;
    for (int i = 0; i < (runEnded ? 4 : 2); ++i) {
      const QString line = w_->eWord->text();
      if (i < 2) wrong << line;
      answer(i < 2 ? line + "x" : line);
    }
    QCOMPARE(w_->run().active(), !runEnded);
    QVERIFY(QFile::remove(path("words.txt")));
    QStringList told;
    a11y::setAnnouncementObserver([&](QWidget*, const QString& text) { told << text; });
    review([&](TfMistakes* box) {
      auto* redrill = box->findChild<QPushButton*>("btnRedrill");
      QCOMPARE(redrill->text(), utf8("Повторить строки с ошибками"));
      tabTo(redrill);
      QTest::keyClick(redrill, Qt::Key_Space);
      QVERIFY(!box->isVisible());
    });
    a11y::setAnnouncementObserver({});
    QCOMPARE(w_->bbStart->text(), utf8("Стоп"));
    QCOMPARE(w_->lblCount->text(), utf8("Всего строк в базе: 2"));
    QCOMPARE(w_->lblBdWords->text(), utf8("Бд строк: строки с ошибками"));
    QCOMPARE(w_->lblErrors->text(), utf8("Ошибок: 0"));
    QCOMPARE(w_->lblTime->text(), QString("00:00"));
    QVERIFY(w_->Timer->isActive());
    QVERIFY(wrong.contains(w_->eWord->text()));
    QCOMPARE(told, QStringList{utf8("Текущая строка: ") + w_->eWord->text()});
    QCOMPARE(w_->focusWidget(), w_->eInput);
    QStringList again;
    for (int i = 0; i < 2; ++i) {
      again << w_->eWord->text();
      answer(w_->eWord->text());
    }
    again.sort();
    wrong.sort();
    QCOMPARE(again, wrong);
    QCOMPARE(w_->eWord->text(), utf8(" << ввод закончен >> "));
    QCOMPARE(w_->lblOcenka->text(), utf8("Оценка: 5"));
    review([](TfMistakes* box) {  // the re-drill's own review
      QCOMPARE(box->summary().size(), 3);
      QCOMPARE(box->summary().first(), utf8("Ошибок нет: все строки набраны верно."));
      QCOMPARE(box->summary().last(), utf8("Верно набрано строк: 2 из 2 (100 %)"));
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });

    MainWindowTest::words("один\nдва\nтри\n");
    start();
    QCOMPARE(w_->lblCount->text(), utf8("Всего строк в базе: 3"));
    QCOMPARE(w_->lblBdWords->text(), utf8("Бд строк: words.txt"));
  }

  // «Сохранить…» offers «Разбор ошибок.txt» and writes the whole review
  // there in UTF-8, the window staying open; a file there already is
  // replaced whole. A file that cannot be written is named in an error
  // box with the reason.
  void saveWritesTheReview() {
    words(utf8("кот"), 2);
    open();
    start();
    answer(utf8("кт"));
    const QString file = path(utf8("разбор.txt"));
    {
      QFile old(file);
      QVERIFY(old.open(QIODevice::WriteOnly));
      old.write(QByteArray(100000, 'z'));
    }
    QString offered;
    review([&](TfMistakes* box) {
      auto* save = box->findChild<QPushButton*>("btnSave");
      QCOMPARE(save->text(), utf8("Сохранить…"));
      tabTo(save);
      windowtest::WhenModal<QFileDialog> pick([&](QFileDialog* dialog) {
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        offered = name->text();
        name->setText(file);
        // Asked whether to replace the file there.
        windowtest::WhenModal<QMessageBox> replace(
            [](QMessageBox* question) { question->button(QMessageBox::Yes)->click(); });
        QTest::keyClick(name, Qt::Key_Return);
        QVERIFY(replace.ran());
        QVERIFY(!dialog->isVisible());
      });
      QTest::keyClick(save, Qt::Key_Return);
      QVERIFY(pick.ran());
      QVERIFY(box->isVisible());

      windowtest::BoxCloser errors;
      const QString nowhere = path("missing/review.txt");
      QVERIFY(!box->saveTo(nowhere));
      QCOMPARE(errors.seen.size(), 1);
      QCOMPARE(errors.seen[0].icon, QMessageBox::Critical);
      // The file as the system writes its names, then the system's reason.
      const QString named = utf8("Не удалось сохранить разбор ошибок в файл «") +
                            QDir::toNativeSeparators(nowhere) + utf8("»: ");
      QVERIFY2(
          errors.seen[0].text.startsWith(named) && errors.seen[0].text.size() > named.size() + 2,
          qPrintable(errors.seen[0].text));
      QTest::keyClick(box, Qt::Key_Escape);
    });
    QCOMPARE(offered, utf8("Разбор ошибок.txt"));
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(),
             QByteArray::fromStdString(cp1251::toUtf8(drill::reviewText(w_->run()))));
    QVERIFY(QDir(dir_->path()).entryList(QDir::Files).filter("review").isEmpty());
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
