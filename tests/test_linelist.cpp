// The line list's box: rows broken at the box's width (between words, or
// inside a run without a space), only the shown rows laid out, paging,
// selection and copying, and Enter closing it like the message box.
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <memory>
#include <string>

#include "drill/reports.h"
#include "forms/qttext.h"
#include "forms/widgets/linelistview.h"
#include "forms/windows/msgbox.h"
#include "support/windowtest.h"

using brisklet::LineListView;

namespace {

// The box as showPlainBox opens it, with `check` run while it is open.
void withBox(const std::string& text, const std::function<void(QDialog*, LineListView*)>& check) {
  windowtest::WhenModal<QDialog> when([&](QDialog* box) {
    auto* view = box->findChild<LineListView*>();
    QVERIFY(view);
    check(box, view);
  });
  brisklet::showPlainBox(text);
  QVERIFY(when.ran());
}

// Every row joined again gives the text; each row fits the width.
void checkRows(LineListView* view) {
  const QFontMetrics fm = view->fontMetrics();
  const int width = view->viewport()->width();
  const QString text = view->text();
  QString joined;
  for (qsizetype r = 0; r < view->rowCount(); ++r) {
    const QString row = view->row(r);
    QVERIFY2(fm.horizontalAdvance(row.trimmed()) <= width, qPrintable(QString::number(r)));
    joined += row;
    if (joined.size() < text.size() && text.at(joined.size()) == QLatin1Char('\n'))
      joined += QLatin1Char('\n');
  }
  QCOMPARE(joined, text);
}

}  // namespace

class TestLineList : public QObject {
  Q_OBJECT

 private slots:
  void init() { brisklet::setApplicationTitle("Brisklet 1.0.0"); }

  // A run of characters that no space breaks, and a list of many short
  // lines: rows fit the box, the text is kept whole.
  void rowsFitTheBox_data() {
    QTest::addColumn<QByteArray>("text");
    std::string words = "Lines: ";
    for (int i = 0; i < 20000; ++i) words += "line" + std::to_string(i) + ", ";
    QTest::newRow("a megabyte without a space") << QByteArray(1 << 20, 'w');
    QTest::newRow("short lines") << QByteArray::fromStdString(words);
    QTest::newRow("paragraphs") << QByteArray("first\r\nsecond\rthird\r\n").repeated(200);
  }

  void rowsFitTheBox() {
    QFETCH(QByteArray, text);
    withBox(text.toStdString(), [&](QDialog* box, LineListView* view) {
      QCOMPARE(box->windowTitle(), QString("Brisklet 1.0.0"));
      QString expected = QString::fromLatin1(text);
      expected.replace("\r\n", "\n").replace('\r', '\n');
      QCOMPARE(view->text(), expected);
      QVERIFY(view->rowCount() > 1);
      checkRows(view);
      // Wider and narrower: the rows follow the box.
      box->resize(box->width() + 90, box->height());
      QApplication::processEvents();
      checkRows(view);
      box->resize(box->width() - 200, box->height());
      QApplication::processEvents();
      checkRows(view);
    });
  }

  // A text of megabytes is broken into rows a part at a time after the box
  // shows: the parts run their course with the scroll bar's range exact at
  // the end, and Ctrl+End ends on the last row.
  void longTextBrokenInParts() {
    std::string words = "Lines: ";
    for (int i = 0; i < 300000; ++i) words += "line" + std::to_string(i) + ", ";
    withBox(words, [&](QDialog*, LineListView* view) {
      QScrollBar* bar = view->verticalScrollBar();
      QTRY_VERIFY(!view->rowsPending());
      QCOMPARE(bar->maximum(), int(view->rowCount()) - bar->pageStep());
    });
    withBox(words, [&](QDialog*, LineListView* view) {
      QScrollBar* bar = view->verticalScrollBar();
      QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
      QTRY_VERIFY(!view->rowsPending());
      QCOMPARE(bar->maximum(), int(view->rowCount()) - bar->pageStep());
      QCOMPARE(bar->value(), bar->maximum());
      QVERIFY(view->row(view->rowCount() - 1).endsWith("line299999, "));
    });
  }

