// What the two start-up programs report: the time from their launch to the
// main window's first paint, and the resident memory then.
#pragma once

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

#include "bench/measure.h"

namespace startupprobe {

using bench::residentKib;

// On the window's first paint: once the whole window has been painted,
// prints "<ms since launch> <RSS kB>" and quits. `launchNs` is the
// CLOCK_MONOTONIC time at which the bench driver started the process.
class FirstPaint : public QObject {
 public:
  FirstPaint(QWidget* window, long long launchNs) : launchNs_(launchNs) {
    window->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint && !seen_) {
      seen_ = true;
      // The children are painted in the same pass; report when it is over.
      QTimer::singleShot(0, [this] {
        std::printf("%.3f %ld\n", double(bench::monotonicNs() - launchNs_) / 1e6, residentKib());
        std::fflush(stdout);
        QCoreApplication::exit(0);
      });
    }
    return false;
  }

 private:
  long long launchNs_;
  bool seen_ = false;
};

inline long long launchArg(int argc, char** argv) {
  return argc > 1 ? std::atoll(argv[1]) : bench::monotonicNs();
}

}  // namespace startupprobe
