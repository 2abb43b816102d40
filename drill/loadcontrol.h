// LoadControl: a load of the lines file, or a copy of one into the lines
// folder, seen from another thread, and the exception of a load it stopped.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>

namespace drill {

// A load seen from another thread: how far it has come, and the request to
// stop it. The load writes the progress and reads the request; the watcher
// the other way round. A copy of a lines file reports to one too, in steps
// of its own.
class LoadControl {
 public:
  // The load's steps, in their order; then a copy's, and the comparison
  // that may spare one.
  enum class Step { Opening, Reading, Parsing, Shuffling, Copying, Syncing, Comparing };

  // Asks the load to stop; it throws LoadCancelled soon after (a copy
  // stops by itself at its next report).
  void cancel() { cancel_.store(true, std::memory_order_relaxed); }
  bool cancelled() const { return cancel_.load(std::memory_order_relaxed); }

  Step currentStep() const { return static_cast<Step>(step_.load(std::memory_order_relaxed)); }
  // The bytes of the file, once it is open.
  uint64_t fileBytes() const { return fileBytes_.load(std::memory_order_relaxed); }
  // How much of the whole load is done, from 0 to 1 (never less than before).
  double done() const { return done_.load(std::memory_order_relaxed); }

  // For the load: `part` of step `step` is done (0 to 1); throws
  // LoadCancelled when the watcher asked to stop.
  void reach(Step step, double part);
  // For a copy, which cleans up after itself: `part` of step `step` is
  // done; false when the watcher asked to stop.
  bool report(Step step, double part);
  void setFileBytes(uint64_t bytes) { fileBytes_.store(bytes, std::memory_order_relaxed); }

  virtual ~LoadControl() = default;

 protected:
  // Called on the load's thread at each report, before the request to stop
  // is looked at: tests act at a given point of a load.
  virtual void reached(Step /*step*/) {}

 private:
  std::atomic<bool> cancel_{false};
  std::atomic<int> step_{0};
  std::atomic<uint64_t> fileBytes_{0};
  std::atomic<double> done_{0};
};

// A load stopped by its LoadControl. The list is left as it was before the
// load: a cancelled Start shows what a Start whose file fails at its first
// read shows, without the error.
class LoadCancelled : public std::exception {
 public:
  const char* what() const noexcept override { return "Load cancelled"; }
};

}  // namespace drill
