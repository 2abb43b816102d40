// The folders on Windows: the program's own folder from its module's path,
// the user's roaming application data for an installed program, and making
// a folder, all through the wide API.
#include <windows.h>
// After windows.h, which they build on.
#include <knownfolders.h>
#include <shlobj.h>

#include <cstdlib>

#include "drill/file.h"
#include "drill/file_win.h"
#include "settings/folders.h"

namespace settings {

namespace {

// The core's names take '/' between folders on every system.
std::string coreName(std::wstring path) {
  for (wchar_t& c : path)
    if (c == L'\\') c = L'/';
  return drill::win::utf8(path);
}

std::string roamingAppData() {
  wchar_t* path = nullptr;
  std::string folder;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &path)) && path)
    folder = coreName(path) + '/';
  CoTaskMemFree(path);
  return folder;
}

}  // namespace

// The XDG variables mean nothing here; the home is the user's profile.
UserEnvironment currentUserEnvironment() {
  UserEnvironment env;
  wchar_t* path = nullptr;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Profile, 0, nullptr, &path)) && path)
    env.home = coreName(path);
  CoTaskMemFree(path);
  return env;
}

const std::string& ProgramFolder() {
  static const std::string folder = [] {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
      const DWORD got = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
      if (got == 0) return std::string("./");
      if (got < path.size()) {
        path.resize(got);
        break;
      }
      path.resize(path.size() * 2);
    }
    const std::string name = coreName(path);
    return name.substr(0, name.rfind('/') + 1);
  }();
  return folder;
}

Folders thisProgramsFolders() {
  const std::string& program = ProgramFolder();
  const std::optional<drill::FileStatus> mark = drill::statusOf(program + kInstalledMark);
  if (!mark || mark->kind != drill::FileKind::Regular) return folderInstall(program);
  return appDataInstall(program, roamingAppData());
}

bool makeFolder(const std::string& folder) {
  if (folder.empty()) return false;
  if (drill::isFolder(folder)) return true;
  // Each missing folder in turn, from the top; a drive ("C:") or a share
  // ("//server/share") is there or not, and is not made.
  for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (!part.empty() && !drill::isFolder(part) &&
        !CreateDirectoryW(drill::win::wide(part).c_str(), nullptr) &&
        GetLastError() != ERROR_ALREADY_EXISTS)
      return drill::win::failed();
    if (slash == std::string::npos) break;
  }
  return drill::isFolder(folder);
}

}  // namespace settings
