// The system calls through which the durable save changes files on POSIX,
// each replaceable, so that tests can make it fail.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>

#include "settings/durablefile.h"

namespace settings::detail {

// Each answers as its POSIX namesake: -1 with errno set on failure;
// `reserve` too, where posix_fallocate returns the error instead. They start
// as the real calls.
struct FileOps {
  FileOps();
  std::function<int(const char* path, int flags, mode_t mode)> open;
  std::function<ssize_t(int fd, const void* data, size_t size)> write;
  // Makes sure that the first `size` bytes of the file have room on the
  // disk, changing none of its bytes.
  std::function<int(int fd, off_t size)> reserve;
  std::function<int(int fd, uid_t owner, gid_t group)> chown;
  std::function<int(int fd, mode_t mode)> chmod;
  std::function<int(int fd, off_t size)> truncate;
  std::function<int(int fd)> sync;
  std::function<int(const char* from, const char* to)> rename;
  // Takes flock's lock `operation` (LOCK_SH or LOCK_EX) on the open file,
  // waiting while another process holds it, for some seconds at most: then
  // -1 with EWOULDBLOCK. Any other failure says that the file system keeps
  // no locks.
  std::function<int(int fd, int operation)> lock;
};

// The file a save or a copy writes: `path`, or where the chain of symbolic
// links that starts there ends, whether or not a file is there, so that the
// links stay links. Unlike realpath(), this works for a chain that ends at
// no file. nullopt with errno set for a chain that does not end (ELOOP) or
// cannot be read.
std::optional<std::string> linkedFile(std::string path);

}  // namespace settings::detail
