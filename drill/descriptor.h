// A file descriptor closed when it goes out of scope, so that every path of
// a load or a save closes the file.
#pragma once

#include <unistd.h>

#include <utility>

namespace drill {

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes it now; false when close reports an error (a write that failed
  // late, on some file systems).
  bool close() {
    const int fd = std::exchange(fd_, -1);
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

}  // namespace drill
