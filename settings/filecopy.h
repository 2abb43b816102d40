// Copying a lines file chosen elsewhere into the lines folder, whole or not
// at all, with its progress told and a request to stop heard between its
// chunks. Plain C++.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace settings {

// True when both paths name one file (after symbolic links).
bool sameFile(const std::string& a, const std::string& b);

// Why a copy failed: the errno value, and whether reading the source or
// writing the copy failed. A source that is not a regular file fails
// reading with EINVAL. A copy stopped by its CopyProgress is `cancelled`.
struct CopyFailure {
  int error = 0;
  bool reading = false;
  bool cancelled = false;
};

// How far a copy (or a comparison) has come; told before the first chunk
// and after each one.
enum class CopyStage {
  Copying,    // `copied` of `total` bytes are in the new file
  Syncing,    // all of them are, and go onto the disk
  Comparing,  // `copied` of `total` bytes of each file are compared
};
// False asks the copy to stop.
using CopyProgress = std::function<bool(CopyStage stage, uint64_t copied, uint64_t total)>;

// True when both are regular files holding the same bytes; false too when
// `progress` stops the comparison.
bool sameBytes(const std::string& a, const std::string& b, const CopyProgress& progress = {});

// Copies the regular file `from` to `to`, replacing the file `to` names: on
// POSIX the file where the chain of symbolic links there ends, whether or not a
// file is there yet, so that a link stays a link (on Windows, where a link
// takes an administrator or the developer mode to make, a link there is
// replaced by the copy). The bytes go to a new file beside it, which is synced
// and then renamed over it, so that `to` holds either what it held before or
// the whole copy. A new file gets the mode a new file gets. Before it, the
// temporaries that killed copies left in that folder are removed
// (removeStaleCopies). A copy that fails or that `progress` stops removes its
// new file and leaves `to` as it was. error 0 on success.
CopyFailure copyFileWhole(const std::string& from, const std::string& to,
                          const CopyProgress& progress = {});

// Removes from `folder` (with its slash; "" for the working folder) the new
// files of copies that no longer run: killed before their rename. Those of
// a copy under way are left to it.
void removeStaleCopies(const std::string& folder);

namespace detail {

// The new file of a copy: ".brisklet-copy-PID-N", PID the copying process's
// id, so that a later copy tells a killed copy's file from one under way.
std::string copyTempName(uint64_t pid, unsigned n);
// The process whose copy's new file `name` is; 0 for another name.
uint64_t copyTempOwner(const std::string& name);
// A name the copies of earlier versions gave their new files,
// ".brisklet-copy-" and 16 hex digits, which names no process.
bool oldCopyTempName(const std::string& name);

}  // namespace detail

}  // namespace settings
