// Qt Test under Wine: typing into an input box, Latin and Cyrillic.
#include <QLineEdit>
#include <QtTest>

class SmokeTest : public QObject {
  Q_OBJECT

 private slots:
  void typesIntoAnInputBox() {
    QLineEdit edit;
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    QTest::keyClicks(&edit, QStringLiteral("abc"));
    QCOMPARE(edit.text(), QStringLiteral("abc"));
    // keyClicks takes Latin-1 only: each Cyrillic letter as a key event
    // with its text, as the program's tests type.
    for (const QChar ch : QStringLiteral(" ещё")) {
      QTest::sendKeyEvent(QTest::Press, &edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
      QTest::sendKeyEvent(QTest::Release, &edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
    QCOMPARE(edit.text(), QStringLiteral("abc ещё"));
  }
};

QTEST_MAIN(SmokeTest)
#include "smoke_qtest.moc"
