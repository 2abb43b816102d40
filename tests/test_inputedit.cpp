// The input box against QLineEdit, the edit box it stands in for: the same
// keys give the same text, caret, selection and clipboard, and the same
// picture. Then what QLineEdit cannot do in time: a huge line shown and
// edited like a short one; and what a screen reader and an input method see.
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "app/startup.h"
#include "forms/widgets/etchededit.h"
#include "forms/widgets/inputedit.h"
#include "support/windowtest.h"

namespace {

// One step: "Left", "S+Left" (Shift), "C+Right" (Ctrl), "CS+Home", "K+Left"
// (keypad), "A+x" (Alt), or 'text' typed a character at a time.
void press(QWidget* w, const QString& step) {
  if (step.startsWith('\'')) {
    windowtest::typeText(w, step.mid(1, step.size() - 2));
    return;
  }
  Qt::KeyboardModifiers mods;
  QString name = step;
  if (const qsizetype plus = step.indexOf('+'); plus > 0) {
    for (QChar m : step.left(plus)) {
      if (m == 'S') mods |= Qt::ShiftModifier;
      if (m == 'C') mods |= Qt::ControlModifier;
      if (m == 'A') mods |= Qt::AltModifier;
      if (m == 'K') mods |= Qt::KeypadModifier;
    }
    name = step.mid(plus + 1);
  }
  static const QMap<QString, Qt::Key> keys{
      {"Left", Qt::Key_Left},           {"Right", Qt::Key_Right},
      {"Home", Qt::Key_Home},           {"End", Qt::Key_End},
      {"Backspace", Qt::Key_Backspace}, {"Delete", Qt::Key_Delete},
      {"Insert", Qt::Key_Insert},       {"Up", Qt::Key_Up},
      {"Down", Qt::Key_Down},           {"Escape", Qt::Key_Escape}};
  if (keys.contains(name)) {
    QTest::keyClick(w, keys[name], mods);
  } else {
    const auto key = Qt::Key(name.front().toUpper().unicode());
    QTest::sendKeyEvent(QTest::Press, w, key, name, mods);
    QTest::sendKeyEvent(QTest::Release, w, key, name, mods);
  }
}

struct State {
  QString text;
  int cursor;
  QString selected;
  QString clipboard;
  QString primary;  // X11's selection, for the middle button; empty elsewhere
  bool operator==(const State&) const = default;
};

QString describe(const State& s) {
  return QString("text \"%1\", caret %2, selected \"%3\", clipboard \"%4\", primary \"%5\"")
      .arg(s.text.size() > 40 ? QString("%1 characters").arg(s.text.size()) : s.text)
      .arg(s.cursor)
      .arg(s.selected, s.clipboard, s.primary);
}

QString primarySelection() {
  QClipboard* c = QApplication::clipboard();
  return c->supportsSelection() ? c->text(QClipboard::Selection) : QString();
}

void setPrimarySelection(const QString& text) {
  QClipboard* c = QApplication::clipboard();
  if (c->supportsSelection()) c->setText(text, QClipboard::Selection);
}

QFont boxFont() {
  QFont f("Liberation Sans");
  f.setPointSize(10);
  return f;
}

QString longLine() {
  QString s;
  for (int i = 0; s.size() < 300; ++i) s += QString("слово%1 ").arg(i);
  return s;
}

// Both boxes in one shown window, of the main window's input box's size.
struct Pair {
  QWidget window;
  QLineEdit* line;
  brisklet::InputEdit* input;
  Pair() {
    auto* layout = new QHBoxLayout(&window);
    line = new brisklet::EtchedEdit(&window);
    line->setMaxLength(std::numeric_limits<int>::max());
    input = new brisklet::InputEdit(&window);
    for (QWidget* w : {static_cast<QWidget*>(line), static_cast<QWidget*>(input)}) {
      w->setFont(boxFont());
      w->setFixedSize(297, 21);
      layout->addWidget(w);
    }
    window.show();
    window.activateWindow();
  }
  QList<QWidget*> both() const { return {line, input}; }
};

// Alike but for the antialiasing of text drawn a fraction of a pixel apart:
// every pixel of each has a near match in the other within a column of it.
// (A scrolled view starts at a character, not at a whole pixel of the line.)
bool alikeWithinAPixel(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return false;
  auto near = [](QRgb p, QRgb q) {
    constexpr int kMost = 160;
    return std::abs(qRed(p) - qRed(q)) <= kMost && std::abs(qGreen(p) - qGreen(q)) <= kMost &&
           std::abs(qBlue(p) - qBlue(q)) <= kMost;
  };
  for (const auto& [one, other] : {std::pair{&a, &b}, std::pair{&b, &a}})
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x) {
        bool matched = false;
        for (int dx = -1; dx <= 1 && !matched; ++dx)
          matched =
              x + dx >= 0 && x + dx < a.width() && near(one->pixel(x, y), other->pixel(x + dx, y));
        if (!matched) return false;
      }
  return true;
}

}  // namespace

