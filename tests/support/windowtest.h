// Helpers for the window tests: typing any character, and a closer for the
// modal boxes the window opens.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "drill/cp1251.h"
#include "forms/desktop/desktop.h"
#include "forms/widgets/linelistview.h"

namespace windowtest {

// QTest::keyClicks aborts on non-ASCII text in Qt 6.4: send each character
// as the text of a key event.
inline void typeText(QWidget* w, const QString& text, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  for (QChar ch : text) {
    const auto key = Qt::Key(ch.toUpper().unicode());
    QTest::sendKeyEvent(QTest::Press, w, key, QString(ch), mods);
    QTest::sendKeyEvent(QTest::Release, w, key, QString(ch), mods);
  }
}

// The test program's own folder, ending in '/': where the settings dialog's
// open dialog starts in the tests, away from the lines files a test writes.
inline std::string programFolder() {
  return QFile::encodeName(QCoreApplication::applicationDirPath() + '/').toStdString();
}

// Every address the program opens goes into `opened`, taken as by a desktop
// that opens anything, with nothing asked of xdg-mime, until the opener is
// reset.
inline void recordOpens(QList<QUrl>& opened) {
  desktop::setUrlOpener([&opened](const QUrl& url) {
    opened << url;
    return true;
  });
}

// An owner for a dialog in place of the main window: its size, at a known
// place, shown and active.
inline void showStandInMainWindow(std::unique_ptr<QWidget>& main) {
  main = std::make_unique<QWidget>();
  main->setFixedSize(345, 178);
  main->move(400, 300);
  main->show();
  QVERIFY(QTest::qWaitForWindowActive(main.get()));
}

// Writes `bytes` to `path` as they are.
inline bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The file's bytes; empty when there is none.
inline QByteArray contents(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes `utf8` to `path` as the program's Windows-1251 bytes.
inline bool writeCp1251(const QString& path, std::string_view utf8) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  const std::string bytes = cp1251::fromUtf8(utf8);
  return f.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
         static_cast<qint64>(bytes.size());
}

// Columns from the first to the last in `area` of `img` that hold a pixel
// `isInk` takes for ink; 0 when none does.
inline int inkWidth(const QImage& img, const QRect& area, const std::function<bool(QRgb)>& isInk) {
  int first = -1, last = -1;
  const QRect r = area.intersected(img.rect());
  for (int x = r.left(); x <= r.right(); ++x)
    for (int y = r.top(); y <= r.bottom(); ++y)
      if (isInk(img.pixel(x, y))) {
        if (first < 0) first = x;
        last = x;
        break;
      }
  return first < 0 ? 0 : last - first + 1;
}

struct SeenBox {
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QStringList buttons;
  bool scrolls = false;  // the long-text box
  bool closedByEnter = true;
};

// Watches for modal boxes while alive: records each one, runs `onOpen`
// while it is open (clock ticks, for instance), then presses Enter on it.
class BoxCloser : public QObject {
 public:
  std::function<void(QWidget*)> onOpen;
  QList<SeenBox> seen;

  BoxCloser() {
    connect(&timer_, &QTimer::timeout, this, &BoxCloser::poll);
    timer_.start(2);
  }

 private:
  void poll() {
    QWidget* w = QApplication::activeModalWidget();
    if (!w || w->property("seenByCloser").toBool()) return;
    w->setProperty("seenByCloser", true);
    SeenBox box;
    box.title = w->windowTitle();
    if (auto* m = qobject_cast<QMessageBox*>(w)) {
      box.text = m->text();
      box.icon = m->icon();
      for (QAbstractButton* b : m->buttons()) box.buttons << b->text();
    } else if (auto* view = w->findChild<brisklet::LineListView*>()) {
      box.text = view->text();
      box.scrolls = true;
      for (QPushButton* b : w->findChildren<QPushButton*>()) box.buttons << b->text();
    }
    if (onOpen) onOpen(w);
    QTest::keyClick(w, Qt::Key_Return);
    if (w->isVisible()) {
      box.closedByEnter = false;
      w->close();
    }
    seen << box;
  }

  QTimer timer_;
};

// Runs `action` once on the first window of type T that is the active modal
// one while the test waits in a modal loop (Qt's ExecCloseHelper pattern).
// It waits for the window to be activated too, so that keys typed by the
// action act on the focused control as a user's would.
// A window the action leaves open is closed, so that a failing test cannot
// hang in exec().
template <class T>
class WhenModal : public QObject {
 public:
  explicit WhenModal(std::function<void(T*)> action) : action_(std::move(action)) {
    connect(&timer_, &QTimer::timeout, this, &WhenModal::poll);
    timer_.start(2);
  }
  bool ran() const { return ran_; }
  bool leftOpen() const { return leftOpen_; }

 private:
  void poll() {
    auto* w = qobject_cast<T*>(QApplication::activeModalWidget());
    // A dialog counts as active for QTest while its owner still is: wait
    // for the real activation, so that keys reach the focused control.
    if (ran_ || w == nullptr || QApplication::activeWindow() != w) return;
    ran_ = true;
    timer_.stop();
    action_(w);
    if (w->isVisible()) {
      leftOpen_ = true;
      w->close();
    }
  }

  std::function<void(T*)> action_;
  QTimer timer_;
  bool ran_ = false;
  bool leftOpen_ = false;
};

// Answers the message boxes that open while it lives, one after another:
// each is recorded, then the button whose text is the next of `answers` is
// clicked. A box beyond the answers, or without that button, is closed, so
// that a failing test cannot hang.
class Answers : public QObject {
 public:
  struct Box {
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    QString defaultButton;
  };
  QList<Box> seen;

  explicit Answers(QStringList answers) : answers_(std::move(answers)) {
    connect(&timer_, &QTimer::timeout, this, &Answers::poll);
    timer_.start(2);
  }

 private:
  void poll() {
    auto* m = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (m == nullptr || m->property("answered").toBool() || QApplication::activeWindow() != m)
      return;
    m->setProperty("answered", true);
    Box box{m->text(), m->icon(), {}, m->defaultButton() ? m->defaultButton()->text() : QString()};
    QAbstractButton* chosen = nullptr;
    const QString answer = answers_.value(seen.size());
    for (QAbstractButton* b : m->buttons()) {
      box.buttons << b->text();
      if (b->text() == answer) chosen = b;
    }
    seen << box;
    if (chosen != nullptr)
      chosen->click();
    else
      m->close();
  }

  QStringList answers_;
  QTimer timer_;
};

}  // namespace windowtest
