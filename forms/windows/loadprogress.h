// Start's load on a thread of its own, so that the main window goes on
// answering while a big lines file loads, and the box that shows a long
// load's progress with «Отмена»; the settings dialog's copy of a lines file
// into the lines folder runs the same way.
#pragma once

#include <QDialog>
#include <QObject>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>

#include "drill/linesfile.h"
#include "drill/run.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace brisklet {

// How far a load (or a copy) has come, and the button that stops it.
// Closing the box, Esc and «Отмена» all ask the load to stop.
class LoadProgress : public QDialog {
  Q_OBJECT

 public:
  enum class Work { Load, Copy, Compare };

  // `fileName`: the lines file's name as the settings hold it (Windows-1251).
  LoadProgress(QWidget* mainWindow, const std::string& fileName, Work work = Work::Load);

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

// Runs the loads of one main window, one at a time: while one runs, the
// window refuses whatever would start, read or change a run.
class LoadRunner : public QObject {
  Q_OBJECT

 public:
  // Makes the LoadControl a load reports to: a plain one, unless a test
  // holds the load at a point of its own.
  using ControlMaker = std::function<std::unique_ptr<drill::LoadControl>()>;

  explicit LoadRunner(QWidget* mainWindow);
  // A load still running is stopped, and waited for.
  ~LoadRunner() override;

  // Runs `load` on a thread of its own and returns when it has ended,
  // passing its exception on; LoadCancelled when it was asked to stop, even
  // if it ended first. The window answers meanwhile: a load that ends within
  // a few hundredths of a second is simply waited for, as a load on this
  // thread would be; a longer one keeps the events going, a load longer
  // than `showAfter` ms shows its progress box, and no input reaches the
  // main window until the load ends, except a request to close it. A load
  // asked for while one runs is refused with std::logic_error. `work` says
  // what the box tells of: a load, a copy whose steps are LoadControl's
  // Copying and Syncing, or a comparison (Comparing).
  void run(const drill::DrillRun::Load& load, const std::string& fileName,
           LoadProgress::Work work = LoadProgress::Work::Load);

  // Asks a running load to stop, without waiting for it.
  void cancel();

  // Asks a running load to stop and waits at most `limit` for it to end:
  // for closing the window. True when no load runs any more; false when
  // the load goes on, as a read from a hung network mount does.
  bool cancelAndWait(std::chrono::milliseconds limit);

  bool running() const { return current_ != nullptr; }
  // The progress box while it is shown, else null.
  LoadProgress* box() const;
  void setShowAfter(int ms) { showAfter_ = ms; }
  void setControlMaker(ControlMaker maker) { makeControl_ = std::move(maker); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Running;
  void waitAnswering(Running& load, const std::string& fileName);
  void showBox(Running& load, const std::string& fileName);

  QWidget* mainWindow_;
  int showAfter_ = 500;
  ControlMaker makeControl_;
  // The load that runs now, which lives in run()'s frame.
  Running* current_ = nullptr;
};

}  // namespace brisklet
