// Files and folders on the disk as the core sees them, whatever the
// system: what a name is, a file's size and identity, and a path's folder.
// file_posix.cpp asks the system.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "drill/descriptor.h"

namespace drill {

enum class FileKind { Regular, Folder, Other };

// A file itself, the same for every name it has.
struct FileId {
  uint64_t device = 0;
  uint64_t node = 0;
  bool operator==(const FileId&) const = default;
};

struct FileStatus {
  FileKind kind = FileKind::Other;
  uint64_t size = 0;  // in bytes; 0 for a file that reports none (a pipe, /proc)
  FileId id;
};

// What `path` names, through symbolic links; nullopt with errno set when
// it names nothing or cannot be looked at.
std::optional<FileStatus> statusOf(const std::string& path);
// What the open `file` is; nullopt with errno set when that cannot be told.
std::optional<FileStatus> statusOf(const Descriptor& file);

inline bool isFolder(const std::string& path) {
  const std::optional<FileStatus> status = statusOf(path);
  return status && status->kind == FileKind::Folder;
}

// The folder part of `path`, with its slash: "" for a bare name.
inline std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace drill
