// The About box, the help file and the desktop's "open", driven with real
// key and mouse events.
#include <QApplication>
#include <QDialogButtonBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>

#include "app/startup.h"
#include "forms/desktop.h"
#include "forms/frmAbout.h"
#include "support/windowtest.h"

using windowtest::WhenModal;

namespace {

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

bool isWhite(const QImage& img, int x, int y) {
  return QColor(img.pixel(x, y)) == QColor(Qt::white);
}

}  // namespace

class TestAboutBox : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<QWidget> main_;  // stands in for the main window
  std::unique_ptr<TfAbout> box_;
  QList<QUrl> opened_;

 private slots:
  void initTestCase() {
    brisklet::setUpApplication(*qApp);
    desktop::setOpenUrlFunction([this](const QUrl& url) { opened_ << url; });
  }

  void init() {
    main_ = std::make_unique<QWidget>();
    main_->setFixedSize(345, 178);
    main_->move(400, 300);
    main_->show();
    QVERIFY(QTest::qWaitForWindowActive(main_.get()));
    box_ = std::make_unique<TfAbout>(main_.get());
    opened_.clear();
  }

  void cleanup() {
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    box_.reset();
    main_.reset();
  }

  void windowAndControls() {
    box_->show();
    QCOMPARE(box_->windowTitle(), u("О программе Brisklet"));
    QCOMPARE(box_->size(), QSize(242, 150));
    QCOMPARE(box_->minimumSize(), box_->maximumSize());
    QVERIFY(!(box_->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QCOMPARE(QFontInfo(box_->font()).family(), u("Liberation Sans"));
    QCOMPARE(QFontInfo(box_->font()).pixelSize(), 11);
    QCOMPARE(box_->lblBrisklet->text(), u("Brisklet 1.0.0"));
    QCOMPARE(box_->imgLogo->pixmap().size(), QSize(32, 32));
    for (QLabel* link : {box_->lblUrlGo, box_->lblTechSuppGo}) {
      QCOMPARE(link->palette().color(QPalette::WindowText), QColor(0, 0, 255));
      QVERIFY(link->font().underline());
      QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
    }
    // btnOk is the only control that takes the focus.
    for (QWidget* w : box_->findChildren<QWidget*>())
      if (w != box_->btnOk) QCOMPARE(w->focusPolicy() & Qt::TabFocus, 0);

    // The banner is white across the top 49 pixels, behind the texts and the
    // logo; the rule below it is not.
    const QImage img = box_->grab().toImage();
    for (QPoint p : {QPoint(0, 0), QPoint(241, 0), QPoint(120, 4), QPoint(150, 30), QPoint(0, 48),
                     QPoint(241, 48)})
      QVERIFY2(isWhite(img, p.x(), p.y()), qPrintable(QString("%1,%2").arg(p.x()).arg(p.y())));
    QVERIFY(!isWhite(img, 120, 49) || !isWhite(img, 120, 50));
    box_->close();
  }

  // The links ask the desktop to open exactly the web site and a mail to
  // support with the subject Brisklet, each on a left click of its own.
  void linksOpenTheTwoAddresses() {
    box_->show();
    QTest::mouseClick(box_->lblUrlGo, Qt::LeftButton);
    QTest::mouseClick(box_->lblTechSuppGo, Qt::LeftButton);
    QTest::mouseClick(box_->lblUrlGo, Qt::RightButton);
    QTest::mouseClick(box_->lblUrl, Qt::LeftButton);
    QTest::mouseClick(box_->lblTechSupp, Qt::LeftButton);
    QCOMPARE(opened_, (QList<QUrl>{QUrl("https://www.example.org/brisklet/"),
                                   QUrl("mailto:support@example.org?subject=Brisklet")}));
    QVERIFY(box_->isVisible());
    box_->close();
  }

  // Esc does nothing; Enter and Space press OK, which has the focus; the
  // title-bar button closes the box too.
  void closingKeys_data() {
    QTest::addColumn<std::function<void(TfAbout*)>>("close");
    using Close = std::function<void(TfAbout*)>;
    QTest::newRow("Enter") << Close(
        [](TfAbout*) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); });
    QTest::newRow("Space") << Close([](TfAbout* b) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
      QVERIFY(!b->isVisible());
    });
    QTest::newRow("click on OK") << Close(
        [](TfAbout* b) { QTest::mouseClick(b->btnOk, Qt::LeftButton); });
    QTest::newRow("title-bar button") << Close([](TfAbout* b) { b->close(); });
  }

  void closingKeys() {
    QFETCH(std::function<void(TfAbout*)>, close);
    bool openAfterEsc = false;
    QWidget* focus = nullptr;
    WhenModal<TfAbout> helper([&](TfAbout* b) {
      focus = QApplication::focusWidget();
      QTest::keyClick(focus, Qt::Key_Escape);
      QTest::keyClick(b, Qt::Key_Escape);
      openAfterEsc = b->isVisible();
      if (openAfterEsc) close(b);
    });
    box_->exec();
    QVERIFY(helper.ran());
    QVERIFY(!helper.leftOpen());
    QCOMPARE(focus, box_->btnOk);
    QVERIFY(openAfterEsc);
  }

  // Centred on the main window the first time, even where that is partly off
  // the screen; the second time where the user left it, though the main
  // window has moved; the banner still white.
  void placementAcrossShowings() {
    main_->move(600, 500);
    QPoint first, second;
    {
      WhenModal<TfAbout> helper([&](TfAbout* b) {
        first = b->pos();
        b->move(50, 60);
        QTest::mouseClick(b->btnOk, Qt::LeftButton);
      });
      box_->exec();
      QVERIFY(helper.ran() && !helper.leftOpen());
    }
    main_->move(800, 10);
    QImage img;
    {
      WhenModal<TfAbout> helper([&](TfAbout* b) {
        second = b->pos();
        img = b->grab().toImage();
        QTest::mouseClick(b->btnOk, Qt::LeftButton);
      });
      box_->exec();
      QVERIFY(helper.ran() && !helper.leftOpen());
    }
    QCOMPARE(first, QPoint(600 + (345 - 242) / 2, 500 + (178 - 150) / 2));
    QCOMPARE(second, QPoint(50, 60));
    QVERIFY(isWhite(img, 120, 4) && isWhite(img, 241, 48));
  }

  void placementKeepsOnScreen() {
    main_->move(-200, -300);
    QPoint pos;
    WhenModal<TfAbout> helper([&](TfAbout* b) {
      pos = b->pos();
      b->accept();
    });
    box_->exec();
    QVERIFY(helper.ran());
    QCOMPARE(pos, QPoint(0, 0));
  }

  // Qt's standard buttons speak Russian once the translations are in.
  void translations() {
    QVERIFY(desktop::installTranslations(*qApp));
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), u("Отмена"));
  }
};

QTEST_MAIN(TestAboutBox)
#include "test_frmAbout.moc"
