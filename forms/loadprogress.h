// Start's load on a thread of its own, so that the main window goes on
// answering while a big lines file loads, and the box that shows a long
// load's progress with «Отмена».
#pragma once

#include <QDialog>
#include <QObject>
#include <future>
#include <string>

#include "drill/linesfile.h"
#include "drill/run.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace brisklet {

// How far a load has come, and the button that stops it. Closing the box,
// Esc and «Отмена» all ask the load to stop.
class LoadProgress : public QDialog {
  Q_OBJECT

 public:
  // `fileName`: the lines file's name as the settings hold it (Windows-1251).
  LoadProgress(QWidget* mainWindow, const std::string& fileName);

  QLabel* lblFile = nullptr;
  QLabel* lblStep = nullptr;
  QProgressBar* pbLoad = nullptr;
  QPushButton* bbCancel = nullptr;

  // Shows what `control` says.
  void follow(const drill::LoadControl& control);

 signals:
  void cancelled();

 public:
  void reject() override;
};

// Runs the loads of one main window.
class LoadRunner : public QObject {
  Q_OBJECT

 public:
  explicit LoadRunner(QWidget* mainWindow);
  // A load still running is stopped, and waited for.
  ~LoadRunner() override;

  // Runs `load` on a thread of its own and returns when it has ended,
  // passing its exception on; LoadCancelled when it was asked to stop, even
  // if it ended first. The window answers meanwhile: a load that ends within
  // a few hundredths of a second is simply waited for, as a load on this
  // thread would be; a longer one keeps the events going, a load longer
  // than `showAfter` ms shows its progress box, and no input reaches the
  // main window until the load ends, except a request to close it.
  void run(const drill::DrillRun::Load& load, const std::string& fileName);

  // Asks a running load to stop and waits until it has: for closing the
  // window. Nothing when no load runs.
  void cancelAndWait();

  bool running() const { return control_ != nullptr; }
  // The progress box while it is shown, else null.
  LoadProgress* box() const { return box_; }
  int showAfter() const { return showAfter_; }
  void setShowAfter(int ms) { showAfter_ = ms; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void waitAnswering(const std::string& fileName);
  void showBox(const std::string& fileName);

  QWidget* mainWindow_;
  int showAfter_ = 500;
  drill::LoadControl* control_ = nullptr;
  std::shared_future<void> ended_;
  LoadProgress* box_ = nullptr;
};

}  // namespace brisklet
