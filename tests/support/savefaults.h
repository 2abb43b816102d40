// The settings file's save with every write of the file's bytes going
// through a write function of the test's, one that fails or writes little.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

#include "drill/drillsettings.h"
#include "settings/durablefile_posix.h"
#include "settings/settingsfile.h"

namespace testing_support {

// Writes to an open file as POSIX write() does.
using WriteFunction = std::function<ssize_t(int fd, const void* data, size_t size)>;

inline bool saveWritingWith(const drill::DrillSettings& s, const std::string& path,
                            const WriteFunction& write) {
  settings::detail::FileOps ops;
  ops.write = write;
  return settings::detail::saveWith(s, path, ops);
}

}  // namespace testing_support
