// The settings dialog's copy of a lines file into the lines folder, as a
// user makes it: copy_bench FILE shows the dialog of a system install whose
// home is a fresh temporary folder, chooses FILE in its open dialog, agrees
// to the copy and clicks OK. Before the click a small window titled
// "copy-bench" shows, and goes when the click has been handled, so that a
// client outside the process times the dialog's answers through exactly
// the copy (x_answer --gone copy-bench, bench/compare-copy); with
// $COPY_BENCH_GO set, the click waits until a file of that name exists,
// which the client makes once it pings. Prints "dialog ID" (its X window)
// once the marker shows, then "copy_ms T ok|failed".
//   copy_bench --stale FILE  moves FILE into the lines folder as the new file
// of a killed copy, then shows the dialog, the marker shown from just before
// until a second after FILE's name is gone (or 5 s have passed); prints
// "window ID" (the dialog's owner, which the same thread serves), then
// "stale_ms T removed|kept".
//   copy_bench --cancel FILE  copies as without it, but clicks the progress
// box's «Отмена» once a quarter is copied; prints "cancel_ms T OUTCOME",
// T from the click to the end of OK's handling, OUTCOME "clean" when the
// dialog stayed and the lines folder holds nothing, "left" when it holds
// something, "no box" (T -1) when no box showed to cancel.
// With $COPY_BENCH_GRAB set, the dialog with the copy's progress box over it
// is drawn into that PNG file once the box shows.
// Built against any version of the dialog: it uses only what every one has.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <memory>

#include "app/startup.h"
#include "drill/drillsettings.h"
#include "forms/windows/frmSettings.h"
#include "settings/folders.h"

