// Help and links that always answer: the desktop's CHM viewer when it has
// one, else the program's own help window; a box with the address when
// nothing opens a link.
#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <memory>

#include "app/startup.h"
#include "forms/desktop/contrast.h"
#include "forms/desktop/desktop.h"
#include "forms/windows/help.h"
#include "forms/windows/helpwindow.h"
#include "forms/windows/msgbox.h"
#include "support/windowtest.h"

using brisklet::HelpWindow;

class TestHelp : public QObject {
  Q_OBJECT

  QWidget* owner_ = nullptr;
  QList<QUrl> opened_;
  bool openerWorks_ = true;

  HelpWindow* helpWindow() const {
    return owner_->findChild<HelpWindow*>(QString(), Qt::FindDirectChildrenOnly);
  }

 private slots:
  void initTestCase() { brisklet::setUpApplication(*qApp); }

  void init() {
    owner_ = new QWidget;
    owner_->show();
    opened_.clear();
    openerWorks_ = true;
    desktop::setUrlOpener([this](const QUrl& url) {
      opened_ << url;
      return openerWorks_;
    });
  }

  void cleanup() {
    desktop::setUrlOpener({});
    desktop::setChmViewerFunction({});
    delete owner_;
  }

  void helpChoosesWhereToShowHelp_data() {
    QTest::addColumn<bool>("viewer");
    QTest::addColumn<bool>("fileThere");
    QTest::addColumn<bool>("viewerOpens");
    QTest::addColumn<bool>("handedToViewer");
    QTest::addColumn<bool>("missingBox");
    QTest::addColumn<bool>("ownWindow");
    QTest::newRow("viewer opens the file") << true << true << true << true << false << false;
    QTest::newRow("viewer fails to start") << true << true << false << true << false << true;
    QTest::newRow("file missing") << true << false << true << false << true << true;
    QTest::newRow("no viewer") << false << true << true << false << false << true;
  }

  void helpChoosesWhereToShowHelp() {
    QFETCH(bool, viewer);
    QFETCH(bool, fileThere);
    QFETCH(bool, viewerOpens);
    QFETCH(bool, handedToViewer);
    QFETCH(bool, missingBox);
    QFETCH(bool, ownWindow);
    QTemporaryDir dir;
    const QString chm = dir.filePath("brisklet.chm");
    if (fileThere) {
      QFile f(chm);
      QVERIFY(f.open(QIODevice::WriteOnly));
    }
    desktop::setChmViewerFunction([viewer] { return viewer; });
    openerWorks_ = viewerOpens;

    windowtest::BoxCloser closer;
    desktop::openHelp(chm, owner_);
    QCOMPARE(opened_.size(), handedToViewer ? 1 : 0);
    if (handedToViewer) QCOMPARE(opened_[0], QUrl::fromLocalFile(chm));
    QCOMPARE(closer.seen.size(), missingBox ? 1 : 0);
    if (missingBox) {
      QCOMPARE(closer.seen[0].icon, QMessageBox::Warning);
      QVERIFY(closer.seen[0].text.contains(QString::fromUtf8("Не найден файл справки")));
      QVERIFY(closer.seen[0].text.contains(chm));
    }
    QCOMPARE(helpWindow() != nullptr && helpWindow()->isVisible(), ownWindow);
  }

