// Times what a user does in the real main window, each action measured from
// its start to the end of the window's repaint (for a box: to its first
// paint), with the resident memory around the line list and, for a long
// list, the time until its last rows are broken.
//   window_bench list N        N short lines: Start, Next, tick, Stop, the
//                              statistics box, the two dialogs, the line list
//   window_bench line KIND MB  one line of MB megabytes (KIND spaces: words;
//                              run: no space; tabs: tabs only; fields: words
//                              between tabs; mixed: all of these): Start,
//                              hover, paste, keys and a click in the input
//                              box, Next, the line list
//   window_bench tabs N        one line of N tabs (the same steps)
//   window_bench mistakes MB [N]  two lines of MB megabytes that differ in
//                              a few places (or N letters replaced, spread
//                              evenly), answered wrong: Ctrl+Alt+X to the
//                              first paint of the mistakes review, beside
//                              the line list box of the same run
//   window_bench review N [serve]  N wrong answers of lines of some 120
//                              characters, each with a slip or two: Ctrl+Alt+X
//                              to the first paint of the mistakes review; with
//                              serve, prints "ready WINDOW" (the main window's
//                              X id) and goes on answering until it is closed,
//                              for bench/review-on-x to time from outside
//   window_bench grab DIR N    pictures of the line list box of N lines
//   window_bench load FILE     one Start on FILE, timed from the click to the
//                              run's start: "load_ms T" (bench/compare-window-load
//                              sets it against load_lines)
// Offscreen unless QT_QPA_PLATFORM says otherwise.
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QHelpEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolTip>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/startup.h"
#include "bench/measure.h"
#include "forms/qttext.h"
#include "forms/widgets/linelistview.h"
#include "forms/windows/frmAbout.h"
#include "forms/windows/frmMain.h"
#include "forms/windows/frmSettings.h"

namespace {

using bench::residentKib;
double now() { return bench::monotonicSeconds(); }

// Seconds from `action` to the end of the window's repaint.
double timed(QWidget& w, const std::function<void()>& action) {
  const double t0 = now();
  action();
  w.repaint();
  QApplication::processEvents();
  return now() - t0;
}

// Seconds from `open` to the end of the first paint of the modal box it
// opens; the box is then closed. `whileOpen` runs once it has painted.
class ModalTimer : public QObject {
 public:
  double seconds = -1;
  std::function<void(QWidget*)> whileOpen;

  double run(const std::function<void()>& open) {
    seconds = -1;
    painted_ = false;
    QApplication::instance()->installEventFilter(this);
    start_ = now();
    open();
    QApplication::instance()->removeEventFilter(this);
    return seconds;
  }

  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() != QEvent::Paint || painted_) return false;
    auto* w = qobject_cast<QWidget*>(o);
    QWidget* box = w ? w->window() : nullptr;
    if (!box || box != QApplication::activeModalWidget()) return false;
    painted_ = true;
    QTimer::singleShot(0, box, [this, box] {
      seconds = now() - start_;
      if (whileOpen) whileOpen(box);
      if (auto* d = qobject_cast<QDialog*>(box)) d->done(0);
    });
    return false;
  }

  double started() const { return start_; }

 private:
  double start_ = 0;
  bool painted_ = false;
};

struct Stats {
  double median, max;
};

Stats statsOf(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v[v.size() / 2], v.back()};
}

void print(const char* what, double s) { std::printf("  %-34s %9.4f s\n", what, s); }
void print(const char* what, Stats s) {
  std::printf("  %-34s %9.4f s median %9.4f s max\n", what, s.median, s.max);
}

class Bench {
 public:
  Bench(int& argc, char** argv) : app_(argc, argv) { brisklet::setUpApplication(app_); }

  void writeFile(const std::string& bytes) {
    std::ofstream f((dir_.path() + "/words.txt").toStdString(), std::ios::binary);
    f.write(bytes.data(), std::streamsize(bytes.size()));
  }

  // The lines file is `file`, through a link in the window's folder.
  bool linkFile(const QString& file) { return QFile::link(file, dir_.path() + "/words.txt"); }

  TfMain& open() {
    w_ = std::make_unique<TfMain>((dir_.path() + '/').toStdString());
    fMain = w_.get();
    fSettings = new TfSettings(*w_, w_.get(), w_->folders());
    fAbout = new TfAbout(w_.get());
    w_->show();
    while (!w_->windowHandle() || !w_->windowHandle()->isExposed())
      QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QApplication::processEvents();
    return *w_;
  }