class TestInputEdit : public QObject {
  Q_OBJECT

  std::unique_ptr<Pair> pair_;

  State stateOf(QWidget* w) const {
    if (auto* l = qobject_cast<QLineEdit*>(w))
      return {l->text(), l->cursorPosition(), l->selectedText(), QApplication::clipboard()->text(),
              primarySelection()};
    auto* e = static_cast<brisklet::InputEdit*>(w);
    return {e->text(), e->cursorPosition(), e->selectedText(), QApplication::clipboard()->text(),
            primarySelection()};
  }
  // The box's picture with its caret where it is, drawn without blinking.
  QImage picture(QWidget* w) const {
    w->setFocus();
    QApplication::processEvents();
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }

 private slots:
  void initTestCase() {
    brisklet::setUpApplication(*qApp);
    QApplication::setCursorFlashTime(0);  // the caret always drawn
  }
  void init() {
    pair_ = std::make_unique<Pair>();
    QVERIFY(QTest::qWaitForWindowActive(&pair_->window));
  }
  void cleanup() { pair_.reset(); }

  void keysAsQLineEdit_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("steps");
    const QString clip = "'clip'";  // what Shift+Insert pastes unless a copy changed it
    QTest::newRow("caret and selection")
        << "abc def" << QStringList{"Left",   "Left", "S+Left",  "S+Left", "S+Right", "S+Home",
                                    "S+End",  "Home", "S+Right", "End",    "S+Left",  "End",
                                    "K+Left", "Up",   "Down",    "Escape", "Insert"};
    QTest::newRow("words") << "abc, def a.b.c  foo-bar  x_y «ёлки» — палки !!"
                           << QStringList{"Home",    "C+Right", "C+Right", "C+Right", "C+Right",
                                          "C+Right", "C+Right", "C+Right", "C+Right", "C+Right",
                                          "C+Right", "C+Right", "C+Right", "C+Right", "C+Right",
                                          "C+Right", "C+Left",  "C+Left",  "C+Left",  "C+Left",
                                          "C+Left",  "C+Left",  "C+Left",  "C+Left",  "CS+Left",
                                          "CS+Left", "CS+Right"};
    QTest::newRow("spaces between words")
        << QString(" x \t y\u00a0z  ")
        << QStringList{"Home",   "C+Right", "C+Right", "C+Right", "C+Right", "C+Right",
                       "C+Left", "C+Left",  "C+Left",  "C+Left",  "C+Left"};
    QTest::newRow("typing") << "" << QStringList{"'съешь'", "' '",    "'же'", "Left", "'x'", "K+5",
                                                 "A+y",     "S+Left", "'Ё'",  "Home", "'«'"};
    QTest::newRow("deleting") << "один два три"
                              << QStringList{"Backspace", "Backspace", "Home",        "Delete",
                                             "Delete",    "C+Right",   "S+Right",     "Backspace",
                                             "S+Right",   "Delete",    "S+Backspace", "End",
                                             "S+Home",    "Delete",    "Backspace"};
    QTest::newRow("characters of two code units")
        << QString::fromUtf8("a😀b e\u0301x 🇷🇺")
        << QStringList{"Home",      "Right", "Right", "Right",  "Left",     "Delete",
                       "Right",     "Right", "Right", "Delete", "End",      "Backspace",
                       "Backspace", "Left",  "Left",  "S+Left", "Backspace"};
    QTest::newRow("clipboard") << "раз два"
                               << QStringList{"S+Insert", "S+Left",   "S+Left",   "C+Insert",
                                              "Home",     "S+Insert", "S+Right",  "S+Delete",
                                              "End",      "S+Insert", "S+Delete", "S+Home",
                                              "S+Insert", clip};
  }

  // Every step leaves both boxes alike. The clipboard both use is put back
  // between them, so each sees what the other did not do.
  void keysAsQLineEdit() {
    QFETCH(QString, text);
    QFETCH(QStringList, steps);
    pair_->line->setText(text);
    pair_->input->setText(text);
    QApplication::clipboard()->setText(QString::fromUtf8("вставка😀"));
    setPrimarySelection(QString());
    for (const QString& step : steps) {
      const QString before = QApplication::clipboard()->text();
      const QString primaryBefore = primarySelection();
      press(pair_->line, step);
      const State expected = stateOf(pair_->line);
      QApplication::clipboard()->setText(before);
      setPrimarySelection(primaryBefore);
      press(pair_->input, step);
      const State got = stateOf(pair_->input);
      QVERIFY2(got == expected,
               qPrintable(step + ": " + describe(got) + ", QLineEdit: " + describe(expected)));
    }
  }

  // Where QLineEdit follows the desktop's keyboard scheme the box does what
  // Linux desktops do: an arrow alone drops a selection at that end, and
  // Ctrl+Home and Ctrl+End go to the line's ends.
  void desktopCaretKeys() {
    brisklet::InputEdit* input = pair_->input;
    input->setText("abc def");
    for (const auto& [steps, caret, selected] :
         {std::tuple{QStringList{"S+Left", "S+Left", "Left"}, 5, ""},
          std::tuple{QStringList{"Home", "S+Right", "S+Right", "Right"}, 2, ""},
          std::tuple{QStringList{"C+Home"}, 0, ""}, std::tuple{QStringList{"CS+End"}, 7, "abc def"},
          std::tuple{QStringList{"C+Home", "C+End"}, 7, ""}}) {
      for (const QString& step : steps) press(input, step);
      QCOMPARE(input->cursorPosition(), caret);
      QCOMPARE(input->selectedText(), QString(selected));
    }
  }

  // A click puts the caret where QLineEdit puts it, in a line that fits and
  // in one scrolled to its end; a double click selects the same word.
  void clicksAsQLineEdit() {
    for (const QString& text : {QString("съешь же ещё этих"), longLine()}) {
      for (int x : {0, 3, 6, 40, 41, 150, 290, 296}) {
        QList<State> states;
        for (QWidget* w : pair_->both()) {
          QVERIFY(w->setProperty("text", text));  // both boxes' text property
          QCOMPARE(stateOf(w).text, text);
          setPrimarySelection(QString());
          w->repaint();  // QLineEdit scrolls when it paints
          QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(x, 10));
          states << stateOf(w);
          // A double click ends with the button's release, as a user's does.
          QTest::mouseDClick(w, Qt::LeftButton, {}, QPoint(x, 10));
          QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(x, 10));
          states << stateOf(w);
        }
        QVERIFY2(states.mid(2) == states.mid(0, 2),
                 qPrintable(QString("at %1: %2; %3, QLineEdit: %4; %5")
                                .arg(x)
                                .arg(describe(states[2]), describe(states[3]), describe(states[0]),
                                     describe(states[1]))));
      }
    }
  }

  // Text dropped on the box goes in where QLineEdit puts it.
  void dropsAsQLineEdit() {
    QMimeData data;
    data.setText("ёж");
    for (int x : {0, 30, 150, 296}) {
      QList<State> states;
      for (QWidget* w : pair_->both()) {
        w->setProperty("text", QString("съешь же ещё этих"));
        w->repaint();
        const QPoint at(x, 10);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(w, &enter);
        QVERIFY(enter.isAccepted());
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(w, &move);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(w, &drop);
        QVERIFY(drop.isAccepted());
        states << stateOf(w);
      }
      QVERIFY2(states[1] == states[0],
               qPrintable(QString("at %1: %2, QLineEdit: %3")
                              .arg(x)
                              .arg(describe(states[1]), describe(states[0]))));
    }
  }

  void looksAsQLineEdit_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("scrolled");
    const QString line = longLine();
    QTest::newRow("empty") << "" << QStringList{} << true << false;
    QTest::newRow("short") << "съешь же ещё" << QStringList{"Left", "Left"} << true << false;
    QTest::newRow("selection") << "съешь же ещё" << QStringList{"S+Left", "S+Left"} << true
                               << false;
    QTest::newRow("disabled") << "съешь же" << QStringList{} << false << false;
    QTest::newRow("tabs and control characters")
        << QString("a\tb\tc\x01\x1f d\u2028e") << QStringList{"Left"} << true << false;
    QTest::newRow("long, at the start") << line << QStringList{"Home"} << true << false;
    QTest::newRow("long, at the end") << line << QStringList{} << true << true;
    QTest::newRow("long, inside") << line << QStringList(12, "Left") << true << true;
    QTest::newRow("long, scrolled right")
        << line << QStringList{"Home"} + QStringList(60, "Right") << true << true;
    QTest::newRow("long, scrolled back left") << line << QStringList(70, "C+Left") << true << true;
    QTest::newRow("long, shortened at the end")
        << line << QStringList(8, "Backspace") << true << true;
    QTest::newRow("long, selected to the start") << line << QStringList{"S+Home"} << true << false;
  }

  // The same picture, caret included, in light and dark palettes; pixel for
  // pixel where the view starts at the line's start.
  void looksAsQLineEdit() {
    QFETCH(QString, text);
    QFETCH(QStringList, steps);
    QFETCH(bool, enabled);
    QFETCH(bool, scrolled);
    for (bool dark : {false, true}) {
      QPalette palette = QApplication::palette();
      if (dark) {
        palette.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
        palette.setColor(QPalette::Text, QColor(0xe0, 0xe0, 0xe0));
        palette.setColor(QPalette::Highlight, QColor(0x30, 0x60, 0xa0));
      }
      pair_->window.setPalette(palette);
      std::vector<QImage> pictures;
      for (QWidget* w : pair_->both()) {
        w->setEnabled(true);
        QVERIFY(w->setProperty("text", text));  // both boxes' text property
        w->setFocus();
        w->repaint();  // QLineEdit scrolls when it paints, as it does between keys
        for (const QString& step : steps) {
          press(w, step);
          w->repaint();
        }
        w->setEnabled(enabled);
        pictures.push_back(picture(w));
      }
      if (pictures[0] != pictures[1]) {
        pictures[0].save(QDir::temp().filePath("inputedit-qlineedit.png"));
        pictures[1].save(QDir::temp().filePath("inputedit-ours.png"));
      }
      const bool alike =
          scrolled ? alikeWithinAPixel(pictures[0], pictures[1]) : pictures[0] == pictures[1];
      QVERIFY2(alike, dark ? "dark palette" : "light palette");
    }
  }

  // A line of megabytes: pasted whole, and shown at its end, at its start
  // and after editing as the same line's last or first few hundred
  // characters are.
  void hugeLineShownAsItsVisiblePart() {
    QString huge;
    for (int i = 0; huge.size() < 3'000'000; ++i) huge += QString("жук%1 ").arg(i % 1000);
    huge += "конец";
    brisklet::InputEdit* input = pair_->input;
    auto* part = new brisklet::InputEdit(&pair_->window);
    part->setFont(boxFont());
    part->setFixedSize(input->size());
    part->show();
    QApplication::clipboard()->setText(huge);
    input->setFocus();
    QTest::keyClick(input, Qt::Key_Insert, Qt::ShiftModifier);
    QCOMPARE(input->text(), huge);
    QCOMPARE(input->cursorPosition(), huge.size());

    part->setText(huge.right(400));
    QCOMPARE(picture(input), picture(part));
    press(input, "Backspace");
    press(part, "Backspace");
    QCOMPARE(picture(input), picture(part));
    press(input, "'ь'");
    press(part, "'ь'");
    QCOMPARE(picture(input), picture(part));
    QCOMPARE(input->text().right(5), QString("конеь"));

    part->setText(huge.left(400));
    press(part, "Home");
    press(input, "Home");
    QCOMPARE(picture(input), picture(part));
    press(input, "C+Right");
    press(part, "C+Right");
    QCOMPARE(input->cursorPosition(), part->cursorPosition());
    QCOMPARE(picture(input), picture(part));
  }

  // A run without a space (one word of megabytes) and a line of nothing but
  // tabs are edited and crossed word-wise without laying out the whole line.
  void hugeRunsEditable() {
    brisklet::InputEdit* input = pair_->input;
    for (const QString& huge : {QString(2'000'000, QChar(u'ж')), QString(100'000, u'\t')}) {
      input->setText(huge);
      press(input, "C+Left");
      QCOMPARE(input->cursorPosition(), 0);
      press(input, "C+Right");
      QCOMPARE(input->cursorPosition(), huge.size());
      press(input, "S+Home");
      QCOMPARE(input->selectedText().size(), huge.size());
      press(input, "'ы'");
      QCOMPARE(input->text(), QString("ы"));
    }
  }

  // What a screen reader reads: the text, the caret and the selection; and
  // what it may edit.
  void screenReaderView() {
    brisklet::InputEdit* input = pair_->input;
    input->setFocus();
    windowtest::typeText(input, "кот");
    press(input, "Backspace");
    press(input, "S+Left");
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(input);
    QVERIFY(a);
    QCOMPARE(a->role(), QAccessible::EditableText);
    QVERIFY(a->state().editable && a->state().focused);
    QCOMPARE(a->text(QAccessible::Value), QString("ко"));
    QAccessibleTextInterface* t = a->textInterface();
    QVERIFY(t);
    QCOMPARE(t->characterCount(), 2);
    QCOMPARE(t->cursorPosition(), 1);
    int start = -1, end = -1;
    t->selection(0, &start, &end);
    QCOMPARE(std::pair(start, end), std::pair(1, 2));
    QCOMPARE(t->text(0, 2), QString("ко"));
    const QRect second = t->characterRect(1);
    QVERIFY(!second.isEmpty());
    QCOMPARE(t->offsetAtPoint(QPoint(second.left() + 1, second.center().y())), 1);
    t->setCursorPosition(0);
    QCOMPARE(input->cursorPosition(), 0);
    a->editableTextInterface()->insertText(2, "т");
    a->editableTextInterface()->deleteText(0, 1);
    QCOMPARE(input->text(), QString("от"));
    input->setReadOnly(true);
    a->editableTextInterface()->insertText(0, "x");
    QCOMPARE(input->text(), QString("от"));
    QVERIFY(a->state().readOnly && !a->state().editable);
  }

  // An input method's unfinished text is shown at the caret but is not yet
  // the box's text; what it commits replaces the selection, and it may
  // replace text before the caret.
  void inputMethodText() {
    brisklet::InputEdit* input = pair_->input;
    input->setFocus();
    windowtest::typeText(input, "ab");
    const QImage plain = picture(input);
    QInputMethodEvent composing("ж", {});
    QApplication::sendEvent(input, &composing);
    QCOMPARE(input->text(), QString("ab"));
    QVERIFY(picture(input) != plain);
    QInputMethodEvent commit;
    commit.setCommitString("жук");
    QApplication::sendEvent(input, &commit);
    QCOMPARE(input->text(), QString("abжук"));
    QCOMPARE(picture(input), [&] {
      brisklet::InputEdit* other = new brisklet::InputEdit(&pair_->window);
      other->setFont(boxFont());
      other->setFixedSize(input->size());
      other->setText("abжук");
      other->show();
      return picture(other);
    }());
    input->setFocus();
    press(input, "Left");
    QInputMethodEvent replace;
    replace.setCommitString("Ё", -2, 1);  // the "ж", two before the caret
    QApplication::sendEvent(input, &replace);
    QCOMPARE(input->text(), QString("abЁук"));
    QCOMPARE(input->inputMethodQuery(Qt::ImSurroundingText).toString(), QString("abЁук"));
    QCOMPARE(input->inputMethodQuery(Qt::ImCursorPosition).toInt(), 4);  // still before "к"
    press(input, "S+Left");
    QInputMethodEvent overSelection;
    overSelection.setCommitString("ю");
    QApplication::sendEvent(input, &overSelection);
    QCOMPARE(input->text(), QString("abЁюк"));
  }
};

QTEST_MAIN(TestInputEdit)
#include "test_inputedit.moc"