  void helpWindowShowsThePagesWithTheirContents() {
    HelpWindow* w = HelpWindow::showFor(owner_);
    QCOMPARE(HelpWindow::showFor(owner_), w);  // one window, raised again
    QCOMPARE(w->Page->source(), HelpWindow::startPage());
    // The UTF-8 pages come out as Russian text.
    QVERIFY(w->Page->toPlainText().contains(QString::fromUtf8("тренажёр клавиатуры")));
    QStringList names;
    for (int i = 0; i < w->Contents->count(); ++i) names << w->Contents->item(i)->text();
    QCOMPARE(names,
             QStringList({QString::fromUtf8("Brisklet — тренажёр клавиатуры"),
                          QString::fromUtf8("Как проходит занятие"), QString::fromUtf8("Настройки"),
                          QString::fromUtf8("Оценка и скорость"),
                          QString::fromUtf8("Файл со строками")}));
    QCOMPARE(w->Contents->currentRow(), 0);

    // A contents entry, a link in the page, then back.
    QListWidgetItem* settings = w->Contents->item(2);
    QTest::mouseClick(w->Contents->viewport(), Qt::LeftButton, {},
                      w->Contents->visualItemRect(settings).center());
    QCOMPARE(w->Page->source().fileName(), QString("settings.html"));
    QVERIFY(w->Page->toPlainText().contains(QString::fromUtf8("Настройки")));
    emit w->Page->anchorClicked(QUrl("lines.html"));
    QCOMPARE(w->Page->source().fileName(), QString("lines.html"));
    QCOMPARE(w->Contents->currentRow(), 4);
    QVERIFY(w->Back->isEnabled());
    w->Back->click();
    QCOMPARE(w->Page->source().fileName(), QString("settings.html"));
    QVERIFY(opened_.isEmpty());

    // Another address goes to the desktop.
    emit w->Page->anchorClicked(QUrl("https://www.example.org/"));
    QCOMPARE(opened_, QList<QUrl>{QUrl("https://www.example.org/")});
  }