  double start() {
    const long before = residentKib();
    const double s = timed(*w_, [this] { w_->bbStart->click(); });
    w_->Timer->stop();
    std::printf("  %-34s %9.4f s  resident +%ld kB\n", "Start (allowed to take longer)", s,
                residentKib() - before);
    return s;
  }

  void lineList(int times) {
    ModalTimer box;
    const long before = residentKib();
    long open = 0;
    std::vector<double> t, all;
    box.whileOpen = [&](QWidget* b) {
      // The rows left to break once the box shows, between events.
      if (auto* view = b->findChild<brisklet::LineListView*>()) {
        while (view->rowsPending()) QApplication::processEvents();
        all.push_back(now() - box.started());
      }
      open = std::max(open, residentKib());
    };
    for (int i = 0; i < times; ++i) {
      t.push_back(box.run([this] { w_->N1->trigger(); }));
      if (i == 0) print("line list, first showing", t[0]);
    }
    print("line list", statsOf(t));
    if (!all.empty()) print("line list, all rows broken", statsOf(all));
    const long after = residentKib();
    std::printf("  %-34s %9ld kB before, %ld kB open, %ld kB after closing (%+.1f %%)\n",
                "line list memory", before, open, after,
                100.0 * double(after - before) / double(before));
  }

  void hoverAndType() {
    QWidget* word = w_->eWord;
    const QPoint at = word->rect().center();
    const double hover = timed(*w_, [&] {
      QHelpEvent e(QEvent::ToolTip, at, word->mapToGlobal(at));
      QApplication::sendEvent(word, &e);
      for (QWidget* tip : QApplication::topLevelWidgets())
        if (tip->inherits("QTipLabel") && tip->isVisible()) tip->repaint();
    });
    print("hover over the line (tooltip)", hover);
    for (QWidget* tip : QApplication::topLevelWidgets())
      if (tip->inherits("QTipLabel") && tip->isVisible()) {
        const QRect screen = tip->screen()->availableGeometry();
        std::printf("  %-34s %d x %d px on a %d x %d screen, %lld characters\n", "tooltip",
                    tip->width(), tip->height(), screen.width(), screen.height(),
                    (long long)QToolTip::text().size());
      }
    QToolTip::hideText();

    const QString line = brisklet::toQt(w_->caption(drill::Element::eWord));
    QApplication::clipboard()->setText(line);
    const double paste =
        timed(*w_, [&] { sendKeyClick(w_->eInput, Qt::Key_Insert, Qt::ShiftModifier); });
    std::printf("  %-34s %9.4f s  (%lld characters in the box)\n", "paste (Shift+Insert)", paste,
                (long long)w_->eInput->text().size());
    const double key = timed(*w_, [&] {
      sendKeyClick(w_->eInput, Qt::Key_End, Qt::NoModifier);
      sendKeyClick(w_->eInput, Qt::Key_Backspace, Qt::NoModifier);
      sendKeyClick(w_->eInput, Qt::Key_Backspace, Qt::NoModifier);
    });
    print("End, two Backspaces", key);
    auto keys = [this](std::initializer_list<std::pair<Qt::Key, Qt::KeyboardModifiers>> list) {
      return timed(*w_, [&] {
        for (auto [k, mods] : list) sendKeyClick(w_->eInput, k, mods);
      });
    };
    print("Home, End", keys({{Qt::Key_Home, {}}, {Qt::Key_End, {}}}));
    print("Ctrl+Left, Ctrl+Right",
          keys({{Qt::Key_Left, Qt::ControlModifier}, {Qt::Key_Right, Qt::ControlModifier}}));
    const double click = timed(*w_, [this] {
      const QPoint middle = w_->eInput->rect().center();
      const QPoint global = w_->eInput->mapToGlobal(middle);
      QMouseEvent press(QEvent::MouseButtonPress, middle, global, Qt::LeftButton, Qt::LeftButton,
                        {});
      QApplication::sendEvent(w_->eInput, &press);
      QMouseEvent release(QEvent::MouseButtonRelease, middle, global, Qt::LeftButton, {}, {});
      QApplication::sendEvent(w_->eInput, &release);
    });
    print("click in the box", click);
    print("Shift+Home, Shift+End (selects)",
          keys({{Qt::Key_Home, Qt::ShiftModifier}, {Qt::Key_End, Qt::ShiftModifier}}));
    print("Ctrl+Insert (copies the selection)", keys({{Qt::Key_Insert, Qt::ControlModifier}}));
    print("Shift+Home, Delete", keys({{Qt::Key_Home, Qt::ShiftModifier}, {Qt::Key_Delete, {}}}));
    w_->eInput->setText(line);
    const double next = timed(*w_, [&] { w_->bbNext->click(); });
    std::printf("  %-34s %9.4f s  (%s)\n", "Next (compares the line)", next,
                qPrintable(w_->lblCorrect->text()));
  }

