// How a line of drill text is broken into rows of pixels: where rows start,
// and tabs drawn as blank space up to their stops; and how a dialog's short
// text wraps.
#include <QApplication>
#include <QTest>
#include <QtMath>
#include <string>
#include <vector>

#include "forms/widgets/textrows.h"

class TestTextRows : public QObject {
  Q_OBJECT

 private slots:
  // Widths are given as the text that just fits, so that the cases hold
  // for any font.
  void rowStarts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("fits");
    QTest::addColumn<int>("maxRows");
    QTest::addColumn<QList<qsizetype>>("rows");
    QTest::newRow("empty") << ""
                           << "aaaa" << -1 << QList<qsizetype>{0};
    QTest::newRow("run without a space") << "aaaaaaaaaa"
                                         << "aaaa" << -1 << QList<qsizetype>{0, 4, 8};
    QTest::newRow("after the last space that fits") << "aa aa aa"
                                                    << "aa aa" << -1 << QList<qsizetype>{0, 6};
    QTest::newRow("spaces hang past the edge") << "aaaa    b"
                                               << "aaaa" << -1 << QList<qsizetype>{0, 8};
    QTest::newRow("long word after a short one") << "a aaaaaa"
                                                 << "aaaa" << -1 << QList<qsizetype>{0, 2, 6};
    QTest::newRow("blanks alone break at the edge") << "          "
                                                    << "    " << -1 << QList<qsizetype>{0, 4, 8};
    QTest::newRow("line breaks") << "ab\n\ncd"
                                 << "aaaa" << -1 << QList<qsizetype>{0, 3, 4};
    QTest::newRow("a tab reaches its stop") << "\taa"
                                            << "aaaa" << -1 << QList<qsizetype>{0, 1};
    QTest::newRow("stops at maxRows") << "aaaaaaaaaa"
                                      << "aaaa" << 2 << QList<qsizetype>{0, 4};
  }

  void rowStarts() {
    QFETCH(QString, text);
    QFETCH(QString, fits);
    QFETCH(int, maxRows);
    QFETCH(QList<qsizetype>, rows);
    QFont font = QApplication::font();
    font.setKerning(false);
    const int width = qCeil(QFontMetricsF(font).horizontalAdvance(fits));
    const std::vector<qsizetype> got = brisklet::rowStarts(text, width, font, width, maxRows);
    QCOMPARE(QList<qsizetype>(got.begin(), got.end()), rows);
  }

  // Broken a part at a time, from parts of one byte up, a text gives the
  // rows it gives at once: a part may end inside a word, inside a run of
  // blanks, just before a line break or where a row is full.
  void breaksAPartAtATime() {
    std::string text;
    for (int i = 0; i < 400; ++i) {
      text += "word" + std::to_string(i) + (i % 7 ? ", " : "\t  ");
      if (i % 53 == 0) text += std::string(90, 'w');
      if (i % 31 == 0) text += "\n\n";
      if (i % 17 == 0) text += "\xe6\xe8\xe7\xed\xfc ";  // Cyrillic in Windows-1251
    }
    QFont font = QApplication::font();
    font.setKerning(false);
    const int tab = 8 * QFontMetrics(font).averageCharWidth();
    for (const int width : {1, 37, 300}) {
      const std::vector<qsizetype> atOnce = brisklet::rowStarts(text, width, font, tab);
      for (const qsizetype part : {1, 7, 4096}) {
        brisklet::RowBreaker breaker(text, width, font, tab);
        std::vector<qsizetype> rows{0};
        while (breaker.breakUpTo(breaker.reached() + part, rows)) {
        }
        QCOMPARE(breaker.reached(), qsizetype(text.size()));
        QCOMPARE(QList<qsizetype>(rows.begin(), rows.end()),
                 QList<qsizetype>(atOnce.begin(), atOnce.end()));
      }
    }
  }

  // A tab reaches the next stop, eight average widths from the row's start,
  // however far into the stop the text before it ends.
  void tabsReachTheirStops_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("stops");  // where the text after the last tab starts
    QTest::newRow("a tab alone") << "\t" << 1;
    QTest::newRow("after a letter") << "a\t" << 1;
    QTest::newRow("two tabs") << "\t\t" << 2;
    QTest::newRow("after a word and a tab") << "\tabc\t" << 2;
  }

  void tabsReachTheirStops() {
    QFETCH(QString, text);
    QFETCH(int, stops);
    const QFontMetrics fm(QApplication::font());
    const QString expanded = brisklet::expandTabs(text, fm);
    QVERIFY(!expanded.contains(QLatin1Char('\t')));
    const int stop = 8 * fm.averageCharWidth();
    // Measured character by character, as the label's rows are.
    int x = 0;
    for (QChar ch : expanded) x += fm.horizontalAdvance(ch);
    // Spaces fill the stop, a space's width at most past it.
    QVERIFY2(x >= stops * stop && x < stops * stop + fm.horizontalAdvance(QLatin1Char(' ')),
             qPrintable(QString("%1 pixels for %2 stops of %3").arg(x).arg(stops).arg(stop)));
    QCOMPARE(brisklet::expandTabs("no tab", fm), QString("no tab"));
  }

  // Widths given as the text that just fits, as for rowStarts.
  void wrappedRows_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("fits");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("empty") << ""
                           << "aaaa" << QStringList{};
    QTest::newRow("after a space") << "aa aa aa"
                                   << "aa aa" << QStringList{"aa aa", "aa"};
    QTest::newRow("spaces at a row's end dropped") << "aa    aa"
                                                   << "aa" << QStringList{"aa", "aa"};
    QTest::newRow("a path after its slashes") << "aaa/aaa/aaa"
                                              << "aaa/" << QStringList{"aaa/", "aaa/", "aaa"};
    QTest::newRow("a path's rest on after a word") << "a aaa/aaa"
                                                   << "a aaa/" << QStringList{"a aaa/", "aaa"};
    QTest::newRow("a run without a break before the character that outgrows the row")
        << "aaaaaaaaaa"
        << "aaaa" << QStringList{"aaaa", "aaaa", "aa"};
  }

  void wrappedRows() {
    QFETCH(QString, text);
    QFETCH(QString, fits);
    QFETCH(QStringList, rows);
    const QFontMetrics fm(QApplication::font());
    QCOMPARE(brisklet::wrappedRows(text, fm.horizontalAdvance(fits), fm), rows);
  }
};

QTEST_MAIN(TestTextRows)
#include "test_textrows.moc"
