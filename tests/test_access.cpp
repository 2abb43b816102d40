// Every user can read and reach everything: texts readable in any palette,
// every button on the keyboard, what a screen reader is told, long texts
// that stay whole or shorten themselves, and the window's place.
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCompleter>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStyleOptionGroupBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <map>
#include <memory>
#include <utility>

#include "app/startup.h"
#include "drill/cp1251.h"
#include "forms/desktop/announcements.h"
#include "forms/desktop/contrast.h"
#include "forms/desktop/desktop.h"
#include "forms/desktop/focusstyle.h"
#include "forms/qttext.h"
#include "forms/windows/frmAbout.h"
#include "forms/windows/frmMain.h"
#include "forms/windows/frmSettings.h"
#include "forms/windows/helpwindow.h"
#include "forms/windows/msgbox.h"
#include "settings/folders.h"
#include "support/qstrings.h"
#include "support/windowtest.h"

using windowtest::BoxCloser;
using windowtest::typeText;
using windowtest::WhenModal;

namespace {

// How long a wait for the window system (exposure, activation, the window
// manager's frame) may take: far beyond what any machine needs, two busy
// cores and a sanitizer build included, so that only a hang reaches it.
constexpr int kWindowSystemMs = 60000;

// Palettes a user may have: the style's own, a dark grey one with light text
// (as qt6ct's "darker"), black or white high-contrast ones, and a black one
// whose links are yellow and whose highlight is cyan (as Windows' "High
// Contrast Black").
QPalette makePalette(const QString& name) {
  if (name == "light") return QApplication::style()->standardPalette();
  if (name == "yellow links high contrast") {
    QPalette p = makePalette("black high contrast");
    p.setColor(QPalette::Link, QColor(255, 255, 0));
    p.setColor(QPalette::LinkVisited, QColor(255, 255, 0));
    p.setColor(QPalette::Highlight, QColor(26, 235, 255));
    p.setColor(QPalette::HighlightedText, Qt::black);
    return p;
  }
  const bool dark = name != "white high contrast";
  const QColor window = name == "dark" ? QColor(53, 53, 53) : dark ? Qt::black : Qt::white;
  const QColor base = name == "dark" ? QColor(42, 42, 42) : window;
  const QColor text = name == "dark" ? QColor(238, 238, 236) : dark ? Qt::white : Qt::black;
  QPalette p(text, window);  // button text, window
  p.setColor(QPalette::Window, window);
  p.setColor(QPalette::Button, window);
  p.setColor(QPalette::WindowText, text);
  p.setColor(QPalette::ButtonText, text);
  p.setColor(QPalette::Base, base);
  p.setColor(QPalette::Text, text);
  p.setColor(QPalette::ToolTipBase, base);
  p.setColor(QPalette::ToolTipText, text);
  p.setColor(QPalette::Highlight, QColor(42, 130, 218));
  p.setColor(QPalette::HighlightedText, Qt::white);
  return p;
}

// The contrast of the text drawn in `area` of `img`: the commonest colour
// there is taken as what the text is drawn on, the pixel that differs most
// from it as the text's colour.
struct Measured {
  double ratio = 1;
  QColor text, background;
};
Measured measure(const QImage& img, const QRect& area) {
  std::map<QRgb, int> counts;
  const QRect r = area.intersected(img.rect());
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) ++counts[img.pixel(x, y) | 0xff000000u];
  Measured m;
  if (counts.empty()) return m;
  QRgb bg = counts.begin()->first;
  for (auto [c, n] : counts)
    if (n > counts[bg]) bg = c;
  m.background = QColor(bg);
  m.text = m.background;
  for (auto [c, n] : counts) {
    const double ratio = a11y::contrast(QColor(c), m.background);
    if (ratio > m.ratio) m = Measured{ratio, QColor(c), m.background};
  }
  return m;
}

// The pixels of a widget's own area in a picture of its whole window.
QRect areaIn(const QWidget* w) {
  const qreal dpr = w->window()->devicePixelRatioF();
  const QRect r(w->mapTo(w->window(), QPoint(0, 0)), w->size());
  return QRect((r.topLeft() * dpr), r.size() * dpr);
}

// Columns from the first to the last that hold ink in `area`.
int inkWidth(const QImage& img, const QRect& area, const QColor& background) {
  return windowtest::inkWidth(img, area,
                              [&](QRgb p) { return a11y::contrast(QColor(p), background) > 1.5; });
}

// Records the events of the given types that an object receives while the
// log lives.
class EventLog : public QObject {
 public:
  EventLog(QObject* object, QList<QEvent::Type> types, QList<QEvent::Type>* log)
      : types_(std::move(types)), log_(log) {
    object->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (types_.contains(event->type())) *log_ << event->type();
    return false;
  }

 private:
  QList<QEvent::Type> types_;
  QList<QEvent::Type>* log_;
};

}  // namespace

