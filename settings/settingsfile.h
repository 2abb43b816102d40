// The settings file brisklet.ini next to the program: section "Dravik" with
// TimeLimit_Min, TimeLimit_Sec and Words_File.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "drill/drillsettings.h"

namespace settings {

// The name of the settings file in the program's folder.
inline constexpr std::string_view kFileName = "brisklet.ini";

// The integer rule shared with the settings dialog: optional leading spaces,
// an optional sign, then decimal digits in the signed 32-bit range or a
// hexadecimal marker ("$", "x", "X", "0x", "0X") and digits that fit in 32
// bits; nothing may follow. The value is the 32-bit pattern (-1 gives
// 4294967295); nullopt when the text does not convert.
std::optional<uint32_t> parseInt(std::string_view text);

// Fills the three settings from the file at `path`; a missing file, section,
// key or a value that does not convert gives that setting's default. A file
// that a killed save left part written is read (and, where it may be, put
// back) as it was before that save; see save.
void load(drill::DrillSettings& s, const std::string& path);

// Writes the three settings into the file at `path`, keeping everything else
// in it and what the file is: its owner, group, mode and hard links, and a
// symbolic link in its place, which keeps pointing at the file saved (the
// file is created where a link points at none).
//
// After a load, the file holds the old bytes or the new ones, whole, even
// when the save was killed at any step or other instances saved at the same
// time: the save holds a lock on the file throughout, so that saves and
// loads of other instances wait for it. A file that cannot be replaced by a new one
// (it has other names, its owner cannot be kept, its folder takes no new
// file) is written over, after a copy of its old bytes has been put on the
// disk beside it, or in the user's cache folder where its own folder takes
// no file (a folder of its own there, not a link to one); a load or a save
// that finds such a copy left by a save that was killed puts the old bytes
// back, into a file that the save left part written and into no other. A
// load or a save also removes the copies whose file is gone or was
// replaced, and a save the temporary files that killed saves left in the
// file's folder and the cache folder.
//
// What a save came to: the system's error number (errno) of the step that
// failed, 0 when the file was saved.
struct SaveResult {
  int error = 0;
  explicit operator bool() const { return error == 0; }
};
SaveResult save(const drill::DrillSettings& s, const std::string& path);

// The error box's text for a save of the file at `path` (the file system's
// UTF-8) that failed with `error`, in Windows-1251: the file and the
// reason in the user's words.
std::string saveFailureText(const std::string& path, int error);

// The load on the bytes of a settings file. A Words_File value that is valid
// UTF-8 with a byte above 0x7F (the file was edited in a UTF-8 editor) is
// converted to Windows-1251; any other is taken byte for byte. Every text
// value is cut to its first 2047 bytes, as the Windows program read them.
void loadFromBytes(drill::DrillSettings& s, std::string_view file);

// The bytes of the settings file `file` with the three settings written into
// it. nullopt when a WordsFile holding a line end cannot be written.
std::optional<std::string> saveToBytes(const drill::DrillSettings& s, std::string_view file);

namespace detail {

// The system calls of a save, replaceable so that tests can make them fail
// (settings/durablefile_posix.h).
struct FileOps;

// Save, through `ops`; false when the file keeps its old bytes.
bool saveWith(const drill::DrillSettings& s, const std::string& path, const FileOps& ops);

}  // namespace detail

}  // namespace settings