  // What a list of many lines costs at each step.
  void listSteps() {
    std::vector<double> next, tick;
    for (int i = 0; i < 21; ++i) {
      w_->eInput->setText(i % 2 ? QStringLiteral("wrong")
                                : brisklet::toQt(w_->caption(drill::Element::eWord)));
      next.push_back(timed(*w_, [this] { w_->bbNext->click(); }));
      tick.push_back(timed(*w_, [this] { w_->TimerTimer(); }));
    }
    print("Next", statsOf(next));
    print("tick", statsOf(tick));
    ModalTimer box;
    print("statistics box during the run", box.run([this] { w_->sbStatsClick(); }));
    print("settings dialog", box.run([this] { w_->sbSettings->click(); }));
    print("About box", box.run([this] { w_->sbAbout->click(); }));
    print("Stop", timed(*w_, [this] { w_->bbStart->click(); }));
    print("statistics box", box.run([this] { w_->sbStats->click(); }));
  }

  // The line shown answered with slips: with `spread` 0 a letter replaced
  // in the middle, one missed near the end and one added at the end; else
  // `spread` letters replaced at even steps.
  void answerWithSlips(size_t spread) {
    std::string typed = w_->caption(drill::Element::eWord);
    if (spread == 0) {
      typed[typed.size() / 2] = '#';
      typed.erase(typed.size() * 9 / 10, 1);
      typed += 'x';
    } else {
      for (size_t i = 0; i < spread; ++i) typed[typed.size() / spread * i + 1] = '#';
    }
    w_->eInput->setText(brisklet::toQt(typed));
    const double next = timed(*w_, [&] { w_->bbNext->click(); });
    std::printf("  %-34s %9.4f s  (%s)\n", "Next (a wrong answer)", next,
                qPrintable(w_->lblErrors->text()));
  }

  void mistakes(int times) {
    ModalTimer box;
    std::vector<double> t;
    for (int i = 0; i < times; ++i)
      // What the window's shortcut calls: a key event sent straight to a
      // widget passes the shortcut by.
      t.push_back(box.run([this] { w_->showMistakes(); }));
    print("mistakes review (Ctrl+Alt+X)", statsOf(t));
  }

  // `n` wrong answers, each the line shown with a letter replaced and, in
  // every other one, a letter missed; events are handled between batches,
  // as between a user's answers.
  void answerWrong(long n) {
    const double t0 = now();
    for (long i = 0; i < n && w_->run().active(); ++i) {
      std::string typed = w_->caption(drill::Element::eWord);
      typed[size_t(i) % typed.size()] = '#';
      if (i % 2 && typed.size() > 2) typed.erase(typed.size() / 2, 1);
      w_->eInput->setText(brisklet::toQt(typed));
      w_->bbNext->click();
      if (i % 256 == 255) QApplication::processEvents();
    }
    QApplication::processEvents();
    std::printf("  %-34s %9.4f s  (%s)\n", "the wrong answers", now() - t0,
                qPrintable(w_->lblErrors->text()));
  }

  TfMain& window() { return *w_; }

  void grab(const QString& dir) {
    ModalTimer box;
    // At its first paint, its parts maybe still pending, and once they are
    // all written and broken.
    box.whileOpen = [&](QWidget* b) {
      auto* view = b->findChild<brisklet::LineListView*>();
      std::printf("  line list grabbed with rows %s\n",
                  view && view->rowsPending() ? "pending" : "all broken");
      b->grab().save(dir + "/linelist.png");
      while (view && view->rowsPending()) QApplication::processEvents();
      b->grab().save(dir + "/linelist-done.png");
    };
    box.run([this] { w_->N1->trigger(); });
    box.whileOpen = [&](QWidget* b) {
      sendKeyClick(b->focusWidget(), Qt::Key_End, Qt::ControlModifier);
      sendKeyClick(b->focusWidget(), Qt::Key_A, Qt::ControlModifier);
      b->grab().save(dir + "/linelist-end.png");
    };
    box.run([this] { w_->N1->trigger(); });
    w_->grab().save(dir + "/main.png");
  }

 private:
  static void sendKeyClick(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods) {
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods);
    QApplication::sendEvent(w, &release);
  }

  QApplication app_;
  QTemporaryDir dir_;
  std::unique_ptr<TfMain> w_;
};

