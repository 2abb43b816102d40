// Work that runs behind the progress box (Start's load, the settings'
// copy) held at a gate, and an action on the box as soon as it shows, so
// that the test, not the machine's speed, says how long the work lasts.
#pragma once

#include <QObject>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <utility>

#include "drill/loadcontrol.h"
#include "forms/windows/loadprogress.h"

namespace windowtest {

// Work held at its first report until the test opens the gate, or until
// the work is asked to stop.
class Gate {
 public:
  void open() { open_ = true; }
  // The work waits at the gate.
  bool reached() const { return reached_; }
  // The LoadControl of all the work the runner starts from now on.
  void hold(brisklet::LoadRunner* runner) {
    runner->setControlMaker([this] { return std::make_unique<Control>(*this); });
  }

 private:
  class Control : public drill::LoadControl {
   public:
    explicit Control(Gate& gate) : gate_(gate) {}

   protected:
    void reached(Step) override {
      gate_.reached_ = true;
      while (!gate_.open_ && !cancelled())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

   private:
    Gate& gate_;
  };
  std::atomic<bool> open_{false};
  std::atomic<bool> reached_{false};
};

// Runs `action` once on the runner's progress box as soon as it shows, from
// the work's own wait for events.
class WhenBoxShows : public QObject {
 public:
  WhenBoxShows(brisklet::LoadRunner* runner, std::function<void(brisklet::LoadProgress*)> action)
      : runner_(runner), action_(std::move(action)) {
    connect(&timer_, &QTimer::timeout, this, [this] {
      brisklet::LoadProgress* box = runner_->box();
      if (ran || box == nullptr || !box->isVisible()) return;
      ran = true;
      action_(box);
    });
    timer_.start(5);
  }
  bool ran = false;

 private:
  brisklet::LoadRunner* runner_;
  std::function<void(brisklet::LoadProgress*)> action_;
  QTimer timer_;
};

}  // namespace windowtest
