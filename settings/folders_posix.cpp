// The folders on POSIX: the user's home and XDG folders, the program's own
// folder, and making a folder.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "drill/file.h"
#include "settings/folders.h"

namespace settings {

namespace {

std::string absoluteOrEmpty(const char* value) {
  if (value == nullptr || value[0] != '/') return {};
  return value;
}

}  // namespace

UserEnvironment currentUserEnvironment() {
  UserEnvironment env;
  env.home = absoluteOrEmpty(std::getenv("HOME"));
  if (env.home.empty()) {
    if (const passwd* pw = ::getpwuid(::getuid())) env.home = absoluteOrEmpty(pw->pw_dir);
  }
  env.configHome = absoluteOrEmpty(std::getenv("XDG_CONFIG_HOME"));
  env.dataHome = absoluteOrEmpty(std::getenv("XDG_DATA_HOME"));
  return env;
}

const std::string& ProgramFolder() {
  // Without /proc there is no telling; the current folder stands in.
  static const std::string folder = [] {
    std::string path(256, '\0');
    for (;;) {
      const ssize_t got = ::readlink("/proc/self/exe", path.data(), path.size());
      if (got < 0) return std::string("./");
      if (static_cast<size_t>(got) < path.size()) {
        path.resize(static_cast<size_t>(got));
        break;
      }
      path.resize(path.size() * 2);
    }
    return path.substr(0, path.rfind('/') + 1);
  }();
  return folder;
}

Folders thisProgramsFolders() { return foldersFor(ProgramFolder(), currentUserEnvironment()); }

bool makeFolder(const std::string& folder) {
  if (folder.empty()) return false;
  if (drill::isFolder(folder)) return true;
  // Each missing parent in turn, from the top.
  for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  return drill::isFolder(folder);
}

}  // namespace settings
