// Renders the windows to PNG files for the README: the main window idle
// after start-up, during a run on a small sample of lines and after a Stop,
// the mistakes review, the two dialogs, and the program's own help window.
//   brisklet_screenshot OUTDIR
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdint>
#include <cstdio>
#include <functional>

#include "app/startup.h"
#include "drill/cp1251.h"
#include "forms/windows/frmAbout.h"
#include "forms/windows/frmMain.h"
#include "forms/windows/frmMistakes.h"
#include "forms/windows/frmSettings.h"
#include "forms/windows/helpwindow.h"

namespace {

bool save(QWidget& w, const QString& path) {
  QApplication::processEvents();
  if (!w.grab().save(path)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
  }
  std::printf("%s\n", qPrintable(path));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  brisklet::setUpApplication(app);
  const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
  QDir().mkpath(out);

  QTemporaryDir folder;
  {
    QFile words(folder.filePath("words.txt"));
    if (!words.open(QIODevice::WriteOnly)) return 1;
    // Windows-1251, as the program's own files are.
    words.write(cp1251::fromUtf8("съешь же ещё этих мягких булок\r\nтише едешь — дальше будешь\r\n"
                                 "без труда не выловишь и рыбку из пруда\r\nвсему своё время\r\n")
                    .c_str());
  }
  TfMain w((folder.path() + '/').toStdString());
  // The same shuffle every time, so that the pictures change only when the
  // windows do.
  w.setSeedSource([] { return uint64_t{1}; });
  w.show();
  bool ok = save(w, out + "/screenshot-idle.png");

  w.bbStart->click();
  w.Timer->stop();
  // One line answered right, one wrong, the third half typed, 7 seconds in.
  w.eInput->setText(w.eWord->text());
  w.bbNext->click();
  w.eInput->setText(w.eWord->text() + "x");
  w.bbNext->click();
  for (int i = 0; i < 7; ++i) w.TimerTimer();
  w.eInput->setText(w.eWord->text().left(9));
  w.Timer->stop();
  ok = save(w, out + "/screenshot.png") && ok;

  w.bbStart->click();
  ok = save(w, out + "/screenshot-end.png") && ok;

  // The mistakes review of a run of slips: a letter missed, a Latin
  // look-alike and a capital, each answered 14 seconds after the last.
  w.bbStart->click();
  w.Timer->stop();
  const auto slip = [&w](const std::function<QString(QString)>& change) {
    for (int i = 0; i < 14; ++i) w.TimerTimer();
    w.eInput->setText(change(w.eWord->text()));
    w.bbNext->click();
  };
  slip([](QString line) { return line.remove(4, 1); });
  slip([](QString line) {
    const qsizetype at = line.indexOf(QChar(0x0435));  // е
    if (at >= 0) line[at] = QLatin1Char('e');
    return line;
  });
  slip([](QString line) {
    line[0] = line[0].toUpper();
    return line;
  });
  {
    TfMistakes mistakes(w.run(), &w);
    mistakes.resize(640, 360);
    mistakes.show();
    ok = save(mistakes, out + "/screenshot-mistakes.png") && ok;
  }
  w.bbStart->click();

  // The two dialogs as they first show.
  TfSettings settingsDialog(w, &w, w.folders());
  settingsDialog.show();
  ok = save(settingsDialog, out + "/screenshot-settings.png") && ok;
  settingsDialog.hide();
  TfAbout about(&w);
  about.show();
  ok = save(about, out + "/screenshot-about.png") && ok;
  about.hide();
  brisklet::HelpWindow* help = brisklet::HelpWindow::showFor(&w);
  ok = save(*help, out + "/screenshot-help.png") && ok;
  help->close();
  w.close();
  return ok ? 0 : 1;
}
