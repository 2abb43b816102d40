// The file room's POSIX side, for the other rooms' POSIX files: the one
// openRegular and writeAll, on descriptors, with the call they make
// replaceable, so that the settings file's tests can make it fail.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

#include "drill/descriptor.h"
#include "drill/file.h"

namespace drill::posix {

// open() and write(), as POSIX has them.
using OpenCall = std::function<int(const char* path, int flags, mode_t mode)>;
using WriteCall = std::function<ssize_t(int fd, const void* data, size_t size)>;

// Opens the regular file `path` with `flags` through `open`, non-blocking,
// so that a FIFO or a device in its place cannot hang the program; `st` is
// its status. Otherwise the descriptor is closed and errno set, EISDIR for
// a folder and ENODEV for anything else that is no regular file; `st`
// (which the caller zeroes) then tells what the name is, and stays zero
// where nothing was opened.
Descriptor openRegular(const std::string& path, int flags, struct stat& st, const OpenCall& open);
Descriptor openRegular(const std::string& path, int flags, struct stat& st);

// Writes all of `bytes` to `fd` through `write`, however few each call
// takes; false with errno set when one fails.
bool writeAll(int fd, std::string_view bytes, const WriteCall& write);
bool writeAll(int fd, std::string_view bytes);

FileStatus statusFrom(const struct stat& st);

}  // namespace drill::posix