  // A list written in parts: before any event has run, the view shows its
  // first rows and any rows scrolled to, as the whole text would, and the
  // keys write and break no more than they need: PageDown a page, Ctrl+End
  // and Ctrl+A nothing until the parts reach the end. Once the event loop
  // has run the parts, its rows, row count, scroll bar, the selection and
  // the copied text are those of the whole text, and Ctrl+End has reached
  // the last row.
  void listWrittenInParts() {
    drill::LineList lines;
    for (int i = 0; i < 200000; ++i) lines.Add("line" + std::to_string(i));
    const std::string whole = drill::lineListText(lines);
    LineListView done, parts;
    done.setText(whole);
    done.resize(400, 300);
    done.show();
    while (done.rowsPending()) QApplication::processEvents();
    parts.setText(std::make_unique<drill::LineListParts>(lines));
    parts.resize(400, 300);
    parts.show();
    QVERIFY(parts.rowsPending());
    QScrollBar* bar = parts.verticalScrollBar();
    // The scroll bar reaches about as far as it will.
    QVERIFY(bar->maximum() > done.verticalScrollBar()->maximum() / 2);
    for (const int top : {0, 3000}) {
      bar->setValue(top);
      done.verticalScrollBar()->setValue(top);
      QCOMPARE(parts.viewport()->grab().toImage(), done.viewport()->grab().toImage());
      QCOMPARE(parts.row(top + 1), done.row(top + 1));
    }
    QVERIFY(parts.textPending());
    QTest::keyClick(&parts, Qt::Key_PageDown);
    QCOMPARE(bar->value(), 3000 + bar->pageStep());
    done.verticalScrollBar()->setValue(3000 + bar->pageStep());
    QCOMPARE(parts.viewport()->grab().toImage(), done.viewport()->grab().toImage());
    QTest::keyClick(&parts, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&parts, Qt::Key_End, Qt::ControlModifier);
    // The copy of all is made once the parts are written.
    QApplication::clipboard()->clear();
    QTest::keyClick(&parts, Qt::Key_C, Qt::ControlModifier);
    QVERIFY(parts.textPending());
    QVERIFY(QApplication::clipboard()->text().isEmpty());

    while (parts.rowsPending()) QApplication::processEvents();
    QCOMPARE(QApplication::clipboard()->text(), brisklet::toQt(whole));
    QCOMPARE(bar->value(), bar->maximum());
    QTest::keyClick(&done, Qt::Key_A, Qt::ControlModifier);
    done.verticalScrollBar()->setValue(done.verticalScrollBar()->maximum());
    QCOMPARE(parts.viewport()->grab().toImage(), done.viewport()->grab().toImage());
    QCOMPARE(parts.rowCount(), done.rowCount());
    for (qsizetype r = 0; r < done.rowCount(); r += 997) QCOMPARE(parts.row(r), done.row(r));
    QCOMPARE(parts.row(parts.rowCount() - 1), done.row(done.rowCount() - 1));
    QCOMPARE(bar->maximum(), done.verticalScrollBar()->maximum());
    QApplication::clipboard()->clear();
    QTest::keyClick(&parts, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), brisklet::toQt(whole));
  }

  // A copy asked for while parts are left is made even when the view goes
  // first.
  void copyOutlivesTheView() {
    drill::LineList lines;
    for (int i = 0; i < 100000; ++i) lines.Add("entry" + std::to_string(i));
    QApplication::clipboard()->clear();
    {
      LineListView view;
      view.setText(std::make_unique<drill::LineListParts>(lines));
      view.selectAll();
      view.copy();
      QVERIFY(view.textPending());
    }
    QCOMPARE(QApplication::clipboard()->text(), brisklet::toQt(drill::lineListText(lines)));
  }

  // Ctrl+End ends on the last row once the parts have reached it. The box
  // shows the list up to a NUL, a lone CR as a line break.
  void listBoxShowsTheWholeList() {
    drill::LineList lines;
    for (int i = 0; i < 100000; ++i) lines.Add("entry" + std::to_string(i));
    lines.Add("one\rtwo");
    lines.Add(std::string("three\0four", 10));
    lines.Add("five");
    windowtest::WhenModal<QDialog> when([&](QDialog* box) {
      auto* view = box->findChild<LineListView*>();
      QVERIFY(view);
      QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
      QTRY_VERIFY(!view->rowsPending());
      QVERIFY(view->text().endsWith("entry99999, one\ntwo, three"));
      QCOMPARE(view->text(), brisklet::toQt(drill::lineListText(lines)).replace('\r', '\n'));
      QCOMPARE(view->verticalScrollBar()->value(), view->verticalScrollBar()->maximum());
      QVERIFY(view->row(view->rowCount() - 1).endsWith("three"));
    });
    brisklet::showPlainBox(std::make_unique<drill::LineListParts>(lines));
    QVERIFY(when.ran());
  }

  // Keys page through the text; Enter presses OK; Ctrl+A, Ctrl+C copy it.
  void keysPageSelectAndClose() {
    std::string text;
    for (int i = 0; i < 5000; ++i) text += "row " + std::to_string(i) + "\r";
    bool closed = false;
    withBox(text, [&](QDialog* box, LineListView* view) {
      QScrollBar* bar = view->verticalScrollBar();
      QVERIFY(view->hasFocus());
      QCOMPARE(bar->value(), 0);
      QTest::keyClick(view, Qt::Key_PageDown);
      QCOMPARE(bar->value(), bar->pageStep());
      QTest::keyClick(view, Qt::Key_Down);
      QCOMPARE(bar->value(), bar->pageStep() + 1);
      QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
      QCOMPARE(bar->value(), bar->maximum());
      QCOMPARE(bar->maximum(), int(view->rowCount()) - bar->pageStep());
      QTest::keyClick(view, Qt::Key_PageUp);
      QCOMPARE(bar->value(), bar->maximum() - bar->pageStep());
      QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
      QCOMPARE(bar->value(), 0);

      QApplication::clipboard()->clear();
      QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
      QCOMPARE(QApplication::clipboard()->text(), view->text());
      QTest::keyClick(view, Qt::Key_Return);
      closed = !box->isVisible();
    });
    QVERIFY(closed);
  }

  // A drag from the first row into the third selects what lies between,
  // line breaks included; a drag past the bottom scrolls.
  void mouseSelects() {
    std::string text;
    for (int i = 0; i < 300; ++i) text += "entry " + std::to_string(i) + "\r";
    withBox(text, [&](QDialog*, LineListView* view) {
      QWidget* port = view->viewport();
      const int h = view->fontMetrics().lineSpacing();
      QTest::mousePress(port, Qt::LeftButton, {}, QPoint(1, h / 2));
      QTest::mouseMove(port, QPoint(port->width() - 1, 2 * h + h / 2));
      QTest::mouseRelease(port, Qt::LeftButton, {}, QPoint(port->width() - 1, 2 * h + h / 2));
      QCOMPARE(view->selectedText(), QString("entry 0\nentry 1\nentry 2"));
      QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
      QCOMPARE(QApplication::clipboard()->text(), QString("entry 0\nentry 1\nentry 2"));

      QTest::mousePress(port, Qt::LeftButton, {}, QPoint(1, h / 2));
      QMouseEvent past(QEvent::MouseMove, QPointF(1, port->height() + 5),
                       port->mapToGlobal(QPointF(1, port->height() + 5)), Qt::NoButton,
                       Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(port, &past);
      QCOMPARE(view->verticalScrollBar()->value(), 1);
      QVERIFY(view->selectedText().startsWith("entry 0\n"));
    });
  }
};

QTEST_MAIN(TestLineList)
#include "test_linelist.moc"
