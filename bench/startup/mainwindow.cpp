// The program's own start-up (application set-up, fMain created with its
// settings, shown), reporting its first paint like the bare window.
//   startup_main LAUNCH_NS                 start-up
//   startup_main --list-report LINES       seconds to show the line list of LINES lines
#include <QDialog>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QWindow>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <vector>

#include "app/startup.h"
#include "forms/windows/frmMain.h"
#include "probe.h"

namespace {

// Times Ctrl+Alt+Z in the input box until the box has painted its text.
class ReportTimer : public QObject {
 public:
  double seconds = 0;
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Paint && !painted_) {
      auto* w = qobject_cast<QWidget*>(o);
      if (w && qobject_cast<QDialog*>(w->window())) {
        painted_ = true;
        QDialog* box = qobject_cast<QDialog*>(w->window());
        // The zero timer fires once control is back in the event loop, so the time covers the
        // whole paint pass, child widgets included. With the box as context, the call is dropped
        // if the box is destroyed first.
        QTimer::singleShot(0, box, [this, box] {
          seconds = double(bench::monotonicNs() - start_) / 1e9;
          box->accept();
        });
      }
    }
    return false;
  }
  void run(QWidget* input) {
    painted_ = false;
    start_ = bench::monotonicNs();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier,
                    QStringLiteral("z"));
    // Delivery is synchronous, and listReport reads `seconds` as soon as run returns, so the box
    // has to open, paint and be accepted within this call.
    QApplication::sendEvent(input, &press);
  }

 private:
  long long start_ = 0;
  bool painted_ = false;
};

int listReport(int argc, char** argv, int lines) {
  brisklet::Application app(argc, argv);
  brisklet::setUpApplication(app);
  QTemporaryDir dir;
  {
    // The inner scope closes the stream, flushing the lines to disk before TfMain is given the
    // folder.
    std::ofstream f((dir.path() + "/words.txt").toStdString(), std::ios::binary);
    for (int i = 0; i < lines; ++i) f << "word" << i << "\r\n";
  }
  TfMain w((dir.path() + '/').toStdString());
  w.show();
  while (!w.windowHandle() || !w.windowHandle()->isExposed())
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  w.bbStart->click();
  w.Timer->stop();
  ReportTimer timer;
  // Installed on the application because the box does not exist yet; the filter then sees its
  // paints whichever widget gets them.
  app.installEventFilter(&timer);
  std::vector<double> times;
  for (int i = 0; i < 5; ++i) {
    timer.run(w.eInput);
    times.push_back(timer.seconds);
  }
  // Printed before the sort, which loses the order of the runs; of five sorted times, index 2 is
  // the median.
  std::printf("first %.3f", times.front());
  std::sort(times.begin(), times.end());
  std::printf(" median %.3f\n", times[times.size() / 2]);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 && std::strcmp(argv[1], "--list-report") == 0)
    return listReport(argc, argv, std::atoi(argv[2]));
  const long long launch = startupprobe::launchArg(argc, argv);
  brisklet::Application app(argc, argv);
  brisklet::setUpApplication(app);
  brisklet::createWindows();
  // The filter must be in place before show, or the first paint could be missed.
  startupprobe::FirstPaint probe(fMain, launch);
  fMain->show();
  const int rc = app.exec();
  // Deleted while `app` still exists, as widgets must not outlive the application object.
  delete fMain;
  return rc;
}
