// The About box, the help file and the desktop's "open", driven with real
// key and mouse events.
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <map>
#include <memory>

#include "app/startup.h"
#include "forms/desktop/contrast.h"
#include "forms/desktop/desktop.h"
#include "forms/windows/frmAbout.h"
#include "support/qstrings.h"
#include "support/windowtest.h"

using windowtest::BoxCloser;
using windowtest::WhenModal;

namespace {

bool isWhite(const QImage& img, int x, int y) {
  return QColor(img.pixel(x, y)) == QColor(Qt::white);
}

// The palettes the box is drawn in: the style's light one, a dark one, and
// a black and white high-contrast one with yellow links.
QPalette makePalette(const QString& name) {
  if (name == "light") return QApplication::style()->standardPalette();
  const bool dark = name == "dark";
  const QColor window = dark ? QColor(53, 53, 53) : QColor(Qt::black);
  const QColor text = dark ? QColor(238, 238, 236) : QColor(Qt::white);
  QPalette p(text, window);
  p.setColor(QPalette::Window, window);
  p.setColor(QPalette::Button, window);
  p.setColor(QPalette::WindowText, text);
  p.setColor(QPalette::ButtonText, text);
  p.setColor(QPalette::Base, dark ? QColor(42, 42, 42) : window);
  p.setColor(QPalette::Text, text);
  p.setColor(QPalette::Highlight, dark ? QColor(42, 130, 218) : QColor(Qt::yellow));
  p.setColor(QPalette::HighlightedText, dark ? QColor(Qt::white) : QColor(Qt::black));
  p.setColor(QPalette::Link, dark ? QColor(42, 130, 218) : QColor(Qt::yellow));
  return p;
}

// In `area` of `img`: the commonest colour, taken as what the text is drawn
// on, and the best contrast any pixel there has to it.
std::pair<QColor, double> groundAndContrast(const QImage& img, const QRect& area) {
  std::map<QRgb, int> counts;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) ++counts[img.pixel(x, y) | 0xff000000u];
  QRgb ground = counts.begin()->first;
  for (auto [c, n] : counts)
    if (n > counts[ground]) ground = c;
  double best = 1;
  for (auto [c, n] : counts) best = qMax(best, a11y::contrast(QColor(c), QColor(ground)));
  return {QColor(ground), best};
}

// Whether a frame was drawn all round `area` of `after`, outside it: on
// each side a line within 3 pixels of it, as long as that side, whose every
// pixel has at least `least` contrast to what `before` has there.
bool framedOutside(const QImage& before, const QImage& after, const QRect& area, double least) {
  const auto line = [&](QPoint from, QPoint step, int length) {
    for (int i = 0; i < length; ++i, from += step)
      if (!after.rect().contains(from) ||
          a11y::contrast(QColor(before.pixel(from)), QColor(after.pixel(from))) < least)
        return false;
    return true;
  };
  const auto side = [&](const std::function<bool(int)>& atDistance) {
    for (int d = 1; d <= 3; ++d)
      if (atDistance(d)) return true;
    return false;
  };
  const QRect& a = area;
  return side([&](int d) {
           return line({a.left(), a.top() - d}, {1, 0}, a.width());
         }) &&
         side([&](int d) {
           return line({a.left(), a.bottom() + d}, {1, 0}, a.width());
         }) &&
         side([&](int d) {
           return line({a.left() - d, a.top()}, {0, 1}, a.height());
         }) &&
         side([&](int d) {
           return line({a.right() + d, a.top()}, {0, 1}, a.height());
         });
}

