// What the settings dialog and the About box share, tested once on a dialog
// of their kind: over the main window the first time it is shown (its outer
// bounds centred, kept on the screen), then wherever the user left it.
#include <QApplication>
#include <QTest>
#include <memory>

#include "app/startup.h"
#include "forms/windows/dialogbase.h"
#include "support/windowtest.h"

class PlainDialog : public brisklet::DialogBase {
  Q_OBJECT

 public:
  explicit PlainDialog(QWidget* mainWindow) : brisklet::DialogBase(mainWindow) {
    setDialogBorder(QSize(242, 150));
  }
};

class TestDialogBase : public QObject {
  Q_OBJECT

  std::unique_ptr<QWidget> main_;
  std::unique_ptr<PlainDialog> dialog_;

  // Where the dialog is when it shows, moved there by `move` before it closes.
  QPoint shownAt(QPoint move = {}) {
    QPoint pos;
    windowtest::WhenModal<PlainDialog> helper([&](PlainDialog* d) {
      pos = d->pos();
      if (!move.isNull()) d->move(move);
      d->accept();
    });
    dialog_->exec();
    [&] { QVERIFY(helper.ran()); }();
    return pos;
  }

 private slots:
  void initTestCase() { brisklet::setUpApplication(*qApp); }
  void init() {
    main_ = std::make_unique<QWidget>();
    main_->resize(345, 178);
    main_->show();
    dialog_ = std::make_unique<PlainDialog>(main_.get());
  }
  void cleanup() {
    dialog_.reset();
    main_.reset();
  }

  void firstOverTheMainWindowThenWhereLeft() {
    main_->move(600, 500);
    const QRect m = main_->frameGeometry();
    const QPoint first = shownAt(QPoint(50, 60));
    QCOMPARE(first, QPoint(m.x() + (m.width() - dialog_->frameGeometry().width()) / 2,
                           m.y() + (m.height() - dialog_->frameGeometry().height()) / 2));
    main_->move(800, 10);
    QCOMPARE(shownAt(), QPoint(50, 60));
  }

  // A negative left or top becomes 0.
  void keptOnTheScreen_data() {
    QTest::addColumn<QPoint>("mainAt");
    QTest::newRow("above and left") << QPoint(-200, -300);
    QTest::newRow("further left") << QPoint(-300, -100);
  }

  void keptOnTheScreen() {
    QFETCH(QPoint, mainAt);
    main_->move(mainAt);
    QCOMPARE(shownAt(), QPoint(0, 0));
  }
};

QTEST_MAIN(TestDialogBase)
#include "test_dialogbase.moc"
