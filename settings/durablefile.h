// The settings file kept whole on the disk: every load and save holds the
// file's lock; a save replaces the file by a new one or, where it cannot,
// writes over it after a copy of the old bytes (its journal) is on the
// disk; a load or a save puts the old bytes back into a file that a killed
// save left part written, and removes the copies and temporary files that
// killed saves left. durablefile_posix.cpp does it.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace settings {

// The bytes of the file at `path`; "" when there is none or it cannot be
// read. A file that a killed save left part written is read (and, where it
// may be, put back) as it was before that save.
std::string readDurably(const std::string& path);

// The bytes a save writes, made from the file's bytes now (`old`, "" when
// there is no file); nullopt when they cannot be made.
using Rewrite = std::function<std::optional<std::string>(const std::string& old)>;

// Writes what `rewrite` makes into the file at `path`, keeping what the file
// is: its owner, group, mode and hard links, and a symbolic link in its
// place, which keeps pointing at the file saved (the file is created where
// a link points at none). False, with errno set by the step that failed,
// when the file keeps its old bytes; EILSEQ when `rewrite` made none.
bool saveDurably(const std::string& path, const Rewrite& rewrite);

namespace detail {

// The system calls of a save, replaceable (durablefile_posix.h).
struct FileOps;

bool saveDurably(const std::string& path, const Rewrite& rewrite, const FileOps& ops);

}  // namespace detail

}  // namespace settings