class TestAccess : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<TfMain> w_;
  QList<QUrl> opened_;
  QPalette original_;

  QString path(const QString& name) const { return dir_->filePath(name); }
  // The main window's folders for its settings dialog, the open dialog
  // starting in the test program's folder.
  settings::Folders settingsFolders() const {
    settings::Folders folders = w_->folders();
    folders.openFolder = windowtest::programFolder();
    return folders;
  }
  void open() {
    // The help file the viewer is handed.
    QFile help(path("brisklet.chm"));
    QVERIFY(help.open(QIODevice::WriteOnly));
    help.close();
    w_ = std::make_unique<TfMain>((dir_->path() + '/').toStdString());
    w_->Timer->setInterval(3600 * 1000);  // only the test's own ticks count
    w_->show();
    QVERIFY(QTest::qWaitForWindowExposed(w_.get(), kWindowSystemMs));
    w_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w_.get(), kWindowSystemMs));
  }
  void words(std::string_view utf8) { QVERIFY(windowtest::writeCp1251(path("words.txt"), utf8)); }
  void start() {
    QTest::mouseClick(w_->bbStart, Qt::LeftButton);
    QCOMPARE(w_->bbStart->text(), utf8("Стоп"));
  }
  void answer(const QString& text) {
    typeText(w_->eInput, text);
    QTest::keyClick(w_->eInput, Qt::Key_Return);
  }
  QString described() const {
    return QAccessible::queryAccessibleInterface(w_->eInput)->text(QAccessible::Description);
  }

 private slots:
  void initTestCase() {
    brisklet::setUpApplication(*qApp);
    windowtest::recordOpens(opened_);
    // A desktop with a viewer for the help file, asked without a process.
    desktop::setChmViewerFunction([] { return true; });
    original_ = QApplication::palette();
  }

  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    opened_.clear();
  }

  void cleanup() {
    w_.reset();
    QApplication::setPalette(original_);
    QVERIFY2(!QApplication::activeModalWidget(), "a modal box was left open");
  }

  // --- readable in every palette ------------------------------------------

  void textsReadable_data() {
    QTest::addColumn<QString>("palette");
    for (const char* p : {"light", "dark", "black high contrast", "white high contrast",
                          "yellow links high contrast"})
      QTest::newRow(p) << QString(p);
  }

  // Every text of the three windows and of the warning and error boxes, as
  // drawn, keeps 4.5:1 to what is under it; in the light palette the line
  // is navy, the grade red and the links blue, the banner white.
  void textsReadable() {
    QFETCH(QString, palette);
    QApplication::setPalette(makePalette(palette));
    words("кот\n");
    open();
    start();
    answer(utf8("кот"));  // the run ends: the banner and the grade are shown
    QVERIFY(w_->lblOcenka->isVisible());
    QList<std::pair<const QWidget*, QImage>> drawn;
    const QImage main = w_->grab().toImage();
    for (QWidget* l : w_->findChildren<QLabel*>()) drawn << std::pair{l, main};

    TfAbout about(w_.get());
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about, kWindowSystemMs));
    const QImage aboutPicture = about.grab().toImage();
    for (QLabel* l : about.findChildren<QLabel*>())
      if (l != about.imgBg && l != about.imgLogo) drawn << std::pair{l, aboutPicture};
    // The banner: white behind the title in a light palette, the palette's
    // Base colour where the window is dark.
    const bool darkWindow = palette != "light" && palette != "white high contrast";
    QCOMPARE(QColor(aboutPicture.pixel(2, 2)),
             darkWindow ? QApplication::palette().color(QPalette::Base) : QColor(Qt::white));

    TfSettings settings(*w_, w_.get(), settingsFolders());
    settings.show();
    QVERIFY(QTest::qWaitForWindowExposed(&settings, kWindowSystemMs));
    const QImage settingsPicture = settings.grab().toImage();
    for (QLabel* l : settings.findChildren<QLabel*>()) drawn << std::pair{l, settingsPicture};

    for (const auto& [label, picture] : drawn) {
      const Measured m = measure(picture, areaIn(label));
      QVERIFY2(m.ratio >= 4.5,
               qPrintable(QString("%1: %2 on %3, %4:1")
                              .arg(label->objectName(), m.text.name(), m.background.name())
                              .arg(m.ratio, 0, 'f', 2)));
    }
    if (palette == "light") {
      const auto colourOf = [&](const QWidget* l, const QImage& img) {
        return measure(img, areaIn(l)).text;
      };
      QCOMPARE(colourOf(w_->eWord, main), QColor(0, 0, 128));
      QCOMPARE(colourOf(w_->lblOcenka, main).hue(), 0);
      QCOMPARE(colourOf(about.lblUrlGo, aboutPicture), QColor(0, 0, 255));
    }
    about.hide();
    settings.hide();

    // The warning and the error box.
    BoxCloser closer;
    QList<Measured> boxes;
    closer.onOpen = [&](QWidget* box) {
      auto* text = box->findChild<QLabel*>("qt_msgbox_label");
      QVERIFY(text);
      // Under a window manager the box may still be laid out and framed
      // when it becomes the modal one: drawn then, its text is not there.
      QVERIFY(QTest::qWaitForWindowExposed(box, kWindowSystemMs));
      QCoreApplication::sendPostedEvents(box, QEvent::LayoutRequest);
      QTRY_VERIFY_WITH_TIMEOUT(!text->size().isEmpty(), kWindowSystemMs);
      boxes << measure(box->grab().toImage(), areaIn(text));
    };
    w_->showWarning(cp1251::fromUtf8("Файл пуст"), cp1251::fromUtf8("Внимание"));
    brisklet::showErrorBox(w_.get(), "File not found");
    QCOMPARE(boxes.size(), 2);
    for (const Measured& m : boxes) QVERIFY2(m.ratio >= 4.5, qPrintable(QString::number(m.ratio)));
  }

  void paletteColoursStandIn_data() {
    QTest::addColumn<QString>("palette");
    QTest::addColumn<bool>("lineFromPalette");  // else a blue of the layout's hue
    QTest::addColumn<bool>("linksFromPalette");
    QTest::newRow("yellow links high contrast") << "yellow links high contrast" << true << true;
    // Its highlight reads better than the adjusted navy; its links are blue.
    QTest::newRow("black high contrast") << "black high contrast" << true << false;
    // Its highlight (3.1:1) and its links read worse than the adjusted colours.
    QTest::newRow("dark") << "dark" << false << false;
  }

  // Where the line's navy and the links' blue must be adjusted to read, the
  // palette's own highlight and link colours stand in for them when they
  // read better: a high-contrast theme's colours are chosen for reading,
  // an adjusted blue only just reaches 4.5:1 on black.
  void paletteColoursStandIn() {
    QFETCH(QString, palette);
    QFETCH(bool, lineFromPalette);
    QFETCH(bool, linksFromPalette);
    const QPalette p = makePalette(palette);
    QApplication::setPalette(p);
    words("кот\n");
    open();
    start();
    TfAbout about(w_.get());
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about, kWindowSystemMs));
    const QImage main = w_->grab().toImage();
    const QImage aboutPicture = about.grab().toImage();
    const auto check = [&](const QWidget* label, const QImage& picture, bool fromPalette,
                           QPalette::ColorRole role) {
      const Measured m = measure(picture, areaIn(label));
      QVERIFY2(m.ratio >= 4.5, qPrintable(label->objectName()));
      if (fromPalette)
        QCOMPARE(m.text, p.color(role));
      else
        QCOMPARE(m.text.hue(), 240);
    };
    check(w_->eWord, main, lineFromPalette, QPalette::Highlight);
    check(about.lblUrlGo, aboutPicture, linksFromPalette, QPalette::Link);
    check(about.lblTechSuppGo, aboutPicture, linksFromPalette, QPalette::Link);
  }

  // A palette changed while the program runs is followed too.
  void paletteChangeFollowed() {
    open();
    QCOMPARE(w_->eWord->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    QApplication::setPalette(makePalette("dark"));
    const QColor line = w_->eWord->palette().color(QPalette::WindowText);
    QVERIFY(a11y::contrast(line, w_->palette().color(QPalette::Window)) >= 4.5);
    QCOMPARE(line.hue(), 240);  // still a blue
    QApplication::setPalette(makePalette("light"));
    QCOMPARE(w_->eWord->palette().color(QPalette::WindowText), QColor(0, 0, 128));
  }

  // --- reachable from the keyboard ----------------------------------------

  void tabOrder_data() {
    QTest::addColumn<bool>("statsShown");
    QTest::newRow("before a run") << false;
    QTest::newRow("statistics shown") << true;
  }

  // After the push buttons Tab goes on to the icon buttons, the statistics
  // button last when it is shown, and round again to the input box.
  void tabOrder() {
    QFETCH(bool, statsShown);
    open();
    w_->sbStats->setVisible(statsShown);
    w_->bbClose->setFocus(Qt::TabFocusReason);
    QList<QWidget*> expected{w_->sbSettings, w_->sbHelp, w_->sbAbout};
    if (statsShown) expected << w_->sbStats;
    expected << w_->eInput;  // bbNext is disabled
    for (QWidget* next : expected) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), next);
    }
    // A click on an icon button leaves the focus in the input box.
    QTest::mouseClick(w_->sbHelp, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), w_->eInput);
  }

  void iconButtonKeys_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    for (const char* b : {"sbSettings", "sbHelp", "sbAbout", "sbStats"})
      for (auto [name, key] :
           {std::pair{"Space", Qt::Key_Space}, std::pair{"Enter", Qt::Key_Return},
            std::pair{"keypad Enter", Qt::Key_Enter}})
        QTest::newRow(qPrintable(QString("%1 %2").arg(b, name))) << QString(b) << int(key);
  }

  // Space or Enter presses the focused icon button, and Enter does not reach
  // the window's default button (bbNext, enabled during a run).
  void iconButtonKeys() {
    QFETCH(QString, button);
    QFETCH(int, key);
    words("кот\nпёс\n");
    open();
    start();
    auto* b = w_->findChild<QToolButton*>(button);
    b->show();
    QSignalSpy pressed(b, &QToolButton::clicked);
    BoxCloser closer;                          // the statistics box
    QTest::keyClick(w_->eInput, Qt::Key_Tab);  // the focus frame is for keyboard focus
    b->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), b);
    QTest::keyClick(b, Qt::Key(key));
    QCOMPARE(pressed.count(), 1);
    QCOMPARE(w_->run().counters().Attempts, 0);
  }

  // The focused icon button shows a focus frame.
  void focusFrame() {
    open();
    const QImage unfocused = w_->sbHelp->grab().toImage();
    QTest::keyClick(w_->eInput, Qt::Key_Tab);  // a keyboard focus change
    w_->sbHelp->setFocus(Qt::TabFocusReason);
    const QImage focused = w_->sbHelp->grab().toImage();
    QVERIFY(focused != unfocused);
  }

  void focusUnlikeDefault_data() { textsReadable_data(); }

  // During a run the focused «Стоп» does not look like «Дальше»: a dotted
  // frame inside it, 3:1 at least against the face on either side, shows the
  // focus, and as Enter presses it now, it has the default button's outline
  // and «Дальше» a plain one, as in a dialog. With the focus in the input
  // box «Дальше» has that outline and no button a frame.
  void focusUnlikeDefault() {
    QFETCH(QString, palette);
    QApplication::setPalette(makePalette(palette));
    words("кот\nпёс\n");
    open();
    start();
    QImage picture;
    const auto at = [&](const QWidget* b, int x, int y) {
      return QColor(picture.pixel(b->mapTo(w_.get(), QPoint(x, y))));
    };
    // The outline midway along the top, told from the plain «Выход»'s.
    const auto outlined = [&](const QWidget* b) {
      const int mid = b->width() / 2;
      bool differs = false;
      for (int y : {0, 1, 2}) differs |= at(b, mid, y) != at(w_->bbClose, mid, y);
      return differs;
    };
    // The focus frame's top line: the dots that stand out from the face
    // above and below them, and the least contrast of one.
    const auto dots = [&](const QWidget* b, double* least) {
      const QRect f = brisklet::focusFrameOf(b->rect());
      int n = 0;
      *least = 21;
      for (int x = f.left(); x <= f.right(); ++x) {
        const QColor dot = at(b, x, f.top());
        const double ratio = std::min(a11y::contrast(dot, at(b, x, f.top() - 1)),
                                      a11y::contrast(dot, at(b, x, f.top() + 1)));
        if (ratio < 1.5) continue;  // face
        ++n;
        *least = std::min(*least, ratio);
      }
      return n;
    };
    double least = 0;
    picture = w_->grab().toImage();
    QVERIFY(outlined(w_->bbNext));
    QVERIFY(!outlined(w_->bbStart));
    for (const QWidget* b : {w_->bbNext, w_->bbStart, w_->bbClose}) QCOMPARE(dots(b, &least), 0);

    QTest::keyClick(w_->eInput, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w_->bbStart);
    picture = w_->grab().toImage();
    const int focusDots = dots(w_->bbStart, &least);
    QVERIFY2(focusDots >= brisklet::focusFrameOf(w_->bbStart->rect()).width() / 2 - 1,
             qPrintable(QString::number(focusDots)));
    QVERIFY2(least >= 3, qPrintable(QString::number(least)));
    QCOMPARE(dots(w_->bbNext, &least), 0);
    QVERIFY(outlined(w_->bbStart));
    QVERIFY(!outlined(w_->bbNext));
  }

  void inputBoxShowsFocus_data() { textsReadable_data(); }

  // The input box's frame shows the focus, 3:1 at least against the window
  // around it and the face inside it; without the focus it is the etched
  // frame again.
  void inputBoxShowsFocus() {
    QFETCH(QString, palette);
    QApplication::setPalette(makePalette(palette));
    open();
    QCOMPARE(QApplication::focusWidget(), w_->eInput);
    const auto frame = [&](QImage* whole) {
      *whole = w_->grab().toImage();
      const QRect r(w_->eInput->mapTo(w_.get(), QPoint(0, 0)), w_->eInput->size());
      QList<QColor> ring;  // the two lines, midway along the top and the left
      for (int i : {0, 1}) {
        ring << QColor(whole->pixel(r.center().x(), r.top() + i));
        ring << QColor(whole->pixel(r.left() + i, r.center().y()));
        ring << QColor(whole->pixel(r.center().x(), r.bottom() - i));
        ring << QColor(whole->pixel(r.right() - i, r.center().y()));
      }
      return ring;
    };
    QImage focused, unfocused;
    const QList<QColor> focusRing = frame(&focused);
    QTest::keyClick(w_->eInput, Qt::Key_Tab);
    QVERIFY(!w_->eInput->hasFocus());
    const QList<QColor> plainRing = frame(&unfocused);
    QVERIFY(focusRing != plainRing);
    const QRect r(w_->eInput->mapTo(w_.get(), QPoint(0, 0)), w_->eInput->size());
    const QColor outside(focused.pixel(r.center().x(), r.top() - 1));
    const QColor inside(focused.pixel(r.center().x(), r.top() + 2));
    for (const QColor& c : focusRing) {
      QCOMPARE(c, focusRing.first());  // one colour all round
      QVERIFY2(
          a11y::contrast(c, outside) >= 3 && a11y::contrast(c, inside) >= 3,
          qPrintable(QString("%1 between %2 and %3").arg(c.name(), outside.name(), inside.name())));
    }
  }

  // F1 opens the help wherever the focus is.
  void f1OpensHelp() {
    open();
    for (QWidget* focus : {static_cast<QWidget*>(w_->eInput), static_cast<QWidget*>(w_->bbStart),
                           static_cast<QWidget*>(w_->sbAbout)}) {
      opened_.clear();
      focus->setFocus();
      QTest::keyClick(focus, Qt::Key_F1);
      QCOMPARE(opened_.size(), 1);
      QVERIFY2(opened_.first().toLocalFile().endsWith("brisklet.chm"),
               qPrintable(focus->objectName()));
    }
    QCOMPARE(w_->eInput->text(), QString());
  }

  // «Загрузить...» opens the open dialog with Space or Enter; Enter does not
  // press OK.
  void loadButtonKeys_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Space") << int(Qt::Key_Space);
    QTest::newRow("Enter") << int(Qt::Key_Return);
  }
  void loadButtonKeys() {
    QFETCH(int, key);
    open();
    TfSettings dlg(*w_, w_.get(), settingsFolders());
    bool stillOpen = false;
    WhenModal<TfSettings> helper([&](TfSettings* d) {
      WhenModal<QFileDialog> pick([](QFileDialog* fd) { QTest::keyClick(fd, Qt::Key_Escape); });
      d->eSec->setFocus();
      QTest::keyClick(d->eSec, Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), d->sbSettings);
      QTest::keyClick(d->sbSettings, Qt::Key(key));
      QVERIFY(pick.ran());
      stillOpen = d->isVisible();
      QTest::keyClick(d, Qt::Key_Escape);
    });
    QCOMPARE(dlg.exec(), int(QDialog::Rejected));
    QVERIFY(helper.ran() && stillOpen);
  }

  // After the open dialog closes, also with its completer list showing, the
  // settings dialog is active with the focus back: digits, Enter and Esc
  // work at once.
  void focusBackAfterOpenDialog() {
    open();
    for (const char* name : {"words.txt", "work.txt", "world.txt"})
      QVERIFY(QFile(path(name)).open(QIODevice::WriteOnly));
    TfSettings dlg(*w_, w_.get(), settingsFolders());
    QString typed;
    bool activeAfter = false;
    WhenModal<TfSettings> helper([&](TfSettings* d) {
      d->eMin->setFocus();
      d->eMin->selectAll();
      WhenModal<QFileDialog> pick([&](QFileDialog* fd) {
        fd->setDirectory(dir_->path());
        auto* name = fd->findChild<QLineEdit*>("fileNameEdit");
        // The list comes up once the folder is read: edit again until it does.
        typeText(name, "wor");
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
              if (name->completer()->popup()->isVisible()) return true;
              QTest::keyClick(name, Qt::Key_Backspace);
              typeText(name, "r");
              return false;
            }(),
            kWindowSystemMs);
        name->setText(path("world.txt"));
        QTest::keyClick(name, Qt::Key_Return);
        if (fd->isVisible()) static_cast<QDialog*>(fd)->accept();
      });
      QTest::mouseClick(d->sbSettings, Qt::LeftButton);
      QVERIFY(pick.ran());
      QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), d, kWindowSystemMs);
      activeAfter = true;
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_7);
      typed = d->eMin->text();
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    QCOMPARE(dlg.exec(), int(QDialog::Accepted));
    QVERIFY(helper.ran());
    QVERIFY(activeAfter);
    QCOMPARE(typed, utf8("7"));
    QCOMPARE(w_->LimitMin, 7u);
    QCOMPARE(w_->WordsFile, std::string("world.txt"));
  }

  // --- told to a screen reader --------------------------------------------

  // The input box describes the line to type, and changes with it.
  void inputDescribesTheLine() {
    words("кот\n");
    open();
    start();
    QCOMPARE(described(), utf8("кот"));
    answer(utf8("кот"));
    QCOMPARE(described(), w_->eWord->text());
    QCOMPARE(described(), utf8(" << ввод закончен >> "));
    // Of a huge line, its first ten thousand characters.
    words(std::string(100000, 'a') + "\n");
    start();
    QCOMPARE(described(), QString(10000, QChar('a')) + QChar(0x2026));
  }

  void resultAnnounced_data() {
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("told");
    QTest::newRow("last line") << "last" << utf8("Ввод закончен. ");
    QTest::newRow("Stop") << "stop" << utf8("Ввод прерван. ");
    QTest::newRow("time-out") << "time" << utf8("Время истекло. ");
  }

  // The grade is an alert, told once when the run ends with its grade and
  // how it ended; the clock's ticks raise none.
  void resultAnnounced() {
    QFETCH(QString, end);
    QFETCH(QString, told);
    words("кот\n");
    open();
    w_->LimitMin = 0;
    w_->LimitSec = 3;
    start();
    QList<QLabel*> announced;
    a11y::setAnnounceObserver([&](QLabel* l) { announced << l; });
    w_->TimerTimer();
    w_->TimerTimer();
    if (end == "last") answer(utf8("кот"));
    if (end == "stop") QTest::mouseClick(w_->bbStart, Qt::LeftButton);
    if (end == "time") w_->TimerTimer();
    a11y::setAnnounceObserver(nullptr);
    QAccessibleInterface* grade = QAccessible::queryAccessibleInterface(w_->lblOcenka);
    QCOMPARE(grade->role(), QAccessible::AlertMessage);
    QCOMPARE(grade->text(QAccessible::Name), told + w_->lblOcenka->text());
    QCOMPARE(announced, QList<QLabel*>{w_->lblOcenka});  // once, at the end
  }

  void stepsAnnounced_data() {
    QTest::addColumn<bool>("readable");  // the lines file is there
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("told");
    // The two lines load as дом, кот; the limit is two seconds.
    const QString start = utf8("click Пуск: Стоп. Текущая строка: дом");
    QTest::newRow("to the last line, one wrong")
        << true << QStringList{"click Пуск", "right", "wrong"}
        << QStringList{start, utf8("right: Верно. Текущая строка: кот"),
                       utf8("wrong: Неверно. Ошибок: 1. Ввод закончен. Оценка: 2")};
    QTest::newRow("Stop on its button")
        << true << QStringList{"click Пуск", "click Стоп"}
        << QStringList{start, utf8("click Стоп: Пуск. Ввод прерван. Оценка: 1")};
    QTest::newRow("time up in the input box")
        << true << QStringList{"click Пуск", "tick 1", "tick 2"}
        << QStringList{start, utf8("tick 2: Время истекло. Оценка: 1")};
    QTest::newRow("time up on Stop")
        << true << QStringList{"click Пуск", "focus Стоп", "tick 1", "tick 2"}
        << QStringList{start, utf8("tick 2: Пуск. Время истекло. Оценка: 1")};
    QTest::newRow("empty input") << true << QStringList{"click Пуск", "empty"}
                                 << QStringList{start};
    QTest::newRow("time up behind the warning")
        << true << QStringList{"click Пуск", "tick 1", "empty, a tick in the box"}
        << QStringList{start, utf8("empty, a tick in the box: Время истекло. Оценка: 1")};
    QTest::newRow("no lines file") << false << QStringList{"click Пуск"} << QStringList{};
  }

  // Each step of a run is told once it is done, in one announcement: the
  // new caption of «Пуск»/«Стоп» where it has the focus, whether the answer
  // was right, the next line or the end and its grade. A tick that does not
  // end the run, an empty answer and a failed Start tell nothing.
  void stepsAnnounced() {
    QFETCH(bool, readable);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, told);
    if (readable) words("кот\nдом\n");
    open();
    w_->LimitMin = 0;
    w_->LimitSec = 2;
    QString step;
    QStringList heard;
    a11y::setAnnouncementObserver([&](QWidget* window, const QString& text) {
      QCOMPARE(window, w_.get());
      heard << step + ": " + text;
    });
    BoxCloser boxes;
    for (const QString& s : steps) {
      step = s;
      if (s.startsWith("click"))
        QTest::mouseClick(w_->bbStart, Qt::LeftButton);
      else if (s == "right")
        answer(w_->eWord->text());
      else if (s == "wrong")
        answer(w_->eWord->text() + "x");
      else if (s.startsWith("tick"))
        w_->TimerTimer();
      else if (s.startsWith("focus"))
        w_->bbStart->setFocus(Qt::TabFocusReason);
      else if (s.startsWith("empty")) {
        if (s.contains("tick"))
          boxes.onOpen = [&](QWidget*) {
            while (w_->run().active()) w_->TimerTimer();
          };
        QTest::keyClick(w_->eInput, Qt::Key_Return);
        boxes.onOpen = nullptr;
      }
    }
    a11y::setAnnouncementObserver(nullptr);
    QCOMPARE(heard, told);
    QCOMPARE(boxes.seen.size(), int(steps.filter("empty").size() + (readable ? 0 : 1)));
  }

  // What Orca hears: a notification of the window, named with the text, that
  // is shown and hidden again at once. It is never drawn, never has the
  // focus, and the same one tells every text.
  void announcementIsANotification() {
    open();
    const QImage before = w_->grab().toImage();
    QWidget* focus = QApplication::focusWidget();
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(w_.get());
    const int children = window->childCount();
    const auto notices = [&] {
      QList<QAccessibleInterface*> found;
      for (int i = 0; i < window->childCount(); ++i)
        if (window->child(i)->role() == QAccessible::Notification) found << window->child(i);
      return found;
    };
    QVERIFY(notices().isEmpty());

    a11y::announce(w_.get(), utf8("Верно. Текущая строка: кот"));
    QCOMPARE(notices().size(), 1);
    QAccessibleInterface* notice = notices().first();
    QCOMPARE(notice->text(QAccessible::Name), utf8("Верно. Текущая строка: кот"));
    QCOMPARE(window->childCount(), children + 1);

    // Shown and hidden again by the next one, which takes its place.
    QList<QEvent::Type> shown;
    EventLog log(notice->object(), {QEvent::Show, QEvent::Hide}, &shown);
    a11y::announce(w_.get(), utf8("Неверно. Ошибок: 1"));
    QCOMPARE(shown, (QList<QEvent::Type>{QEvent::Show, QEvent::Hide}));
    QCOMPARE(notices(), QList<QAccessibleInterface*>{notice});
    QCOMPARE(notice->text(QAccessible::Name), utf8("Неверно. Ошибок: 1"));
    QVERIFY(notice->state().invisible);
    QVERIFY(!notice->state().focusable);
    auto* widget = static_cast<QWidget*>(notice->object());
    QVERIFY(widget->geometry().isEmpty());
    QVERIFY(widget->testAttribute(Qt::WA_TransparentForMouseEvents));
    QCOMPARE(QApplication::focusWidget(), focus);
    QCOMPARE(w_->grab().toImage(), before);
  }

  // The About box's links are links to a screen reader, and their press
  // action opens them as a click does.
  void linksExposed() {
    open();
    TfAbout about(w_.get());
    for (auto [label, url] :
         {std::pair{static_cast<QLabel*>(about.lblUrlGo), TfAbout::webSiteUrl()},
          std::pair{static_cast<QLabel*>(about.lblTechSuppGo), TfAbout::supportMailUrl()}}) {
      opened_.clear();
      QAccessibleInterface* a = QAccessible::queryAccessibleInterface(label);
      QVERIFY(a);
      QCOMPARE(a->role(), QAccessible::Link);
      QCOMPARE(a->text(QAccessible::Name), label->text());
      QCOMPARE(a->text(QAccessible::Description), url.toDisplayString());
      QVERIFY(a->actionInterface());
      QVERIFY(
          a->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
      a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
      QCOMPARE(opened_, QList<QUrl>{url});
    }
  }

  // The main window and the help window are frames to a screen reader, named
  // by their titles (Qt's AT-SPI bridge passes the Window role on as a
  // frame, a plain window's client area as a filler); the About box stays a
  // dialog.
  void windowsAreFrames() {
    open();
    for (QWidget* window : {static_cast<QWidget*>(w_.get()),
                            static_cast<QWidget*>(brisklet::HelpWindow::showFor(w_.get()))}) {
      QAccessibleInterface* a = QAccessible::queryAccessibleInterface(window);
      QVERIFY(a);
      QCOMPARE(a->role(), QAccessible::Window);
      QCOMPARE(a->text(QAccessible::Name), window->windowTitle());
    }
    TfAbout about(w_.get());
    QCOMPARE(QAccessible::queryAccessibleInterface(&about)->role(), QAccessible::Dialog);
  }

  // --- long and large text ------------------------------------------------

  void clocksWhole_data() {
    QTest::addColumn<int>("element");
    QTest::addColumn<QString>("text");
    for (auto [name, e] :
         {std::pair{"limit", drill::Element::lblLimit}, std::pair{"time", drill::Element::lblTime}})
      for (const char* t : {"59:59", "1:30:00", "1193046:28:15"})
        QTest::newRow(qPrintable(QString("%1 %2").arg(name, t))) << int(e) << QString(t);
  }

  // A clock of any size is drawn whole inside the group box, clear of its
  // caption and of every other label.
  void clocksWhole() {
    QFETCH(int, element);
    QFETCH(QString, text);
    open();
    const auto e = drill::Element(element);
    w_->setCaption(e, text.toStdString());
    w_->setCaption(drill::Element::lblElapsed, cp1251::fromUtf8("Осталось: 65535"));
    w_->setCaption(drill::Element::lblBdWords, cp1251::fromUtf8("Бд строк: words.txt"));
    QLabel* clock = e == drill::Element::lblLimit ? w_->lblLimit : w_->lblTime;
    QCOMPARE(clock->text(), text);
    QStyleOptionGroupBox opt;
    opt.initFrom(w_->grpInfo);
    opt.text = w_->grpInfo->title();
    const QRect contents = w_->style()->subControlRect(QStyle::CC_GroupBox, &opt,
                                                       QStyle::SC_GroupBoxContents, w_->grpInfo);
    const QList<QLabel*> labels = w_->grpInfo->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    for (QLabel* l : labels) {
      if (l->isHidden()) continue;
      QVERIFY2(contents.contains(l->geometry()), qPrintable(l->objectName()));
      for (QLabel* other : labels)
        if (other != l && !other->isHidden())
          QVERIFY2(!l->geometry().intersects(other->geometry()),
                   qPrintable(l->objectName() + " / " + other->objectName()));
    }
    // Drawn whole: its ink is as wide as its text.
    const QImage img = w_->grab().toImage();
    const QRect area = areaIn(clock);
    const QColor bg = measure(img, area).background;
    QVERIFY(inkWidth(img, area, bg) >= clock->fontMetrics().horizontalAdvance(text) - 2);
  }

  // A long lines-file name is drawn shortened with "…" and whole in its
  // tooltip; it covers nothing, and the run's caption keeps the whole name.
  void longFileNameInTheMainWindow() {
    open();
    const std::string name = cp1251::fromUtf8("Бд строк: ") + std::string(120, 'x') + ".txt";
    const QImage before = w_->grab().toImage().copy(areaIn(w_->lblTimeText));
    w_->setCaption(drill::Element::lblBdWords, name);
    QCOMPARE(w_->caption(drill::Element::lblBdWords), name);
    QCOMPARE(w_->lblBdWords->toolTip(), brisklet::toQt(name));
    QVERIFY(!w_->lblBdWords->geometry().intersects(w_->lblTimeText->geometry()));
    QCOMPARE(w_->grab().toImage().copy(areaIn(w_->lblTimeText)), before);  // «Время:» as it was
    // A short name again has no tooltip.
    w_->setCaption(drill::Element::lblBdWords, cp1251::fromUtf8("Бд строк: a.txt"));
    QCOMPARE(w_->lblBdWords->toolTip(), QString());
    QCOMPARE(w_->lblBdWords->width(),
             w_->lblBdWords->fontMetrics().horizontalAdvance(w_->lblBdWords->text()));
  }

  void longFileNameInTheSettings() {
    open();
    w_->WordsFile = std::string(100, 'y') + ".txt";
    TfSettings dlg(*w_, w_.get(), settingsFolders());
    WhenModal<TfSettings> helper([&](TfSettings* d) {
      QCOMPARE(d->lblWords->text(), QString::fromStdString(w_->WordsFile));
      QCOMPARE(d->lblWords->toolTip(), d->lblWords->text());
      QVERIFY(d->grpWordsDB->rect().adjusted(2, 2, -2, -2).contains(d->lblWords->geometry()));
      // The painted text ends in "…" inside the label.
      const QImage img = d->grab().toImage();
      const QRect area = areaIn(d->lblWords);
      QVERIFY(inkWidth(img, area, measure(img, area).background) <= d->lblWords->width());
      QTest::mouseClick(d->bbOK, Qt::LeftButton);
    });
    QCOMPARE(dlg.exec(), int(QDialog::Accepted));
    QVERIFY(helper.ran());
    QCOMPARE(w_->WordsFile, std::string(100, 'y') + ".txt");  // stored whole
  }

  // --- names the settings cannot hold -------------------------------------

  void unholdableNamesRefused_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("taken");
    QTest::newRow("Cyrillic") << utf8("ёлка.txt") << true;
    QTest::newRow("Latin accent") << utf8("café.txt") << false;
    QTest::newRow("CJK") << utf8("単語.txt") << false;
    QTest::newRow("line feed") << utf8("a\nb.txt") << false;
    QTest::newRow("carriage return") << utf8("a\rb.txt") << false;
  }

  // A name outside Windows-1251 or holding a line end is refused with a
  // message, and the old choice stays.
  void unholdableNamesRefused() {
    QFETCH(QString, name);
    QFETCH(bool, taken);
    open();
    TfSettings dlg(*w_, w_.get(), settingsFolders());
    QList<QMessageBox*> refusals;
    QString refusal, shown;
    WhenModal<TfSettings> helper([&](TfSettings* d) {
      WhenModal<QFileDialog> pick([&](QFileDialog* fd) {
        auto* box = fd->findChild<QLineEdit*>("fileNameEdit");
        box->setText(dir_->filePath(name));
        QTest::keyClick(box, Qt::Key_Return);
      });
      WhenModal<QMessageBox> told([&](QMessageBox* box) {
        refusals << box;
        refusal = box->text();
        QCOMPARE(box->icon(), QMessageBox::Warning);
        QTest::keyClick(box, Qt::Key_Return);
      });
      QTest::mouseClick(d->sbSettings, Qt::LeftButton);
      QVERIFY(pick.ran());
      shown = d->lblWords->text();
      QTest::mouseClick(d->bbOK, Qt::LeftButton);
    });
    dlg.exec();
    QVERIFY(helper.ran());
    QCOMPARE(refusals.size(), taken ? 0 : 1);
    QCOMPARE(shown, taken ? name : utf8("words.txt"));
    QCOMPARE(w_->WordsFile, taken ? brisklet::fromQt(name) : std::string("words.txt"));
    if (!taken) QVERIFY2(refusal.contains(utf8("Windows-1251")), qPrintable(refusal));
  }

  // --- where things are ---------------------------------------------------

  // The outer frame is centred on the screen, under a window manager too
  // (scripts/wm-tests runs this under openbox).
  void centredByTheFrame() {
    open();
    // The window manager frames the window some time after it is mapped,
    // and the window is centred again then.
    if (qEnvironmentVariableIsSet("BRISKLET_WM"))
      QTRY_VERIFY_WITH_TIMEOUT(w_->frameGeometry().height() > w_->height(), kWindowSystemMs);
    const QRect screen = w_->screen()->availableGeometry();
    const auto offCentre = [&] { return w_->frameGeometry().center() - screen.center(); };
    QTRY_VERIFY2_WITH_TIMEOUT(qAbs(offCentre().x()) <= 1 && qAbs(offCentre().y()) <= 1,
                              qPrintable(QString("frame %1,%2 %3x%4, screen centre %5,%6")
                                             .arg(w_->frameGeometry().x())
                                             .arg(w_->frameGeometry().y())
                                             .arg(w_->frameGeometry().width())
                                             .arg(w_->frameGeometry().height())
                                             .arg(screen.center().x())
                                             .arg(screen.center().y())),
                              kWindowSystemMs);
  }

  // --- the sample lines file ----------------------------------------------

  // 15 to 20 short phrases with every letter and the common punctuation, few
  // enough characters for a newcomer to type in the default two minutes.
  void sampleLinesFile() {
    QFile f(QStringLiteral(BRISKLET_WORDS_FILE));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QVERIFY(bytes.endsWith("\r\n"));
    QCOMPARE(bytes.count("\r\n"), bytes.count('\n'));
    QCOMPARE(bytes.count("\r\n"), bytes.count('\r'));
    const QString text = brisklet::toQt(std::string_view(bytes.constData(), size_t(bytes.size())));
    const QStringList lines = text.split(utf8("\r\n"), Qt::SkipEmptyParts);
    QVERIFY2(lines.size() >= 15 && lines.size() <= 20, qPrintable(QString::number(lines.size())));
    qsizetype chars = 0;
    for (const QString& l : lines) {
      QVERIFY2(l.size() <= 30, qPrintable(l));
      chars += l.size();
    }
    QVERIFY2(chars <= 300, qPrintable(QString::number(chars)));  // 2.5 characters a second
    for (QChar c : utf8("абвгдеёжзийклмнопрстуфхцчшщъыьэюя.,!?:;-"))
      QVERIFY2(text.contains(c, Qt::CaseInsensitive), qPrintable(QString(c)));
  }
};

QTEST_MAIN(TestAccess)
#include "test_access.moc"