namespace {

// The dialog that OK leaves shown, so that the pings sent during the click
// are answered: Qt answers none for a window it has hidden since. Its
// result is kept for the real close, later.
class BenchSettings : public TfSettings {
 public:
  using TfSettings::TfSettings;
  int result = -1;
  void done(int r) override {
    if (result < 0) result = r;
  }
  void close() { TfSettings::done(result < 0 ? Rejected : result); }
};

// Waits, handling events, until `done` says so.
template <class Done>
void waitFor(Done done) {
  while (!done()) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const bool stale = argc == 3 && QByteArray(argv[1]) == "--stale";
  const bool cancel = argc == 3 && QByteArray(argv[1]) == "--cancel";
  if (argc != 2 && !stale && !cancel) {
    std::fprintf(stderr, "usage: copy_bench [--stale|--cancel] FILE\n");
    return 2;
  }
  brisklet::setUpApplication(app);
  const QString file = QString::fromLocal8Bit(argv[argc - 1]);
  QTemporaryDir home;
  if (!home.isValid()) return 1;
  QWidget owner;
  owner.setWindowTitle("bench owner");
  owner.resize(400, 300);
  owner.show();
  drill::DrillSettings drillSettings;
  BenchSettings dlg(
      drillSettings, &owner,
      settings::systemInstall("/nonexistent/share/brisklet/",
                              {QFile::encodeName(home.path()).toStdString(), "", ""}));
  QWidget marker;
  marker.setWindowTitle("copy-bench");
  marker.resize(40, 20);
  marker.move(900, 0);

  const QString go = qEnvironmentVariable("COPY_BENCH_GO");
  const auto showMarker = [&](QWidget& pinged) {
    marker.show();
    waitFor([&] { return marker.windowHandle() && marker.windowHandle()->isExposed(); });
    std::printf("window %llu\n", static_cast<unsigned long long>(pinged.winId()));
    std::fflush(stdout);
    if (!go.isEmpty()) waitFor([&] { return QFile::exists(go); });
  };

  if (stale) {
    const QString lines = home.filePath(".local/share/brisklet");
    const QString killed = lines + "/.brisklet-copy-99999999999-0";
    if (!QDir().mkpath(lines) || !QFile::rename(file, killed)) return 1;
    waitFor([&] { return owner.windowHandle() && owner.windowHandle()->isExposed(); });
    showMarker(owner);
    QElapsedTimer timer;
    timer.start();
    double staleMs = -1;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      const bool gone = !QFile::exists(killed);
      if (!gone && timer.elapsed() < 5000) return;
      if (gone) staleMs = double(timer.nsecsElapsed()) / 1e6;
      poll.stop();
      // The name goes first; the system frees the file's room after, which
      // the pings go on through.
      QTimer::singleShot(gone ? 1000 : 0, &marker, &QWidget::hide);
      QTimer::singleShot(gone ? 2000 : 1000, &dlg, [&] { dlg.close(); });
    });
    poll.start(1);
    dlg.exec();
    std::printf("stale_ms %.0f %s\n", staleMs, staleMs >= 0 ? "removed" : "kept");
    return 0;
  }

  double copyMs = -1;
  bool copied = false;
  QTimer drive;
  drive.setSingleShot(true);
  QObject::connect(&drive, &QTimer::timeout, [&] {
    // The open dialog and the question, answered as soon as they show.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
      QWidget* w = QApplication::activeModalWidget();
      if (auto* fd = qobject_cast<QFileDialog*>(w)) {
        auto* name = fd->findChild<QLineEdit*>("fileNameEdit");
        name->setText(file);
        QMetaObject::invokeMethod(fd, "accept");
      } else if (auto* box = qobject_cast<QMessageBox*>(w)) {
        if (box->defaultButton() != nullptr) box->defaultButton()->click();
      }
    });
    answer.start(20);
    dlg.sbSettingsClick();
    showMarker(dlg);
    QElapsedTimer timer;
    timer.start();
    // The dialog with the progress box over it, as they stand on the screen.
    QTimer grab;
    const QString picture = qEnvironmentVariable("COPY_BENCH_GRAB");
    QObject::connect(&grab, &QTimer::timeout, [&] {
      auto* box = dlg.findChild<QDialog*>("LoadProgress");
      if (box == nullptr || !box->isVisible()) return;
      grab.stop();
      const QRect area = dlg.geometry().united(box->geometry()).adjusted(-20, -20, 20, 20);
      QImage image(area.size(), QImage::Format_RGB32);
      image.fill(owner.palette().color(QPalette::Window).darker(120));
      QPainter painter(&image);
      painter.drawPixmap(dlg.geometry().topLeft() - area.topLeft(), dlg.grab());
      painter.drawPixmap(box->geometry().topLeft() - area.topLeft(), box->grab());
      painter.end();
      image.save(picture);
    });
    if (!picture.isEmpty()) grab.start(20);
    // «Отмена» once a quarter of the file is copied.
    QTimer stop;
    QElapsedTimer sinceStop;
    QObject::connect(&stop, &QTimer::timeout, [&] {
      auto* box = dlg.findChild<QDialog*>("LoadProgress");
      auto* bar = box ? box->findChild<QProgressBar*>("pbLoad") : nullptr;
      if (bar == nullptr || !box->isVisible() || bar->value() < bar->maximum() / 4) return;
      stop.stop();
      sinceStop.start();
      box->findChild<QPushButton*>("bbCancel")->click();
    });
    if (cancel) stop.start(5);
    // A failure's box is answered too.
    dlg.bbOKClick();
    copyMs = double((cancel ? sinceStop : timer).nsecsElapsed()) / 1e6;
    if (cancel && !sinceStop.isValid()) copyMs = -1;
    answer.stop();
    copied = dlg.result == QDialog::Accepted;
    marker.hide();
    QTimer::singleShot(1000, &dlg, [&] { dlg.close(); });
  });
  QTimer::singleShot(0, &dlg, [&] { drive.start(300); });
  // The dialog's window goes on answering for a second after the copy,
  // until the outside client has seen the marker go.
  dlg.exec();
  if (cancel) {
    const QStringList left = QDir(home.filePath(".local/share/brisklet"))
                                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    const char* outcome = copyMs < 0 ? "no box" : !left.isEmpty() || copied ? "left" : "clean";
    std::printf("cancel_ms %.0f %s\n", copyMs, outcome);
    return 0;
  }
  std::printf("copy_ms %.0f %s\n", copyMs, copied ? "ok" : "failed");
  return copied ? 0 : 1;
}
