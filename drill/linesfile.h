// The lines file: reading it into the line list, and shuffling the list.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

#include "drill/ioerror.h"
#include "drill/lines.h"
#include "drill/shuffle.h"

namespace drill {

// Longest full name (folder and file name) that Load opens, counted as the
// program holds names: one byte a character, in Windows-1251.
inline constexpr size_t kMaxFullName = 259;

// Appends the entries held in the bytes of a lines file to `lines`. A file
// that is valid UTF-8 with a byte above 0x7F is converted to Windows-1251
// first; every other file is taken byte for byte.
void parseLines(std::string_view bytes, LineList& lines);

// Reads the open file `fd` from its position to its end (a regular file: to
// the size it has now) and appends its entries to `lines`, without
// shuffling; std::bad_alloc when the text would reach 4 GiB. When a read fails part-way, the
// complete lines read so far are appended before the IoError is thrown.
// `fd` stays open; it must not be non-blocking unless it is a regular file.
void readLines(int fd, LineList& lines);

// A load seen from another thread: how far it has come, and the request to
// stop it. The load writes the progress and reads the request; the watcher
// the other way round.
class LoadControl {
 public:
  // The load's steps, in their order.
  enum class Step { Opening, Reading, Parsing, Shuffling };

  // Asks the load to stop; it throws LoadCancelled soon after.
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

// The fixed shuffle: for i = 0 .. N-1, draw j uniformly from 0 .. N-2 and
// exchange entries i and j.
void shuffleLines(LineList& lines, uint64_t seed);

// Load: reads `folder` (the file system's UTF-8) + `wordsFile` (the name in
// Windows-1251, converted to UTF-8 here) into `lines`, then shuffles the
// list with `seed`. The file's bytes are read once, into the list's own
// memory, which the list keeps for the next load. Throws IoError; entries
// read before a failing read stay in `lines`. Only a regular file is read:
// a folder, a FIFO or a device fails at once with 5. A file of 4 GiB or
// more throws std::bad_alloc, as for want of memory. Only the bytes the
// file held when it was opened are read: a file that grows meanwhile makes
// the load no longer. With `control`, the load reports its progress there
// and stops with LoadCancelled when asked to.
void loadLines(LineList& lines, const std::string& folder, std::string_view wordsFile,
               uint64_t seed, LoadControl* control = nullptr);

}  // namespace drill
