// LoadControl's report of a step: the progress it makes of it, and the
// request to stop.
#include "drill/loadcontrol.h"

#include <algorithm>
#include <cstddef>

namespace drill {

namespace {

// Where each step of a load begins in its progress, and the last entry the
// end. The shares of a load's time differ with the file: a sparse file of
// one line spends half in the read, half in the parse and nothing in the
// shuffle; a file of ten million short words a quarter, a third and two
// fifths. These are between the two.
constexpr double kStepStarts[] = {0.0, 0.0, 0.4, 0.75, 1.0};

}  // namespace

void LoadControl::reach(Step step, double part) {
  if (!report(step, part)) throw LoadCancelled();
}

bool LoadControl::report(Step step, double part) {
  part = std::clamp(part, 0.0, 1.0);
  double done = 1.0;  // a copy's sync: every byte is copied
  if (step == Step::Copying || step == Step::Comparing) {
    done = part;
  } else if (step != Step::Syncing) {
    const auto i = static_cast<size_t>(step);
    done = kStepStarts[i] + (kStepStarts[i + 1] - kStepStarts[i]) * part;
  }
  step_.store(static_cast<int>(step), std::memory_order_relaxed);
  if (done > done_.load(std::memory_order_relaxed)) done_.store(done, std::memory_order_relaxed);
  reached(step);
  return !cancelled();
}

}  // namespace drill