  // The window closes from the keyboard wherever the focus is in it, with
  // Esc or Ctrl+W, and with its own button; a screen reader hears what its
  // page and its contents are.
  void helpWindowClosesFromTheKeyboard_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QKeySequence>("keys");
    QTest::newRow("Esc in the page") << "Page" << QKeySequence(Qt::Key_Escape);
    QTest::newRow("Esc in the contents") << "Contents" << QKeySequence(Qt::Key_Escape);
    QTest::newRow("Ctrl+W in the page") << "Page" << QKeySequence(Qt::CTRL | Qt::Key_W);
    QTest::newRow("Ctrl+W in the contents") << "Contents" << QKeySequence(Qt::CTRL | Qt::Key_W);
    QTest::newRow("Space on the close button") << "Close" << QKeySequence(Qt::Key_Space);
    QTest::newRow("Enter on the close button") << "Close" << QKeySequence(Qt::Key_Return);
  }

  void helpWindowClosesFromTheKeyboard() {
    QFETCH(QString, focus);
    QFETCH(QKeySequence, keys);
    HelpWindow* w = HelpWindow::showFor(owner_);
    QVERIFY(QTest::qWaitForWindowActive(w));
    auto* close = w->findChild<QPushButton*>("Close");
    QVERIFY(close);
    QCOMPARE(close->text(), QString::fromUtf8("Закрыть"));
    QCOMPARE(QAccessible::queryAccessibleInterface(w->Page)->text(QAccessible::Name),
             QString::fromUtf8("Страница справки"));
    QCOMPARE(QAccessible::queryAccessibleInterface(w->Contents)->text(QAccessible::Name),
             QString::fromUtf8("Содержание"));
    auto* target = w->findChild<QWidget*>(focus);
    QVERIFY(target);
    target->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), target);
    // Other keys leave it open.
    QTest::keyClick(target, Qt::Key_W);
    QTest::keyClick(target, Qt::Key_Escape, Qt::ShiftModifier);
    QVERIFY(w->isVisible());
    QTest::keySequence(target, keys);
    QVERIFY(!w->isVisible());
    QVERIFY(opened_.isEmpty());
  }

  // Under a dark palette the pages' links keep the contrast text needs:
  // the link pixels as drawn, against the page's background.
  void linksReadableInADarkPalette() {
    const QPalette original = QApplication::palette();
    QPalette dark(QColor(238, 238, 236), QColor(53, 53, 53));
    dark.setColor(QPalette::Base, QColor(42, 42, 42));
    dark.setColor(QPalette::Text, QColor(238, 238, 236));
    QApplication::setPalette(dark);
    HelpWindow* w = HelpWindow::showFor(owner_);
    const QImage page = w->Page->viewport()->grab().toImage();
    QApplication::setPalette(original);
    const QColor background(page.pixel(2, 2));
    // The links are the page's only blue: its most readable blue pixel is
    // the core of a link's letters.
    double best = 0;
    for (int y = 0; y < page.height(); ++y)
      for (int x = 0; x < page.width(); ++x) {
        const QColor c(page.pixel(x, y));
        if (c.blue() > c.red() + 60 && c.blue() > c.green() + 30)
          best = qMax(best, a11y::contrast(c, background));
      }
    QVERIFY2(best >= a11y::kReadable, qPrintable(QString::number(best)));
  }

  // Every link of every page, and its style sheet, is compiled in.
  void everyLinkOfThePagesIsThere() {
    static const QRegularExpression href(QStringLiteral("(?:href|src)=\"([^\"#:]+)"));
    for (const char* page :
         {"index.html", "drill.html", "settings.html", "grade.html", "lines.html"}) {
      QFile f(QStringLiteral(":/help/") + page);
      QVERIFY2(f.open(QIODevice::ReadOnly), page);
      const QString text = QString::fromUtf8(f.readAll());
      for (auto it = href.globalMatch(text); it.hasNext();) {
        const QString target = it.next().captured(1);
        QVERIFY2(QFile::exists(QStringLiteral(":/help/") + target),
                 qPrintable(QString("%1 -> %2").arg(page, target)));
      }
    }
  }

  // Each message box is wide enough for the title bar to show its whole
  // title: the title in bold, the interface's font, beside room for the
  // bar's icon and three buttons, a line and a half each. The error box of
  // a short message was narrower, and its title was cut to "Bri… 0.0".
  void boxesAreWideEnoughForTheirTitles() {
    windowtest::BoxCloser closer;
    QStringList narrow;
    closer.onOpen = [&](QWidget* box) {
      QFont bold = box->font();
      bold.setBold(true);
      const QFontMetrics fm(bold);
      const int needed = fm.horizontalAdvance(box->windowTitle()) + 6 * fm.height();
      if (box->width() < needed)
        narrow << QString("%1: %2 < %3").arg(box->windowTitle()).arg(box->width()).arg(needed);
    };
    brisklet::showErrorBox(owner_, "File not found");
    brisklet::showErrorBox(owner_, "1");
    brisklet::showWarningBox(owner_, "x", cp1251::fromUtf8("Внимание, файл"));
    brisklet::showPlainBox("1");
    openerWorks_ = false;
    desktop::openUrl(QUrl("mailto:a@b"), owner_);
    QTemporaryDir dir;
    desktop::setChmViewerFunction([] { return true; });
    desktop::openHelp(dir.filePath("brisklet.chm"), owner_);
    QCOMPARE(closer.seen.size(), 6);
    QVERIFY2(narrow.isEmpty(), qPrintable(narrow.join("; ")));
  }

  void linkNothingOpensShowsTheAddress_data() {
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QString>("shown");
    QTest::newRow("web") << QUrl("https://www.example.org/brisklet/")
                         << "https://www.example.org/brisklet/";
    QTest::newRow("mail") << QUrl("mailto:support@example.org?subject=Brisklet")
                          << "support@example.org";
  }

  void linkNothingOpensShowsTheAddress() {
    QFETCH(QUrl, url);
    QFETCH(QString, shown);
    openerWorks_ = false;
    QString inField;
    bool readOnly = false;
    windowtest::BoxCloser closer;
    closer.onOpen = [&](QWidget* w) {
      if (auto* field = w->findChild<QLineEdit*>("address")) {
        inField = field->text();
        readOnly = field->isReadOnly();
      }
    };
    QVERIFY(!desktop::openUrl(url));
    QCOMPARE(closer.seen.size(), 1);
    QVERIFY(closer.seen[0].closedByEnter);
    QCOMPARE(inField, shown);
    QVERIFY(readOnly);

    // When the desktop takes it, nothing is shown.
    openerWorks_ = true;
    QVERIFY(desktop::openUrl(url));
    QCOMPARE(closer.seen.size(), 1);
  }
};

QTEST_MAIN(TestHelp)
#include "test_help.moc"
