/*
 * Works out where the program finds its settings, lines files and help, from the place of its
 * executable and the user's environment. A program in a bin/ folder with a matching share/ data
 * folder counts as installed in the system and uses the user's XDG folders; otherwise everything
 * stays beside the program. Folder paths end in a slash, so names are simply appended, and an
 * empty path means there is no such folder. Working out the paths creates nothing: the prepare
 * methods make the user's folders.
 */
#include "settings/folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "settings/settingsfile.h"

namespace settings {

namespace {

constexpr const char* kName = "brisklet";

bool isFolder(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Empty stays empty, so that "no folder" never turns into the root folder.
std::string withSlash(std::string path) {
  if (!path.empty() && path.back() != '/') path += '/';
  return path;
}

// An XDG base folder: the variable's value when it is an absolute path, else
// `fallback` under the home folder; empty when there is neither.
std::string baseFolder(const std::string& value, const std::string& home, const char* fallback) {
  if (!value.empty() && value.front() == '/') return withSlash(value);
  if (home.empty()) return {};
  return withSlash(home) + fallback;
}

// Unset and relative values both come out empty, which later steps take as not given.
std::string absoluteOrEmpty(const char* value) {
  if (value == nullptr || value[0] != '/') return {};
  return value;
}

}  // namespace

bool Folders::prepareSettingsFolder() const {
  if (settingsFolder.empty()) return false;
  // Beside the program there is nothing to make, so only a system install reaches makeFolder.
  return !systemInstall || makeFolder(settingsFolder);
}

bool Folders::prepareLinesFolder() const {
  if (ownLinesFolder.empty()) return false;
  return !systemInstall || makeFolder(ownLinesFolder);
}

Folders folderInstall(const std::string& programFolder) {
  Folders f;
  f.settingsFolder = programFolder;
  f.settingsFile = programFolder + std::string(settings::kFileName);
  f.linesFolders = {programFolder};
  f.ownLinesFolder = programFolder;
  f.helpFile = programFolder + "brisklet.chm";
  f.openFolder = programFolder;
  return f;
}

Folders systemInstall(const std::string& dataFolder, const UserEnvironment& env) {
  Folders f;
  f.systemInstall = true;
  const std::string config = baseFolder(env.configHome, env.home, ".config/");
  if (!config.empty()) {
    f.settingsFolder = config + kName + '/';
    f.settingsFile = f.settingsFolder + std::string(settings::kFileName);
  }
  const std::string data = baseFolder(env.dataHome, env.home, ".local/share/");
  const std::string userLines = data.empty() ? std::string() : data + kName + '/';
  if (!userLines.empty()) f.linesFolders.push_back(userLines);
  f.ownLinesFolder = userLines;
  // With a prefix of ~/.local the user's folder is the installed one.
  if (userLines != dataFolder) f.linesFolders.push_back(dataFolder);
  f.helpFile = dataFolder + "brisklet.chm";
  // The user's folder when there is one, else the installed one; the list has an entry as long as
  // `dataFolder` isn't empty, which foldersFor ensures.
  f.openFolder = f.linesFolders.front();
  return f;
}

std::string installedDataFolder(const std::string& programFolder) {
  static const std::string bin = "/bin/";
  if (programFolder.size() < bin.size() ||
      programFolder.compare(programFolder.size() - bin.size(), bin.size(), bin) != 0)
    return {};
  // /usr/bin/ gives /usr/share/brisklet/.
  const std::string data =
      programFolder.substr(0, programFolder.size() - bin.size()) + "/share/" + kName + '/';
  return isFolder(data) ? data : std::string();
}

Folders foldersFor(const std::string& programFolder, const UserEnvironment& env) {
  const std::string data = installedDataFolder(programFolder);
  return data.empty() ? folderInstall(programFolder) : systemInstall(data, env);
}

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
      // readlink cuts a long path without an error, so a completely filled buffer may hold only
      // part of it: 256 bytes filled means another try with 512.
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
  // The search starts at 1 to pass over the leading slash: /a/b/ tries /a, /a/b and then the whole
  // path.
  if (isFolder(folder)) return true;
  // Each missing parent in turn, from the top.
  for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  // EEXIST is also what mkdir gives for a plain file, so the last word is whether a folder is
  // there now.
  return isFolder(folder);
}

}  // namespace settings
