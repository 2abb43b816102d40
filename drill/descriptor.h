// Descriptor: a file open in this program, closed when it goes out of
// scope, so that every path of a load, a save or a copy closes the file.
// The one holder of the system's handles; file_posix.cpp closes them.
#pragma once

#include <utility>

namespace drill {

class Descriptor {
 public:
  // The system's handle of an open file: on POSIX, a file descriptor.
  using Handle = int;
  static constexpr Handle kNone = -1;

  Descriptor() = default;
  explicit Descriptor(Handle handle) : handle_(handle) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  Descriptor(Descriptor&& other) noexcept : handle_(other.release()) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      if (isOpen()) close();
      handle_ = other.release();
    }
    return *this;
  }
  ~Descriptor() {
    if (isOpen()) close();
  }

  bool isOpen() const { return handle_ != kNone; }
  Handle get() const { return handle_; }
  // Closes it now; false when close reports an error (a write that failed
  // late, on some file systems).
  bool close();
  // Lets go of the handle without closing it.
  Handle release() { return std::exchange(handle_, kNone); }

 private:
  Handle handle_ = kNone;
};

}  // namespace drill
