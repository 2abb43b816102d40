// Where a lines file is on the disk: the path the system opens for a name
// the program holds in Windows-1251, and which of several folders holds it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace drill {

// The path of the file `name` (Windows-1251, as the settings hold it) in
// `folder` (the file system's name, ending in '/'): the name in the file
// system's UTF-8.
std::string diskPath(const std::string& folder, std::string_view name);

// The folder of `folders` (each ending in '/') that Start reads `wordsFile`
// from: the first in which the name is something other than a folder (an
// unreadable file counts: its error is the one to show), else the first.
const std::string& folderHolding(const std::vector<std::string>& folders,
                                 std::string_view wordsFile);

}  // namespace drill