// `n` lines of some 120 characters, each its own.
std::string reviewLines(long n) {
  const char* words[] = {"lorem", "ipsum", "dolor", "sit", "amet", "consectetur", "adipiscing"};
  std::string file;
  for (long i = 0; i < n; ++i) {
    std::string line = "line" + std::to_string(i);
    for (auto k = size_t(i); line.size() < 120; k = k * 7 + 3)
      line += std::string(" ") + words[k % 7];
    file += line + "\r\n";
  }
  return file;
}

std::string shortLines(long n) {
  std::string file;
  for (long i = 0; i < n; ++i) file += "word" + std::to_string(i) + "\r\n";
  return file;
}

// One line of about `bytes` bytes of the given shape.
std::string hugeLine(const std::string& kind, size_t bytes) {
  std::string line;
  line.reserve(bytes + 16);
  const char* words[] = {"lorem", "ipsum", "dolor", "sit", "amet"};
  for (size_t i = 0; line.size() < bytes; ++i) {
    if (kind == "run") {
      line += char('a' + i % 26);
    } else if (kind == "tabs") {
      line += '\t';
    } else {
      line += words[i % 5];
      if (kind == "spaces")
        line += ' ';
      else if (kind == "fields")
        line += '\t';
      else
        line += "  \t x"[i % 5];
    }
  }
  return line + "\r\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "list" && argc > 2) {
    const long n = std::atol(argv[2]);
    Bench b(argc, argv);
    b.writeFile(shortLines(n));
    b.open();
    std::printf("window with %ld short lines\n", n);
    b.lineList(1);  // before any Start: the empty list
    b.start();
    b.lineList(7);
    b.listSteps();
    return 0;
  }
  if ((mode == "line" && argc > 3) || (mode == "tabs" && argc > 2)) {
    const std::string kind = mode == "tabs" ? "tabs" : argv[2];
    const size_t bytes =
        mode == "tabs" ? size_t(std::atol(argv[2])) : size_t(std::atof(argv[3]) * 1e6);
    Bench b(argc, argv);
    b.writeFile(hugeLine(kind, bytes));
    b.open();
    std::printf("window with one line of %zu bytes (%s)\n", bytes, kind.c_str());
    b.start();
    b.hoverAndType();
    b.lineList(3);
    return 0;
  }
  if (mode == "mistakes" && argc > 2) {
    const size_t bytes = size_t(std::atof(argv[2]) * 1e6);
    if (bytes < 16) return 2;
    Bench b(argc, argv);
    b.writeFile(hugeLine("spaces", bytes));
    b.open();
    const size_t spread = argc > 3 ? size_t(std::atol(argv[3])) : 0;
    std::printf("mistakes review of two lines of %zu bytes, %zu slips spread\n", bytes, spread);
    b.start();
    b.answerWithSlips(spread);
    b.lineList(7);
    b.mistakes(7);
    return 0;
  }
  if (mode == "review" && argc > 2) {
    const long n = std::atol(argv[2]);
    const bool serve = argc > 3 && std::string(argv[3]) == "serve";
    Bench b(argc, argv);
    b.writeFile(reviewLines(n + 1));  // the run goes on after the last answer
    TfMain& w = b.open();
    std::printf("mistakes review of %ld wrong answers\n", n);
    b.start();
    b.answerWrong(n);
    if (!serve) {
      b.mistakes(7);
      return 0;
    }
    w.activateWindow();
    w.eInput->setFocus();
    std::printf("ready %llu\n", (unsigned long long)w.winId());
    std::fflush(stdout);
    return QApplication::exec();
  }
  if (mode == "load" && argc > 2) {
    const QString file = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    Bench b(argc, argv);
    if (!b.linkFile(file)) {
      std::fprintf(stderr, "window_bench: cannot link %s\n", argv[2]);
      return 1;
    }
    TfMain& w = b.open();
    const double t0 = now();
    w.bbStart->click();
    const double took = now() - t0;
    w.Timer->stop();
    if (!w.run().active()) {
      std::fprintf(stderr, "window_bench: the run did not start\n");
      return 1;
    }
    std::printf("lines %zu load_ms %.3f\n", w.run().lines().Count(), took * 1000);
    return 0;
  }
  if (mode == "grab" && argc > 3) {
    Bench b(argc, argv);
    b.writeFile(shortLines(std::atol(argv[3])));
    b.open();
    b.start();
    b.grab(QString::fromLocal8Bit(argv[2]));
    return 0;
  }
  std::fprintf(stderr,
               "usage: window_bench list N | line spaces|run|tabs|fields|mixed MB | tabs N | "
               "mistakes MB [N] | review N [serve] | "
               "grab DIR N | load FILE\n");
  return 2;
}