// Whether every pixel on the edge of `area` of `img` keeps `least` contrast
// with each of `grounds`.
bool edgeStandsOut(const QImage& img, const QRect& area, const QList<QColor>& grounds,
                   double least) {
  const auto keeps = [&](int x, int y) {
    for (const QColor& ground : grounds)
      if (a11y::contrast(QColor(img.pixel(x, y)), ground) < least) return false;
    return true;
  };
  for (int x = area.left(); x <= area.right(); ++x)
    if (!keeps(x, area.top()) || !keeps(x, area.bottom())) return false;
  for (int y = area.top(); y <= area.bottom(); ++y)
    if (!keeps(area.left(), y) || !keeps(area.right(), y)) return false;
  return true;
}

// Whether every pixel on the edge of `area` differs between `before` and
// `after`.
bool edgeChanged(const QImage& before, const QImage& after, const QRect& area) {
  const auto differs = [&](int x, int y) { return before.pixel(x, y) != after.pixel(x, y); };
  for (int x = area.left(); x <= area.right(); ++x)
    if (!differs(x, area.top()) || !differs(x, area.bottom())) return false;
  for (int y = area.top(); y <= area.bottom(); ++y)
    if (!differs(area.left(), y) || !differs(area.right(), y)) return false;
  return true;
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
    windowtest::recordOpens(opened_);
  }

  void init() {
    windowtest::showStandInMainWindow(main_);
    box_ = std::make_unique<TfAbout>(main_.get());
    opened_.clear();
    windowtest::recordOpens(opened_);
  }

  void cleanup() {
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    box_.reset();
    main_.reset();
  }

  void windowAndControls() {
    box_->show();
    QCOMPARE(box_->windowTitle(), utf8("О программе Brisklet"));
    QCOMPARE(box_->size(), QSize(242, 150));
    QCOMPARE(box_->minimumSize(), box_->maximumSize());
    QVERIFY(!(box_->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QCOMPARE(QFontInfo(box_->font()).family(), utf8("Liberation Sans"));
    QCOMPARE(QFontInfo(box_->font()).pixelSize(), 11);
    QCOMPARE(box_->lblBrisklet->text(), utf8("Brisklet 1.0.0"));
    QCOMPARE(box_->imgLogo->pixmap().size(), QSize(32, 32));
    for (QLabel* link : {box_->lblUrlGo, box_->lblTechSuppGo}) {
      QCOMPARE(link->palette().color(QPalette::WindowText), QColor(0, 0, 255));
      QVERIFY(link->font().underline());
      QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
    }
    // Besides the two links, btnOk is the only control that takes the focus.
    for (QWidget* w : box_->findChildren<QWidget*>())
      if (w != box_->btnOk && w != box_->lblUrlGo && w != box_->lblTechSuppGo)
        QCOMPARE(w->focusPolicy() & Qt::TabFocus, 0);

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

  // In a light palette the banner is white with black texts. Where the
  // window is dark (a dark palette, a black high-contrast one with yellow
  // links) it takes the palette's Base colour, changed while the box lives,
  // and its texts keep 4.5:1 on it. The logo stands out 3:1 from it, and the
  // focused link's frame 3:1 from the window, in every palette.
  void bannerFollowsThePalette_data() {
    QTest::addColumn<QString>("palette");
    for (const char* p : {"light", "dark", "high contrast"}) QTest::newRow(p) << QString(p);
  }

  void bannerFollowsThePalette() {
    QFETCH(QString, palette);
    const QPalette original = QApplication::palette();
    struct Restore {
      QPalette p;
      ~Restore() { QApplication::setPalette(p); }
    } restore{original};
    QApplication::setPalette(makePalette(palette));
    box_->show();
    QVERIFY(QTest::qWaitForWindowActive(box_.get()));
    QTRY_COMPARE(QApplication::focusWidget(), box_->btnOk);
    const QImage img = box_->grab().toImage();
    const QColor band =
        palette == "light" ? QColor(Qt::white) : QApplication::palette().color(QPalette::Base);
    for (QPoint p : {QPoint(0, 0), QPoint(241, 0), QPoint(120, 4), QPoint(150, 30), QPoint(0, 48),
                     QPoint(241, 48)})
      QCOMPARE(QColor(img.pixel(p)), band);
    for (QLabel* text : {box_->lblBrisklet, box_->lblAuthor}) {
      const auto [ground, best] = groundAndContrast(img, text->geometry());
      QCOMPARE(ground, band);
      QVERIFY2(best >= 4.5, qPrintable(QString("%1: %2:1").arg(text->objectName()).arg(best)));
      if (palette == "light")
        QCOMPARE(text->palette().color(QPalette::WindowText), QColor(Qt::black));
    }
    // The logo's outline, its key cap, stands out: the frame on white, the
    // light face on a dark banner.
    QRect standing;
    const QRect logo = box_->imgLogo->geometry();
    for (int y = logo.top(); y <= logo.bottom(); ++y)
      for (int x = logo.left(); x <= logo.right(); ++x)
        if (a11y::contrast(QColor(img.pixel(x, y)), band) >= 3) standing |= QRect(x, y, 1, 1);
    QVERIFY2(standing.width() >= 22 && standing.height() >= 22,
             qPrintable(QString("%1x%2").arg(standing.width()).arg(standing.height())));

    for (QWidget* link : {box_->lblUrlGo, box_->lblTechSuppGo}) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), link);
      const QRect area(link->mapTo(box_.get(), QPoint()), link->size());
      QVERIFY(framedOutside(img, box_->grab().toImage(), area, 3));
    }
    box_->close();
  }

  // Tab goes from OK to the two links and round again, Shift+Tab back. The
  // focused link is framed all round in a colour that stands out 3:1 from
  // the window's, and Enter, the keypad's Enter or Space opens it, once per
  // press. Esc still does nothing, and the box shows again with OK focused.
  void keyboardReachesTheLinks() {
    const auto focused = [] { return QApplication::focusWidget(); };
    const auto key = [&](Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
      QTest::keyClick(focused(), k, mods);
    };
    const auto area = [&](QWidget* w) { return QRect(w->mapTo(box_.get(), QPoint()), w->size()); };
    box_->show();
    QVERIFY(QTest::qWaitForWindowActive(box_.get()));
    QTRY_COMPARE(focused(), box_->btnOk);
    const QImage unfocused = box_->grab().toImage();
    QVERIFY(!framedOutside(unfocused, unfocused, area(box_->lblUrlGo), 3));

    key(Qt::Key_Tab);
    QCOMPARE(focused(), box_->lblUrlGo);
    QVERIFY(framedOutside(unfocused, box_->grab().toImage(), area(box_->lblUrlGo), 3));
    QVERIFY(!framedOutside(unfocused, box_->grab().toImage(), area(box_->lblTechSuppGo), 3));
    key(Qt::Key_Return);
    key(Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(opened_, QList<QUrl>({TfAbout::webSiteUrl(), TfAbout::webSiteUrl()}));
    key(Qt::Key_Tab);
    QCOMPARE(focused(), box_->lblTechSuppGo);
    const QImage second = box_->grab().toImage();
    QVERIFY(framedOutside(unfocused, second, area(box_->lblTechSuppGo), 3));
    QVERIFY(!framedOutside(unfocused, second, area(box_->lblUrlGo), 3));
    opened_.clear();
    key(Qt::Key_Space);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ", true);
    QApplication::sendEvent(focused(), &repeat);
    QCOMPARE(opened_, QList<QUrl>{TfAbout::supportMailUrl()});
    key(Qt::Key_Escape);
    QVERIFY(box_->isVisible());

    key(Qt::Key_Tab);
    QCOMPARE(focused(), box_->btnOk);
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(focused(), box_->lblTechSuppGo);
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(focused(), box_->lblUrlGo);
    box_->close();
    box_->show();
    QVERIFY(QTest::qWaitForWindowActive(box_.get()));
    QTRY_COMPARE(focused(), box_->btnOk);
    box_->close();
  }

  // When nothing opens a link, the box that says so holds the address in a
  // field below its text that Tab reaches from OK, which has the focus
  // first: the address is selected as the field takes the focus, Ctrl+C
  // copies it, and the field's edge changes to a frame that stands out 3:1
  // from the box's colour and from its own face, in every palette. Enter or
  // Esc still closes the box from there.
  void addressBoxCopiesFromTheKeyboard_data() {
    QTest::addColumn<QString>("palette");
    for (const char* p : {"light", "dark", "high contrast"}) QTest::newRow(p) << QString(p);
  }

  void addressBoxCopiesFromTheKeyboard() {
    QFETCH(QString, palette);
    const QPalette original = QApplication::palette();
    struct Restore {
      QPalette p;
      ~Restore() { QApplication::setPalette(p); }
    } restore{original};
    QApplication::setPalette(makePalette(palette));
    desktop::setUrlOpener([](const QUrl&) { return false; });
    box_->show();
    QVERIFY(QTest::qWaitForWindowActive(box_.get()));

    struct Case {
      QLabel* link;
      Qt::Key closing;
      QString address;
    };
    for (const Case& c : {Case{box_->lblUrlGo, Qt::Key_Return, "https://www.example.org/brisklet/"},
                          Case{box_->lblTechSuppGo, Qt::Key_Escape, "support@example.org"}}) {
      QApplication::clipboard()->setText("before");
      QString selected, selectedAgain;
      bool placed = false, okFirst = false, fieldAfterTab = false, okAfterBacktab = false;
      bool framed = false, closed = false;
      WhenModal<QMessageBox> helper([&](QMessageBox* m) {
        auto* field = m->findChild<QLineEdit*>("address");
        QVERIFY(field);
        QCOMPARE(field->text(), c.address);
        QVERIFY(field->isReadOnly());
        // Whole, below the text and above OK.
        const QRect text = m->findChild<QLabel*>("qt_msgbox_label")->geometry();
        const QRect at(field->mapTo(m, QPoint()), field->size());
        const QMargins margins = field->textMargins();
        placed =
            field->fontMetrics().horizontalAdvance(c.address) + margins.left() + margins.right() <=
                field->width() &&
            m->rect().contains(at) && at.top() > text.bottom() &&
            at.bottom() < m->button(QMessageBox::Ok)->mapTo(m, QPoint()).y();
        const QList<QColor> grounds{m->palette().color(QPalette::Window),
                                    m->palette().color(QPalette::Base)};
        QAbstractButton* ok = m->button(QMessageBox::Ok);
        okFirst = QApplication::focusWidget() == ok;
        const QImage unfocused = m->grab().toImage();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        fieldAfterTab = QApplication::focusWidget() == field;
        selected = field->selectedText();
        const QImage focused = m->grab().toImage();
        framed = edgeStandsOut(focused, at, grounds, a11y::kVisible) &&
                 edgeChanged(unfocused, focused, at);
        QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Backtab, Qt::ShiftModifier);
        okAfterBacktab = QApplication::focusWidget() == ok;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        selectedAgain = field->selectedText();
        QTest::keyClick(field, c.closing);
        closed = !m->isVisible();
      });
      QTest::mouseClick(c.link, Qt::LeftButton);
      QVERIFY(helper.ran());
      QVERIFY(placed);
      QVERIFY(okFirst);
      QVERIFY(fieldAfterTab);
      QVERIFY(okAfterBacktab);
      QCOMPARE(selected, c.address);
      QCOMPARE(selectedAgain, c.address);
      QVERIFY(framed);
      QCOMPARE(QApplication::clipboard()->text(), c.address);
      QVERIFY(closed);
      QVERIFY(!helper.leftOpen());
    }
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

  // Qt's standard buttons speak Russian once the translations are in.
  void translations() {
    QVERIFY(desktop::installTranslations(*qApp));
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), utf8("Отмена"));
  }
};

QTEST_MAIN(TestAboutBox)
#include "test_frmAbout.moc"
