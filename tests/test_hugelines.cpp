// Lines far longer than the window: shown by their first row, whole in the
// caption that Next compares, a tooltip that stays on the screen, and an
// input box that takes the whole line by paste.
#include <QApplication>
#include <QClipboard>
#include <QHelpEvent>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>
#include <memory>
#include <string>

#include "app/startup.h"
#include "forms/qttext.h"
#include "forms/windows/frmMain.h"
#include "support/mainwindowtest.h"
#include "support/windowtest.h"

namespace {

// About `bytes` bytes of lines shaped as `kind`.
std::string lineOf(const QString& kind, size_t bytes) {
  const char* words[] = {"lorem", "ipsum", "dolor", "sit", "amet"};
  std::string line;
  for (size_t i = 0; line.size() < bytes; ++i) {
    if (kind == "run")
      line += char('a' + i % 26);
    else if (kind == "tabs")
      line += '\t';
    else
      line += std::string(words[i % 5]) + (kind == "fields"  ? '\t'
                                           : kind == "words" ? ' '
                                                             : " \t&"[i % 3]);
  }
  return line;
}

QWidget* shownToolTip() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->inherits("QTipLabel") && w->isVisible()) return w;
  return nullptr;
}

}  // namespace

class TestHugeLines : public MainWindowTest {
  Q_OBJECT

 private slots:
  // A tooltip a test left showing goes too.
  void cleanup() {
    QToolTip::hideText();
    w_.reset();
    dir_.reset();
  }

  void hugeLine_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("bytes");
    QTest::newRow("words") << "words" << 300000;
    QTest::newRow("run without a space") << "run" << 300000;
    QTest::newRow("10,000 tabs") << "tabs" << 10000;
    QTest::newRow("2,000 tab-separated fields") << "fields" << 12000;
    QTest::newRow("mixed") << "mixed" << 300000;
  }

  // Two copies of the line: the first answered by a paste of it, the
  // second by a paste one character short.
  void hugeLine() {
    QFETCH(QString, kind);
    QFETCH(int, bytes);
    const std::string line = lineOf(kind, size_t(bytes));
    QVERIFY(windowtest::writeCp1251(dir_->filePath("words.txt"), line + "\r\n" + line + "\r\n"));
    w_ = std::make_unique<TfMain>((dir_->path() + '/').toStdString());
    w_->show();
    QVERIFY(QTest::qWaitForWindowExposed(w_.get()));
    w_->bbStart->click();
    QCOMPARE(w_->caption(drill::Element::eWord), line);

    // The label holds two of its rows at most; a run without a space is cut
    // to the row that fits.
    const QString shown = w_->eWord->text();
    const int width = w_->eWord->width();
    QVERIFY(!shown.isEmpty());
    QVERIFY2(shown.size() <= 2 * width, qPrintable(QString::number(shown.size())));
    if (kind == "run") QVERIFY(w_->eWord->fontMetrics().horizontalAdvance(shown) <= width);
    if (line.find('\t') == std::string::npos) QVERIFY(brisklet::toQt(line).startsWith(shown));

    // The tooltip: rows within three quarters of the screen, half the
    // screen high at most, cut with "…", and on the screen when shown.
    const QRect screen = w_->screen()->availableGeometry();
    const QString tip = w_->eWord->toolTip();
    QVERIFY(tip.endsWith(QChar(0x2026)));
    const QFontMetrics tipFm(QToolTip::font());
    QVERIFY(tip.count('\n') + 1 <= screen.height() / 2 / tipFm.lineSpacing());
    for (const QString& row : tip.split('\n'))
      QVERIFY2(tipFm.horizontalAdvance(row.trimmed()) <= screen.width() * 3 / 4, qPrintable(row));
    const QPoint at = w_->eWord->rect().center();
    QHelpEvent hover(QEvent::ToolTip, at, w_->eWord->mapToGlobal(at));
    QApplication::sendEvent(w_->eWord, &hover);
    QWidget* tipLabel = shownToolTip();
    QVERIFY(tipLabel);
    QVERIFY(screen.contains(tipLabel->frameGeometry()));
    QVERIFY(tipLabel->height() <= screen.height() / 2 + 20);
    QToolTip::hideText();

    // Pasted whole, past an edit box's usual 32,767 characters, and compared whole.
    QApplication::clipboard()->setText(brisklet::toQt(line));
    QTest::keyClick(w_->eInput, Qt::Key_Insert, Qt::ShiftModifier);
    QCOMPARE(w_->eInput->text().size(), qsizetype(line.size()));
    QTest::keyClick(w_->eInput, Qt::Key_Return);
    QCOMPARE(w_->run().counters().ErrorCount, 0u);
    QCOMPARE(w_->caption(drill::Element::eWord), line);
    QApplication::clipboard()->setText(brisklet::toQt(line).chopped(1));
    QTest::keyClick(w_->eInput, Qt::Key_Insert, Qt::ShiftModifier);
    QTest::keyClick(w_->eInput, Qt::Key_Return);
    QCOMPARE(w_->run().counters().Attempts, 2);
    QCOMPARE(w_->run().counters().ErrorCount, 1u);
    QCOMPARE(w_->run().counters().TypedChars, int64_t(2 * line.size() - 1));
  }

  // A line that looks like markup is shown in the tooltip as it is.
  void markupShownAsText() {
    w_ = std::make_unique<TfMain>((dir_->path() + '/').toStdString());
    w_->show();
    QVERIFY(QTest::qWaitForWindowExposed(w_.get()));
    w_->setCaption(drill::Element::eWord, "<b>bold</b> & <i>x</i>");
    QTextDocument shown;
    shown.setHtml(w_->eWord->toolTip());
    QCOMPARE(shown.toPlainText(), QString("<b>bold</b> & <i>x</i>"));
  }
};

QTEST_MAIN(TestHugeLines)
#include "test_hugelines.moc"
